#pragma once
#include "measure/length_unit.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gradix {

// "Вычисление масштаба": the length of the drawn segment in pixels (ScrSz, set by the
// calibration window) and the physical length it spans (FSz, typed) with its unit.
// What "Вычисление масштаба" shows and takes.
struct KalkMastValues {
    QString ScreenLength; // pixels, as shown
    QString Length;       // the physical length, as typed
    LengthUnit Unit = LengthUnit::Micrometre;
};

class TKalkMastDialog : public QDialog {
    Q_OBJECT
public:
    explicit TKalkMastDialog(QWidget *parent = nullptr);

    void SetValues(const KalkMastValues &values);
    KalkMastValues Values() const;

private:
    QLabel *m_scrSz;
    QLineEdit *m_fsz;
    QComboBox *m_comboRaz;
    QPushButton *m_button1;
    QPushButton *m_button2;
};

} // namespace gradix
