#pragma once
// Internal to the image loader: the decoders and encoders behind image_io.h, and the
// limits and messages they share. Callers outside src/core/formats use image_io.h.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QSize>
#include <functional>
#include <optional>

namespace gradix::imagecodec {

// Pictures beyond these are refused before any pixel memory is taken: a damaged or
// hostile header must not make us allocate gigabytes.
constexpr qint64 MaxSide = 30000;
constexpr qint64 MaxPixels = 250000000;

bool withinLimits(qint64 width, qint64 height);

// Messages name the picture by `name` ("«a.bmp»"); an empty name gives the unnamed form
// used by the decoders that work on bytes.
QString tooLargeMessage(const QString &name, qint64 width, qint64 height);
QString damagedMessage(const QString &name, const QString &reason);
QString unsupportedMessage(const QString &name, const QString &reason);
QString outOfMemoryMessage(const QString &name);

// An RGB32 picture of that size, or a null image when memory is short. Large pictures get
// memory the kernel may back with 2 MB pages: a 4000 × 3000 picture otherwise costs
// some 12,000 page faults on first touch, which is most of its loading time.
QImage allocateRgb32(qint64 width, qint64 height);

inline QImage refuse(QString *error, const QString &message)
{
    if (error) *error = message;
    return QImage();
}

// Every decoder gives Format_RGB32 or a null image with *error set.
QImage decodeBmp(const QByteArray &bytes, const QString &name, QString *error);
QImage decodeJpeg(const QByteArray &bytes, const QString &name, QString *error);
QImage decodeIms(const QByteArray &bytes, const QString &name, QString *error);

// The size wanted of a picture of the given full size (see image_io.h).
using WantedSize = std::function<QSize(const QSize &fullSize)>;
// A JPEG decoded at the smallest of the library's factors 1/8, 1/4, 1/2 whose picture
// is at least the wanted size in both directions, else at its own size (no wanted size:
// its own size). *fullSize (when given) receives the size of the picture itself.
QImage decodeJpegAtLeast(const QByteArray &bytes, const QString &name, const WantedSize &atLeast, QSize *fullSize,
                         QString *error);
// 8, 4, 2 or 1: the reduction chosen for a picture of `full` wanted at `atLeast`.
int jpegDenominatorFor(const QSize &full, const QSize &atLeast);

// A 24-bit bottom-up Windows bitmap (BITMAPINFOHEADER, rows padded to 4 bytes,
// 2835 pixels per metre) of an RGB32 picture.
QByteArray encodeBmp24(const QImage &rgb32);
// A baseline JPEG of an RGB32 picture; nothing (with *error) when the encoder fails.
std::optional<QByteArray> encodeJpeg(const QImage &rgb32, int quality, QString *error);

} // namespace gradix::imagecodec
