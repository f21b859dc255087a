#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <pugixml.hpp>

// Reads a written .docx (a zip package) back for checks: its entries in archive order and
// their bytes, and XML entries parsed with pugixml (which matches "w:p"-style names as
// written, prefix included).
class DocxReader {
public:
    // False when the bytes are no readable zip archive; `error` says why.
    bool openBytes(const QByteArray &bytes, QString *error = nullptr);
    bool openFile(const QString &path, QString *error = nullptr);

    const QStringList &entryNames() const { return m_names; }
    bool hasEntry(const QString &name) const { return m_entries.count(name) > 0; }
    QByteArray entry(const QString &name) const;
    // False when the entry is missing or is no well-formed XML.
    bool parse(const QString &name, pugi::xml_document &document) const;

private:
    QStringList m_names;
    std::map<QString, QByteArray> m_entries;
};

// The text of a w:p or w:tc: its w:t texts joined, a w:tab as '\t'.
QString docxText(pugi::xml_node node);
