#pragma once
// A written report read back: document.xml as an outline of paragraphs, tables and
// pictures, the format of a paragraph, and the pictures with their media.
#include "docx_reader.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtDebug>
#include <vector>

namespace written_report {

inline QString attr(pugi::xml_node node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// One picture of the report: the part it names (a picture file or a chart part) with its
// bytes, a picture file decoded (JPEG or PNG), for a vector picture its SVG bytes, and its
// printed size in EMU.
struct WrittenPicture {
    QString part;
    QByteArray bytes;
    QImage raster;
    QByteArray svg;
    long long cx = 0;
    long long cy = 0;

    bool isChart() const { return part.startsWith(QLatin1String("word/charts/")); }
    bool isJpeg() const { return part.endsWith(QLatin1String(".jpeg")) && bytes.startsWith("\xFF\xD8\xFF"); }
};

// A written report read back.
class WrittenReport {
public:
    bool open(const QString &path)
    {
        QString error;
        if (!m_reader.openFile(path, &error)) {
            qWarning() << "not a package:" << error;
            return false;
        }
        if (!m_reader.parse(QStringLiteral("word/document.xml"), m_xml))
            return false;
        pugi::xml_document rels;
        if (!m_reader.parse(QStringLiteral("word/_rels/document.xml.rels"), rels))
            return false;
        for (const pugi::xpath_node &r : rels.select_nodes("/Relationships/Relationship"))
            m_targets.insert(attr(r.node(), "Id"), QStringLiteral("word/") + attr(r.node(), "Target"));
        return true;
    }

    pugi::xml_node body() const { return m_xml.child("w:document").child("w:body"); }

    // One line per block of the body: "P <text>" for a paragraph (an empty one is "P"),
    // "PIC" for a paragraph holding a picture, "T <row>|<row>…" with cells joined by ";".
    QStringList outline() const
    {
        QStringList lines;
        for (pugi::xml_node node : body().children()) {
            const QString name = QString::fromUtf8(node.name());
            if (name == QLatin1String("w:p")) {
                if (!node.select_nodes(".//w:drawing").empty()) {
                    lines << QStringLiteral("PIC");
                    continue;
                }
                const QString text = docxText(node);
                lines << (text.isEmpty() ? QStringLiteral("P") : QStringLiteral("P ") + text);
            } else if (name == QLatin1String("w:tbl")) {
                QStringList rows;
                for (const QStringList &row : tableCells(node))
                    rows << row.join(QLatin1Char(';'));
                lines << QStringLiteral("T ") + rows.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

    // The outline without empty paragraphs.
    QStringList content() const
    {
        QStringList lines = outline();
        lines.removeAll(QStringLiteral("P"));
        return lines;
    }

    static std::vector<QStringList> tableCells(pugi::xml_node table)
    {
        std::vector<QStringList> rows;
        for (pugi::xml_node tr : table.children("w:tr")) {
            QStringList cells;
            for (pugi::xml_node tc : tr.children("w:tc"))
                cells << docxText(tc);
            rows.push_back(cells);
        }
        return rows;
    }

    std::vector<std::vector<QStringList>> tables() const
    {
        std::vector<std::vector<QStringList>> all;
        for (pugi::xml_node node : body().children("w:tbl"))
            all.push_back(tableCells(node));
        return all;
    }

    pugi::xml_node paragraph(const QString &text) const
    {
        for (pugi::xml_node node : body().children("w:p"))
            if (docxText(node) == text)
                return node;
        return {};
    }

    // The run format of a paragraph's first text run: "size=<pt> b i shadow jc=<value>".
    static QString format(pugi::xml_node paragraph)
    {
        pugi::xml_node run = paragraph.child("w:r");
        while (run && !run.child("w:t"))
            run = run.next_sibling("w:r");
        const pugi::xml_node props = run.child("w:rPr");
        QStringList parts{QStringLiteral("size=%1").arg(attr(props.child("w:sz"), "w:val").toInt() / 2.0)};
        if (props.child("w:b"))
            parts << QStringLiteral("b");
        if (props.child("w:i"))
            parts << QStringLiteral("i");
        if (props.child("w:shadow"))
            parts << QStringLiteral("shadow");
        parts << QStringLiteral("jc=") + attr(paragraph.child("w:pPr").child("w:jc"), "w:val");
        return parts.join(QLatin1Char(' '));
    }

    std::vector<WrittenPicture> pictures() const
    {
        std::vector<WrittenPicture> all;
        for (const pugi::xpath_node &d : m_xml.select_nodes("//w:drawing")) {
            WrittenPicture picture;
            const pugi::xml_node inl = d.node().child("wp:inline");
            picture.cx = inl.child("wp:extent").attribute("cx").as_llong();
            picture.cy = inl.child("wp:extent").attribute("cy").as_llong();
            if (const pugi::xml_node chart = inl.select_node(".//c:chart").node()) {
                picture.part = m_targets.value(attr(chart, "r:id"));
                picture.bytes = m_reader.entry(picture.part);
                all.push_back(picture);
                continue;
            }
            const pugi::xml_node blip = inl.select_node(".//a:blip").node();
            picture.part = m_targets.value(attr(blip, "r:embed"));
            picture.bytes = m_reader.entry(picture.part);
            picture.raster = QImage::fromData(picture.bytes);
            const pugi::xml_node svgBlip = blip.select_node(".//asvg:svgBlip").node();
            if (svgBlip)
                picture.svg = m_reader.entry(m_targets.value(attr(svgBlip, "r:embed")));
            all.push_back(picture);
        }
        return all;
    }

    const DocxReader &reader() const { return m_reader; }
    const pugi::xml_document &xml() const { return m_xml; }

private:
    DocxReader m_reader;
    pugi::xml_document m_xml;
    QMap<QString, QString> m_targets;
};

} // namespace written_report
