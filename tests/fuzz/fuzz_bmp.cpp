// BMP reader: what decodes must survive our own 24-bit writer unchanged, and a decode
// with a budget gives every byte back.
#include "formats/decode_budget.h"
#include "formats/image_codecs.h"
#include "fuzz_support.h"

using namespace gradix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    DecodeBudget budget(qint64(1) << 30);
    {
        const QImage image = imagecodec::decodeBmp(bytes, QStringLiteral("«fuzz.bmp»"), &error, &budget);
        fuzz::Require(image.isNull() != error.isEmpty(), "a picture, or a message saying why not");
        if (!image.isNull()) {
            fuzz::Require(image.format() == QImage::Format_RGB32, "pictures are RGB32");
            const QImage again = imagecodec::decodeBmp(imagecodec::encodeBmp24(image), QString(), &error);
            fuzz::Require(again == image, "what loads saves as a 24-bit bitmap and reloads equal");
        }
    }
    fuzz::Require(budget.Held() == 0, "the picture gives its budget back");
    return 0;
}
