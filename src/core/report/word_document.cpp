#include "report/word_document.h"

#include "report/automation_error.h"

namespace gradix::word {

namespace {

std::vector<Block> blankDocument()
{
    std::vector<Block> blocks;
    blocks.emplace_back(ParagraphBlock{});
    return blocks;
}

} // namespace

Document::Document(Application &application)
    : m_application(&application), m_blocks(blankDocument()), m_selection(*this)
{
}

int Document::tableCount() const
{
    int count = 0;
    for (const Block &block : m_blocks)
        count += std::holds_alternative<TableBlock>(block) ? 1 : 0;
    return count;
}

int Document::tableBlockIndex(int number) const
{
    int count = 0;
    for (size_t i = 0; i < m_blocks.size(); ++i)
        if (std::holds_alternative<TableBlock>(m_blocks[i]) && ++count == number)
            return static_cast<int>(i);
    return -1;
}

TableBlock *Document::tableByNumber(int number)
{
    const int index = tableBlockIndex(number);
    return index < 0 ? nullptr : &std::get<TableBlock>(m_blocks[static_cast<size_t>(index)]);
}

namespace {

// Visits the pictures in document order until `visit` returns true.
template <typename Blocks, typename Visit>
bool visitPictures(Blocks &blocks, Visit &&visit)
{
    auto inParagraph = [&](auto &paragraph) {
        for (auto &item : paragraph.items)
            if (auto *picture = std::get_if<PictureRun>(&item); picture && visit(*picture))
                return true;
        return false;
    };
    for (auto &block : blocks) {
        if (auto *paragraph = std::get_if<ParagraphBlock>(&block)) {
            if (inParagraph(*paragraph))
                return true;
            continue;
        }
        for (auto &row : std::get<TableBlock>(block).rows)
            for (auto &cell : row)
                if (inParagraph(cell.paragraph))
                    return true;
    }
    return false;
}

} // namespace

int Document::pictureCount() const
{
    int count = 0;
    visitPictures(m_blocks, [&](const PictureRun &) {
        ++count;
        return false;
    });
    return count;
}

PictureRun *Document::pictureByNumber(int number)
{
    PictureRun *found = nullptr;
    int count = 0;
    visitPictures(m_blocks, [&](PictureRun &picture) {
        if (++count != number)
            return false;
        found = &picture;
        return true;
    });
    return found;
}

Document &Documents::Add()
{
    m_documents.insert(m_documents.begin(), std::make_unique<Document>(*m_application));
    return *m_documents.front();
}

Document &Documents::Item(int index)
{
    if (index < 1 || index > Count())
        throw AutomationError(QStringLiteral("Documents.Item"), AutomationError::kCollectionMemberMissing);
    return *m_documents[static_cast<size_t>(index) - 1];
}

Application::Application() : m_documents(*this) {}

Selection &Application::Selection()
{
    if (m_documents.Count() == 0)
        throw AutomationError(QStringLiteral("Application.Selection"), AutomationError::kNoDocumentOpen);
    return m_documents.Item(1).selection();
}

Document &DocumentObject::checked(const char *call) const
{
    if (!m_document)
        throw AutomationError(QString::fromLatin1(call), AutomationError::kNoObject);
    return *m_document;
}

Tables DocumentObject::Tables() const
{
    return checked("Document.Tables").Tables();
}

InlineShapes DocumentObject::InlineShapes() const
{
    return checked("Document.InlineShapes").InlineShapes();
}

PageSetup DocumentObject::PageSetup() const
{
    return checked("Document.PageSetup").PageSetup();
}

} // namespace gradix::word
