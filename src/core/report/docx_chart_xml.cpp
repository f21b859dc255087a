#include "report/docx_chart_xml.h"

#include "report/docx_xml.h"

#include <cmath>

namespace gradix {

using docx::xmlText;

namespace {

constexpr long long kCategoryAxisId = 50010;
constexpr long long kValueAxisId = 50020;
// Bars take 85 % of their category: the gap is 15/85 of a bar's width.
constexpr long long kGapWidthPercent = 18;
// Font sizes in hundredths of a point, for a chart printed about 15 cm wide.
constexpr long long kTitleSize = 1200;
constexpr long long kAxisTitleSize = 1000;
constexpr long long kAxisLabelSize = 900;
constexpr long long kValueLabelSize = 800;

void solidFill(docx::XmlStream &xml, const char *rgb)
{
    xml.open("a:solidFill").open("a:srgbClr").attribute("val", rgb).close().close();
}

void runProperties(docx::XmlStream &xml, const char *element, long long size, bool bold, const char *colour)
{
    xml.open(element).attribute("lang", "ru-RU").attribute("sz", size).attribute("b", bold ? "1" : "0");
    solidFill(xml, colour);
    xml.open("a:latin").attribute("typeface", "Arial").close();
    xml.open("a:cs").attribute("typeface", "Arial").close();
    xml.close();
}

// A text body of one paragraph; `rotation` in 60000ths of a degree.
void richText(docx::XmlStream &xml, const QString &text, long long size, bool bold, const char *colour,
              long long rotation = 0)
{
    xml.open("c:tx").open("c:rich");
    xml.open("a:bodyPr");
    if (rotation != 0)
        xml.attribute("rot", rotation).attribute("vert", "horz");
    xml.close();
    xml.empty("a:lstStyle");
    xml.open("a:p");
    xml.open("a:pPr");
    runProperties(xml, "a:defRPr", size, bold, colour);
    xml.close();
    xml.open("a:r");
    runProperties(xml, "a:rPr", size, bold, colour);
    xml.open("a:t").text(xmlText(text)).close();
    xml.close(); // a:r
    xml.close(); // a:p
    xml.close().close(); // c:rich, c:tx
}

// Text properties of labels that take their text from the data.
void textProperties(docx::XmlStream &xml, long long size, long long rotation = 0)
{
    xml.open("c:txPr");
    xml.open("a:bodyPr");
    if (rotation != 0)
        xml.attribute("rot", rotation).attribute("vert", "horz");
    xml.close();
    xml.empty("a:lstStyle");
    xml.open("a:p").open("a:pPr");
    runProperties(xml, "a:defRPr", size, false, "000000");
    xml.close();
    xml.open("a:endParaRPr").attribute("lang", "ru-RU").close();
    xml.close(); // a:p
    xml.close(); // c:txPr
}

void value(docx::XmlStream &xml, const char *element, const char *val)
{
    xml.open(element).attribute("val", val).close();
}

void value(docx::XmlStream &xml, const char *element, long long val)
{
    xml.open(element).attribute("val", val).close();
}

void line(docx::XmlStream &xml, const char *rgb, long long widthEmu)
{
    xml.open("c:spPr").open("a:ln").attribute("w", widthEmu);
    solidFill(xml, rgb);
    xml.close().close();
}

std::string number(double v)
{
    if (!std::isfinite(v))
        v = 0.0;
    return QByteArray::number(v, 'g', 15).toStdString();
}

std::string sheetRange(char column, int count)
{
    return "Лист1!$" + std::string(1, column) + "$2:$" + std::string(1, column) + "$"
           + std::to_string(count + 1);
}

} // namespace

QByteArray BarChartXml(const BarChartData &chart)
{
    QByteArray out;
    docx::XmlStream xml(out);
    const int n = int(chart.categories.size());
    const char *format = chart.percent ? "0.0" : "0";

    xml.declaration();
    xml.open("c:chartSpace")
        .attribute("xmlns:c", "http://schemas.openxmlformats.org/drawingml/2006/chart")
        .attribute("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main")
        .attribute("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    value(xml, "c:date1904", "0");
    value(xml, "c:lang", "ru-RU");
    value(xml, "c:roundedCorners", "0");
    xml.open("c:chart");

    xml.open("c:title");
    richText(xml, chart.title, kTitleSize, true, "0000FF");
    value(xml, "c:overlay", "0");
    xml.close();
    value(xml, "c:autoTitleDeleted", "0");

    xml.open("c:plotArea");
    xml.empty("c:layout");
    xml.open("c:barChart");
    value(xml, "c:barDir", "col");
    value(xml, "c:grouping", "clustered");
    value(xml, "c:varyColors", "0");
    xml.open("c:ser");
    value(xml, "c:idx", 0LL);
    value(xml, "c:order", 0LL);
    xml.open("c:spPr");
    solidFill(xml, "808080");
    xml.open("a:ln").attribute("w", 6350LL);
    solidFill(xml, "626262");
    xml.close();
    xml.close(); // c:spPr
    value(xml, "c:invertIfNegative", "0");
    if (chart.valueLabels) {
        xml.open("c:dLbls");
        // An empty bar carries no label.
        for (int j = 0; j < n; ++j) {
            const double v = j < int(chart.values.size()) ? chart.values[size_t(j)] : 0.0;
            if (v == 0.0) {
                xml.open("c:dLbl");
                value(xml, "c:idx", static_cast<long long>(j));
                value(xml, "c:delete", "1");
                xml.close();
            }
        }
        xml.open("c:numFmt").attribute("formatCode", format).attribute("sourceLinked", "0").close();
        xml.open("c:spPr");
        solidFill(xml, "FFFFFF");
        xml.close();
        textProperties(xml, kValueLabelSize);
        value(xml, "c:dLblPos", "outEnd");
        value(xml, "c:showLegendKey", "0");
        value(xml, "c:showVal", "1");
        value(xml, "c:showCatName", "0");
        value(xml, "c:showSerName", "0");
        value(xml, "c:showPercent", "0");
        value(xml, "c:showBubbleSize", "0");
        xml.close(); // c:dLbls
    }
    xml.open("c:cat").open("c:strRef");
    xml.open("c:f").text(sheetRange('A', n)).close();
    xml.open("c:strCache");
    value(xml, "c:ptCount", static_cast<long long>(n));
    for (int j = 0; j < n; ++j) {
        xml.open("c:pt").attribute("idx", static_cast<long long>(j));
        xml.open("c:v").text(xmlText(chart.categories[j])).close();
        xml.close();
    }
    xml.close().close().close(); // c:strCache, c:strRef, c:cat
    xml.open("c:val").open("c:numRef");
    xml.open("c:f").text(sheetRange('B', n)).close();
    xml.open("c:numCache");
    xml.open("c:formatCode").text(format).close();
    value(xml, "c:ptCount", static_cast<long long>(n));
    for (int j = 0; j < n; ++j) {
        xml.open("c:pt").attribute("idx", static_cast<long long>(j));
        const double v = j < int(chart.values.size()) ? chart.values[size_t(j)] : 0.0;
        xml.open("c:v").text(number(v)).close();
        xml.close();
    }
    xml.close().close().close(); // c:numCache, c:numRef, c:val
    xml.close(); // c:ser
    value(xml, "c:gapWidth", kGapWidthPercent);
    value(xml, "c:axId", kCategoryAxisId);
    value(xml, "c:axId", kValueAxisId);
    xml.close(); // c:barChart

    xml.open("c:catAx");
    value(xml, "c:axId", kCategoryAxisId);
    xml.open("c:scaling");
    value(xml, "c:orientation", "minMax");
    xml.close();
    value(xml, "c:delete", "0");
    value(xml, "c:axPos", "b");
    xml.open("c:numFmt").attribute("formatCode", "General").attribute("sourceLinked", "0").close();
    value(xml, "c:majorTickMark", "out");
    value(xml, "c:minorTickMark", "none");
    value(xml, "c:tickLblPos", "nextTo");
    line(xml, "000000", 9525);
    textProperties(xml, kAxisLabelSize);
    value(xml, "c:crossAx", kValueAxisId);
    value(xml, "c:crosses", "autoZero");
    value(xml, "c:auto", "1");
    value(xml, "c:lblAlgn", "ctr");
    value(xml, "c:lblOffset", 100LL);
    value(xml, "c:noMultiLvlLbl", "0");
    xml.close(); // c:catAx

    xml.open("c:valAx");
    value(xml, "c:axId", kValueAxisId);
    xml.open("c:scaling");
    value(xml, "c:orientation", "minMax");
    value(xml, "c:min", 0LL);
    xml.close();
    value(xml, "c:delete", "0");
    value(xml, "c:axPos", "l");
    xml.open("c:majorGridlines");
    line(xml, "D2D2D2", 6350);
    xml.close();
    xml.open("c:title");
    richText(xml, chart.valueAxisTitle, kAxisTitleSize, false, "000000", -5400000);
    value(xml, "c:overlay", "0");
    xml.close();
    xml.open("c:numFmt").attribute("formatCode", "General").attribute("sourceLinked", "0").close();
    value(xml, "c:majorTickMark", "out");
    value(xml, "c:minorTickMark", "none");
    value(xml, "c:tickLblPos", "nextTo");
    line(xml, "000000", 9525);
    textProperties(xml, kAxisLabelSize);
    value(xml, "c:crossAx", kCategoryAxisId);
    value(xml, "c:crosses", "autoZero");
    value(xml, "c:crossBetween", "between");
    xml.close(); // c:valAx

    xml.open("c:spPr");
    xml.empty("a:noFill");
    xml.close();
    xml.close(); // c:plotArea
    value(xml, "c:plotVisOnly", "1");
    value(xml, "c:dispBlanksAs", "gap");
    xml.close(); // c:chart

    xml.open("c:spPr");
    solidFill(xml, "FFFFFF");
    xml.open("a:ln").empty("a:noFill").close();
    xml.close();
    xml.open("c:txPr");
    xml.empty("a:bodyPr");
    xml.empty("a:lstStyle");
    xml.open("a:p").open("a:pPr");
    runProperties(xml, "a:defRPr", kAxisLabelSize, false, "000000");
    xml.close();
    xml.open("a:endParaRPr").attribute("lang", "ru-RU").close();
    xml.close(); // a:p
    xml.close(); // c:txPr
    xml.close(); // c:chartSpace
    return out;
}

} // namespace gradix
