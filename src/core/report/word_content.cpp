#include "report/word_content.h"

#include <algorithm>

namespace gradix::word {

namespace {

int itemLength(const InlineItem &item)
{
    if (const auto *run = std::get_if<TextRun>(&item))
        return run->text.size();
    return 1;
}

const FontState &itemFont(const InlineItem &item)
{
    return std::visit([](const auto &i) -> const FontState & { return i.font; }, item);
}

ParagraphBlock &paragraphAt(std::vector<Block> &blocks, TextPoint at)
{
    return std::get<ParagraphBlock>(blocks.at(static_cast<size_t>(at.block)));
}

} // namespace

int ParagraphBlock::length() const
{
    int total = 0;
    for (const InlineItem &item : items)
        total += itemLength(item);
    return total;
}

QString ParagraphBlock::text() const
{
    QString result;
    for (const InlineItem &item : items) {
        if (const auto *run = std::get_if<TextRun>(&item))
            result += run->text;
        else
            result += QChar(0xFFFC);
    }
    return result;
}

int ParagraphBlock::splitAt(int offset)
{
    int position = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (offset <= position)
            return static_cast<int>(i);
        const int length = itemLength(items[i]);
        if (offset < position + length) {
            // Only a text run is longer than one position.
            TextRun &run = std::get<TextRun>(items[i]);
            TextRun tail{run.text.mid(offset - position), run.font};
            run.text.truncate(offset - position);
            items.insert(items.begin() + static_cast<long>(i) + 1, std::move(tail));
            return static_cast<int>(i) + 1;
        }
        position += length;
    }
    return static_cast<int>(items.size());
}

namespace editing {

TextPoint insertText(std::vector<Block> &blocks, TextPoint at, const QString &text, const FontState &font)
{
    if (text.isEmpty())
        return at;
    ParagraphBlock &paragraph = paragraphAt(blocks, at);
    const int index = paragraph.splitAt(at.offset);
    if (index > 0) {
        if (auto *previous = std::get_if<TextRun>(&paragraph.items[static_cast<size_t>(index) - 1]);
            previous && previous->font == font) {
            previous->text += text;
            return {at.block, at.offset + static_cast<int>(text.size())};
        }
    }
    paragraph.items.insert(paragraph.items.begin() + index, TextRun{text, font});
    return {at.block, at.offset + static_cast<int>(text.size())};
}

TextPoint insertPicture(std::vector<Block> &blocks, TextPoint at, const Picture &picture, const FontState &font)
{
    ParagraphBlock &paragraph = paragraphAt(blocks, at);
    const int index = paragraph.splitAt(at.offset);
    PictureRun run;
    run.picture = picture;
    run.font = font;
    paragraph.items.insert(paragraph.items.begin() + index, std::move(run));
    return {at.block, at.offset + 1};
}

TextPoint breakParagraph(std::vector<Block> &blocks, TextPoint at, const FontState &font)
{
    ParagraphBlock &paragraph = paragraphAt(blocks, at);
    const int index = paragraph.splitAt(at.offset);
    ParagraphBlock second;
    second.format = paragraph.format;
    second.items.assign(std::make_move_iterator(paragraph.items.begin() + index),
                        std::make_move_iterator(paragraph.items.end()));
    paragraph.items.erase(paragraph.items.begin() + index, paragraph.items.end());
    // The new paragraph mark is typed in the current font; an empty paragraph it opens
    // goes on in that font, one that carries text keeps the old mark.
    second.markFont = second.items.empty() ? font : paragraph.markFont;
    paragraph.markFont = font;
    blocks.insert(blocks.begin() + at.block + 1, std::move(second));
    return {at.block + 1, 0};
}

FontState fontAt(const std::vector<Block> &blocks, TextPoint at)
{
    const auto &paragraph = std::get<ParagraphBlock>(blocks.at(static_cast<size_t>(at.block)));
    int position = 0;
    const InlineItem *before = nullptr;
    for (const InlineItem &item : paragraph.items) {
        if (position >= at.offset)
            break;
        before = &item;
        position += itemLength(item);
    }
    return before ? itemFont(*before) : paragraph.markFont;
}

bool convertToTable(std::vector<Block> &blocks, int first, int last)
{
    if (first < 0 || last < first || last >= static_cast<int>(blocks.size()))
        return false;
    for (int b = first; b <= last; ++b)
        if (!std::holds_alternative<ParagraphBlock>(blocks[static_cast<size_t>(b)]))
            return false;

    TableBlock table;
    size_t columns = 0;
    for (int b = first; b <= last; ++b) {
        ParagraphBlock &source = std::get<ParagraphBlock>(blocks[static_cast<size_t>(b)]);
        std::vector<TableCell> row;
        auto newCell = [&]() {
            TableCell cell;
            cell.paragraph.format = source.format;
            cell.paragraph.markFont = source.markFont;
            row.push_back(std::move(cell));
        };
        newCell();
        for (InlineItem &item : source.items) {
            auto *run = std::get_if<TextRun>(&item);
            if (!run) {
                row.back().paragraph.items.push_back(std::move(item));
                continue;
            }
            const QStringList parts = run->text.split(QLatin1Char('\t'));
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    newCell();
                if (!parts[i].isEmpty())
                    row.back().paragraph.items.push_back(TextRun{parts[i], run->font});
            }
        }
        columns = std::max(columns, row.size());
        table.rows.push_back(std::move(row));
    }
    const ParagraphBlock &lastSource = std::get<ParagraphBlock>(blocks[static_cast<size_t>(last)]);
    for (std::vector<TableCell> &row : table.rows) {
        while (row.size() < columns) {
            TableCell cell;
            cell.paragraph.format = lastSource.format;
            cell.paragraph.markFont = row.back().paragraph.markFont;
            row.push_back(std::move(cell));
        }
    }

    // A table is always followed by a paragraph, where the insertion point goes behind it.
    const bool needsTrailingParagraph = last + 1 == static_cast<int>(blocks.size())
                                        || !std::holds_alternative<ParagraphBlock>(blocks[static_cast<size_t>(last) + 1]);
    ParagraphBlock trailing;
    trailing.format = lastSource.format;
    trailing.markFont = lastSource.markFont;

    blocks.erase(blocks.begin() + first + 1, blocks.begin() + last + 1);
    blocks[static_cast<size_t>(first)] = std::move(table);
    if (needsTrailingParagraph)
        blocks.insert(blocks.begin() + first + 1, std::move(trailing));
    return true;
}

} // namespace editing

} // namespace gradix::word
