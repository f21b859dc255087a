#include "scan/scan_naming.h"

#include "formats/image_io.h"

#include <QFileInfo>
#include <limits>

namespace gradix {

ScanNaming ScanNaming::ForBasePath(const QString &scanImagePath)
{
    ScanNaming naming;
    naming.ScanImagePath = scanImagePath;
    return naming;
}

QString ScanNaming::NextPath()
{
    QString path = MakeNumberedFileName(ScanImagePath, ScanFormat, ScanCounter, AutoNum);
    if (!AutoNum) return path;
    while (QFileInfo::exists(path) && ScanCounter < std::numeric_limits<int>::max()) {
        ++ScanCounter;
        path = MakeNumberedFileName(ScanImagePath, ScanFormat, ScanCounter, true);
    }
    return path;
}

void ScanNaming::SaveAs(const QString &path, int filterIndex)
{
    ScanImagePath = path;
    ScanCounter = 0;
    ScanFormat = filterIndex;
}

void ScanNaming::ToggleAutoNum()
{
    AutoNum = !AutoNum;
    ScanCounter = 0;
}

QString ScanNaming::SaveDialogTitle()
{
    return QStringLiteral("Сохранить файл как...");
}

QString ScanNaming::SaveDialogFilter()
{
    return QStringLiteral("Bitmaps (*.bmp);;JPEG Image (*.jpg)");
}

} // namespace gradix
