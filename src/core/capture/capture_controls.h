#pragma once
#include "capture/capture_settings.h"
#include "capture/frame_pipeline.h"
#include "capture/frame_saver.h"

#include <QColor>
#include <QString>

namespace gradix {

// The capture wizard's controls as values: what "Config/Capture.cfg" restores and the
// closing writes back, and the preview and save options they make.
struct CaptureControls {
    int DeviceIndex = -1;
    int SizeIndex = -1;
    int InputIndex = -1;
    int StandardIndex = -1;
    int PreviewIndex = 0; // -1: no entry selected, the preview stays at 100 %
    int SaveIndex = 0;
    bool AutoNumber = true;
    bool MarkShown = false;
    int MarkStep = 10;
    bool CropOn = false;
    int CropWidth = 2;
    QColor MarkColor = Qt::red; // not stored: kept until the program ends

    // How many entries the four device lists have now.
    struct ListCounts {
        int devices = 0, sizes = 0, inputs = 0, standards = 0;
    };
    // Takes the stored settings: a list index only when it lies within its list, a
    // scale index only when it names one of the four scales (otherwise no entry is
    // selected and the scale stays 100 %).
    void Apply(const CaptureSettings &stored, const ListCounts &lists);
    CaptureSettings ToSettings() const;

    float PreviewPercent() const; // 100 when no entry is selected
    float SavePercent() const;
    PreviewOptions Preview() const;
    FrameSaveOptions Save() const;
};

// "Мастер съёмки [ /home/lab/Gradix/Image/ ]": the folder of the next frame, with its
// final separator.
QString CaptureWizardCaption(const QString &framePath);

} // namespace gradix
