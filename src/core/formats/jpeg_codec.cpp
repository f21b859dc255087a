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

namespace {

// The scaled sizes TurboJPEG gives for a factor of 1/denominator (rounded up).
QSize scaledBy(const QSize &full, int denominator)
{
    const tjscalingfactor factor{1, denominator};
    return QSize(TJSCALED(full.width(), factor), TJSCALED(full.height(), factor));
}

} // namespace

int jpegDenominatorFor(const QSize &full, const QSize &atLeast)
{
    // Only the eighth, quarter and half: the library's other reduced factors (3/8, 5/8,
    // 3/4, 7/8) take longer than the whole decode, for want of a fast inverse DCT.
    for (int denominator : {8, 4, 2}) {
        const QSize scaled = scaledBy(full, denominator);
        if (scaled.width() >= atLeast.width() && scaled.height() >= atLeast.height())
            return denominator;
    }
    return 1;
}

QImage decodeJpegAtLeast(const QByteArray &bytes, const QString &name, const WantedSize &atLeast, QSize *fullSize,
                         QString *error)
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

    const QSize full(width, height);
    const int denominator = atLeast ? jpegDenominatorFor(full, atLeast(full)) : 1;
    const QSize scaled = scaledBy(full, denominator);
    QImage image = allocateRgb32(scaled.width(), scaled.height());
    if (image.isNull()) return refuse(error, outOfMemoryMessage(name));
    // A warning (a premature end of data, a corrupt segment) stops decoding and refuses the
    // file: the rest of the picture would be grey filler, not the specimen. The scan limit
    // keeps a hostile progressive file from taking minutes.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle, data, size, image.bits(), scaled.width(), int(image.bytesPerLine()), scaled.height(),
                      TJPF_BGRX, flags) != 0)
        return refuse(error, damagedMessage(name, QStringLiteral("не удалось декодировать JPEG (%1)").arg(takeFailure(decompressorSlot()))));
    if (fullSize) *fullSize = full;
    return image;
}

QImage decodeJpeg(const QByteArray &bytes, const QString &name, QString *error)
{
    return decodeJpegAtLeast(bytes, name, WantedSize(), nullptr, error);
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
