#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gradix {

// "Вычисление масштаба": the length of the drawn segment in pixels (ScrSz, set by the
// calibration window) and the physical length it spans (FSz, typed) with its unit.
class TKalkMastDialog : public QDialog {
    Q_OBJECT
public:
    explicit TKalkMastDialog(QWidget *parent = nullptr);

    QLabel *ScrSz() const { return m_scrSz; }
    QLineEdit *FSz() const { return m_fsz; }
    QComboBox *ComboRaz() const { return m_comboRaz; }
    QPushButton *Button1() const { return m_button1; }
    QPushButton *Button2() const { return m_button2; }

private:
    QLabel *m_scrSz;
    QLineEdit *m_fsz;
    QComboBox *m_comboRaz;
    QPushButton *m_button1;
    QPushButton *m_button2;
};

} // namespace gradix
