#pragma once
#include "report/picture.h"
#include "report/word_constants.h"

#include <QString>
#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace gradix::word {

// The content of a report document: a list of blocks, each a paragraph of runs (text or
// inline pictures) or a table whose cells hold one paragraph each. Only what the report
// writes is modelled; the selection and the collection objects edit this content.

// The blank document's font, also named by the written styles.
inline const QString kDefaultFontName = QStringLiteral("Times New Roman");
constexpr float kDefaultFontSize = 12.0f;

struct FontState {
    QString name = kDefaultFontName;
    float size = kDefaultFontSize; // points
    bool bold = false;
    bool italic = false;
    bool shadow = false;

    bool operator==(const FontState &o) const
    {
        return name == o.name && size == o.size && bold == o.bold && italic == o.italic && shadow == o.shadow;
    }
    bool operator!=(const FontState &o) const { return !(*this == o); }
};

// Unset values follow the Normal style of the blank document.
struct ParagraphState {
    int alignment = wdAlignParagraphLeft;
    std::optional<float> spaceBefore; // points
    std::optional<bool> spaceBeforeAuto;
    std::optional<float> spaceAfter;
    std::optional<bool> spaceAfterAuto;
    std::optional<int> lineSpacingRule;
    bool operator==(const ParagraphState &o) const
    {
        return alignment == o.alignment && spaceBefore == o.spaceBefore && spaceBeforeAuto == o.spaceBeforeAuto
               && spaceAfter == o.spaceAfter && spaceAfterAuto == o.spaceAfterAuto && lineSpacingRule == o.lineSpacingRule;
    }
};

struct TextRun {
    QString text; // no paragraph breaks; tabs stay as '\t'
    FontState font;
};

// An inline picture takes one character position in its paragraph.
struct PictureRun {
    Picture picture;
    FontState font;
    float scaleWidth = 100.0f; // per cent of the picture's own size
    float scaleHeight = 100.0f;

    // The picture's own size in points: its pixels at 96 per inch.
    static constexpr double kPointsPerPixel = 0.75;
    double widthPoints() const { return picture.width() * kPointsPerPixel * scaleWidth / 100.0; }
    double heightPoints() const { return picture.height() * kPointsPerPixel * scaleHeight / 100.0; }
};

using InlineItem = std::variant<TextRun, PictureRun>;

struct ParagraphBlock {
    std::vector<InlineItem> items;
    ParagraphState format;
    FontState markFont; // the font of the paragraph mark (an empty paragraph's height)

    int length() const;
    // The text with each picture as U+FFFC.
    QString text() const;
    // Makes `offset` fall on an item boundary and returns the index of the item that
    // starts there (items.size() at the end).
    int splitAt(int offset);
};

enum CellSide { SideTop = 0, SideLeft = 1, SideBottom = 2, SideRight = 3 };

struct TableCell {
    ParagraphBlock paragraph;
    std::array<std::optional<int>, 4> borders; // line styles by CellSide; unset follows the table
    std::optional<int> shading;                // background colour 0xBBGGRR
};

struct TableBlock {
    std::vector<std::vector<TableCell>> rows; // every row has the same number of cells
    // Line styles by border index: [0] top (−1), [1] left (−2) … [5] inside vertical (−6).
    std::array<int, 6> borders{wdLineStyleSingle, wdLineStyleSingle, wdLineStyleSingle,
                               wdLineStyleSingle, wdLineStyleSingle, wdLineStyleSingle};
    bool columnsAutoFitted = false;
    int autoFitBehavior = wdAutoFitFixed;

    int rowCount() const { return static_cast<int>(rows.size()); }
    int columnCount() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
};

using Block = std::variant<ParagraphBlock, TableBlock>;

// A position inside a body paragraph: block index and character offset.
struct TextPoint {
    int block = 0;
    int offset = 0;
    bool operator==(const TextPoint &o) const { return block == o.block && offset == o.offset; }
    bool operator!=(const TextPoint &o) const { return !(*this == o); }
};

// Editing of the block list; points name paragraph blocks.
namespace editing {

// Inserts text without line breaks at a point; returns the point behind it.
TextPoint insertText(std::vector<Block> &blocks, TextPoint at, const QString &text, const FontState &font);
// Inserts a picture; returns the point behind it.
TextPoint insertPicture(std::vector<Block> &blocks, TextPoint at, const Picture &picture, const FontState &font);
// Splits the paragraph at a point; both halves keep its format. Returns the start of the second.
TextPoint breakParagraph(std::vector<Block> &blocks, TextPoint at, const FontState &font);
// The font that text typed at the point takes: that of the character before it, or of the
// paragraph mark at the start of a paragraph.
FontState fontAt(const std::vector<Block> &blocks, TextPoint at);
// Replaces the paragraphs first..last by one table, a row per paragraph and a cell per
// tab-separated part; short rows are padded with empty cells. A paragraph follows the table.
// Returns false (and changes nothing) when a block in the range is no paragraph.
bool convertToTable(std::vector<Block> &blocks, int first, int last);

} // namespace editing

} // namespace gradix::word
