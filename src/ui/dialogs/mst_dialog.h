#pragma once
#include "dialogs/dialog_support.h"
#include "dialogs/kalib_win.h"
#include "measure/magnification_scales.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace gradix {

class DialogFolders;
class Prompter;

// "Масштаб": a name, the length of one pixel ("1:" EditMst) and its unit. Serves the
// magnification scales (name editable) and the pixel size of a grading scale's
// reference images (name "Масштаб эталона", disabled). Created once; the fields keep
// their last texts. "Калибр" derives the pixel size from a segment drawn on a picture.
// What "Масштаб" shows and takes.
struct MstValues {
    QString Name;
    bool NameEditable = true; // false for the pixel size of a grading scale's references
    QString PixelSize;        // the text after "1:"
    LengthUnit Unit = LengthUnit::Micrometre;
};

class TMstDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMstDialog(QWidget *parent = nullptr);

    // What "Калибр" needs: the prompter (picture choice, messages), the calibration
    // window (which knows its length dialog) and how that window is shown.
    void SetCalibration(Prompter *prompter, TKalibWin *window, ShowDialog<TKalibWin> show = ExecDialog<TKalibWin>());
    // Where the calibration picture is looked for, remembered between runs; none: the
    // last folder of this run.
    void SetDialogFolders(DialogFolders *folders) { m_folders = folders; }

    // Button3Click: picture → segment → physical length; on success EditMst holds the
    // pixel size ("0.0000") and ComboRaz the unit, and true is returned. Nothing changes
    // otherwise.
    bool RunCalibration();

    void SetValues(const MstValues &values);
    MstValues Values() const;

private:
    QLineEdit *m_editName;
    QLineEdit *m_editMst;
    QComboBox *m_comboRaz;
    QPushButton *m_button1;
    QPushButton *m_button2;
    QPushButton *m_button3;

    Prompter *m_prompter = nullptr;
    TKalibWin *m_kalibWin = nullptr;
    ShowDialog<TKalibWin> m_showKalibWin;
    QString m_pictureFolder;
    DialogFolders *m_folders = nullptr;
};

// Shows the dialog until it is cancelled (nothing) or holds a usable pixel size: a
// positive number. When the name is editable its text must also fit the scales file
// (79 bytes in CP1251). Each refusal is an error message, and the dialog opens again
// with what the operator typed. The pixel size is single precision, widened.
std::optional<MagnificationScale> RunMstDialog(TMstDialog &dialog, Prompter &prompter,
                                               const ShowDialog<TMstDialog> &show);

} // namespace gradix
