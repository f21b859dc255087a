#include "report/word_macro.h"

#include "prompter.h"

#include <QFileInfo>
#include <climits>
#include <cmath>

namespace gradix {

using namespace word;

namespace {

constexpr double kPointsPerCentimetre = 28.35;
constexpr int kPictureWidthLimit = 600; // pixels
constexpr double kPointsPerMillimetre = 2.835;
constexpr double kMillimetresPerMicrometre = 0.001;
constexpr double kHalving = 0.5;
constexpr int kTableFontSize = 12;

const QString kPageOverflowText =
    QStringLiteral("Изображение превышает размер страницы! Увеличение будет изменено до максимального допустимого!");
const QString kPageOverflowCaption = QStringLiteral("Предупреждение");
const QString kMagnificationLabel = QStringLiteral(" Увеличение x");
const QString kNotToScaleLabel = QStringLiteral(" (не в масштабе)");

// Scales both ways to trunc(percent): whole per cent, cut toward zero. A value that has no
// whole-number form is not passed on (the picture keeps its scale).
void scalePicture(const InlineShape &shapeHandle, double percent)
{
    const double whole = std::trunc(percent);
    if (!std::isfinite(whole) || whole < INT_MIN || whole > INT_MAX)
        return;
    InlineShape shape = shapeHandle;
    shape.SetScaleWidth(static_cast<float>(static_cast<int>(whole)));
    shape.SetScaleHeight(static_cast<float>(static_cast<int>(whole)));
}

} // namespace

void CreateReportDocument(Application &app, DocumentObject &document, int n, const QString &caption)
{
    app.Documents().Add();
    document.ConnectTo(app.Documents().Item(n));
    SetPageMargins(app, n, 1.5f, 1.5f, 2.5f, 1.0f);
    app.SetCaption(caption);
    app.Options().SetCheckSpellingAsYouType(false);
    app.Options().SetCheckGrammarAsYouType(false);
    app.Selection().Find().ClearFormatting();
    word::ParagraphFormat format = app.Selection().ParagraphFormat();
    format.SetSpaceBefore(0.0f);
    format.SetSpaceBeforeAuto(0);
    format.SetSpaceAfter(0.0f);
    format.SetSpaceAfterAuto(0);
    format.SetLineSpacingRule(wdLineSpaceSingle);
}

void SetPageMargins(Application &app, int n, float top, float bottom, float left, float right)
{
    word::PageSetup pageSetup = app.Documents().Item(n).PageSetup();
    pageSetup.SetTopMargin(static_cast<float>(top * kPointsPerCentimetre));
    pageSetup.SetBottomMargin(static_cast<float>(bottom * kPointsPerCentimetre));
    pageSetup.SetLeftMargin(static_cast<float>(left * kPointsPerCentimetre));
    pageSetup.SetRightMargin(static_cast<float>(right * kPointsPerCentimetre));
}

void WriteParagraphText(Application &app, const QString &text, int size, TextStyle style,
                        ParagraphAlign align)
{
    app.Selection().Collapse(wdCollapseEnd);
    FormatSelection(app, size, style, align);
    app.Selection().InsertAfter(text);
    app.Selection().Collapse(wdCollapseEnd);
}

void FormatSelection(Application &app, int size, TextStyle style, ParagraphAlign align)
{
    word::Font font = app.Selection().Font();
    font.SetSize(static_cast<float>(size));
    font.SetBold((style & TextBold) != 0);
    font.SetShadow((style & TextShadow) != 0);
    font.SetItalic((style & TextItalic) != 0);
    switch (align) {
    case ParagraphAlignLeft:
        app.Selection().ParagraphFormat().SetAlignment(wdAlignParagraphLeft);
        break;
    case ParagraphAlignCentre:
        app.Selection().ParagraphFormat().SetAlignment(wdAlignParagraphCenter);
        break;
    case ParagraphAlignRight:
        app.Selection().ParagraphFormat().SetAlignment(wdAlignParagraphRight);
        break;
    default:
        break; // any other code leaves the alignment as it is
    }
}

void AddParagraphs(Application &app, int count)
{
    for (int i = 0; i < count; ++i)
        app.Selection().TypeParagraph();
}

void InsertTextTable(Application &app, DocumentObject &document, int t, const QStringList &lines)
{
    word::Selection &selection = app.Selection();
    selection.Collapse(wdCollapseEnd);
    // No collapse between the lines: the selection grows over all of them.
    for (const QString &line : lines)
        selection.InsertAfter(line + QLatin1Char('\n'));
    selection.ConvertToTable();

    word::Table table = document.Tables().Item(t);
    table.Rows().Item(1).Shading().SetBackgroundPatternColor(wdColorGray15);
    table.Columns().Item(1).Shading().SetBackgroundPatternColor(wdColorGray15);

    word::Borders borders = table.Borders();
    borders.Item(wdBorderLeft).SetLineStyle(wdLineStyleDouble);
    borders.Item(wdBorderRight).SetLineStyle(wdLineStyleDouble);
    borders.Item(wdBorderHorizontal).SetLineStyle(wdLineStyleSingle);
    borders.Item(wdBorderTop).SetLineStyle(wdLineStyleThinThickSmallGap);
    borders.Item(wdBorderBottom).SetLineStyle(wdLineStyleThickThinSmallGap);
    borders.Item(wdBorderVertical).SetLineStyle(wdLineStyleSingle);
    table.Rows().Item(1).Borders().Item(wdBorderBottom).SetLineStyle(wdLineStyleDouble);
    table.Columns().Item(1).Borders().Item(wdBorderRight).SetLineStyle(wdLineStyleDouble);

    FormatSelection(app, kTableFontSize, TextPlain, ParagraphAlignLeft); // the whole table
    table.Columns().AutoFit();
    table.AutoFitBehavior(wdAutoFitWindow);
    selection.Collapse(wdCollapseEnd);

    table.Rows().Item(1).Select();
    FormatSelection(app, kTableFontSize, TextBold, ParagraphAlignCentre);
    selection.Collapse(wdCollapseEnd);
    table.Columns().Item(1).Select();
    FormatSelection(app, kTableFontSize, TextBold, ParagraphAlignLeft);
    selection.Collapse(wdCollapseEnd);

    selection.EndKey(wdStory);
    selection.InsertAfter(QStringLiteral("\n"));
    selection.Collapse(wdCollapseEnd);
}

QString InsertScaledPicture(Application &app, DocumentObject &document, int n, const Picture &graphic,
                            const QString &path, int p, bool sizing, double micronsPerPixel, int magnification,
                            Prompter &prompter)
{
    double zoom = magnification;
    double fit = 1.0;
    word::Selection &selection = app.Selection();
    selection.Collapse(wdCollapseEnd);
    const int width = graphic.width();
    if (width > kPictureWidthLimit)
        fit = static_cast<double>(kPictureWidthLimit) / width;
    selection.Paste(graphic);

    const InlineShape shape = document.InlineShapes().Item(n);
    scalePicture(shape, p * fit);

    const word::PageSetup pageSetup = document.PageSetup();
    const double printableWidth = static_cast<double>(pageSetup.PageWidth()) - pageSetup.LeftMargin()
                                  - pageSetup.RightMargin();

    selection.ParagraphFormat().SetAlignment(wdAlignParagraphCenter);
    selection.InsertAfter(QStringLiteral("\n"));
    selection.Collapse(wdCollapseEnd);

    QString caption = QFileInfo(path).fileName();
    if (sizing && micronsPerPixel != 0.0) {
        // The printed width in points at which the field shows `zoom` times enlarged.
        const auto printedWidth = [&] {
            return zoom * width * micronsPerPixel * kPointsPerMillimetre * kMillimetresPerMicrometre;
        };
        double u = printedWidth();
        if (u > printableWidth) {
            prompter.notice(kPageOverflowText, kPageOverflowCaption);
            // Halving stops once the magnification drops below x1: a caption cannot state
            // one below that, so then none fits.
            while (u > printableWidth && zoom >= 1.0) {
                zoom *= kHalving;
                u = printedWidth();
            }
        }
        // The caption states a whole magnification: the picture is printed at exactly that
        // one (37.5 halved from 75 prints at x37), or at the page's width when none fits.
        const bool toScale = std::trunc(zoom) >= 1.0;
        zoom = std::trunc(zoom);
        u = toScale ? printedWidth() : printableWidth;
        // Measured against the width at the untruncated first scale: the first scale's cut
        // to whole per cent must not make the picture wider than u.
        const double firstScale = p * fit;
        const double k = u / (shape.Width() * firstScale / shape.ScaleWidth());
        // Not cut to whole per cent: one per cent of a 4000-pixel field is 30 pt, and the
        // picture must print at the magnification its caption states.
        InlineShape sized = shape;
        const double exact = firstScale * k;
        if (std::isfinite(exact) && exact > 0.0) {
            sized.SetScaleWidth(static_cast<float>(exact));
            sized.SetScaleHeight(static_cast<float>(exact));
        }
        caption += toScale ? kMagnificationLabel + QString::number(static_cast<long long>(std::trunc(zoom)))
                           : kNotToScaleLabel;
    }
    return caption + QLatin1Char('\n');
}

void InsertControlPicture(Application &app, DocumentObject &document, ChartControl &control, int n, int p)
{
    word::Selection &selection = app.Selection();
    selection.Collapse(wdCollapseEnd);
    {
        // The chart gets its colour back also when copying it fails.
        struct ColourRestorer {
            ChartControl &control;
            QColor colour;
            ~ColourRestorer() { control.setBackgroundColor(colour); }
        } restorer{control, control.backgroundColor()};
        control.setBackgroundColor(Qt::white);
        selection.Paste(control.copyAsVectorPicture());
    }
    InlineShape shape = document.InlineShapes().Item(n);
    shape.SetScaleWidth(static_cast<float>(p));
    shape.SetScaleHeight(static_cast<float>(p));
    selection.ParagraphFormat().SetAlignment(wdAlignParagraphCenter);
    selection.InsertAfter(QStringLiteral("\n"));
    selection.Collapse(wdCollapseEnd);
}

} // namespace gradix
