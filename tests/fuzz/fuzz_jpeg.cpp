// JPEG reader: whole and scaled decoding agree on the picture's size, and what decodes
// encodes and decodes again at that size.
#include "formats/image_codecs.h"
#include "fuzz_support.h"

using namespace gradix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    QSize fullSize;
    const QImage image = imagecodec::decodeJpegAtLeast(bytes, QStringLiteral("«fuzz.jpg»"), imagecodec::WantedSize(), &fullSize, &error);
    fuzz::Require(image.isNull() != error.isEmpty(), "a picture, or a message saying why not");

    QString scaledError;
    QSize scaledFullSize;
    const QImage scaled = imagecodec::decodeJpegAtLeast(bytes, QString(), [](const QSize &) { return QSize(70, 70); }, &scaledFullSize, &scaledError);
    if (image.isNull()) return 0;
    fuzz::Require(image.size() == fullSize, "the whole decode has the picture's size");
    if (!scaled.isNull()) {
        fuzz::Require(scaledFullSize == fullSize, "the scaled decode reports the same full size");
        fuzz::Require(scaled.width() <= image.width() && scaled.height() <= image.height(), "scaled is not larger");
        fuzz::Require(scaled.width() >= qMin(70, image.width()) && scaled.height() >= qMin(70, image.height()),
                      "scaled still covers what was asked");
    }
    const std::optional<QByteArray> encoded = imagecodec::encodeJpeg(image, 90, &error);
    fuzz::Require(encoded.has_value(), "what loads saves as JPEG");
    const QImage again = imagecodec::decodeJpeg(*encoded, QString(), &error);
    fuzz::Require(again.size() == image.size(), "and reloads at the same size");
    return 0;
}
