#include "file_info.h"

#include "capture/capture_settings.h"
#include "measure/magnification_scales.h"
#include "measure/scale_bar_settings.h"
#include "project/field_container.h"
#include "formats/atomic_file.h"
#include "standards/standard_container.h"
#include "standards/standard_file.h"

#include <QFileInfo>
#include <QJsonArray>

#include <memory>

namespace gradix::tool {

namespace {

// Parsed from the file's bytes, not loaded through the store: the store converts a legacy
// standard and saves it, and info never writes.
Outcome describeStandard(const QString &path, QJsonObject &d)
{
    QByteArray bytes;
    if (Outcome o = readFileBounded(path, StandardContainer::FileSize, StandardContainer::FileSize, bytes); !o)
        return o;
    auto record = std::make_unique<StandardFileRecord>();
    if (Outcome o = ParseStandardFile(bytes, path, *record); !o)
        return o;
    const bool legacy = !IsCurrentStandardFormat(bytes);

    QJsonArray scales;
    for (int i = 0; i < record->ScaleCount; ++i) {
        const ScaleRecord &s = record->Scales[size_t(i)];
        QJsonArray images;
        for (int j = 0; j < s.ImageCount; ++j)
            images.append(s.ImageNames[size_t(j)]);
        scales.append(QJsonObject{
            {QStringLiteral("name"), s.Name},
            {QStringLiteral("title"), s.Title},
            {QStringLiteral("pixelSize"), s.PixelSize},
            {QStringLiteral("unit"), StoredUnit(s.Unit)},
            {QStringLiteral("magnification"), s.Magnification},
            {QStringLiteral("imageCount"), s.ImageCount},
            {QStringLiteral("currentImage"), s.CurrentImage},
            {QStringLiteral("images"), images},
        });
    }
    const auto &reserved = record->Reserved;
    d = QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("standard")},
        {QStringLiteral("format"), legacy ? QStringLiteral("legacy") : QStringLiteral("current")},
        {QStringLiteral("writable"), int(record->Writable)},
        {QStringLiteral("reserved"), QJsonArray{reserved[0], reserved[1], reserved[2]}},
        {QStringLiteral("name"), record->Name},
        {QStringLiteral("title"), record->Title},
        {QStringLiteral("scaleCount"), record->ScaleCount},
        {QStringLiteral("currentScale"), record->CurrentScale},
        {QStringLiteral("scales"), scales},
    };
    return Outcome::success();
}

Outcome describeProject(const QString &path, QJsonObject &d)
{
    auto fields = std::make_unique<FieldContainer>();
    const Outcome read = fields->LoadFromFile(path);
    if (!read)
        return read;

    QJsonArray records;
    for (int i = 0; i < fields->Count(); ++i) {
        QJsonArray values;
        for (int s = 0; s < FieldContainer::MaxScales; ++s)
            values.append(int(fields->GetValue(i, s)));
        records.append(QJsonObject{{QStringLiteral("path"), fields->GetFieldPath(i)},
                                   {QStringLiteral("values"), values}});
    }
    const ProjectHeader &h = fields->Header();
    d = QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("project")},
        {QStringLiteral("standardName"), h.StandardName},
        {QStringLiteral("fieldCount"), h.FieldCount},
        {QStringLiteral("scaleIndex"), h.ScaleIndex},
        {QStringLiteral("currentField"), h.CurrentField},
        {QStringLiteral("imageIndex"), h.ImageIndex},
        {QStringLiteral("pixelSize"), h.PixelSize},
        {QStringLiteral("unit"), StoredUnit(h.Unit)},
        {QStringLiteral("zoomIndex"), h.ZoomIndex},
        {QStringLiteral("fields"), records},
    };
    return Outcome::success();
}

Outcome describeMagnificationScales(const QString &path, QJsonObject &d)
{
    auto table = std::make_unique<MagnificationScaleTable>();
    const Outcome read = table->Load(path);
    if (!read)
        return read;

    QJsonArray scales;
    for (int i = 0; i < table->Count; ++i) {
        const MagnificationScale &s = table->Scales[size_t(i)];
        scales.append(QJsonObject{{QStringLiteral("name"), s.Name},
                                  {QStringLiteral("pixelSize"), s.PixelSize},
                                  {QStringLiteral("unit"), StoredUnit(s.Unit)}});
    }
    d = QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("magnification-scales")},
        {QStringLiteral("count"), table->Count},
        {QStringLiteral("selectedIndex"), table->SelectedIndex},
        {QStringLiteral("scales"), scales},
    };
    return Outcome::success();
}

Outcome describeScaleBarSettings(const QString &path, QJsonObject &d)
{
    ScaleBarSettings settings;
    const Outcome read = settings.Load(path);
    if (!read)
        return read;
    d = QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("scale-bar-settings")},
        {QStringLiteral("barKind"), int(settings.Kind)},
        {QStringLiteral("divisionValue"), settings.DivisionValue},
        {QStringLiteral("divisionUnit"), StoredUnit(settings.DivisionUnit)},
        {QStringLiteral("color"), QJsonObject{{QStringLiteral("red"), int(settings.Red)},
                                              {QStringLiteral("green"), int(settings.Green)},
                                              {QStringLiteral("blue"), int(settings.Blue)}}},
    };
    return Outcome::success();
}

Outcome describeCaptureSettings(const QString &path, QJsonObject &d)
{
    CaptureSettings settings;
    const Outcome read = settings.Load(path);
    if (!read)
        return read;
    d = QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("capture-settings")},
        {QStringLiteral("deviceIndex"), settings.DeviceIndex},
        {QStringLiteral("sizeIndex"), settings.SizeIndex},
        {QStringLiteral("inputIndex"), settings.InputIndex},
        {QStringLiteral("standardIndex"), settings.StandardIndex},
        {QStringLiteral("previewIndex"), settings.PreviewIndex},
        {QStringLiteral("saveIndex"), settings.SaveIndex},
        {QStringLiteral("autoNumber"), settings.AutoNumber},
        {QStringLiteral("markShown"), settings.MarkShown},
        {QStringLiteral("markStep"), settings.MarkStep},
        {QStringLiteral("cropOn"), settings.CropOn},
        {QStringLiteral("cropWidth"), settings.CropWidth},
    };
    return Outcome::success();
}

Outcome describeCameraSettings(const QString &path, QJsonObject &d)
{
    CameraSettings settings;
    const Outcome read = settings.Load(path);
    if (!read)
        return read;
    d = QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("camera-settings")},
        {QStringLiteral("flipVertical"), settings.FlipVertical},
        {QStringLiteral("flipHorizontal"), settings.FlipHorizontal},
    };
    return Outcome::success();
}

} // namespace

FileKind DetectFileKind(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const auto is = [&name](const char *expected) {
        return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
    };
    if (is("Grid.data"))
        return FileKind::ScaleBarSettings;
    if (is("Capture.cfg"))
        return FileKind::CaptureSettings;
    if (is("Capture.stp"))
        return FileKind::CameraSettings;
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("stn"))
        return FileKind::Standard;
    if (suffix == QLatin1String("gwb"))
        return FileKind::Project;
    if (suffix == QLatin1String("mst"))
        return FileKind::MagnificationScales;
    return FileKind::Unknown;
}

Outcome DescribeFile(const QString &path, QJsonObject &description)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome::failure(QStringLiteral("no such file"));
    if (info.isDir())
        return Outcome::failure(QStringLiteral("is a folder, not a file"));

    switch (DetectFileKind(path)) {
    case FileKind::Standard: return describeStandard(path, description);
    case FileKind::Project: return describeProject(path, description);
    case FileKind::MagnificationScales: return describeMagnificationScales(path, description);
    case FileKind::ScaleBarSettings: return describeScaleBarSettings(path, description);
    case FileKind::CaptureSettings: return describeCaptureSettings(path, description);
    case FileKind::CameraSettings: return describeCameraSettings(path, description);
    case FileKind::Unknown: break;
    }
    return Outcome::failure(QStringLiteral(
        "unknown kind of file (known: *.stn, *.gwb, *.mst, Grid.data, Capture.cfg, Capture.stp)"));
}

} // namespace gradix::tool
