#pragma once
#include "report/chart_control.h"
#include "report/picture.h"
#include "report/word_document.h"

#include <QString>
#include <QStringList>

namespace gradix {

class Prompter;

// The alignment code of the report's paragraphs. Any other value leaves the alignment
// of the paragraph as it is.
enum ParagraphAlign : int {
    ParagraphAlignLeft = -1,
    ParagraphAlignCentre = 0,
    ParagraphAlignRight = 1,
};

// The style of a text run.
enum TextStyleFlag : int {
    TextPlain = 0,
    TextBold = 1,
    TextShadow = 2,
    TextItalic = 4,
};
using TextStyle = int; // TextStyleFlag values joined with |

// The operations with which the report composer builds its document. Each works at the
// insertion point of the application's selection; those that write first collapse the
// selection to its end and leave it collapsed at the end, so the document grows from top
// to bottom in the order of the calls. Failed checked calls raise AutomationError.
// Sizes are points.

// A new blank document bound to `document` (document number n, 1 for the one just
// added), margins 1.5 / 1.5 / 2.5 / 1.0 cm (top, bottom, left, right), the window
// caption, proofing switched off, single-spaced paragraphs without space around them.
void CreateReportDocument(word::Application &app, word::DocumentObject &document, int n, const QString &caption);

// Margins in centimetres (28.35 points each) of document number n.
void SetPageMargins(word::Application &app, int n, float top, float bottom, float left, float right);

// Text in the given font; the alignment applies to the paragraph at the insertion point.
// "\n" in the text is a paragraph break.
void WriteParagraphText(word::Application &app, const QString &text, int size, TextStyle style, ParagraphAlign align);

// The font and alignment of the present selection, without collapsing it.
void FormatSelection(word::Application &app, int size, TextStyle style, ParagraphAlign align);

// `count` empty paragraphs; none when count is 0 or negative.
void AddParagraphs(word::Application &app, int count);

// A table from tab-separated lines, addressed afterwards as table number t: 12 pt, the
// header row bold and centred, the first column bold and left-aligned (also the header
// row's first cell), header row and first column shaded 15 % grey, double outer left and
// right lines, thin-thick top, thick-thin bottom, single inner lines, double lines under
// the header row and right of the first column, fitted to the page width. The insertion
// point ends behind the table, one empty paragraph below it.
void InsertTextTable(word::Application &app, word::DocumentObject &document, int t, const QStringList &lines);

// Pastes the picture as inline shape n at p per cent of its size (pictures wider than
// 600 pixels fitted to 600), centred. With magnification sizing and a known pixel size
// the picture is printed `magnification` times enlarged; when that is wider than the
// printable width, the operator is told once and the magnification is halved until it
// fits. When none fits (the halving falls below x1) the picture is printed at the
// printable width. Returns the caption: the file name of `path`, " Увеличение x" and the
// magnification used when sized, or " (не в масштабе)" when none fitted, and "\n". The
// caption is not written.
QString InsertScaledPicture(word::Application &app, word::DocumentObject &document, int n, const Picture &graphic,
                            const QString &path, int p, bool sizing, double micronsPerPixel, int magnification,
                            Prompter &prompter);

// Pastes the chart, copied with a white background, as inline shape n at p per cent,
// centred. The chart's own background colour is restored.
void InsertControlPicture(word::Application &app, word::DocumentObject &document, ChartControl &control, int n,
                          int p);

} // namespace gradix
