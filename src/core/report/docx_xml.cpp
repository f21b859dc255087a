#include "report/docx_xml.h"

namespace gradix::docx {

namespace {

class ByteArrayWriter : public pugi::xml_writer {
public:
    explicit ByteArrayWriter(QByteArray &out) : m_out(out) {}
    void write(const void *data, size_t size) override
    {
        m_out.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }

private:
    QByteArray &m_out;
};

bool allowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == U'\t' || c == U'\n' || c == U'\r';
    return c != 0xFFFE && c != 0xFFFF;
}

} // namespace

void addDeclaration(pugi::xml_document &part)
{
    pugi::xml_node declaration = part.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
}

QByteArray serialize(const pugi::xml_document &part)
{
    QByteArray bytes;
    ByteArrayWriter writer(bytes);
    part.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return bytes;
}

std::string xmlText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                clean += c;
                clean += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate() || !allowedInXml(c.unicode()))
            continue;
        clean += c;
    }
    return clean.toStdString();
}

void setAttribute(pugi::xml_node node, const char *name, const char *value)
{
    node.append_attribute(name) = value;
}

void setAttribute(pugi::xml_node node, const char *name, long long value)
{
    node.append_attribute(name) = value;
}

} // namespace gradix::docx
