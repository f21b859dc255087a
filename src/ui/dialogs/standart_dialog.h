#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace gradix {

// What the operator typed in the standard dialog.
struct StandardDialogValues {
    QString Name;
    QString Title;
};

// "Параметры стандарта": the name and the title of a standard. Created once and reused;
// the edits keep their texts until a handler sets them.
class TStandartDialog : public QDialog {
    Q_OBJECT
public:
    explicit TStandartDialog(QWidget *parent = nullptr);

    void SetValues(const QString &name, const QString &title);
    StandardDialogValues Values() const;

    QLineEdit *Standart() const { return m_standart; }
    QLineEdit *Name() const { return m_name; }
    QPushButton *ApplyButton() const { return m_apply; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    QLineEdit *m_standart;
    QLineEdit *m_name;
    QPushButton *m_apply;
    QPushButton *m_cancel;
};

} // namespace gradix
