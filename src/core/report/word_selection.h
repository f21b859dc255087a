#pragma once
#include "report/picture.h"
#include "report/word_content.h"

#include <QString>
#include <functional>

namespace gradix::word {

class Document;
class Selection;

// Cells of one table: rows and columns, both ranges inclusive and 0-based.
struct CellGroup {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// Selection.Font: each setting applies to the selected text, or at an insertion point to
// the text inserted there next (and to the mark of an empty paragraph).
// Settings are unchecked calls: a value out of range is ignored.
class Font {
public:
    explicit Font(Selection &selection) : m_selection(&selection) {}
    void SetSize(float points);
    void SetBold(int value);
    void SetShadow(int value);
    void SetItalic(int value);
    void SetName(const QString &name);

private:
    Selection *m_selection;
};

// Selection.ParagraphFormat: each setting applies to every paragraph the selection touches.
class ParagraphFormat {
public:
    explicit ParagraphFormat(Selection &selection) : m_selection(&selection) {}
    void SetAlignment(int alignment);
    void SetSpaceBefore(float points);
    void SetSpaceBeforeAuto(int value);
    void SetSpaceAfter(float points);
    void SetSpaceAfterAuto(int value);
    void SetLineSpacingRule(int rule);

private:
    Selection *m_selection;
};

// Selection.Find: this model keeps no search formatting, so clearing it has nothing to do.
class Find {
public:
    void ClearFormatting() {}
};

// The insertion point or selected range of a document. Text selections run between two
// points of body paragraphs; a cell selection covers cells of one table. Text is only ever
// added, never replaced: the calls that would replace a selected range insert behind it.
class Selection {
public:
    explicit Selection(Document &document);

    // wdCollapseEnd (0) or wdCollapseStart (1). Collapsing a cell selection leaves the
    // insertion point at the start of the paragraph that follows the table.
    void Collapse(int direction = wdCollapseStart);
    // Inserts at the end of the selection and extends the selection over the new text.
    // "\n", "\r" and "\r\n" become paragraph breaks. Nothing happens on a cell selection.
    void InsertAfter(const QString &text);
    // A paragraph break at the insertion point (behind a selected range).
    void TypeParagraph();
    // Inserts the picture as an inline shape and leaves the insertion point behind it.
    // A null picture pastes nothing.
    void Paste(const Picture &picture);
    word::Font Font();
    word::ParagraphFormat ParagraphFormat();
    word::Find Find();
    // Checked: every paragraph the selection touches becomes a table row, its tab
    // characters separate the cells; the selection then covers the whole table.
    void ConvertToTable();
    // Checked: only the unit wdStory (6), the end of the document, is available.
    void EndKey(int unit = wdLine, int extend = wdMove);

    bool isCellSelection() const { return m_cells; }
    bool isCollapsed() const { return !m_cells && m_start == m_end; }
    TextPoint start() const { return m_start; }
    TextPoint end() const { return m_end; }
    int tableBlock() const { return m_tableBlock; }
    CellGroup cellGroup() const { return m_group; }
    const FontState &insertionFont() const { return m_insertionFont; }

    // Row.Select, Column.Select.
    void selectCells(int tableBlock, const CellGroup &group);
    void applyFont(const std::function<void(FontState &)> &change);
    void applyParagraphFormat(const std::function<void(ParagraphState &)> &change);

private:
    int lastTouchedBlock() const;
    TextPoint pointBehindTable() const;

    Document *m_document;
    bool m_cells = false;
    TextPoint m_start;
    TextPoint m_end;
    int m_tableBlock = -1;
    CellGroup m_group;
    FontState m_insertionFont;
};

} // namespace gradix::word
