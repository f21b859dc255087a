#pragma once
#include <QByteArray>
#include <QString>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace gradix::docx {

// Shared pieces of the .docx parts. pugixml escapes markup characters; the text passed
// in is also cleared of characters that XML 1.0 cannot hold at all.

// A part with the XML declaration (UTF-8, standalone).
void addDeclaration(pugi::xml_document &part);
QByteArray serialize(const pugi::xml_document &part);
// UTF-8 text without control characters (tab, line feed and carriage return stay),
// non-characters U+FFFE/U+FFFF and unpaired surrogates.
std::string xmlText(const QString &text);

void setAttribute(pugi::xml_node node, const char *name, const char *value);
void setAttribute(pugi::xml_node node, const char *name, long long value);

// XML written straight as text, element by element in document order, for parts too
// large to build as a tree first (a report's document part may hold tens of thousands of
// table cells). Names are literals; attribute values and text are escaped as pugixml
// escapes them. Text passed in must be cleaned by xmlText first.
class XmlStream {
public:
    explicit XmlStream(QByteArray &out) : m_out(out) {}
    // The XML declaration (UTF-8, standalone).
    void declaration();
    // Starts an element; attributes follow until its content or its end.
    XmlStream &open(const char *name);
    XmlStream &attribute(const char *name, const char *value);
    XmlStream &attribute(const char *name, const std::string &value) { return attribute(name, value.c_str()); }
    XmlStream &attribute(const char *name, long long value);
    // Text content of the open element.
    XmlStream &text(const std::string &utf8);
    // Ends the innermost open element ("<a/>" when it has no content).
    XmlStream &close();
    // An element without content: open, attributes, close.
    XmlStream &empty(const char *name) { return open(name).close(); }
    // Whole elements written before (by another stream), as content of the open element.
    XmlStream &fragment(const QByteArray &xml);

private:
    void finishStartTag();
    void escaped(const char *utf8, bool attribute);

    QByteArray &m_out;
    std::vector<const char *> m_open;
    bool m_inStartTag = false;
};

} // namespace gradix::docx
