#pragma once
#include "prompter.h"
#include "scan/scan_job.h"
#include "scan/scan_naming.h"
#include "scan/scanner_port.h"
#include "scan/scanner_settings.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace gradix {

class DialogFolders;
class ScanProgressDialog;

// The scan button and its menu: «Выбор сканера», "Сохранить как...", "Автонумерация"
// and the scan itself. It keeps the naming of scanned pages for the run of the program,
// the chosen device (also remembered in Config/Scanner.ini with the options last used on
// each device), and hands every saved page to `addFieldFile` (the project's own
// operation). While pages are read the window is disabled and a progress dialog offers
// «Отмена»; at the end the window is enabled and brought to the front.
class ScanController : public QObject {
    Q_OBJECT
public:
    // The two questions the scan asks; the defaults show the dialogs. Tests answer them.
    using ChooseDevice = std::function<std::optional<QString>(const QString &current)>;
    using AskOptions = std::function<std::optional<ScanOptions>(const ScanOptionChoices &, const ScanOptions &)>;

    ScanController(std::shared_ptr<ScannerBackend> backend, Prompter &prompter, const QString &configFolder,
                   const QString &scanImagePath, ScanJob::AddFieldFile addFieldFile, QWidget *window);
    ~ScanController() override;

    void setChooseDevice(ChooseDevice choose) { m_chooseDevice = std::move(choose); }
    void setAskOptions(AskOptions ask) { m_askOptions = std::move(ask); }
    // Where "Сохранить как..." opens, remembered between runs; none: the scans' folder.
    void setDialogFolders(DialogFolders *folders) { m_folders = folders; }

    // «Выбор сканера»: true when a device was chosen.
    bool ScannerChoiceClick();
    // "Сохранить как...": a new base path and format; cancelling changes nothing.
    void SaveScanAsClick();
    // "Автонумерация": numbering flips, the counter starts from 0.
    void AutoNumClick();
    // The scan button: asks for the options and starts reading pages; returns at once.
    void ScanerBntClick();

    const ScanNaming &naming() const { return m_naming; }
    QString device() const { return m_device; }
    bool isScanning() const { return m_job != nullptr; }
    ScanProgressDialog *progressDialog() const { return m_progress; }
    // Asks the running scan to stop (as «Отмена» does).
    void cancelScan();

signals:
    void scanStarted();
    void scanFinished();

private:
    std::optional<QString> chooseWithDialog(const QString &current);
    std::optional<ScanOptions> askWithDialog(const ScanOptionChoices &choices, const ScanOptions &initial);
    void finishScan();

    std::shared_ptr<ScannerBackend> m_backend;
    Prompter &m_prompter;
    DialogFolders *m_folders = nullptr;
    ScannerSettings m_settings;
    ScanNaming m_naming;
    QString m_device;
    ScanJob::AddFieldFile m_addFieldFile;
    QPointer<QWidget> m_window;
    ChooseDevice m_chooseDevice;
    AskOptions m_askOptions;
    std::unique_ptr<ScanJob> m_job;
    QPointer<ScanProgressDialog> m_progress;
};

} // namespace gradix
