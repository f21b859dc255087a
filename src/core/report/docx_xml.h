#pragma once
#include <QByteArray>
#include <QString>
#include <pugixml.hpp>
#include <string>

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

} // namespace gradix::docx
