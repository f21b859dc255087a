#pragma once
#include "measure/length_unit.h"
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QFont;
class QLabel;
class QWidget;

namespace gradix {

// How a modal dialog is shown. The workstation runs the dialog's own event loop
// (ExecDialog); tests fill the controls, call accept() or reject() and answer whether
// the dialog was accepted, so no test waits on an event loop.
template <class Dialog>
using ShowDialog = std::function<bool(Dialog &)>;

template <class Dialog>
ShowDialog<Dialog> ExecDialog()
{
    return [](Dialog &dialog) { return dialog.exec() == QDialog::Accepted; };
}

// A fixed dialog without system buttons: its client area has the given size and only
// its own buttons close it (Esc still cancels).
void MakeFixedDialog(QDialog *dialog, const QString &caption, int clientWidth, int clientHeight);

// Sets the control name (objectName) and the name screen readers and test robots find.
void NameControl(QWidget *widget, const QString &objectName, const QString &accessibleName);

// Says what a drop-down list holds. On Linux the accessibility bridge announces a list by
// its chosen item (its own name is ignored there), so what the list is goes into the
// description as well.
void NameList(QComboBox *list, const QString &what);

// Shows a value in a label that keeps a fixed accessible name ("Экранный размер"): the
// value becomes the label's accessible description too, so a screen reader reads what is
// shown, not only what the label is.
void ShowLabelValue(QLabel *label, const QString &value);

// A label with the given caption, placed at (x, y) in its parent.
QLabel *PlaceLabel(QWidget *parent, const QString &caption, int x, int y, bool bold = false);

// The drop-down list of the eight length units; its item index is the unit. `what` is its
// accessible name, saying whose unit it is ("Единица цены деления").
QComboBox *MakeUnitCombo(QWidget *parent, const QString &what);
// Selects a unit, or item 0 for an unknown unit.
void SelectUnit(QComboBox *combo, LengthUnit unit);
// The unit of the selected item.
LengthUnit SelectedUnit(const QComboBox *combo);

// The bold variant of a widget's font.
QFont BoldFont(const QWidget *widget);

} // namespace gradix
