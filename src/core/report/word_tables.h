#pragma once
#include "report/word_selection.h"

#include <optional>

namespace gradix::word {

class Document;

// The tables of a document and the parts of one table. Like automation references these
// are handles: each call finds table number t (1-based, in document order) afresh. Getting
// a collection or a member is a checked call and raises AutomationError when it is not
// there; settings are unchecked and ignore values out of range.

// A table, or a group of its cells (a row, a column), that calls act on.
struct TableTarget {
    Document *document = nullptr;
    int table = 0;                  // 1-based number among the document's tables
    std::optional<CellGroup> cells; // none: the table as a whole
};

class Shading {
public:
    explicit Shading(TableTarget target) : m_target(target) {}
    // 0xBBGGRR, or wdColorAutomatic for none.
    void SetBackgroundPatternColor(int colour);

private:
    TableTarget m_target;
};

class Border {
public:
    Border(TableTarget target, int index) : m_target(target), m_index(index) {}
    void SetLineStyle(int lineStyle);

private:
    TableTarget m_target;
    int m_index;
};

class Borders {
public:
    explicit Borders(TableTarget target) : m_target(target) {}
    // index wdBorderTop (−1) … wdBorderVertical (−6).
    Border Item(int index) const;

private:
    TableTarget m_target;
};

class Row {
public:
    explicit Row(TableTarget target) : m_target(target) {}
    word::Shading Shading() const;
    word::Borders Borders() const;
    void Select();

private:
    TableTarget m_target;
};

class Rows {
public:
    explicit Rows(TableTarget target) : m_target(target) {}
    Row Item(int index) const; // 1-based
    int Count() const;

private:
    TableTarget m_target;
};

class Column {
public:
    explicit Column(TableTarget target) : m_target(target) {}
    word::Shading Shading() const;
    word::Borders Borders() const;
    void Select();

private:
    TableTarget m_target;
};

class Columns {
public:
    explicit Columns(TableTarget target) : m_target(target) {}
    Column Item(int index) const; // 1-based
    int Count() const;
    // Fits the column widths to their content.
    void AutoFit();

private:
    TableTarget m_target;
};

class Table {
public:
    explicit Table(TableTarget target) : m_target(target) {}
    word::Rows Rows() const;
    word::Columns Columns() const;
    word::Borders Borders() const;
    // wdAutoFitFixed (0), wdAutoFitContent (1) or wdAutoFitWindow (2).
    void AutoFitBehavior(int behavior);

private:
    TableTarget m_target;
};

class Tables {
public:
    explicit Tables(Document &document) : m_document(&document) {}
    Table Item(int index) const; // 1-based
    int Count() const;

private:
    Document *m_document;
};

} // namespace gradix::word
