/*
 * Adds, changes and removes entries of a scale table held by reference, writing the table to its
 * file after each change. Each operation copies the table, changes it in memory and calls Save,
 * which puts the copy back when writing fails. The table, the prompter and the dialog belong to
 * the caller and must outlive this object.
 */
#include "editing/magnification_scale_editor.h"

#include "dialogs/mst_dialog.h"
#include "measure/length_unit.h"
#include "measure/magnification_scales.h"
#include "prompter.h"

#include <QComboBox>
#include <QLineEdit>

namespace gradix {

MagnificationScaleEditor::MagnificationScaleEditor(MagnificationScaleTable &table, QString scalesPath,
                                                   Prompter &prompter, TMstDialog &dialog)
    : m_table(table)
    , m_scalesPath(std::move(scalesPath))
    , m_prompter(prompter)
    , m_dialog(dialog)
    , m_show(ExecDialog<TMstDialog>())
{
}

bool MagnificationScaleEditor::Save(const MagnificationScaleTable &before, int selectedItem)
{
    // Set before writing so that the index goes out with the table; on failure the restored copy
    // brings back the old index too.
    m_table.SelectedIndex = selectedItem;
    const Outcome saved = m_table.Save(m_scalesPath);
    if (saved) return true;
    // The file keeps the old table; so does memory, so the list shows what is stored.
    m_table = before;
    m_prompter.error(saved.message());
    return false;
}

std::optional<int> MagnificationScaleEditor::AddScaleClick(int selectedItem)
{
    if (m_table.Count >= MagnificationScaleTable::MaxScales) return std::nullopt;
    // The texts of the last showing stay; the name can be typed.
    MstValues values = m_dialog.Values();
    values.NameEditable = true;
    m_dialog.SetValues(values);
    const std::optional<MagnificationScale> scale = RunMstDialog(m_dialog, m_prompter, m_show);
    if (!scale) return std::nullopt;

    const MagnificationScaleTable before = m_table;
    m_table.Scales[size_t(m_table.Count)] = *scale;
    ++m_table.Count;
    if (!Save(before, selectedItem)) return std::nullopt;
    // Item 0 stands for no scale, so after the increment Count is also the item of the new scale:
    // with 3 scales the new one goes into Scales[3] and item 4 is returned.
    return m_table.Count;
}

std::optional<int> MagnificationScaleEditor::EditScaleClick(int selectedItem)
{
    if (selectedItem < 1 || selectedItem > m_table.Count) return std::nullopt;
    const size_t k = size_t(selectedItem - 1);
    const MagnificationScale &record = m_table.Scales[k];
    m_dialog.SetValues({record.Name, true, FormatFixed(record.PixelSize, 4), record.Unit});
    const std::optional<MagnificationScale> scale = RunMstDialog(m_dialog, m_prompter, m_show);
    if (!scale) return std::nullopt;

    const MagnificationScaleTable before = m_table;
    m_table.Scales[k] = *scale;
    if (!Save(before, selectedItem)) return std::nullopt;
    return selectedItem;
}

std::optional<int> MagnificationScaleEditor::RemScaleClick(int selectedItem)
{
    if (selectedItem < 1 || selectedItem > m_table.Count) return std::nullopt;
    if (!m_prompter.question(QStringLiteral("Удалить выбранный масштаб?"), QStringLiteral("Удаление масштаба")))
        return std::nullopt;

    const MagnificationScaleTable before = m_table;
    const int k = selectedItem - 1;
    // Count drops first so that i + 1 stays within the old entries. Removing item 2 of 4 gives k =
    // 1 and Count = 3: Scales[2] and Scales[3] move down one place, then the leftover copy in
    // Scales[3] is cleared.
    --m_table.Count;
    for (int i = k; i < m_table.Count; ++i) m_table.Scales[size_t(i)] = m_table.Scales[size_t(i) + 1];
    m_table.Scales[size_t(m_table.Count)] = MagnificationScale();
    if (!Save(before, selectedItem)) return std::nullopt;
    return selectedItem - 1;
}

} // namespace gradix
