#include "dialogs/about_dialog.h"

#include "dialogs/dialog_support.h"
#include "gradix_version.h"
#include "prompter.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

namespace gradix {

namespace {

QLabel *valueLabel(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *label = new QLabel(text, parent);
    // A label that shows a value says it to screen readers too.
    NameControl(label, objectName, text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TAboutDlg::TAboutDlg(const QString &workingFolder, Prompter &prompter, QWidget *parent)
    : QDialog(parent),
      m_workingFolder(QDir::cleanPath(workingFolder)),
      m_prompter(prompter),
      m_openFolder([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("TAboutDlg"));
    setWindowTitle(QStringLiteral("О программе"));
    auto *layout = new QVBoxLayout(this);

    auto *name = valueLabel(this, QStringLiteral("ProgramName"), QStringLiteral("Vistarel Gradix"));
    name->setFont(BoldFont(name));
    layout->addWidget(name);
    layout->addWidget(valueLabel(this, QStringLiteral("ProgramVersion"),
                                 QStringLiteral("Версия %1").arg(QLatin1String(kVersion))));
    layout->addWidget(valueLabel(this, QStringLiteral("ProgramPurpose"),
                                 QStringLiteral("Оценка микроструктуры сравнением с эталонными шкалами")));
    layout->addSpacing(8);

    layout->addWidget(valueLabel(this, QStringLiteral("Licence"),
                                 QStringLiteral("Лицензия: GNU GPL версии 3 или более поздней (GPL-3.0-or-later)")));
    auto *licence = new QPushButton(QStringLiteral("Текст лицензии"), this);
    NameControl(licence, QStringLiteral("LicenceButton"), licence->text());
    licence->setAutoDefault(false);
    connect(licence, &QPushButton::clicked, this, &TAboutDlg::ShowLicence);
    layout->addWidget(licence, 0, Qt::AlignLeft);
    layout->addSpacing(8);

    // The path is shown as it is; the link carries it as a file URL.
    auto *folder = new QLabel(this);
    folder->setTextFormat(Qt::RichText);
    folder->setText(QStringLiteral("Рабочая папка: <a href=\"%1\">%2</a>")
                        .arg(QUrl::fromLocalFile(m_workingFolder).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                             QDir::toNativeSeparators(m_workingFolder).toHtmlEscaped()));
    folder->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    NameControl(folder, QStringLiteral("WorkingFolder"),
                QStringLiteral("Рабочая папка: ") + QDir::toNativeSeparators(m_workingFolder));
    connect(folder, &QLabel::linkActivated, this, [this] { OpenWorkingFolder(); });
    layout->addWidget(folder);

    QString qt = QStringLiteral("Qt %1").arg(QLatin1String(qVersion()));
    if (QLatin1String(qVersion()) != QLatin1String(QT_VERSION_STR))
        qt += QStringLiteral(" (собрано с Qt %1)").arg(QLatin1String(QT_VERSION_STR));
    layout->addWidget(valueLabel(this, QStringLiteral("QtVersion"), qt));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    NameControl(buttons->button(QDialogButtonBox::Ok), QStringLiteral("OkButton"), QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TAboutDlg::OpenWorkingFolder()
{
    if (!QFileInfo(m_workingFolder).isDir()) {
        m_prompter.error(QStringLiteral("Рабочей папки «%1» нет.").arg(QDir::toNativeSeparators(m_workingFolder)));
        return;
    }
    if (!m_openFolder(QUrl::fromLocalFile(m_workingFolder))) {
        m_prompter.error(QStringLiteral("Не удалось открыть рабочую папку «%1»: в системе не задана программа для "
                                        "просмотра папок.")
                             .arg(QDir::toNativeSeparators(m_workingFolder)));
    }
}

QString TAboutDlg::LicenceText()
{
    QFile file(QStringLiteral(":/gradix/LICENSE"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QDialog *TAboutDlg::ShowLicence()
{
    if (!m_licenceWindow) {
        m_licenceWindow = new QDialog(this);
        m_licenceWindow->setObjectName(QStringLiteral("LicenceWindow"));
        m_licenceWindow->setWindowTitle(QStringLiteral("Текст лицензии"));
        auto *layout = new QVBoxLayout(m_licenceWindow);
        auto *text = new QPlainTextEdit(LicenceText(), m_licenceWindow);
        NameControl(text, QStringLiteral("LicenceText"), QStringLiteral("Текст лицензии"));
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        layout->addWidget(text);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, m_licenceWindow);
        NameControl(buttons->button(QDialogButtonBox::Close), QStringLiteral("CloseButton"), QStringLiteral("Закрыть"));
        connect(buttons, &QDialogButtonBox::rejected, m_licenceWindow, &QDialog::reject);
        layout->addWidget(buttons);
        m_licenceWindow->resize(640, 560);
    }
    m_licenceWindow->show();
    m_licenceWindow->raise();
    return m_licenceWindow;
}

} // namespace gradix
