#include "capture/frame_geometry.h"

#include <QFileInfo>

namespace gradix {

float ScalePercentForIndex(int index)
{
    static const float percents[ScaleItemCount] = {100.0f, 50.0f, 25.0f, 10.0f};
    return index >= 0 && index < ScaleItemCount ? percents[index] : 0.0f;
}

int MarkOutlineWidthForIndex(int index)
{
    static const int widths[ScaleItemCount] = {1, 2, 4, 8};
    return index >= 0 && index < ScaleItemCount ? widths[index] : 1;
}

QString NumberedFramePath(const QString &path, int format, int number, bool append)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    QString name = path.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    if (append) name += QLatin1Char('-') + QString::number(number);
    const QString extension = format == 1   ? QStringLiteral(".bmp")
                              : format == 2 ? QStringLiteral(".jpg")
                                            : QString();
    return folder + name + extension;
}

QString FrameFolder(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

int FrameFormatOfName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp")) return 1;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return 2;
    return 0;
}

QImage CropFrame(const QImage &frame, int cropWidth)
{
    const int c = cropWidth + 1;
    const int w = frame.width() - 2 * c, h = frame.height() - 2 * c;
    if (w <= 0 || h <= 0) return QImage();
    return frame.copy(c, c, w, h);
}

QSize SavedFrameSize(QSize frame, float percent)
{
    const float s = percent * 0.01f;
    return QSize(int(float(frame.width()) * s), int(float(frame.height()) * s));
}

QImage ScaleFrameForSave(const QImage &frame, float percent)
{
    if (percent == 100.0f) return frame;
    const QSize size = SavedFrameSize(frame.size(), percent);
    if (size.isEmpty()) return QImage();
    return frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize PreviewSize(QSize frame, float percent)
{
    const float z = percent * 0.01f;
    return QSize(int(float(frame.width()) * z), int(float(frame.height()) * z));
}

QRect MarkRect(QSize controlSize, float previewPercent, int markStep)
{
    const int diameter = markStep * 6;
    const float f = 100.0f / previewPercent;
    const int top = int((float(controlSize.height()) * f - float(diameter)) * 0.5f);
    const int left = int((float(controlSize.width()) * f - float(diameter)) * 0.5f);
    return QRect(left, top, diameter, diameter);
}

QVector<QRect> CropStripRects(QSize controlSize, float previewPercent, int cropWidth)
{
    const float z = previewPercent * 0.01f;
    const int w = cropWidth;
    const int W = int(float(controlSize.width()) / z), H = int(float(controlSize.height()) / z);
    // Rectangles from corner to corner, right and bottom edges excluded as on a canvas.
    const auto span = [](int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)); };
    return {span(0, 0, w, H), span(W - w, 0, W, H), span(0, 0, W, w), span(0, H - w, W, H)};
}

int CenteredOffset(int client, int video)
{
    return client < video ? -((video - client) / 2) : (client - video) / 2;
}

} // namespace gradix
