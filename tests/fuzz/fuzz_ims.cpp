// .ims reader (read only): what decodes is grey when it says one plane, and survives the
// 24-bit bitmap writer unchanged.
#include "formats/image_codecs.h"
#include "fuzz_support.h"

using namespace gradix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QImage image = imagecodec::decodeIms(bytes, QStringLiteral("«fuzz.ims»"), &error);
    fuzz::Require(image.isNull() != error.isEmpty(), "a picture, or a message saying why not");
    if (image.isNull()) return 0;
    fuzz::Require(image.width() == (uint8_t(bytes[18]) | uint8_t(bytes[19]) << 8)
                      && image.height() == (uint8_t(bytes[20]) | uint8_t(bytes[21]) << 8), "the picture has its declared size");
    if (uint8_t(bytes[15]) <= 1) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                fuzz::Require(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p), "one plane is grey");
            }
    }
    const QImage again = imagecodec::decodeBmp(imagecodec::encodeBmp24(image), QString(), &error);
    fuzz::Require(again == image, "what loads saves as a 24-bit bitmap and reloads equal");
    return 0;
}
