#include "workspace_fixture.h"
#include "formats/image_io.h"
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

} // namespace gradix
