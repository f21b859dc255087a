#pragma once
#include "dialogs/dialog_support.h"
#include "dialogs/mst_dialog.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gradix {

class Prompter;

// What the operator gave in the scale dialog. The magnification is the text of
// "Увеличение" as typed; the editor checks it.
struct ScaleDialogValues {
    QString Name;
    QString Title;
    float PixelSize = 1.0f;
    LengthUnit Unit = LengthUnit::Pixel;
    QString MagnificationText;
};

// "Настройка шкалы": name, title and magnification of a grading scale, and the pixel
// size of its reference images (kept by the dialog itself, shown in MastLabel and taken
// from the "Масштаб" dialog by "Определить"). Created once and reused.
class TScaleDialog : public QDialog {
    Q_OBJECT
public:
    explicit TScaleDialog(QWidget *parent = nullptr);

    // The "Масштаб" dialog that "Определить" opens, the prompter for its refusals and
    // how it is shown.
    void SetMstDialog(TMstDialog *dialog, Prompter *prompter, ShowDialog<TMstDialog> show = ExecDialog<TMstDialog>());

    void SetScaleValues(const QString &name, const QString &title, float pixelSize, LengthUnit unit, int magnification);
    // Scal, Name and "Определить" together; "Увеличение" stays enabled.
    void EnableScaleNames(bool enabled);
    // "Определить": the pixel size of the reference images from the "Масштаб" dialog.
    void SetMButtonClick();

    ScaleDialogValues Values() const;
    float PixelSize() const { return m_pixelSize; }
    LengthUnit Unit() const { return m_unit; }

    QLineEdit *Scal() const { return m_scal; }
    QLineEdit *Name() const { return m_name; }
    QLineEdit *EditDiop() const { return m_editDiop; }
    QLabel *MastLabel() const { return m_mastLabel; }
    QPushButton *SetMButton() const { return m_setMButton; }
    QPushButton *ApplyButton() const { return m_apply; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    void ShowPixelSize(int decimals);

    QLineEdit *m_scal;
    QLineEdit *m_name;
    QLineEdit *m_editDiop;
    QLabel *m_mastLabel;
    QPushButton *m_setMButton;
    QPushButton *m_apply;
    QPushButton *m_cancel;

    float m_pixelSize = 1.0f;
    LengthUnit m_unit = LengthUnit::Pixel;

    TMstDialog *m_mst = nullptr;
    Prompter *m_prompter = nullptr;
    ShowDialog<TMstDialog> m_showMst;
};

} // namespace gradix
