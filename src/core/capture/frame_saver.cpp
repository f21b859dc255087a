#include "capture/frame_saver.h"

#include "capture/frame_geometry.h"
#include "formats/atomic_file.h"
#include "formats/image_io.h"

#include <QDir>
#include <QFileInfo>

namespace gradix {

void FrameSaver::ChooseFile(const QString &chosenPath, int format)
{
    FileFormat = format;
    FrameCounter = 0;
    FramePath = NumberedFramePath(chosenPath, FileFormat, 0, false);
}

Outcome FrameSaver::SaveFrame(const QImage &frame, const FrameSaveOptions &options, const AddFieldFileFn &addField,
                              QString *savedPath)
{
    if (frame.isNull())
        return Outcome::failure(QStringLiteral("Видеокадр не получен: камера ещё не передала ни одного кадра."));

    QImage picture = frame;
    if (options.CropOn) {
        picture = CropFrame(picture, options.CropWidth);
        if (picture.isNull())
            return Outcome::failure(QStringLiteral("Кадр %1 × %2 слишком мал для обрезки края шириной %3.")
                                        .arg(frame.width()).arg(frame.height()).arg(options.CropWidth));
    }

    QString path = FramePath;
    int counter = FrameCounter;
    if (options.AutoNumber) {
        path = NumberedFramePath(FramePath, FileFormat, counter, true);
        while (QFileInfo::exists(path))
            path = NumberedFramePath(FramePath, FileFormat, ++counter, true);
    }

    picture = ScaleFrameForSave(picture, options.SavePercent);
    if (picture.isNull())
        return Outcome::failure(QStringLiteral("Кадр %1 × %2 при масштабе %3 % не содержит ни одной точки.")
                                    .arg(frame.width()).arg(frame.height()).arg(double(options.SavePercent)));

    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return Outcome::failure(QStringLiteral("Кадр не сохранён: папка «%1» не существует.").arg(QDir::toNativeSeparators(folder)));
    const Outcome written = SaveImageFileWithQuality(picture, path, 100);
    if (!written) {
        const QString reason = written.message().isEmpty()
                                   ? QStringLiteral("расширение имени не задаёт формат BMP или JPEG.")
                                   : written.message();
        return Outcome::failure(QStringLiteral("Кадр не сохранён в файл %1: %2").arg(quotedFileName(path), reason));
    }
    if (options.AutoNumber) FrameCounter = counter + 1;
    if (savedPath) *savedPath = path;
    return addField ? addField(path) : Outcome::success();
}

} // namespace gradix
