#pragma once
#include "dialogs/dialog_support.h"

#include <QString>
#include <optional>

namespace gradix {

class Prompter;
class TMstDialog;
struct MagnificationScaleTable;

// The toolbar buttons "Добавить масштаб", "Изменить масштаб" and "Удалить масштаб" on
// the window's magnification-scale table. `selectedItem` is the item index of MastList
// (0 = "Масштаб не задан", k = scale k − 1).
//
// Each operation that changes the table writes the scales file at once, storing
// `selectedItem` (the item selected before the change) as SelectedIndex, and returns the
// item MastList must select now. The window then rebuilds MastList from the table,
// selects that item and redraws the field with centring (DrawField). Nothing (no value)
// means nothing changed: cancelled, refused, not possible, or the file could not be
// written (then the message was shown and the table is as it was).
class MagnificationScaleEditor {
public:
    MagnificationScaleEditor(MagnificationScaleTable &table, QString scalesPath, Prompter &prompter,
                             TMstDialog &dialog);

    void SetShowDialog(ShowDialog<TMstDialog> show) { m_show = std::move(show); }

    // AddScaleClick: nothing when the table holds 100 scales (no message); otherwise the
    // dialog with its last texts and an editable name. Selects the new scale.
    std::optional<int> AddScaleClick(int selectedItem);
    // EditScaleClick, only with a scale selected: the dialog shows its pixel size as
    // "0.0000" (system decimal separator), its unit and its name. The item stays selected.
    std::optional<int> EditScaleClick(int selectedItem);
    // RemScaleClick, only with a scale selected, after "Удалить выбранный масштаб?":
    // the scales after it move up; the scale before it is selected, or "Масштаб не задан"
    // when the first was removed.
    std::optional<int> RemScaleClick(int selectedItem);

private:
    bool Save(const MagnificationScaleTable &before, int selectedItem);

    MagnificationScaleTable &m_table;
    QString m_scalesPath;
    Prompter &m_prompter;
    TMstDialog &m_dialog;
    ShowDialog<TMstDialog> m_show;
};

} // namespace gradix
