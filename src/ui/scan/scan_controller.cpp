#include "scan/scan_controller.h"
#include "workspace/window_memory.h"

#include "scan/scan_options_dialog.h"
#include "scan/scan_progress_dialog.h"
#include "scan/scanner_choice_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

namespace gradix {

namespace {

// A wait cursor while the device is opened and asked for its options (seconds on a
// network scanner).
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

ScanController::ScanController(std::shared_ptr<ScannerBackend> backend, Prompter &prompter, const QString &configFolder,
                               const QString &scanImagePath, ScanJob::AddFieldFile addFieldFile, QWidget *window)
    : m_backend(std::move(backend)), m_prompter(prompter),
      m_settings(QDir(configFolder).filePath(ScannerSettings::FileName())), m_naming(ScanNaming::ForBasePath(scanImagePath)),
      m_addFieldFile(std::move(addFieldFile)), m_window(window)
{
    m_device = m_settings.chosenDevice();
    m_chooseDevice = [this](const QString &current) { return chooseWithDialog(current); };
    m_askOptions = [this](const ScanOptionChoices &c, const ScanOptions &o) { return askWithDialog(c, o); };
}

ScanController::~ScanController()
{
    if (m_job) m_job->cancel(); // the job's destructor waits for its worker
    delete m_progress;
}

std::optional<QString> ScanController::chooseWithDialog(const QString &current)
{
    ScannerChoiceDialog dialog(m_backend, current, m_window);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenDevice().isEmpty()) return std::nullopt;
    return dialog.chosenDevice();
}

std::optional<ScanOptions> ScanController::askWithDialog(const ScanOptionChoices &choices, const ScanOptions &initial)
{
    ScanOptionsDialog dialog(choices, initial, m_window);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.options();
}

bool ScanController::ScannerChoiceClick()
{
    const std::optional<QString> chosen = m_chooseDevice(m_device);
    if (!chosen || chosen->isEmpty()) return false;
    m_device = *chosen;
    // Remembering is a convenience: a settings file that cannot be written costs the
    // operator one more choice in the next run, nothing else.
    (void)m_settings.setChosenDevice(m_device);
    return true;
}

void ScanController::SaveScanAsClick()
{
    int filterIndex = m_naming.ScanFormat;
    QString folder = QFileInfo(m_naming.ScanImagePath).absolutePath();
    if (m_folders) folder = m_folders->StartFolder(FileDialogKind::ScanFile, folder);
    const QString chosen = m_prompter.saveFileWithFilter(ScanNaming::SaveDialogTitle(), folder,
                                                         ScanNaming::SaveDialogFilter(), filterIndex);
    if (chosen.isEmpty()) return;
    if (m_folders) m_folders->Remember(FileDialogKind::ScanFile, chosen);
    m_naming.SaveAs(chosen, filterIndex);
}

void ScanController::AutoNumClick()
{
    m_naming.ToggleAutoNum();
}

void ScanController::ScanerBntClick()
{
    if (m_job) return;
    if (m_device.isEmpty() && !ScannerChoiceClick()) return;

    std::unique_ptr<ScannerSession> session;
    ScanOptionChoices choices;
    {
        WaitCursor wait;
        ScanStatus status = ScanStatus::Failed;
        session = m_backend->open(m_device, &status);
        if (session) choices = session->choices();
        else {
            m_prompter.error(QStringLiteral("Не удалось открыть сканер «%1». %2 Выберите сканер заново: «Выбор сканера».")
                                 .arg(m_device, ScanStatusText(status)));
            return;
        }
    }
    const ScanOptions initial = choices.fit(m_settings.optionsFor(m_device).value_or(choices.current));
    const std::optional<ScanOptions> options = m_askOptions(choices, initial);
    if (!options) return;
    {
        WaitCursor wait;
        const ScanStatus applied = session->apply(*options);
        if (applied != ScanStatus::Good) {
            m_prompter.error(QStringLiteral("Сканер «%1» не принял параметры сканирования. %2").arg(m_device, ScanStatusText(applied)));
            return;
        }
    }
    (void)m_settings.setOptionsFor(m_device, *options);

    ScanJob::Request request;
    request.feeder = IsFeederSource(options->source);
    request.naming = m_naming;
    m_job = std::make_unique<ScanJob>(std::move(session), request, m_addFieldFile);

    if (!m_progress) {
        // A window of its own: the main window (its would-be parent) is disabled meanwhile.
        m_progress = new ScanProgressDialog(nullptr);
        m_progress->setWindowModality(Qt::ApplicationModal);
        connect(m_progress, &ScanProgressDialog::cancelRequested, this, &ScanController::cancelScan);
    }
    m_progress->showPage(1);
    connect(m_job.get(), &ScanJob::pageStarted, m_progress, &ScanProgressDialog::showPage);
    connect(m_job.get(), &ScanJob::linesRead, m_progress, &ScanProgressDialog::showLines);
    connect(m_job.get(), &ScanJob::finished, this, &ScanController::finishScan);
    if (m_window) m_window->setEnabled(false);
    m_progress->show();
    emit scanStarted();
    m_job->start();
}

void ScanController::cancelScan()
{
    if (m_job) m_job->cancel();
}

void ScanController::finishScan()
{
    const ScanSummary summary = m_job->summary();
    m_naming = m_job->naming();
    m_job.release()->deleteLater(); // we are inside its finished() signal
    if (m_progress) m_progress->hide();
    if (m_window) {
        m_window->setEnabled(true);
        m_window->raise();
        m_window->activateWindow();
    }
    if (!summary.ok()) {
        if (summary.status == ScanStatus::Cancelled)
            m_prompter.notice(summary.message(), QStringLiteral("Сканирование"));
        else
            m_prompter.error(summary.message());
    }
    emit scanFinished();
}

} // namespace gradix
