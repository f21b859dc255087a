#include "dialogs/dialog_support.h"

#include "measure/length_unit.h"

#include <QComboBox>
#include <algorithm>
#include <QFont>
#include <QLabel>

namespace gradix {

void MakeFixedDialog(QDialog *dialog, const QString &caption, int clientWidth, int clientHeight)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setFixedSize(clientWidth, clientHeight);
    dialog->setModal(true);
}

void NameControl(QWidget *widget, const QString &objectName, const QString &accessibleName)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName);
}

void ShowLabelValue(QLabel *label, const QString &value)
{
    label->setText(value);
    label->setAccessibleDescription(value);
}

void NameList(QComboBox *list, const QString &what)
{
    list->setAccessibleName(what);
    list->setAccessibleDescription(what);
}

QLabel *PlaceLabel(QWidget *parent, const QString &caption, int x, int y, bool bold)
{
    auto *label = new QLabel(caption, parent);
    label->setAccessibleName(caption);
    if (bold) label->setFont(BoldFont(label));
    label->adjustSize();
    label->move(x, y);
    return label;
}

QComboBox *MakeUnitCombo(QWidget *parent, const QString &what)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("ComboRaz"));
    NameList(combo, what);
    combo->addItems(UnitLabels());
    combo->setEditable(false);
    return combo;
}

void SelectUnit(QComboBox *combo, LengthUnit unit)
{
    const int item = StoredUnit(unit);
    combo->setCurrentIndex(IsKnownUnit(unit) && item < combo->count() ? item : 0);
}

LengthUnit SelectedUnit(const QComboBox *combo)
{
    return UnitFromStored(std::max(combo->currentIndex(), 0));
}

QFont BoldFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(true);
    return font;
}

} // namespace gradix
