#pragma once
#include "scan/scanner_port.h"

#include <QDialog>
#include <QFutureWatcher>
#include <memory>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace gradix {

// «Выбор сканера»: the devices attached now, listed off the UI thread (probing USB and
// the network takes seconds) under a busy indicator. «Отмена» closes it at once, also
// while the list is still being made.
class ScannerChoiceDialog : public QDialog {
    Q_OBJECT
public:
    ScannerChoiceDialog(std::shared_ptr<ScannerBackend> backend, QString currentDevice, QWidget *parent = nullptr);

    // Lists the devices again (also done when the dialog is created).
    void refresh();
    bool isListing() const;
    QList<ScannerDevice> devices() const { return m_devices; }
    // The device selected in the list; empty when none.
    QString chosenDevice() const;
    void selectDevice(const QString &name);

    static QString NoScannerText();

signals:
    void devicesListed();

private:
    void showDevices();

    std::shared_ptr<ScannerBackend> m_backend;
    QString m_current;
    QList<ScannerDevice> m_devices;
    QFutureWatcher<QList<ScannerDevice>> m_watcher;
    QLabel *m_status = nullptr;
    QProgressBar *m_busy = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_refresh = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace gradix
