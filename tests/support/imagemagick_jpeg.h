#pragma once
// JPEG files written by ImageMagick's convert, another encoder than ours, so that tests of
// the JPEG readers see its chroma subsamplings, progressive scans and restart markers.
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace gradix {

// Empty when ImageMagick is not installed.
inline QString ImageMagickConvert()
{
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

// Saves `picture` as "<folder>/source.png" and has convert make "<folder>/field.jpg" of it
// with the given options and quality. The JPEG's path, or an empty string when it failed.
inline QString WriteJpegWithImageMagick(const QImage &picture, const QString &folder, const QStringList &options,
                                        int quality)
{
    const QString png = folder + QStringLiteral("/source.png");
    const QString jpg = folder + QStringLiteral("/field.jpg");
    if (!picture.save(png, "PNG"))
        return QString();
    QProcess convert;
    convert.start(ImageMagickConvert(), QStringList{png} + options + QStringList{QStringLiteral("-quality"), QString::number(quality), jpg});
    if (!convert.waitForFinished(30000) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0)
        return QString();
    return jpg;
}

} // namespace gradix
