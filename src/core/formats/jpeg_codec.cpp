// JPEG through libjpeg-turbo's TurboJPEG API, decoding straight into the 32-bit pixels of
// a QImage (Format_RGB32 is B, G, R, 0xFF in memory on little-endian machines: TJPF_BGRX).
#include "formats/image_codecs.h"

#include <turbojpeg.h>

#include <memory>

namespace gradix::imagecodec {
namespace {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "Format_RGB32 is BGRX in memory only on little-endian machines");

struct HandleCloser {
    void operator()(void *handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// One handle per thread and direction: creating one costs more than decoding a thumbnail,
// and a handle must not be shared between threads. After a failure the handle is replaced:
// TurboJPEG 2.1 leaves a handle whose header read failed half-way in that state, and the
// next picture would be read as its continuation.
Handle &decompressorSlot()
{
    thread_local Handle handle;
    return handle;
}

tjhandle decompressor()
{
    Handle &slot = decompressorSlot();
    if (!slot) slot.reset(tjInitDecompress());
    return slot.get();
}

Handle &compressorSlot()
{
    thread_local Handle handle;
    return handle;
}

tjhandle compressor()
{
    Handle &slot = compressorSlot();
    if (!slot) slot.reset(tjInitCompress());
    return slot.get();
}

// The library's text of the last failure, then a fresh handle for the next picture.
QString takeFailure(Handle &slot)
{
    const QString text = QString::fromLocal8Bit(tjGetErrorStr2(slot.get())).trimmed();
    slot.reset();
    return text;
}

} // namespace

QImage decodeJpeg(const QByteArray &bytes, const QString &name, QString *error)
{
    tjhandle handle = decompressor();
    if (!handle) return refuse(error, outOfMemoryMessage(name));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());

    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colourspace) != 0)
        return refuse(error, damagedMessage(name, QStringLiteral("не удалось прочитать заголовок JPEG (%1)").arg(takeFailure(decompressorSlot()))));
    if (width <= 0 || height <= 0)
        return refuse(error, damagedMessage(name, QStringLiteral("неверные размеры %1 × %2").arg(width).arg(height)));
    if (!withinLimits(width, height))
        return refuse(error, tooLargeMessage(name, width, height));
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK)
        return refuse(error, unsupportedMessage(name, QStringLiteral("JPEG в цветовом пространстве CMYK")));

    QImage image = allocateRgb32(width, height);
    if (image.isNull()) return refuse(error, outOfMemoryMessage(name));
    // A warning (a premature end of data, a corrupt segment) stops decoding and refuses the
    // file: the rest of the picture would be grey filler, not the specimen. The scan limit
    // keeps a hostile progressive file from taking minutes.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle, data, size, image.bits(), width, int(image.bytesPerLine()), height, TJPF_BGRX, flags) != 0)
        return refuse(error, damagedMessage(name, QStringLiteral("не удалось декодировать JPEG (%1)").arg(takeFailure(decompressorSlot()))));
    return image;
}

QImage decodeJpegCovering(const QByteArray &bytes, QSize wanted, const QString &name, QSize *fullSize, QString *error)
{
    tjhandle handle = decompressor();
    if (!handle) return refuse(error, outOfMemoryMessage(name));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());

    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle, data, size, &width, &height, &subsampling, &colourspace) != 0)
        return refuse(error, damagedMessage(name, QStringLiteral("не удалось прочитать заголовок JPEG (%1)").arg(takeFailure(decompressorSlot()))));
    if (width <= 0 || height <= 0)
        return refuse(error, damagedMessage(name, QStringLiteral("неверные размеры %1 × %2").arg(width).arg(height)));
    if (!withinLimits(width, height))
        return refuse(error, tooLargeMessage(name, width, height));
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK)
        return refuse(error, unsupportedMessage(name, QStringLiteral("JPEG в цветовом пространстве CMYK")));
    if (fullSize) *fullSize = QSize(width, height);

    // The library's factors run from the largest down; the last that still covers the
    // wanted size is the smallest picture worth decoding.
    int factorCount = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&factorCount);
    int scaledWidth = width, scaledHeight = height;
    for (int i = 0; factors && i < factorCount; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom) continue; // enlarging gains nothing
        const int w = TJSCALED(width, f), h = TJSCALED(height, f);
        if (w >= wanted.width() && h >= wanted.height() && w * qint64(h) < scaledWidth * qint64(scaledHeight)) {
            scaledWidth = w;
            scaledHeight = h;
        }
    }
    QImage image = allocateRgb32(scaledWidth, scaledHeight);
    if (image.isNull()) return refuse(error, outOfMemoryMessage(name));
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle, data, size, image.bits(), scaledWidth, int(image.bytesPerLine()), scaledHeight, TJPF_BGRX, flags) != 0)
        return refuse(error, damagedMessage(name, QStringLiteral("не удалось декодировать JPEG (%1)").arg(takeFailure(decompressorSlot()))));
    return image;
}

std::optional<QByteArray> encodeJpeg(const QImage &rgb32, int quality, QString *error)
{
    tjhandle handle = compressor();
    if (!handle) {
        if (error) *error = outOfMemoryMessage(QString());
        return std::nullopt;
    }
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(handle, rgb32.constBits(), rgb32.width(), int(rgb32.bytesPerLine()), rgb32.height(),
                                   TJPF_BGRX, &buffer, &size, TJSAMP_420, qBound(1, quality, 100), 0);
    if (result != 0) {
        if (error) *error = QStringLiteral("не удалось сжать изображение в JPEG (%1)").arg(takeFailure(compressorSlot()));
        tjFree(buffer);
        return std::nullopt;
    }
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    tjFree(buffer);
    return out;
}

} // namespace gradix::imagecodec
