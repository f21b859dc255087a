#pragma once
#include "dialogs/dialog_support.h"

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace gradix {

class DialogFolders;
class Prompter;
class StandardContainer;

// "Эталоны": the reference images of the store's current scale. Adds pictures from
// files (each saved as a 24-bit bitmap "<name>.bmp" in the scale's folder), shows the
// selected one fitted into 300 × 300, changes their order and deletes them. Picture files
// are written and deleted at once; names and order reach the standard file when the
// dialog closes (RunReferenceImages). Created once and reused.
class TAdImageForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int PanelSize = 309;
    static constexpr int PictureBox = 300;

    explicit TAdImageForm(QWidget *parent = nullptr);

    // The store whose current scale the dialog edits, and the prompter for files and messages.
    void SetStore(StandardContainer *store, Prompter *prompter);
    // Where «Добавить» opens and what it remembers between runs; none: the last folder of this run.
    void SetDialogFolders(DialogFolders *folders) { m_folders = folders; }
    // The titles shown in the top panel.
    void SetTitles(const QString &standardTitle, const QString &scaleTitle);

    void FormShow();
    void ImageListClick(int row);
    void RePozitionUpClick();
    void RePozitionDownClick();
    void AddButtonClick();
    void DelButtonClick();
    int RefreshImageList();
    int FillImageList();
    void ShowImage(const QString &path);

    QLabel *Stand() const { return m_stand; }
    QLabel *Scale() const { return m_scale; }
    QListWidget *ImageList() const { return m_imageList; }
    QToolButton *RePozitionUp() const { return m_up; }
    QToolButton *RePozitionDown() const { return m_down; }
    QLabel *PanelRef() const { return m_panelRef; }
    QLabel *sImage() const { return m_sImage; }
    QPushButton *AddButton() const { return m_addButton; }
    QPushButton *DelButton() const { return m_delButton; }
    QPushButton *CloseButton() const { return m_closeButton; }

private:
    // Adds one chosen file; false when it was refused (the message is shown).
    bool AddPicture(const QString &file);
    void ClearImage();

    QLabel *m_stand;
    QLabel *m_scale;
    QListWidget *m_imageList;
    QToolButton *m_up;
    QToolButton *m_down;
    QLabel *m_panelRef;
    QLabel *m_sImage;
    QPushButton *m_addButton;
    QPushButton *m_delButton;
    QPushButton *m_closeButton;

    StandardContainer *m_store = nullptr;
    Prompter *m_prompter = nullptr;
    QString m_pictureFolder;
    DialogFolders *m_folders = nullptr;
    bool m_filling = false;
};

// SetImageButtonClick: shows the dialog on the current scale of the store with the given
// titles, then writes the standard file (a failed write is reported), whatever was done.
// Returns false without showing anything when the standard has no scale. Afterwards the
// window rebuilds its reference strip (RebuildImageStrip).
bool RunReferenceImages(TAdImageForm &form, StandardContainer &store, Prompter &prompter,
                        const QString &standardTitle, const QString &scaleTitle,
                        const ShowDialog<TAdImageForm> &show);

} // namespace gradix
