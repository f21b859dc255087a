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

void XmlStream::declaration()
{
    m_out.append(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
}

XmlStream &XmlStream::open(const char *name)
{
    finishStartTag();
    m_out.append('<').append(name);
    m_open.push_back(name);
    m_inStartTag = true;
    return *this;
}

XmlStream &XmlStream::attribute(const char *name, const char *value)
{
    m_out.append(' ').append(name).append("=\"");
    escaped(value, true);
    m_out.append('"');
    return *this;
}

XmlStream &XmlStream::attribute(const char *name, long long value)
{
    return attribute(name, std::to_string(value));
}

XmlStream &XmlStream::text(const std::string &utf8)
{
    finishStartTag();
    escaped(utf8.c_str(), false);
    return *this;
}

XmlStream &XmlStream::fragment(const QByteArray &xml)
{
    finishStartTag();
    m_out.append(xml);
    return *this;
}

XmlStream &XmlStream::close()
{
    if (m_open.empty())
        return *this;
    if (m_inStartTag) {
        m_out.append("/>");
        m_inStartTag = false;
    } else {
        m_out.append("</").append(m_open.back()).append('>');
    }
    m_open.pop_back();
    return *this;
}

void XmlStream::finishStartTag()
{
    if (m_inStartTag) {
        m_out.append('>');
        m_inStartTag = false;
    }
}

void XmlStream::escaped(const char *utf8, bool attribute)
{
    const char *run = utf8;
    for (const char *p = utf8; *p; ++p) {
        const char *entity = nullptr;
        switch (*p) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = attribute ? "&quot;" : nullptr; break;
        case '\t': entity = attribute ? "&#9;" : nullptr; break;
        case '\n': entity = attribute ? "&#10;" : nullptr; break;
        case '\r': entity = "&#13;"; break;
        default: break;
        }
        if (!entity)
            continue;
        m_out.append(run, p - run).append(entity);
        run = p + 1;
    }
    m_out.append(run);
}

} // namespace gradix::docx
