/*
 * Keeps the insertion point or selected range of a document and applies edits and formatting to
 * its block list. The selection is either a text range from m_start to m_end or, while m_cells is
 * set, a group of cells in the table at block m_tableBlock. Font and ParagraphFormat store no
 * settings: a setter wraps its value in a small function, and applyFont or applyParagraphFormat
 * works out which items, marks or paragraphs receive it. m_insertionFont holds the font for text
 * inserted next; Collapse and EndKey reload it from the document, so a font meant for new text is
 * set after them.
 */
#include "report/word_selection.h"

#include "report/automation_error.h"
#include "report/word_document.h"

#include <cmath>

namespace gradix::word {

namespace {

constexpr float kSmallestFontSize = 1.0f;
constexpr float kLargestFontSize = 1638.0f;

// Rows and columns past the table's size are skipped, so a group larger than the table covers just
// the cells that exist. The first indexes must be 0 or more, and every row must hold columnCount()
// cells.
void forEachCell(TableBlock &table, const CellGroup &group, const std::function<void(TableCell &)> &visit)
{
    for (int r = group.firstRow; r <= group.lastRow && r < table.rowCount(); ++r)
        for (int c = group.firstColumn; c <= group.lastColumn && c < table.columnCount(); ++c)
            visit(table.rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
}

void changeItemFonts(ParagraphBlock &paragraph, int from, int to, const std::function<void(FontState &)> &change)
{
    // Splitting at `from` first lets the index returned for `to` already count the extra item.
    // With one 10-character item, from 3 and to 7, the pieces are 3, 4 and 3 characters long; last
    // is 2, first is 1, and only the middle piece changes.
    paragraph.splitAt(from);
    const int last = paragraph.splitAt(to);
    const int first = paragraph.splitAt(from);
    for (int i = first; i < last; ++i)
        std::visit([&](auto &item) { change(item.font); }, paragraph.items[static_cast<size_t>(i)]);
}

void changeAllFonts(ParagraphBlock &paragraph, const std::function<void(FontState &)> &change)
{
    for (InlineItem &item : paragraph.items)
        std::visit([&](auto &i) { change(i.font); }, item);
    // The mark has a font of its own, so a cell without any items still takes the change.
    change(paragraph.markFont);
}

} // namespace

// ---------------------------------------------------------------- Font

void Font::SetSize(float points)
{
    // The negated range test also rejects NaN, which fails every comparison.
    if (!(points >= kSmallestFontSize && points <= kLargestFontSize))
        return;
    m_selection->applyFont([points](FontState &f) { f.size = points; });
}

void Font::SetBold(int value)
{
    m_selection->applyFont([value](FontState &f) { f.bold = value != 0; });
}

void Font::SetShadow(int value)
{
    m_selection->applyFont([value](FontState &f) { f.shadow = value != 0; });
}

void Font::SetItalic(int value)
{
    m_selection->applyFont([value](FontState &f) { f.italic = value != 0; });
}

void Font::SetName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    m_selection->applyFont([&name](FontState &f) { f.name = name; });
}

// ---------------------------------------------------------------- ParagraphFormat

void ParagraphFormat::SetAlignment(int alignment)
{
    if (alignment < wdAlignParagraphLeft || alignment > wdAlignParagraphJustify)
        return;
    m_selection->applyParagraphFormat([alignment](ParagraphState &p) { p.alignment = alignment; });
}

void ParagraphFormat::SetSpaceBefore(float points)
{
    // 0 and 1584 are both accepted; NaN is refused because the test is negated.
    if (!(points >= 0.0f && points <= 1584.0f))
        return;
    m_selection->applyParagraphFormat([points](ParagraphState &p) { p.spaceBefore = points; });
}

void ParagraphFormat::SetSpaceBeforeAuto(int value)
{
    m_selection->applyParagraphFormat([value](ParagraphState &p) { p.spaceBeforeAuto = value != 0; });
}

void ParagraphFormat::SetSpaceAfter(float points)
{
    if (!(points >= 0.0f && points <= 1584.0f))
        return;
    m_selection->applyParagraphFormat([points](ParagraphState &p) { p.spaceAfter = points; });
}

void ParagraphFormat::SetSpaceAfterAuto(int value)
{
    m_selection->applyParagraphFormat([value](ParagraphState &p) { p.spaceAfterAuto = value != 0; });
}

void ParagraphFormat::SetLineSpacingRule(int rule)
{
    if (rule < wdLineSpaceSingle || rule > wdLineSpaceDouble)
        return;
    m_selection->applyParagraphFormat([rule](ParagraphState &p) { p.lineSpacingRule = rule; });
}

// ---------------------------------------------------------------- Selection

Selection::Selection(Document &document) : m_document(&document)
{
    m_insertionFont = editing::fontAt(m_document->blocks(), m_start);
}

void Selection::Collapse(int direction)
{
    if (direction != wdCollapseEnd && direction != wdCollapseStart)
        return;
    // A cell selection has no text offsets to collapse to, so both directions lead behind the
    // table.
    if (m_cells) {
        m_cells = false;
        m_start = m_end = pointBehindTable();
    } else if (direction == wdCollapseEnd) {
        m_start = m_end;
    } else {
        m_end = m_start;
    }
    // A font set earlier for the insertion point is replaced here, which is why WriteParagraphText
    // collapses before it formats.
    m_insertionFont = editing::fontAt(m_document->blocks(), m_end);
}

void Selection::InsertAfter(const QString &text)
{
    if (m_cells)
        return;
    std::vector<Block> &blocks = m_document->blocks();
    // Insertion starts at m_end and m_start stays put, so repeated calls widen one range;
    // InsertTextTable gathers all its lines this way before converting them.
    TextPoint point = m_end;
    QString pending;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            pending += c;
            continue;
        }
        // Each break first writes out the characters collected before it. "a\r\nb" gives "a", a
        // single break and then "b", because the "\n" following "\r" is skipped.
        point = editing::insertText(blocks, point, pending, m_insertionFont);
        pending.clear();
        point = editing::breakParagraph(blocks, point, m_insertionFont);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    point = editing::insertText(blocks, point, pending, m_insertionFont);
    m_end = point;
}

void Selection::TypeParagraph()
{
    if (m_cells)
        return;
    // m_insertionFont is not reloaded, so text inserted after the break continues in the same
    // font.
    m_start = m_end = editing::breakParagraph(m_document->blocks(), m_end, m_insertionFont);
}

void Selection::Paste(const Picture &picture)
{
    if (m_cells || picture.isNull())
        return;
    m_start = m_end = editing::insertPicture(m_document->blocks(), m_end, picture, m_insertionFont);
}

Font Selection::Font()
{
    return word::Font(*this);
}

ParagraphFormat Selection::ParagraphFormat()
{
    return word::ParagraphFormat(*this);
}

Find Selection::Find()
{
    return word::Find();
}

void Selection::ConvertToTable()
{
    if (m_cells || isCollapsed())
        throw AutomationError(QStringLiteral("Selection.ConvertToTable"), AutomationError::kCommandUnavailable);
    // Whole paragraphs are converted, whatever the offsets. Two lines inserted from block 4,
    // offset 0, each ending in "\n", leave the end at block 6, offset 0; blocks 4 and 5 become
    // rows and block 6 stays a paragraph.
    const int first = m_start.block;
    if (!editing::convertToTable(m_document->blocks(), first, lastTouchedBlock()))
        throw AutomationError(QStringLiteral("Selection.ConvertToTable"), AutomationError::kCommandUnavailable);
    const auto &table = std::get<TableBlock>(m_document->blocks()[static_cast<size_t>(first)]);
    selectCells(first, CellGroup{0, table.rowCount() - 1, 0, table.columnCount() - 1});
}

void Selection::EndKey(int unit, int extend)
{
    if (unit != wdStory || (extend != wdMove && extend != wdExtend))
        throw AutomationError(QStringLiteral("Selection.EndKey"), AutomationError::kInvalidArgument);
    const std::vector<Block> &blocks = m_document->blocks();
    const int last = static_cast<int>(blocks.size()) - 1;
    // The document must end with a paragraph: on a table block std::get would throw
    // std::bad_variant_access.
    const TextPoint documentEnd{last, std::get<ParagraphBlock>(blocks.back()).length()};
    if (extend == wdExtend && !m_cells) {
        m_end = documentEnd;
    } else {
        // A cell selection offers no text start to extend from, so wdExtend acts like wdMove here.
        m_cells = false;
        m_start = m_end = documentEnd;
    }
    m_insertionFont = editing::fontAt(blocks, documentEnd);
}

void Selection::selectCells(int tableBlock, const CellGroup &group)
{
    // m_start and m_end keep their old values and have no meaning until Collapse or EndKey sets
    // them again.
    m_cells = true;
    m_tableBlock = tableBlock;
    m_group = group;
}

void Selection::applyFont(const std::function<void(FontState &)> &change)
{
    std::vector<Block> &blocks = m_document->blocks();
    if (m_cells) {
        forEachCell(std::get<TableBlock>(blocks[static_cast<size_t>(m_tableBlock)]), m_group,
                    [&](TableCell &cell) { changeAllFonts(cell.paragraph, change); });
        return;
    }
    // Also changed when a range is selected, so text inserted behind the range takes the new
    // setting, until a collapse reloads the font.
    change(m_insertionFont);
    if (isCollapsed()) {
        auto &paragraph = std::get<ParagraphBlock>(blocks[static_cast<size_t>(m_start.block)]);
        if (paragraph.items.empty())
            change(paragraph.markFont);
        return;
    }
    for (int b = m_start.block; b <= m_end.block; ++b) {
        Block &block = blocks[static_cast<size_t>(b)];
        if (auto *table = std::get_if<TableBlock>(&block)) {
            forEachCell(*table, CellGroup{0, table->rowCount() - 1, 0, table->columnCount() - 1},
                        [&](TableCell &cell) { changeAllFonts(cell.paragraph, change); });
            continue;
        }
        auto &paragraph = std::get<ParagraphBlock>(block);
        // Only the first and last blocks are cut by offsets; blocks between them are changed over
        // their full length.
        const int from = b == m_start.block ? m_start.offset : 0;
        const int to = b == m_end.block ? m_end.offset : paragraph.length();
        changeItemFonts(paragraph, from, to, change);
        // The range stops before the mark of its last paragraph, so that mark keeps its font.
        if (b < m_end.block)
            change(paragraph.markFont);
    }
}

void Selection::applyParagraphFormat(const std::function<void(ParagraphState &)> &change)
{
    std::vector<Block> &blocks = m_document->blocks();
    if (m_cells) {
        forEachCell(std::get<TableBlock>(blocks[static_cast<size_t>(m_tableBlock)]), m_group,
                    [&](TableCell &cell) { change(cell.paragraph.format); });
        return;
    }
    // Format belongs to whole paragraphs, so offsets are ignored. At an insertion point the loop
    // runs once, for the paragraph holding it.
    for (int b = m_start.block; b <= lastTouchedBlock(); ++b) {
        Block &block = blocks[static_cast<size_t>(b)];
        if (auto *table = std::get_if<TableBlock>(&block)) {
            forEachCell(*table, CellGroup{0, table->rowCount() - 1, 0, table->columnCount() - 1},
                        [&](TableCell &cell) { change(cell.paragraph.format); });
            continue;
        }
        change(std::get<ParagraphBlock>(block).format);
    }
}

// A range from block 2 to block 5, offset 0, gives 4. A collapsed selection at block 5, offset 0,
// still gives 5, because start and end share the block.
int Selection::lastTouchedBlock() const
{
    // A range that ends just behind a paragraph mark does not reach into the next paragraph.
    return m_end.offset == 0 && m_end.block > m_start.block ? m_end.block - 1 : m_end.block;
}

TextPoint Selection::pointBehindTable() const
{
    // Relies on a paragraph following the table, since the result is used as a text position.
    return TextPoint{m_tableBlock + 1, 0};
}

} // namespace gradix::word
