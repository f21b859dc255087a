#pragma once
// A small graded project for the report tests, and a reader of the written report that
// turns document.xml back into an outline of paragraphs, tables and pictures.
#include "docx_reader.h"
#include "formats/image_io.h"
#include "measure/length_unit.h"
#include "project/field_container.h"
#include "report/report_composer.h"
#include "standards/standard_container.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace report_fixtures {

// A field-like picture: a gradient with a dark disc; `shade` tells pictures apart.
inline QImage fieldPicture(int width, int height, int shade = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((80 + 150 * x / width + shade) % 256, 120, 200 - 120 * y / height);
    }
    QPainter painter(&image);
    painter.setBrush(QColor(30, 30, 60));
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    return image;
}

// Standard "Сталь" ("ГОСТ 5639") with three scales:
//   0 "Зерно" (величина зерна, x100): "5", "6", "7"
//   1 "Включения" (неметаллические, x200): "ОС1", "ОС2"
//   2 "Полосчатость" (x100): "П1", "П2" — nobody grades it
// and four fields "поле 1.bmp" … "поле 4.bmp" (320 × 240) valued
//   Зерно:      5, 6, 6, —   → "6"
//   Включения:  ОС1, ОС2, —, — → a tie "ОС1-ОС2"
class ReportWorkspace {
public:
    QTemporaryDir dir;
    std::unique_ptr<gradix::StandardContainer> standard = std::make_unique<gradix::StandardContainer>();
    std::unique_ptr<gradix::FieldContainer> fields = std::make_unique<gradix::FieldContainer>();
    QStringList fieldPaths;

    ReportWorkspace()
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("Stencil"));
        root.mkpath(QStringLiteral("Image"));
        standard->SetFolder(root.filePath(QStringLiteral("Stencil")) + QLatin1Char('/'));
        check(standard->NewStandard(QStringLiteral("Сталь"), QStringLiteral("ГОСТ 5639")));
        addScale(QStringLiteral("Зерно"), QStringLiteral("величина зерна"), 100, {"5", "6", "7"});
        addScale(QStringLiteral("Включения"), QStringLiteral("неметаллические"), 200, {"ОС1", "ОС2"});
        addScale(QStringLiteral("Полосчатость"), QStringLiteral("полосы"), 100, {"П1", "П2"});
        standard->SetCurrentScale(0);

        const int grain[] = {1, 2, 2, 0};
        const int inclusions[] = {1, 2, 0, 0};
        for (int i = 0; i < 4; ++i) {
            const QString path = root.filePath(QStringLiteral("Image/поле %1.bmp").arg(i + 1));
            check(gradix::SaveImageFile(fieldPicture(320, 240, i * 40), path));
            fieldPaths << path;
            fields->AddField(path);
            fields->SetValue(0, uint8_t(grain[i]));
            fields->SetValue(1, uint8_t(inclusions[i]));
        }
        fields->SetCurrentField(0);
    }

    void addScale(const QString &name, const QString &title, int magnification, const QStringList &images)
    {
        check(standard->AddScale(name, title, 1.0f, int(gradix::LengthUnit::Micrometre), magnification));
        for (const QString &image : images) {
            if (!standard->AppendImage(image))
                qFatal("cannot add a reference image");
        }
    }

    static void check(const gradix::Outcome &o)
    {
        if (!o)
            qFatal("fixture: %s", qPrintable(o.message()));
    }

    // The input as the main window hands it over: field 1 shown and selected, scale 0
    // selected, no magnification scale, the scale bar hidden, the dialog's initial boxes.
    gradix::ReportInput input() const
    {
        gradix::ReportInput in;
        in.Options.EditTit = QStringLiteral("Сталь ГОСТ 5639");
        in.Standard = standard.get();
        in.Fields = fields.get();
        in.SelectedScale = 0;
        in.FieldRows = gradix::FieldListRowsOf(*fields);
        in.SelectedFieldRow = fields->Current();
        in.FieldBitmap = gradix::LoadImageFile(fields->GetCurrentFieldPath());
        return in;
    }

    static gradix::ReportOptions noSections()
    {
        gradix::ReportOptions o;
        o.CheckTit = o.CheckImageList = o.CheckImage = o.CheckGist = o.CheckTab = o.CheckRez = o.CheckViz = false;
        return o;
    }

    static gradix::ReportOptions allSections()
    {
        gradix::ReportOptions o;
        o.CheckTit = o.CheckImageList = o.CheckImage = o.CheckGist = o.CheckTab = o.CheckRez = o.CheckViz = true;
        o.EditTit = QStringLiteral("Сталь ГОСТ 5639");
        o.EditViz = QStringLiteral("Лаборант Иванова");
        return o;
    }

    QString path(const QString &relative) const { return QDir(dir.path()).filePath(relative); }
};

inline QString attr(pugi::xml_node node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// One picture of the report: its PNG (decoded) and, for a vector picture, its SVG bytes,
// and its printed size in EMU.
struct WrittenPicture {
    QImage raster;
    QByteArray svg;
    long long cx = 0;
    long long cy = 0;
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
            const pugi::xml_node blip = inl.select_node(".//a:blip").node();
            picture.raster = QImage::fromData(m_reader.entry(m_targets.value(attr(blip, "r:embed"))), "PNG");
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

} // namespace report_fixtures
