/*
 * Carries out automation-style calls on a document's tables by changing the TableBlock behind
 * them. Table, Row, Column, Borders and Shading objects hold only a TableTarget, so a call looks
 * the table up again by number before acting. Getters of members and collections go through
 * checkedTable and throw AutomationError, while setters and Select use tableOf and quietly do
 * nothing when the table is gone. Row and Column narrow the target to a CellGroup with 0-based,
 * inclusive bounds; Shading and Border then work inside that group.
 */
#include "report/word_tables.h"

#include "report/automation_error.h"
#include "report/word_document.h"

namespace gradix::word {

namespace {

// Null when the document has no table of that number, so the result must be tested before use.
TableBlock *tableOf(const TableTarget &target)
{
    return target.document->tableByNumber(target.table);
}

// `call` names the automation member that goes into the error.
TableBlock &checkedTable(const TableTarget &target, const char *call)
{
    TableBlock *table = tableOf(target);
    if (!table)
        throw AutomationError(QString::fromLatin1(call), AutomationError::kCollectionMemberMissing);
    return *table;
}

// Works on a copy, so the table handle it came from still means the whole table.
TableTarget withCells(const TableTarget &target, const CellGroup &group)
{
    TableTarget result = target;
    result.cells = group;
    return result;
}

// The selection wants the table's block index in the document, not its number among the tables. A
// target without cells selects nothing.
void selectGroup(const TableTarget &target)
{
    if (!tableOf(target) || !target.cells)
        return;
    target.document->selection().selectCells(target.document->tableBlockIndex(target.table), *target.cells);
}

} // namespace

void Shading::SetBackgroundPatternColor(int colour)
{
    TableBlock *table = tableOf(m_target);
    if (!table || !m_target.cells)
        return;
    // The automatic colour is let through by name; other values must fit 24 bits, so 0x1000000
    // leaves the cells as they were.
    if (colour != wdColorAutomatic && (colour < 0 || colour > 0xFFFFFF))
        return;
    const CellGroup &g = *m_target.cells;
    // The group was fixed when the handle was made, so it is clipped to the table's present size:
    // rows 0..3 on a table that now has two rows touch rows 0 and 1.
    for (int r = g.firstRow; r <= g.lastRow && r < table->rowCount(); ++r)
        for (int c = g.firstColumn; c <= g.lastColumn && c < table->columnCount(); ++c) {
            TableCell &cell = table->rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (colour == wdColorAutomatic)
                cell.shading.reset();
            else
                cell.shading = colour;
        }
}

void Border::SetLineStyle(int lineStyle)
{
    TableBlock *table = tableOf(m_target);
    if (!table || lineStyle < wdLineStyleNone || lineStyle > wdLineStyleThickThinSmallGap)
        return;
    if (!m_target.cells) {
        // Indices run from -1 to -6, giving slots 0 to 5. Borders::Item keeps the index in that
        // range; the constructor does not check it.
        table->borders[static_cast<size_t>(-m_index - 1)] = lineStyle;
        return;
    }
    // A group of cells: the outer edges belong to the cells along them, the inner lines
    // to the cells on either side.
    const CellGroup &g = *m_target.cells;
    for (int r = g.firstRow; r <= g.lastRow && r < table->rowCount(); ++r)
        for (int c = g.firstColumn; c <= g.lastColumn && c < table->columnCount(); ++c) {
            auto &sides = table->rows[static_cast<size_t>(r)][static_cast<size_t>(c)].borders;
            switch (m_index) {
            case wdBorderTop:
                if (r == g.firstRow) sides[SideTop] = lineStyle;
                break;
            case wdBorderLeft:
                if (c == g.firstColumn) sides[SideLeft] = lineStyle;
                break;
            case wdBorderBottom:
                if (r == g.lastRow) sides[SideBottom] = lineStyle;
                break;
            case wdBorderRight:
                if (c == g.lastColumn) sides[SideRight] = lineStyle;
                break;
            // For rows 0..2, row 0 gets its bottom side, row 1 both sides and row 2 its top. A
            // single row has no inner horizontal line, so nothing changes.
            case wdBorderHorizontal:
                if (r < g.lastRow) sides[SideBottom] = lineStyle;
                if (r > g.firstRow) sides[SideTop] = lineStyle;
                break;
            // The same by columns: a line between two cells is written on both of them, and a
            // single column has none.
            case wdBorderVertical:
                if (c < g.lastColumn) sides[SideRight] = lineStyle;
                if (c > g.firstColumn) sides[SideLeft] = lineStyle;
                break;
            default:
                break;
            }
        }
}

// The constants are negative, so wdBorderVertical is the lower bound: 0 and -7 both throw.
Border Borders::Item(int index) const
{
    checkedTable(m_target, "Borders.Item");
    if (index < wdBorderVertical || index > wdBorderTop)
        throw AutomationError(QStringLiteral("Borders.Item"), AutomationError::kCollectionMemberMissing);
    return Border(m_target, index);
}

Shading Row::Shading() const
{
    checkedTable(m_target, "Row.Shading");
    // Inside Row the plain name Shading means this method, hence the qualified type.
    return word::Shading(m_target);
}

Borders Row::Borders() const
{
    checkedTable(m_target, "Row.Borders");
    return word::Borders(m_target);
}

void Row::Select()
{
    selectGroup(m_target);
}

Row Rows::Item(int index) const
{
    const TableBlock &table = checkedTable(m_target, "Rows.Item");
    if (index < 1 || index > table.rowCount())
        throw AutomationError(QStringLiteral("Rows.Item"), AutomationError::kCollectionMemberMissing);
    // Item(2) of a table with four columns gives rows 1..1, columns 0..3. The width is taken now;
    // columns added later are outside the handle.
    return Row(withCells(m_target, CellGroup{index - 1, index - 1, 0, table.columnCount() - 1}));
}

int Rows::Count() const
{
    return checkedTable(m_target, "Rows.Count").rowCount();
}

Shading Column::Shading() const
{
    checkedTable(m_target, "Column.Shading");
    return word::Shading(m_target);
}

Borders Column::Borders() const
{
    checkedTable(m_target, "Column.Borders");
    return word::Borders(m_target);
}

void Column::Select()
{
    selectGroup(m_target);
}

Column Columns::Item(int index) const
{
    const TableBlock &table = checkedTable(m_target, "Columns.Item");
    if (index < 1 || index > table.columnCount())
        throw AutomationError(QStringLiteral("Columns.Item"), AutomationError::kCollectionMemberMissing);
    // Item(3) of a table with five rows gives rows 0..4, columns 2..2.
    return Column(withCells(m_target, CellGroup{0, table.rowCount() - 1, index - 1, index - 1}));
}

int Columns::Count() const
{
    return checkedTable(m_target, "Columns.Count").columnCount();
}

// Only records the request on the table; no width is computed here.
void Columns::AutoFit()
{
    if (TableBlock *table = tableOf(m_target))
        table->columnsAutoFitted = true;
}

Rows Table::Rows() const
{
    checkedTable(m_target, "Table.Rows");
    return word::Rows(m_target);
}

Columns Table::Columns() const
{
    checkedTable(m_target, "Table.Columns");
    return word::Columns(m_target);
}

Borders Table::Borders() const
{
    checkedTable(m_target, "Table.Borders");
    return word::Borders(m_target);
}

// A value outside the three modes keeps the earlier setting.
void Table::AutoFitBehavior(int behavior)
{
    TableBlock *table = tableOf(m_target);
    if (!table || behavior < wdAutoFitFixed || behavior > wdAutoFitWindow)
        return;
    table->autoFitBehavior = behavior;
}

Table Tables::Item(int index) const
{
    if (index < 1 || index > m_document->tableCount())
        throw AutomationError(QStringLiteral("Tables.Item"), AutomationError::kCollectionMemberMissing);
    // No cell group: borders set through this handle go to the table itself, not to its cells. The
    // document is held by plain pointer and must outlive the handle.
    return Table(TableTarget{m_document, index, std::nullopt});
}

int Tables::Count() const
{
    return m_document->tableCount();
}

} // namespace gradix::word
