#include "capture/capture_controls.h"

#include "capture/frame_geometry.h"

namespace gradix {

namespace {
int withinList(int stored, int count, int current) { return stored >= 0 && stored < count ? stored : current; }
int scaleIndex(int stored) { return stored >= 0 && stored < ScaleItemCount ? stored : -1; }
} // namespace

void CaptureControls::Apply(const CaptureSettings &stored, const ListCounts &lists)
{
    DeviceIndex = withinList(stored.DeviceIndex, lists.devices, DeviceIndex);
    SizeIndex = withinList(stored.SizeIndex, lists.sizes, SizeIndex);
    InputIndex = withinList(stored.InputIndex, lists.inputs, InputIndex);
    StandardIndex = withinList(stored.StandardIndex, lists.standards, StandardIndex);
    PreviewIndex = scaleIndex(stored.PreviewIndex);
    SaveIndex = scaleIndex(stored.SaveIndex);
    AutoNumber = stored.AutoNumber;
    MarkShown = stored.MarkShown;
    MarkStep = stored.MarkStep;
    CropOn = stored.CropOn;
    CropWidth = stored.CropWidth;
}

CaptureSettings CaptureControls::ToSettings() const
{
    CaptureSettings s;
    s.DeviceIndex = DeviceIndex;
    s.SizeIndex = SizeIndex;
    s.InputIndex = InputIndex;
    s.StandardIndex = StandardIndex;
    s.PreviewIndex = PreviewIndex;
    s.SaveIndex = SaveIndex;
    s.AutoNumber = AutoNumber;
    s.MarkShown = MarkShown;
    s.MarkStep = MarkStep;
    s.CropOn = CropOn;
    s.CropWidth = CropWidth;
    return s;
}

float CaptureControls::PreviewPercent() const
{
    return PreviewIndex >= 0 ? ScalePercentForIndex(PreviewIndex) : 100.0f;
}

float CaptureControls::SavePercent() const
{
    return SaveIndex >= 0 ? ScalePercentForIndex(SaveIndex) : 100.0f;
}

PreviewOptions CaptureControls::Preview() const
{
    PreviewOptions o;
    o.PreviewPercent = PreviewPercent();
    o.CropOn = CropOn;
    o.CropWidth = CropWidth;
    o.MarkShown = MarkShown;
    o.MarkStep = MarkStep;
    o.MarkOutlineWidth = MarkOutlineWidthForIndex(PreviewIndex);
    o.MarkColor = MarkColor;
    return o;
}

FrameSaveOptions CaptureControls::Save() const
{
    FrameSaveOptions o;
    o.CropOn = CropOn;
    o.CropWidth = CropWidth;
    o.AutoNumber = AutoNumber;
    o.SavePercent = SavePercent();
    return o;
}

QString CaptureWizardCaption(const QString &framePath)
{
    return QStringLiteral("Мастер съёмки [ %1 ]").arg(FrameFolder(framePath));
}

} // namespace gradix
