#include "workspace_fixture.h"
#include "formats/image_io.h"
#include "measure/magnification_scales.h"
#include "project/field_container.h"
#include "standards/standard_container.h"
#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace gradix {

QImage FixturePicture(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(colour.darker(200), std::max(1, size.width() / 16)));
    painter.drawLine(0, 0, size.width(), size.height());
    return image;
}

QString WriteFixturePicture(const QString &path, const QSize &size, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const Outcome written = SaveImageFile(FixturePicture(size, colour), path);
    return written ? QString() : written.message();
}

QString WriteFixtureStandard(const QString &workingFolder, const QString &name, const QString &title,
                             const std::vector<FixtureScale> &scales)
{
    QString folder = workingFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QStringLiteral("Stencil/");
    QDir().mkpath(folder);
    StandardContainer standard;
    standard.SetFolder(folder);
    if (Outcome o = standard.NewStandard(name, title); !o)
        return o.message();
    int hue = 0;
    for (const FixtureScale &scale : scales) {
        if (Outcome o = standard.AddScale(scale.name, scale.title, scale.pixelSize, scale.unit, scale.magnification); !o)
            return o.message();
        for (const QString &image : scale.images) {
            if (!standard.AppendImage(image))
                return QStringLiteral("image name refused: %1").arg(image);
            if (scale.missing.contains(image))
                continue;
            hue = (hue + 47) % 360;
            const QString error = WriteFixturePicture(standard.GetImagePath(), scale.pictureSize,
                                                      QColor::fromHsv(hue, 120, 220));
            if (!error.isEmpty())
                return error;
        }
        standard.SetCurrentImage(0);
    }
    standard.SetCurrentScale(0);
    if (Outcome o = standard.SaveStandard(); !o)
        return o.message();
    return {};
}

QString WriteOneMagnificationScale(const QString &workingFolder, int selectedIndex, LengthUnit unit)
{
    MagnificationScaleTable table;
    table.Count = 1;
    table.Scales[0] = {QStringLiteral("x100"), 0.5, unit};
    table.SelectedIndex = selectedIndex;
    if (!QDir().mkpath(workingFolder + QStringLiteral("/Data")))
        return QStringLiteral("cannot make the Data folder");
    const Outcome saved = table.Save(workingFolder + QStringLiteral("/Data/data.mst"));
    return saved ? QString() : saved.message();
}

QString FieldValues(const FieldContainer &fields, int scale)
{
    QStringList values;
    for (int i = 0; i < fields.Count(); ++i)
        values << QString::number(fields.GetValue(i, scale));
    return values.join(QLatin1Char(' '));
}

TwoStandardFolder::TwoStandardFolder(const QSize &referenceSize)
{
    const FixtureScale grain{"Балл", "Величина зерна", 1.0f, LengthUnit::Micrometre, 100, {"Б1", "Б2", "Б3"}, referenceSize, {}};
    const FixtureScale inclusions{"Вкл", "Включения", 2.0f, LengthUnit::Micrometre, 200, {"В1", "В2"}, referenceSize, {}};
    if (!CreateWorkingFolders(paths()).isEmpty()
        || !WriteFixtureStandard(dir.path(), "A", "Первый", {grain, inclusions}).isEmpty()
        || !WriteFixtureStandard(dir.path(), "B", "Второй", {grain}).isEmpty())
        qFatal("cannot write the fixture folder");
    for (int i = 0; i < 4; ++i) {
        fields << dir.filePath(QStringLiteral("Image/поле%1.jpg").arg(i + 1));
        if (!WriteFixturePicture(fields.last(), QSize(40, 30), QColor::fromHsv(i * 60, 90, 200)).isEmpty())
            qFatal("cannot write a field picture");
    }
}

} // namespace gradix
