/*
 * Asks for the real length of a segment whose pixel length is already known. SetValues loads the
 * pixel length, the physical length and the unit into the controls, the operator edits the last
 * two, and Values reads the three back, so the controls themselves are the storage. Lengths travel
 * as text and are not parsed here: OK accepts whatever was typed, and TMstDialog::RunCalibration
 * turns it into numbers.
 */
#include "dialogs/kalk_mast_dialog.h"

#include "dialogs/dialog_support.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gradix {

TKalkMastDialog::TKalkMastDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Вычисление масштаба"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("KalkMastDialog"));
    setModal(true);
    // Every text of this dialog is bold.
    setFont(BoldFont(this));

    auto *grid = new QGridLayout(this);
    // Ties the dialog to its size hint: the operator cannot resize it, and it follows its contents
    // when a longer pixel length needs a wider label.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setHorizontalSpacing(8);

    auto *screenCaption = new QLabel(QStringLiteral("Экранный размер:"), this);
    grid->addWidget(screenCaption, 0, 0);
    m_scrSz = new QLabel(this);
    NameControl(m_scrSz, QStringLiteral("ScrSz"), QStringLiteral("Экранный размер"));
    ShowLabelValue(m_scrSz, QStringLiteral("0"));
    m_scrSz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_scrSz->setMinimumWidth(90);
    grid->addWidget(m_scrSz, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("пикс"), this), 0, 2);

    grid->addWidget(new QLabel(QStringLiteral("Физический размер:"), this), 1, 0);
    m_fsz = new QLineEdit(this);
    NameControl(m_fsz, QStringLiteral("FSz"), QStringLiteral("Физический размер"));
    m_fsz->setFixedWidth(90);
    grid->addWidget(m_fsz, 1, 1);
    m_comboRaz = MakeUnitCombo(this, QStringLiteral("Единица физического размера"));
    SelectUnit(m_comboRaz, LengthUnit::Micrometre);
    grid->addWidget(m_comboRaz, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_button1 = new QPushButton(QStringLiteral("Применить"), this);
    NameControl(m_button1, QStringLiteral("Button1"), QStringLiteral("Применить"));
    m_button1->setDefault(true);
    m_button2 = new QPushButton(QStringLiteral("Отмена"), this);
    NameControl(m_button2, QStringLiteral("Button2"), QStringLiteral("Отмена"));
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TKalkMastDialog::SetValues(const KalkMastValues &values)
{
    ShowLabelValue(m_scrSz, values.ScreenLength);
    m_fsz->setText(values.Length);
    SelectUnit(m_comboRaz, values.Unit);
}

// The pixel length comes back from the label text, so what SetValues put there is what
// RunCalibration later divides by. The controls outlive the closing of the dialog, so this can be
// called after it.
KalkMastValues TKalkMastDialog::Values() const
{
    return {m_scrSz->text(), m_fsz->text(), SelectedUnit(m_comboRaz)};
}

} // namespace gradix
