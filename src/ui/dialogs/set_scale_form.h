#pragma once
#include "dialogs/dialog_support.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace gradix {

class Prompter;
struct ScaleBarSettings;

// The division of the scale bar as the dialog holds it.
struct ScaleDivision {
    double Value = 100.0; // single precision, widened
    LengthUnit Unit = LengthUnit::Micrometre;
};

// "Размерная линейка": the value and unit of one division of the scale bar.
class TSetScaleForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetScaleForm(QWidget *parent = nullptr);

    // EditMst := value as "0.00" with the system decimal separator; ComboRaz := unit.
    void SetValues(double value, LengthUnit unit);
    // The division the dialog holds; nothing when EditMst holds no positive number.
    std::optional<ScaleDivision> Values() const;

    QLineEdit *EditMst() const { return m_editMst; }
    QComboBox *ComboRaz() const { return m_comboRaz; }
    QPushButton *ApplyButton() const { return m_apply; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    QLineEdit *m_editMst;
    QComboBox *m_comboRaz;
    QPushButton *m_apply;
    QPushButton *m_cancel;
};

// N6Click ("Цена деления"): presets the dialog from the settings and shows it until it is
// cancelled (nothing, settings unchanged) or holds a positive division value (a refusal
// is an error message, then the dialog again with the typed text). Then DivisionValue and
// DivisionUnit of the settings are set and true is returned; the caller saves the
// settings and redraws the field.
bool RunSetScaleForm(TSetScaleForm &form, ScaleBarSettings &settings, Prompter &prompter,
                     const ShowDialog<TSetScaleForm> &show);

} // namespace gradix
