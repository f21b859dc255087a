/*
 * Builds a fixed-size form with two line edits and passes their texts between the caller and the
 * operator. SetValues fills the edits before a showing, the two buttons end it through accept or
 * reject, and Values reads what the edits hold at that moment, whichever button was pressed.
 */
#include "dialogs/standart_dialog.h"

#include "dialogs/dialog_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gradix {

TStandartDialog::TStandartDialog(QWidget *parent)
    : QDialog(parent)
{
    MakeFixedDialog(this, QStringLiteral("Параметры стандарта"), 518, 62);
    setObjectName(QStringLiteral("StandartDialog"));

    PlaceLabel(this, QStringLiteral("Стандарт"), 6, 9);
    m_standart = new QLineEdit(QStringLiteral("Стандарт"), this);
    NameControl(m_standart, QStringLiteral("Standart"), QStringLiteral("Стандарт"));
    m_standart->setGeometry(71, 5, 289, 22);

    PlaceLabel(this, QStringLiteral("Название"), 6, 37);
    m_name = new QLineEdit(QStringLiteral("Название"), this);
    NameControl(m_name, QStringLiteral("Name"), QStringLiteral("Название"));
    m_name->setGeometry(71, 33, 443, 22);

    m_apply = new QPushButton(QStringLiteral("Применить"), this);
    NameControl(m_apply, QStringLiteral("ApplyButton"), QStringLiteral("Применить"));
    m_apply->setGeometry(365, 4, 74, 24);
    // Makes Enter in either edit press this button, so a typed name can be accepted without the
    // mouse.
    m_apply->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    NameControl(m_cancel, QStringLiteral("CancelButton"), QStringLiteral("Отмена"));
    m_cancel->setGeometry(441, 4, 73, 24);

    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TStandartDialog::SetValues(const QString &name, const QString &title)
{
    m_standart->setText(name);
    m_name->setText(title);
}

// The texts come back untrimmed and unchecked, and an empty edit gives an empty string, so
// checking them is the caller's part.
StandardDialogValues TStandartDialog::Values() const
{
    return {m_standart->text(), m_name->text()};
}

} // namespace gradix
