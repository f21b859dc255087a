#include "report/docx_document_xml.h"

#include "report/docx_table_layout.h"
#include "report/docx_xml.h"

#include <QtConcurrent/QtConcurrentMap>
#include <cmath>

namespace gradix {

using namespace word;
using docx::setAttribute;
using docx::xmlText;

namespace {

constexpr long long kEmuPerPixel = 9525; // at 96 pixels per inch
constexpr int kTwipsPerPoint = 20;
constexpr char kSvgExtensionUri[] = "{96DAC541-7B7A-43D3-8B79-37D633B846F1}";
constexpr char kSvgNamespace[] = "http://schemas.microsoft.com/office/drawing/2016/SVG/main";

long long twips(double points)
{
    return std::llround(points * kTwipsPerPoint);
}

const char *alignmentValue(int alignment)
{
    switch (alignment) {
    case wdAlignParagraphCenter: return "center";
    case wdAlignParagraphRight: return "right";
    case wdAlignParagraphJustify: return "both";
    default: return "left";
    }
}

struct BorderLook {
    const char *value;
    int eighthsOfPoint;
};

BorderLook borderLook(int lineStyle)
{
    switch (lineStyle) {
    case wdLineStyleSingle: return {"single", 4};
    case wdLineStyleDot: return {"dotted", 4};
    case wdLineStyleDashSmallGap: return {"dashSmallGap", 4};
    case wdLineStyleDashLargeGap: return {"dashed", 4};
    case wdLineStyleDashDot: return {"dotDash", 4};
    case wdLineStyleDashDotDot: return {"dotDotDash", 4};
    case wdLineStyleDouble: return {"double", 4};
    case wdLineStyleTriple: return {"triple", 4};
    case wdLineStyleThinThickSmallGap: return {"thinThickSmallGap", 12};
    case wdLineStyleThickThinSmallGap: return {"thickThinSmallGap", 12};
    default: return {"nil", 0};
    }
}

void writeBorder(pugi::xml_node parent, const char *side, int lineStyle)
{
    const BorderLook look = borderLook(lineStyle);
    pugi::xml_node border = parent.append_child(side);
    setAttribute(border, "w:val", look.value);
    if (look.eighthsOfPoint == 0)
        return;
    setAttribute(border, "w:sz", look.eighthsOfPoint);
    setAttribute(border, "w:space", 0LL);
    setAttribute(border, "w:color", "auto");
}

QByteArray colourHex(int wordColour)
{
    // 0xBBGGRR → "RRGGBB"
    const int r = wordColour & 0xFF, g = (wordColour >> 8) & 0xFF, b = (wordColour >> 16) & 0xFF;
    return QByteArray::number((r << 16) | (g << 8) | b, 16).toUpper().rightJustified(6, '0');
}

class BodyWriter {
public:
    explicit BodyWriter(const Document &document) : m_document(document) {}

    DocxBody build()
    {
        pugi::xml_document part;
        docx::addDeclaration(part);
        pugi::xml_node root = part.append_child("w:document");
        setAttribute(root, "xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
        setAttribute(root, "xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
        setAttribute(root, "xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
        setAttribute(root, "xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main");
        setAttribute(root, "xmlns:pic", "http://schemas.openxmlformats.org/drawingml/2006/picture");
        pugi::xml_node body = root.append_child("w:body");
        for (const Block &block : m_document.blocks()) {
            if (const auto *paragraph = std::get_if<ParagraphBlock>(&block))
                writeParagraph(body, *paragraph);
            else
                writeTable(body, std::get<TableBlock>(block));
        }
        writeSection(body);
        m_result.documentXml = docx::serialize(part);
        encodePictures();
        return std::move(m_result);
    }

private:
    void writeRunProperties(pugi::xml_node parent, const FontState &font)
    {
        pugi::xml_node properties = parent.append_child("w:rPr");
        // The blank document's font is the styles' default; other fonts are named.
        if (font.name != kDefaultFontName) {
            const std::string name = xmlText(font.name);
            pugi::xml_node fonts = properties.append_child("w:rFonts");
            for (const char *slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
                setAttribute(fonts, slot, name.c_str());
        }
        if (font.bold) {
            properties.append_child("w:b");
            properties.append_child("w:bCs");
        }
        if (font.italic) {
            properties.append_child("w:i");
            properties.append_child("w:iCs");
        }
        if (font.shadow)
            properties.append_child("w:shadow");
        const long long halfPoints = std::llround(font.size * 2.0);
        setAttribute(properties.append_child("w:sz"), "w:val", halfPoints);
        setAttribute(properties.append_child("w:szCs"), "w:val", halfPoints);
    }

    void writeParagraphProperties(pugi::xml_node paragraph, const ParagraphBlock &source)
    {
        pugi::xml_node properties = paragraph.append_child("w:pPr");
        const ParagraphState &format = source.format;
        if (format.spaceBefore || format.spaceBeforeAuto || format.spaceAfter || format.spaceAfterAuto
            || format.lineSpacingRule) {
            pugi::xml_node spacing = properties.append_child("w:spacing");
            if (format.spaceBefore)
                setAttribute(spacing, "w:before", twips(*format.spaceBefore));
            if (format.spaceBeforeAuto)
                setAttribute(spacing, "w:beforeAutospacing", *format.spaceBeforeAuto ? "1" : "0");
            if (format.spaceAfter)
                setAttribute(spacing, "w:after", twips(*format.spaceAfter));
            if (format.spaceAfterAuto)
                setAttribute(spacing, "w:afterAutospacing", *format.spaceAfterAuto ? "1" : "0");
            if (format.lineSpacingRule) {
                // Proportional spacing in 240ths of a line.
                const long long line = *format.lineSpacingRule == wdLineSpace1pt5    ? 360
                                       : *format.lineSpacingRule == wdLineSpaceDouble ? 480
                                                                                       : 240;
                setAttribute(spacing, "w:line", line);
                setAttribute(spacing, "w:lineRule", "auto");
            }
        }
        setAttribute(properties.append_child("w:jc"), "w:val", alignmentValue(format.alignment));
        writeRunProperties(properties, source.markFont);
    }

    void writeText(pugi::xml_node run, const QString &text)
    {
        const QStringList pieces = text.split(QLatin1Char('\t'));
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                run.append_child("w:tab");
            const QString &piece = pieces[i];
            if (piece.isEmpty())
                continue;
            pugi::xml_node t = run.append_child("w:t");
            if (piece.front().isSpace() || piece.back().isSpace())
                setAttribute(t, "xml:space", "preserve");
            t.text().set(xmlText(piece).c_str());
        }
    }

    void writeParagraph(pugi::xml_node parent, const ParagraphBlock &source)
    {
        pugi::xml_node paragraph = parent.append_child("w:p");
        writeParagraphProperties(paragraph, source);
        for (const InlineItem &item : source.items) {
            pugi::xml_node run = paragraph.append_child("w:r");
            if (const auto *text = std::get_if<TextRun>(&item)) {
                writeRunProperties(run, text->font);
                writeText(run, text->text);
            } else {
                const auto &picture = std::get<PictureRun>(item);
                writeRunProperties(run, picture.font);
                writeDrawing(run, picture);
            }
        }
    }

    QString addMedia(const QString &extension, QByteArray data)
    {
        const QString id = QStringLiteral("rId%1").arg(kFirstMediaRelationship + static_cast<int>(m_result.media.size()));
        const QString target = QStringLiteral("media/image%1.%2").arg(m_result.media.size() + 1).arg(extension);
        m_result.media.push_back(DocxMedia{target, id, std::move(data)});
        return id;
    }

    // The PNG form is encoded later, all pictures at once.
    QString addPngMedia(const Picture &picture)
    {
        m_pendingPng.push_back(PendingPng{m_result.media.size(), picture});
        return addMedia(QStringLiteral("png"), QByteArray());
    }

    // PNG encoding is most of the time spent on a document with pictures; each picture
    // is encoded on its own, so they are encoded side by side.
    void encodePictures()
    {
        QtConcurrent::blockingMap(m_pendingPng, [this](const PendingPng &job) {
            m_result.media[job.mediaIndex].data = job.picture.pngBytes();
        });
        m_pendingPng.clear();
    }

    void writeDrawing(pugi::xml_node run, const PictureRun &source)
    {
        const long long id = ++m_drawingCount;
        const long long cx = std::llround(source.picture.width() * static_cast<double>(kEmuPerPixel)
                                          * source.scaleWidth / 100.0);
        const long long cy = std::llround(source.picture.height() * static_cast<double>(kEmuPerPixel)
                                          * source.scaleHeight / 100.0);
        const std::string pngId = addPngMedia(source.picture).toStdString();
        std::string svgId;
        if (source.picture.isVector())
            svgId = addMedia(QStringLiteral("svg"), source.picture.svg()).toStdString();
        const std::string name = "Рисунок " + std::to_string(id);

        pugi::xml_node inl = run.append_child("w:drawing").append_child("wp:inline");
        for (const char *distance : {"distT", "distB", "distL", "distR"})
            setAttribute(inl, distance, 0LL);
        pugi::xml_node extent = inl.append_child("wp:extent");
        setAttribute(extent, "cx", cx);
        setAttribute(extent, "cy", cy);
        pugi::xml_node effect = inl.append_child("wp:effectExtent");
        for (const char *side : {"l", "t", "r", "b"})
            setAttribute(effect, side, 0LL);
        pugi::xml_node docPr = inl.append_child("wp:docPr");
        setAttribute(docPr, "id", id);
        setAttribute(docPr, "name", name.c_str());
        setAttribute(inl.append_child("wp:cNvGraphicFramePr").append_child("a:graphicFrameLocks"), "noChangeAspect",
                     "1");

        pugi::xml_node data = inl.append_child("a:graphic").append_child("a:graphicData");
        setAttribute(data, "uri", "http://schemas.openxmlformats.org/drawingml/2006/picture");
        pugi::xml_node pic = data.append_child("pic:pic");
        pugi::xml_node nv = pic.append_child("pic:nvPicPr");
        pugi::xml_node cNvPr = nv.append_child("pic:cNvPr");
        setAttribute(cNvPr, "id", id);
        setAttribute(cNvPr, "name", name.c_str());
        nv.append_child("pic:cNvPicPr");

        pugi::xml_node fill = pic.append_child("pic:blipFill");
        pugi::xml_node blip = fill.append_child("a:blip");
        setAttribute(blip, "r:embed", pngId.c_str());
        if (!svgId.empty()) {
            pugi::xml_node ext = blip.append_child("a:extLst").append_child("a:ext");
            setAttribute(ext, "uri", kSvgExtensionUri);
            pugi::xml_node svg = ext.append_child("asvg:svgBlip");
            setAttribute(svg, "xmlns:asvg", kSvgNamespace);
            setAttribute(svg, "r:embed", svgId.c_str());
        }
        fill.append_child("a:stretch").append_child("a:fillRect");

        pugi::xml_node shape = pic.append_child("pic:spPr");
        pugi::xml_node xfrm = shape.append_child("a:xfrm");
        pugi::xml_node off = xfrm.append_child("a:off");
        setAttribute(off, "x", 0LL);
        setAttribute(off, "y", 0LL);
        pugi::xml_node ext = xfrm.append_child("a:ext");
        setAttribute(ext, "cx", cx);
        setAttribute(ext, "cy", cy);
        pugi::xml_node geometry = shape.append_child("a:prstGeom");
        setAttribute(geometry, "prst", "rect");
        geometry.append_child("a:avLst");
    }

    void writeTable(pugi::xml_node parent, const TableBlock &table)
    {
        const PageGeometry &page = m_document.geometry();
        const int printable = static_cast<int>(twips(page.pageWidth) - twips(page.leftMargin) - twips(page.rightMargin));
        const std::vector<int> widths = TableColumnWidths(table, printable);

        pugi::xml_node tbl = parent.append_child("w:tbl");
        pugi::xml_node properties = tbl.append_child("w:tblPr");
        pugi::xml_node width = properties.append_child("w:tblW");
        if (table.autoFitBehavior == wdAutoFitWindow) {
            setAttribute(width, "w:w", 5000LL); // fiftieths of a per cent: the whole width
            setAttribute(width, "w:type", "pct");
        } else {
            setAttribute(width, "w:w", 0LL);
            setAttribute(width, "w:type", "auto");
        }
        pugi::xml_node borders = properties.append_child("w:tblBorders");
        const char *sides[] = {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"};
        for (size_t i = 0; i < table.borders.size(); ++i)
            writeBorder(borders, sides[i], table.borders[i]);
        const bool fixed = table.autoFitBehavior == wdAutoFitFixed && !table.columnsAutoFitted;
        setAttribute(properties.append_child("w:tblLayout"), "w:type", fixed ? "fixed" : "autofit");
        pugi::xml_node look = properties.append_child("w:tblLook");
        setAttribute(look, "w:val", "04A0");

        pugi::xml_node grid = tbl.append_child("w:tblGrid");
        for (int w : widths)
            setAttribute(grid.append_child("w:gridCol"), "w:w", static_cast<long long>(w));

        for (const auto &row : table.rows) {
            pugi::xml_node tr = tbl.append_child("w:tr");
            for (size_t c = 0; c < row.size(); ++c)
                writeCell(tr, row[c], widths[c]);
        }
    }

    void writeCell(pugi::xml_node row, const TableCell &cell, int width)
    {
        pugi::xml_node tc = row.append_child("w:tc");
        pugi::xml_node properties = tc.append_child("w:tcPr");
        pugi::xml_node tcW = properties.append_child("w:tcW");
        setAttribute(tcW, "w:w", static_cast<long long>(width));
        setAttribute(tcW, "w:type", "dxa");
        const char *sides[] = {"w:top", "w:left", "w:bottom", "w:right"};
        pugi::xml_node borders;
        for (size_t i = 0; i < cell.borders.size(); ++i) {
            if (!cell.borders[i])
                continue;
            if (!borders)
                borders = properties.append_child("w:tcBorders");
            writeBorder(borders, sides[i], *cell.borders[i]);
        }
        if (cell.shading) {
            pugi::xml_node shd = properties.append_child("w:shd");
            setAttribute(shd, "w:val", "clear");
            setAttribute(shd, "w:color", "auto");
            setAttribute(shd, "w:fill", colourHex(*cell.shading).constData());
        }
        writeParagraph(tc, cell.paragraph);
    }

    void writeSection(pugi::xml_node body)
    {
        const PageGeometry &page = m_document.geometry();
        pugi::xml_node section = body.append_child("w:sectPr");
        pugi::xml_node size = section.append_child("w:pgSz");
        setAttribute(size, "w:w", twips(page.pageWidth));
        setAttribute(size, "w:h", twips(page.pageHeight));
        pugi::xml_node margins = section.append_child("w:pgMar");
        setAttribute(margins, "w:top", twips(page.topMargin));
        setAttribute(margins, "w:right", twips(page.rightMargin));
        setAttribute(margins, "w:bottom", twips(page.bottomMargin));
        setAttribute(margins, "w:left", twips(page.leftMargin));
        setAttribute(margins, "w:header", 708LL);
        setAttribute(margins, "w:footer", 708LL);
        setAttribute(margins, "w:gutter", 0LL);
        setAttribute(section.append_child("w:cols"), "w:space", 708LL);
        setAttribute(section.append_child("w:docGrid"), "w:linePitch", 360LL);
    }

    struct PendingPng {
        size_t mediaIndex;
        Picture picture;
    };

    const Document &m_document;
    DocxBody m_result;
    std::vector<PendingPng> m_pendingPng;
    long long m_drawingCount = 0;
};

} // namespace

DocxBody BuildDocumentXml(const Document &document)
{
    return BodyWriter(document).build();
}

} // namespace gradix
