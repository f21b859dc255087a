#include "scan/scanner_port.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gradix {

QString ScanStatusText(ScanStatus status)
{
    switch (status) {
    case ScanStatus::Good:
    case ScanStatus::EndOfFrame: return QString();
    case ScanStatus::NoDocuments: return QStringLiteral("В сканере нет документа (лоток устройства подачи пуст).");
    case ScanStatus::Cancelled: return QStringLiteral("Сканирование отменено.");
    case ScanStatus::Busy: return QStringLiteral("Сканер занят другой программой; повторите попытку позже.");
    case ScanStatus::Jammed: return QStringLiteral("В сканере замялась бумага; устраните замятие и повторите сканирование.");
    case ScanStatus::CoverOpen: return QStringLiteral("Крышка сканера открыта; закройте её и повторите сканирование.");
    case ScanStatus::IoError: return QStringLiteral("Ошибка обмена данными со сканером.");
    case ScanStatus::NoMemory: return QStringLiteral("Сканеру не хватило памяти.");
    case ScanStatus::AccessDenied: return QStringLiteral("Нет доступа к сканеру (недостаточно прав).");
    case ScanStatus::Invalid: return QStringLiteral("Сканер отверг заданные параметры.");
    case ScanStatus::Unsupported: return QStringLiteral("Сканер не поддерживает эту операцию.");
    case ScanStatus::DeviceGone: return QStringLiteral("Сканер недоступен: он отключён или выключен.");
    case ScanStatus::NoDevice: return QStringLiteral("Сканер не найден: проверьте, что он подключён и включён.");
    case ScanStatus::TooLarge: return QStringLiteral("Страница слишком велика: для неё не хватает памяти; уменьшите разрешение или область сканирования.");
    case ScanStatus::BadData: return QStringLiteral("Сканер передал данные в неподдерживаемом формате.");
    case ScanStatus::WriteFailed: return QStringLiteral("Не удалось записать файл изображения.");
    case ScanStatus::Failed: return QStringLiteral("Сканер сообщил об ошибке.");
    }
    return QStringLiteral("Сканер сообщил об ошибке.");
}

QString ScannerDevice::label() const
{
    QString text = (vendor + QLatin1Char(' ') + model).trimmed();
    if (text.isEmpty()) return name;
    return QStringLiteral("%1 (%2)").arg(text, name);
}

namespace {

int nearestAllowed(const QList<int> &allowed, int wanted)
{
    int best = allowed.front();
    for (int value : allowed)
        if (std::abs(value - wanted) < std::abs(best - wanted)) best = value;
    return best;
}

} // namespace

ScanOptions ScanOptionChoices::fit(const ScanOptions &wanted) const
{
    ScanOptions out = current;
    if (sources.contains(wanted.source)) out.source = wanted.source;
    if (modes.contains(wanted.mode)) out.mode = wanted.mode;
    if (wanted.resolution > 0) {
        if (!resolutions.isEmpty())
            out.resolution = nearestAllowed(resolutions, wanted.resolution);
        else if (resolutionMax > 0)
            out.resolution = std::clamp(wanted.resolution, resolutionMin, resolutionMax);
    }
    if (hasArea && wanted.hasArea) {
        const QRectF area = wanted.areaMm.intersected(maxAreaMm);
        if (area.width() > 0 && area.height() > 0) {
            out.hasArea = true;
            out.areaMm = area;
        }
    }
    return out;
}

bool IsFeederSource(const QString &source)
{
    // Backends name their feeders "Automatic Document Feeder", "ADF", "ADF Front",
    // "ADF Duplex", "Document Feeder"...; flatbeds and film units are single pages.
    const QString s = source.toLower();
    return s.contains(QLatin1String("adf")) || s.contains(QLatin1String("feeder")) ||
           s.contains(QLatin1String("duplex"));
}

} // namespace gradix
