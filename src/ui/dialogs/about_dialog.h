#pragma once
#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace gradix {

class Prompter;

// The About box ("О программе"): the program's name and version, its licence with the
// licence text at hand, the working folder as a link that opens it in the file manager,
// and the version of Qt it runs on.
class TAboutDlg : public QDialog {
    Q_OBJECT
public:
    // What opens a folder link; the desktop's file manager unless replaced (tests record).
    using FolderOpener = std::function<bool(const QUrl &)>;

    TAboutDlg(const QString &workingFolder, Prompter &prompter, QWidget *parent = nullptr);

    void setFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

    // The link of the working folder was followed: the folder opens, or the operator is
    // told why not.
    void OpenWorkingFolder();
    // The licence text in a window of its own ("Текст лицензии"), beside the About box;
    // the same window again when it is open already.
    QDialog *ShowLicence();

    // The GPL text the program carries (built in, so it is there without the install).
    static QString LicenceText();

private:
    QString m_workingFolder;
    Prompter &m_prompter;
    FolderOpener m_openFolder;
    QDialog *m_licenceWindow = nullptr;
};

} // namespace gradix
