#include "scan/scan_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace gradix {

ScanProgressDialog::ScanProgressDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ScanProgressDialog"));
    setWindowTitle(QStringLiteral("Сканирование"));
    auto *layout = new QVBoxLayout(this);
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("ScanPage"));
    m_lines = new QLabel(this);
    m_lines->setObjectName(QStringLiteral("ScanLines"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ScanProgress"));
    m_bar->setAccessibleName(QStringLiteral("Ход сканирования"));
    m_bar->setMinimumWidth(320);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("ScanCancel"));
    m_cancel->setAccessibleName(QStringLiteral("Отмена"));
    layout->addWidget(m_page);
    layout->addWidget(m_lines);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, &ScanProgressDialog::reject);
    showPage(1);
}

void ScanProgressDialog::showPage(int page)
{
    m_page->setText(QStringLiteral("Страница %1").arg(page));
    m_page->setAccessibleName(m_page->text());
    showLines(page, 0, -1);
}

void ScanProgressDialog::showLines(int page, int lines, int total)
{
    Q_UNUSED(page)
    if (total > 0) {
        m_lines->setText(QStringLiteral("Прочитано строк: %1 из %2").arg(lines).arg(total));
        m_bar->setRange(0, total);
        m_bar->setValue(std::min(lines, total));
    } else {
        m_lines->setText(QStringLiteral("Прочитано строк: %1").arg(lines));
        m_bar->setRange(0, 0);
    }
    m_lines->setAccessibleName(m_lines->text());
}

QString ScanProgressDialog::pageText() const
{
    return m_page->text();
}

QString ScanProgressDialog::linesText() const
{
    return m_lines->text();
}

void ScanProgressDialog::reject()
{
    m_cancel->setEnabled(false);
    m_lines->setText(QStringLiteral("Отмена сканирования..."));
    m_lines->setAccessibleName(m_lines->text());
    emit cancelRequested();
}

} // namespace gradix
