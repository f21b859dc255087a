#pragma once
#include "report/word_content.h"
#include "report/word_selection.h"
#include "report/word_shapes.h"
#include "report/word_tables.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace gradix::word {

class Application;

// The document's own properties, written as the package's core and application
// properties: what file managers and the word processor's "Properties" show.
struct DocumentProperties {
    QString Title;
    QString Subject;
    QString Author;     // creator and last editor
    QDateTime Created;  // also the time of the last change; invalid: not written
};

// A document: its blocks, page geometry and its own insertion point. A new document holds
// one empty paragraph, and the last block is always a paragraph.
class Document {
public:
    explicit Document(Application &application);
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    word::Tables Tables() { return word::Tables(*this); }
    word::InlineShapes InlineShapes() { return word::InlineShapes(*this); }
    word::PageSetup PageSetup() { return word::PageSetup(*this); }

    Application &application() const { return *m_application; }
    word::Selection &selection() { return m_selection; }
    const word::Selection &selection() const { return m_selection; }
    std::vector<Block> &blocks() { return m_blocks; }
    const std::vector<Block> &blocks() const { return m_blocks; }
    PageGeometry &geometry() { return m_geometry; }
    const PageGeometry &geometry() const { return m_geometry; }
    DocumentProperties &properties() { return m_properties; }
    const DocumentProperties &properties() const { return m_properties; }

    int tableCount() const;
    // Table number n (1-based, in document order): its block index, or −1.
    int tableBlockIndex(int number) const;
    TableBlock *tableByNumber(int number);
    int pictureCount() const;
    // Inline picture number n (1-based, in document order, table cells included), or null.
    PictureRun *pictureByNumber(int number);

private:
    Application *m_application;
    std::vector<Block> m_blocks;
    PageGeometry m_geometry;
    DocumentProperties m_properties;
    word::Selection m_selection;
};

// The open documents, the most recently added first (Item(1) is the newest).
class Documents {
public:
    explicit Documents(Application &application) : m_application(&application) {}
    // A new blank document, which becomes the active one.
    Document &Add();
    Document &Item(int index); // checked, 1-based
    int Count() const { return static_cast<int>(m_documents.size()); }

private:
    Application *m_application;
    std::vector<std::unique_ptr<Document>> m_documents;
};

// Application-wide proofing options.
class Options {
public:
    void SetCheckSpellingAsYouType(bool on) { m_spelling = on; }
    void SetCheckGrammarAsYouType(bool on) { m_grammar = on; }
    bool CheckSpellingAsYouType() const { return m_spelling; }
    bool CheckGrammarAsYouType() const { return m_grammar; }

private:
    bool m_spelling = true;
    bool m_grammar = true;
};

// The application object: the documents, the selection of the active (newest) document,
// the options, the window caption and visibility.
class Application {
public:
    Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    word::Documents &Documents() { return m_documents; }
    // Checked: there is no selection while no document is open.
    word::Selection &Selection();
    word::Options &Options() { return m_options; }
    const word::Options &Options() const { return m_options; }
    void SetCaption(const QString &caption) { m_caption = caption; }
    const QString &Caption() const { return m_caption; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool Visible() const { return m_visible; }

private:
    word::Documents m_documents;
    word::Options m_options;
    QString m_caption;
    bool m_visible = false;
};

// The document object that the report binds to the document it writes. Reaching the
// document's collections through it is checked: an unbound object yields no object.
// It does not own the document: the application that holds it must outlive the binding.
class DocumentObject {
public:
    void ConnectTo(Document &document) { m_document = &document; }
    void Disconnect() { m_document = nullptr; }
    bool isConnected() const { return m_document != nullptr; }
    Document *document() const { return m_document; }

    word::Tables Tables() const;
    word::InlineShapes InlineShapes() const;
    word::PageSetup PageSetup() const;

private:
    Document &checked(const char *call) const;

    Document *m_document = nullptr;
};

} // namespace gradix::word
