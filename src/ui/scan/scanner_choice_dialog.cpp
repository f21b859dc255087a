#include "scan/scanner_choice_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace gradix {

ScannerChoiceDialog::ScannerChoiceDialog(std::shared_ptr<ScannerBackend> backend, QString currentDevice, QWidget *parent)
    : QDialog(parent), m_backend(std::move(backend)), m_current(std::move(currentDevice))
{
    setObjectName(QStringLiteral("ScannerChoiceDialog"));
    setWindowTitle(QStringLiteral("Выбор сканера"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("ScannerStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("ScannerSearch"));
    m_busy->setAccessibleName(QStringLiteral("Поиск сканеров"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    layout->addWidget(m_busy);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ScannerList"));
    m_list->setAccessibleName(QStringLiteral("Сканеры"));
    m_list->setMinimumSize(420, 160);
    layout->addWidget(m_list);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_refresh = m_buttons->addButton(QStringLiteral("Обновить"), QDialogButtonBox::ActionRole);
    m_refresh->setObjectName(QStringLiteral("ScannerRefresh"));
    m_refresh->setAccessibleName(m_refresh->text());
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Выбрать"));
    m_buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("Выбрать"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    m_buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Отмена"));
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_refresh, &QPushButton::clicked, this, &ScannerChoiceDialog::refresh);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(row >= 0);
    });
    connect(&m_watcher, &QFutureWatcher<QList<ScannerDevice>>::finished, this, &ScannerChoiceDialog::showDevices);
    refresh();
}

QString ScannerChoiceDialog::NoScannerText()
{
    return QStringLiteral("Сканеры не найдены. Проверьте, что сканер подключён и включён, и нажмите «Обновить».");
}

void ScannerChoiceDialog::refresh()
{
    if (isListing()) return;
    m_list->clear();
    m_devices.clear();
    m_status->setText(QStringLiteral("Поиск сканеров..."));
    m_status->setAccessibleName(m_status->text());
    m_busy->show();
    m_refresh->setEnabled(false);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    // The backend is shared with the worker: closing the dialog does not wait for it.
    std::shared_ptr<ScannerBackend> backend = m_backend;
    m_watcher.setFuture(QtConcurrent::run([backend] { return backend->listDevices(); }));
}

bool ScannerChoiceDialog::isListing() const
{
    return m_watcher.isRunning();
}

void ScannerChoiceDialog::showDevices()
{
    m_devices = m_watcher.result();
    m_busy->hide();
    m_refresh->setEnabled(true);
    for (const ScannerDevice &device : m_devices) {
        auto *item = new QListWidgetItem(device.label(), m_list);
        item->setData(Qt::UserRole, device.name);
    }
    m_status->setText(m_devices.isEmpty() ? NoScannerText() : QStringLiteral("Выберите сканер:"));
    m_status->setAccessibleName(m_status->text());
    selectDevice(m_current);
    if (m_list->currentRow() < 0 && m_list->count() > 0) m_list->setCurrentRow(0);
    emit devicesListed();
}

QString ScannerChoiceDialog::chosenDevice() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void ScannerChoiceDialog::selectDevice(const QString &name)
{
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toString() == name) m_list->setCurrentRow(row);
}

} // namespace gradix
