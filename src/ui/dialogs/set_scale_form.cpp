/*
 * Edits the value and unit of one scale bar division. RunSetScaleForm copies the settings into the
 * form, shows it until Values yields a positive number or the operator cancels, and then writes
 * both fields back. The form never touches the settings itself, so a cancelled or refused input
 * cannot leave them half changed.
 */
#include "dialogs/set_scale_form.h"

#include "measure/length_unit.h"
#include "measure/scale_bar_settings.h"
#include "prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gradix {

TSetScaleForm::TSetScaleForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Размерная линейка"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("SetScaleForm"));
    setModal(true);

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    auto *caption = new QLabel(QStringLiteral("Цена деления шкалы: "), this);
    caption->setFont(BoldFont(caption));
    grid->addWidget(caption, 0, 0);
    m_editMst = new QLineEdit(QStringLiteral("100"), this);
    NameControl(m_editMst, QStringLiteral("EditMst"), QStringLiteral("Цена деления шкалы"));
    m_editMst->setFixedWidth(90);
    grid->addWidget(m_editMst, 0, 1);
    m_comboRaz = MakeUnitCombo(this, QStringLiteral("Единица цены деления"));
    SelectUnit(m_comboRaz, LengthUnit::Micrometre);
    grid->addWidget(m_comboRaz, 0, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_apply = new QPushButton(QStringLiteral("Применить"), this);
    NameControl(m_apply, QStringLiteral("ApplyButton"), QStringLiteral("Применить"));
    m_apply->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    NameControl(m_cancel, QStringLiteral("CancelButton"), QStringLiteral("Отмена"));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 1, 0, 1, 3);

    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetScaleForm::SetValues(double value, LengthUnit unit)
{
    // The value is narrowed to float and shown with two decimals. Since Values parses this text,
    // accepting the form untouched stores the shown value: 12.3456 comes back as about 12.35.
    m_editMst->setText(FormatPixelSize(float(value), 2));
    SelectUnit(m_comboRaz, unit);
}

std::optional<ScaleDivision> TSetScaleForm::Values() const
{
    const std::optional<float> value = ParseNumberChecked(m_editMst->text());
    // Text that is not a number, zero and negative values all give an empty result, which
    // RunSetScaleForm answers with its error message.
    if (!value || *value <= 0.0f) return std::nullopt;
    return ScaleDivision{double(*value), SelectedUnit(m_comboRaz)};
}

bool RunSetScaleForm(TSetScaleForm &form, ScaleBarSettings &settings, Prompter &prompter,
                     const ShowDialog<TSetScaleForm> &show)
{
    // Done once, before the loop; inside it, the preset would overwrite the text the operator has
    // to correct.
    form.SetValues(settings.DivisionValue, settings.DivisionUnit);
    for (;;) {
        if (!show(form)) return false;
        // Value and unit are stored together, and only after the whole input has been accepted.
        if (const std::optional<ScaleDivision> division = form.Values()) {
            settings.DivisionValue = division->Value;
            settings.DivisionUnit = division->Unit;
            return true;
        }
        prompter.error(QStringLiteral("Цена деления должна быть положительным числом, например 100 или 2,5."));
    }
}

} // namespace gradix
