#pragma once
#include "outcome.h"
#include "scan/scanner_port.h"
#include <QString>
#include <optional>

namespace gradix {

// "Config/Scanner.ini": the scanner chosen in «Выбор сканера» and the options last used
// with each device, so that neither has to be chosen again in the next run. Values read
// back are only wishes: the options are fitted to what the device offers before use.
class ScannerSettings {
public:
    explicit ScannerSettings(QString iniPath);

    static QString FileName() { return QStringLiteral("Scanner.ini"); }

    QString chosenDevice() const;
    Outcome setChosenDevice(const QString &deviceName);

    std::optional<ScanOptions> optionsFor(const QString &deviceName) const;
    Outcome setOptionsFor(const QString &deviceName, const ScanOptions &options);

private:
    QString m_path;
};

} // namespace gradix
