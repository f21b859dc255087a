// The report's document operations over the document object model: what they leave in
// the document, where they leave the insertion point, and which calls raise.
#include "report/automation_error.h"
#include "word_layer_fixtures.h"

#include <QtTest>

using namespace gradix;
using namespace gradix::word;
using fixtures::ReportDocument;

namespace {

// Builds reports in an in-memory document model and reads back the blocks, fonts, borders and
// insertion point. The ReportDocument fixture supplies an application, a bound document object and
// the block list, which starts as a single empty paragraph. Text enters at the application's
// selection, so one insertion begins where the previous call left off, while tables and pictures
// are then looked up through the document object by a number counted from 1. Failures are compared
// by name: automationFailure runs a call and hands back the call name carried by the
// AutomationError, or an empty string when nothing was raised.
template <typename Call>
QString automationFailure(Call &&call)
{
    // Only AutomationError is translated into a name; an exception of another type passes through
    // to the test slot.
    try {
        call();
    } catch (const AutomationError &e) {
        return e.call();
    }
    return QString();
}

// Collects the alignment of the top-level paragraphs in document order. Tables are skipped, so
// positions in the result match block indexes only in a document without tables.
QList<int> alignments(const std::vector<Block> &blocks)
{
    QList<int> result;
    for (const Block &b : blocks)
        if (const auto *p = std::get_if<ParagraphBlock>(&b))
            result << p->format.alignment;
    return result;
}

} // namespace

// The class has no data members and the slots build their own documents, so they do not depend on
// the order in which they run. A slot whose name ends in _data supplies the rows for the slot of
// the same name, which runs once per row.
class WordLayerTest : public QObject {
    Q_OBJECT
private slots:
    void createReportDocument()
    {
        Application app;
        // The reference is used again after the second document has been added, so adding a
        // document must not move those already open.
        Document &earlier = app.Documents().Add();
        DocumentObject object;
        CreateReportDocument(app, object, 1, QStringLiteral("Автоотчёт Gradix"));

        // Item(1) is the document just added, not the one that was open before.
        QCOMPARE(app.Documents().Count(), 2);
        QVERIFY(object.document() != &earlier);
        // Compared by address: the application's selection has to be the new document's own
        // object, because the insertion functions write through the application and not through
        // the document object.
        QCOMPARE(&app.Selection(), &object.document()->selection());
        QCOMPARE(app.Caption(), QStringLiteral("Автоотчёт Gradix"));
        QVERIFY(!app.Options().CheckSpellingAsYouType());
        QVERIFY(!app.Options().CheckGrammarAsYouType());

        // Top and bottom 1.5 cm, left 2.5 cm, right 1.0 cm at 28.35 points per centimetre.
        const PageSetup page = object.PageSetup();
        // 1.5 × 28.35 = 42.525, 2.5 × 28.35 = 70.875 and 1.0 × 28.35 = 28.35.
        QCOMPARE(page.TopMargin(), 42.525f);
        QCOMPARE(page.BottomMargin(), 42.525f);
        QCOMPARE(page.LeftMargin(), 70.875f);
        QCOMPARE(page.RightMargin(), 28.35f);
        // The printable width that the picture tests build on: 595.3 − 70.875 − 28.35 = 496.075
        // points. The tolerance absorbs float rounding.
        QVERIFY(qAbs(page.PageWidth() - page.LeftMargin() - page.RightMargin() - 496.075) < 0.01);
        // The earlier document keeps its own margins.
        QVERIFY(earlier.PageSetup().TopMargin() != 42.525f);

        const auto &first = std::get<ParagraphBlock>(object.document()->blocks().front());
        // The formats are optionals, so an explicit zero is something other than a spacing that
        // was not set. The automatic flags must likewise be present and false, not merely absent.
        QCOMPARE(first.format.spaceBefore, std::optional<float>(0.0f));
        QCOMPARE(first.format.spaceAfter, std::optional<float>(0.0f));
        QCOMPARE(first.format.spaceBeforeAuto, std::optional<bool>(false));
        QCOMPARE(first.format.spaceAfterAuto, std::optional<bool>(false));
        QCOMPARE(first.format.lineSpacingRule, std::optional<int>(wdLineSpaceSingle));
    }

    // Spacing is set once, on the first paragraph, and reaches the others only because a split
    // paragraph hands its format on. The two line breaks and AddParagraphs give four paragraphs to
    // check.
    void paragraphFormatCarriesToNewParagraphs()
    {
        ReportDocument report;
        WriteParagraphText(report.app, QStringLiteral("один\nдва\n"), 12, TextPlain, ParagraphAlignLeft);
        AddParagraphs(report.app, 1);
        for (const Block &b : report.blocks())
            QCOMPARE(std::get<ParagraphBlock>(b).format.spaceAfter, std::optional<float>(0.0f));
    }

    void checkedCallsRaise()
    {
        Application app;
        // The first three checks need an application without an open document, so they have to
        // stand before Documents().Add().
        QCOMPARE(automationFailure([&] { app.Selection(); }), QStringLiteral("Application.Selection"));
        QCOMPARE(automationFailure([&] { WriteParagraphText(app, QStringLiteral("x"), 12, TextPlain, ParagraphAlignLeft); }),
                 QStringLiteral("Application.Selection"));
        QCOMPARE(automationFailure([&] { SetPageMargins(app, 1, 1, 1, 1, 1); }), QStringLiteral("Documents.Item"));

        app.Documents().Add();
        // Collections count from 1; with a single document open, 0 and 2 are the nearest numbers
        // on either side of the valid one.
        QCOMPARE(automationFailure([&] { app.Documents().Item(0); }), QStringLiteral("Documents.Item"));
        QCOMPARE(automationFailure([&] { app.Documents().Item(2); }), QStringLiteral("Documents.Item"));

        // A document object that was never bound yields no object.
        DocumentObject unbound;
        // An open document is required here: the text is inserted and converted through the
        // application's selection before the document object is asked for its tables, so without
        // one the failure would carry another name.
        QCOMPARE(automationFailure([&] { InsertTextTable(app, unbound, 1, {QStringLiteral("a\tb")}); }),
                 QStringLiteral("Document.Tables"));
        ScriptedPrompter prompter;
        QCOMPARE(automationFailure([&] {
                     InsertScaledPicture(app, unbound, 1, Picture::fromImage(fixtures::fieldImage(10, 10)),
                                         QStringLiteral("a.bmp"), 50, false, 0, 1, prompter);
                 }),
                 QStringLiteral("Document.InlineShapes"));
        QCOMPARE(automationFailure([&] { unbound.PageSetup(); }), QStringLiteral("Document.PageSetup"));
        // The unit is checked: wdLine is refused, and the error carries the name of the method
        // itself.
        QCOMPARE(automationFailure([&] { app.Selection().EndKey(wdLine); }), QStringLiteral("Selection.EndKey"));
    }

    void automationErrorMessages()
    {
        const AutomationError known(QStringLiteral("Tables.Item"), AutomationError::kCollectionMemberMissing);
        // The message is the call name, a colon and the text belonging to the code.
        QCOMPARE(known.message(), QStringLiteral("Tables.Item: Запрошенный элемент коллекции не существует."));
        QCOMPARE(known.code(), AutomationError::kCollectionMemberMissing);
        // QString::fromStdString decodes UTF-8, so what() has to deliver the Russian text in that
        // encoding.
        QCOMPARE(QString::fromStdString(known.what()), known.message());

        // A code without a text: hexadecimal and decimal.
        const AutomationError unknown(QStringLiteral("Rows.Item"), 0x80001234u);
        // The decimal form reads the same 32 bits as a signed number: 0x80001234 is 2147488308,
        // and 2147488308 − 4294967296 = −2147478988.
        QCOMPARE(unknown.message(), QStringLiteral("Rows.Item: Ошибка автоматизации 0x80001234 (-2147478988)."));
    }

    void writeParagraphText_data()
    {
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("expected");
        // The preceding paragraph is aligned differently on purpose; otherwise a call that set no
        // alignment at all could pass this row.
        QTest::newRow("left") << int(ParagraphAlignRight) << int(ParagraphAlignLeft) << wdAlignParagraphLeft;
        QTest::newRow("centre") << int(ParagraphAlignLeft) << int(ParagraphAlignCentre) << wdAlignParagraphCenter;
        QTest::newRow("right") << int(ParagraphAlignLeft) << int(ParagraphAlignRight) << wdAlignParagraphRight;
        // A value outside the enumeration leaves the alignment alone, so the new paragraph keeps
        // the one it took over from the paragraph above. Two different predecessors show that it
        // is inherited and not a fixed default.
        QTest::newRow("5 after right") << int(ParagraphAlignRight) << 5 << wdAlignParagraphRight;
        QTest::newRow("5 after centre") << int(ParagraphAlignCentre) << 5 << wdAlignParagraphCenter;
        QTest::newRow("-2 after centre") << int(ParagraphAlignCentre) << -2 << wdAlignParagraphCenter;
    }
    void writeParagraphText()
    {
        QFETCH(int, previous);
        QFETCH(int, align);
        QFETCH(int, expected);
        ReportDocument report;
        // The closing line break matters: it moves the insertion point into a new paragraph, so
        // the second call formats that one and leaves the heading alone.
        WriteParagraphText(report.app, QStringLiteral("Заголовок\n"), 14, TextPlain, ParagraphAlign(previous));
        WriteParagraphText(report.app, QStringLiteral("Текст\n"), 20, TextBold | TextShadow, ParagraphAlign(align));

        const ParagraphBlock *paragraph = fixtures::paragraphWithText(report.blocks(), QStringLiteral("Текст"));
        QVERIFY(paragraph);
        QCOMPARE(paragraph->format.alignment, expected);
        // Text written by one call stays together as one run, so checking the first item's font
        // covers the whole paragraph.
        QCOMPARE(paragraph->items.size(), size_t(1));
        const FontState &font = std::get<TextRun>(paragraph->items.front()).font;
        QCOMPARE(font.size, 20.0f);
        QVERIFY(font.bold);
        QVERIFY(font.shadow);
        QVERIFY(!font.italic);
        // The first paragraph keeps its own font.
        const ParagraphBlock *first = fixtures::paragraphWithText(report.blocks(), QStringLiteral("Заголовок"));
        QCOMPARE(std::get<TextRun>(first->items.front()).font.size, 14.0f);
        QVERIFY(!std::get<TextRun>(first->items.front()).font.bold);
        // The insertion point waits at the start of the empty paragraph that follows.
        QVERIFY(report.app.Selection().isCollapsed());
        // Points are a block index from 0 and a position within the block. The heading is block 0,
        // the text block 1, and the break after the text opens block 2.
        QCOMPARE(report.app.Selection().end(), (TextPoint{2, 0}));
        QCOMPARE(report.blocks().size(), size_t(3));
    }

    // Without a line break the insertion point stays at the end of the paragraph, and the next
    // call appends a run with its own font. Bold does not leak from the first run into the second.
    // This is how a label and its value come to stand on one line in different styles.
    void textWithoutBreakContinuesTheParagraph()
    {
        ReportDocument report;
        WriteParagraphText(report.app, QStringLiteral("Результат : "), 14, TextBold, ParagraphAlignLeft);
        WriteParagraphText(report.app, QStringLiteral("5-6"), 12, TextItalic, ParagraphAlign(5));
        QCOMPARE(report.blocks().size(), size_t(1));
        const auto &paragraph = std::get<ParagraphBlock>(report.blocks().front());
        QCOMPARE(paragraph.text(), QStringLiteral("Результат : 5-6"));
        QCOMPARE(paragraph.items.size(), size_t(2));
        QVERIFY(std::get<TextRun>(paragraph.items[0]).font.bold);
        QVERIFY(std::get<TextRun>(paragraph.items[1]).font.italic);
        QVERIFY(!std::get<TextRun>(paragraph.items[1]).font.bold);
    }

    void lineBreakSpellings()
    {
        ReportDocument report;
        // The pair \r\n has to count as one break; taken as two it would put an empty paragraph
        // between a and b. As the text does not end in a break, four lines make exactly four
        // paragraphs.
        WriteParagraphText(report.app, QStringLiteral("a\r\nb\rc\nd"), 12, TextPlain, ParagraphAlignLeft);
        QStringList texts;
        for (const Block &b : report.blocks())
            texts << std::get<ParagraphBlock>(b).text();
        QCOMPARE(texts, (QStringList{"a", "b", "c", "d"}));
    }

    void addParagraphs_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("added");
        QTest::newRow("0") << 0 << 0;
        // A negative count is treated like zero: nothing is added and nothing is raised.
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("3") << 3 << 3;
    }
    void addParagraphs()
    {
        QFETCH(int, count);
        QFETCH(int, added);
        ReportDocument report;
        WriteParagraphText(report.app, QStringLiteral("Заголовок\n"), 20, TextBold | TextShadow, ParagraphAlignCentre);
        // This is 2: the heading and the empty paragraph opened by its line break. With a count of
        // 3 the document grows to five blocks and the insertion point ends at block 4.
        const size_t before = report.blocks().size();
        AddParagraphs(report.app, count);
        QCOMPARE(report.blocks().size(), before + size_t(added));
        // The loop starts at the first added block, so it does nothing in the rows that add none.
        for (size_t i = before; i < report.blocks().size(); ++i) {
            const auto &p = std::get<ParagraphBlock>(report.blocks()[i]);
            QVERIFY(p.items.empty());
            QCOMPARE(p.format.alignment, wdAlignParagraphCenter); // continues the paragraph above
        }
        QCOMPARE(report.app.Selection().end(), (TextPoint{int(report.blocks().size()) - 1, 0}));
    }

    void insertAfterExtendsTheSelection()
    {
        ReportDocument report;
        Selection &selection = report.app.Selection();
        // InsertAfter keeps the start of the selection and moves only its end. Two calls therefore
        // leave both lines selected, which ConvertToTable depends on to take them as one table.
        selection.InsertAfter(QStringLiteral("a\tb\n"));
        selection.InsertAfter(QStringLiteral("c\td\n"));
        QCOMPARE(selection.start(), (TextPoint{0, 0}));
        QCOMPARE(selection.end(), (TextPoint{2, 0}));
        selection.ConvertToTable();
        // The paragraph behind the last line mark is not part of the table.
        QCOMPARE(report.blocks().size(), size_t(2));
        const auto &table = std::get<TableBlock>(report.blocks()[0]);
        // Line marks separate the rows and tabs separate the cells, so two lines with one tab each
        // become two rows of two cells.
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.rows[1][1].paragraph.text(), QStringLiteral("d"));
        // After the conversion the selection covers cells and is no longer a plain insertion
        // point; text written next needs the selection moved out of the table first.
        QVERIFY(selection.isCellSelection());
    }

    void insertTextTable_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<QStringList>>("cells");
        QTest::newRow("per-field table")
            << QStringList{"№\tФайл\tЗерно", "1\tполе1.bmp\t5", "2\tполе2.bmp\t-"}
            << QList<QStringList>{{"№", "Файл", "Зерно"}, {"1", "поле1.bmp", "5"}, {"2", "поле2.bmp", "-"}};
        QTest::newRow("one line") << QStringList{"Шкала\tРезультат"} << QList<QStringList>{{"Шкала", "Результат"}};
        QTest::newRow("one cell") << QStringList{"№"} << QList<QStringList>{{"№"}};
        // The longest line sets the number of columns. A line with fewer tabs is filled up with
        // empty cells, and two tabs in a row leave an empty cell between them instead of being
        // merged.
        QTest::newRow("ragged lines") << QStringList{"a\tb\tc", "d", "e\t\tf"}
                                      << QList<QStringList>{{"a", "b", "c"}, {"d", "", ""}, {"e", "", "f"}};
    }
    void insertTextTable()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<QStringList>, cells);
        ReportDocument report;
        // Written large and bold just before the table, so the font checks below would notice if
        // the heading's format carried over into the cells.
        WriteParagraphText(report.app, QStringLiteral("Отчёт по шкалам: \n"), 14, TextBold, ParagraphAlignLeft);
        InsertTextTable(report.app, report.object, 1, lines);

        const std::vector<Block> &blocks = report.blocks();
        QCOMPARE(blocks.size(), size_t(4)); // heading, table, empty paragraph, insertion paragraph
        const auto &table = std::get<TableBlock>(blocks[1]);
        QCOMPARE(table.rowCount(), cells.size());
        QCOMPARE(table.columnCount(), cells.front().size());
        for (int r = 0; r < table.rowCount(); ++r) {
            for (int c = 0; c < table.columnCount(); ++c) {
                const TableCell &cell = table.rows[r][c];
                // The first row and the first column both count as header; the corner cell belongs
                // to both and is shaded once.
                const bool header = r == 0 || c == 0;
                QCOMPARE(cell.paragraph.text(), cells[r][c]);
                QCOMPARE(cell.shading, header ? std::optional<int>(wdColorGray15) : std::nullopt);
                // Only the first row is centred, and its first cell is not. The rest of the first
                // column stays left-aligned although it is shaded and bold like the header row.
                QCOMPARE(cell.paragraph.format.alignment,
                         r == 0 && c > 0 ? wdAlignParagraphCenter : wdAlignParagraphLeft);
                for (const InlineItem &item : cell.paragraph.items) {
                    const FontState &font = std::get<TextRun>(item).font;
                    QCOMPARE(font.size, 12.0f);
                    QCOMPARE(font.bold, header);
                    QVERIFY(!font.italic && !font.shadow);
                }
                // An empty cell has no runs for the loop above to check, so the font of its
                // paragraph mark is compared as well. The ragged rows depend on this.
                QCOMPARE(cell.paragraph.markFont.bold, header);
                // The double lines sit under the header row and to the right of the first column,
                // set on those cells themselves; the borders of the table as a whole are kept
                // apart and checked below.
                QCOMPARE(cell.borders[SideBottom], r == 0 ? std::optional<int>(wdLineStyleDouble) : std::nullopt);
                QCOMPARE(cell.borders[SideRight], c == 0 ? std::optional<int>(wdLineStyleDouble) : std::nullopt);
                QVERIFY(!cell.borders[SideTop] && !cell.borders[SideLeft]);
            }
        }
        // Index 0 is the top border: bordersAndCollectionsAreChecked addresses wdBorderTop and
        // finds its style there.
        const std::array<int, 6> outline{wdLineStyleThinThickSmallGap, wdLineStyleDouble, wdLineStyleThickThinSmallGap,
                                         wdLineStyleDouble,            wdLineStyleSingle, wdLineStyleSingle};
        QVERIFY(table.borders == outline);
        QVERIFY(table.columnsAutoFitted);
        QCOMPARE(table.autoFitBehavior, wdAutoFitWindow);

        // One empty paragraph under the table, then the insertion point.
        QVERIFY(std::get<ParagraphBlock>(blocks[2]).items.empty());
        QVERIFY(std::get<ParagraphBlock>(blocks[3]).items.empty());
        QVERIFY(report.app.Selection().isCollapsed());
        QCOMPARE(report.app.Selection().end(), (TextPoint{3, 0}));
        // Writing on proves the position in use: the text lands in block 3, and block 2 remains
        // the empty line under the table.
        WriteParagraphText(report.app, QStringLiteral("Результат : 5\n"), 14, TextBold, ParagraphAlignLeft);
        QCOMPARE(std::get<ParagraphBlock>(report.blocks()[3]).text(), QStringLiteral("Результат : 5"));
    }

    void tablesAreAddressedByNumber()
    {
        ReportDocument report;
        // The number has to be the one the new table will have in the document, counting from the
        // top. It is used to find the table again for formatting and does not choose where the
        // table goes.
        InsertTextTable(report.app, report.object, 1, {QStringLiteral("a\tb"), QStringLiteral("c\td")});
        WriteParagraphText(report.app, QStringLiteral("между\n"), 12, TextPlain, ParagraphAlignLeft);
        InsertTextTable(report.app, report.object, 2, {QStringLiteral("e\tf"), QStringLiteral("g\th")});
        QCOMPARE(report.object.Tables().Count(), 2);
        for (int t = 1; t <= 2; ++t) {
            const TableBlock *table = fixtures::tableAt(report.blocks(), t);
            QCOMPARE(table->rows[0][1].shading, std::optional<int>(wdColorGray15));
            QCOMPARE(table->rows[1][1].shading, std::nullopt);
            QVERIFY(table->rows[0][1].paragraph.markFont.bold);
        }

        // A wrong number raises; what was written so far stays.
        QCOMPARE(automationFailure([&] { InsertTextTable(report.app, report.object, 5, {QStringLiteral("x\ty")}); }),
                 QStringLiteral("Tables.Item"));
        // The third table exists but is unshaded: the conversion comes first, and the lookup under
        // number 5 fails before any formatting is applied.
        QCOMPARE(report.object.Tables().Count(), 3);
        QCOMPARE(fixtures::tableAt(report.blocks(), 3)->rows[0][0].shading, std::nullopt);
    }

    void tableWithoutLinesRaises()
    {
        ReportDocument report;
        // With no lines there is no text to convert, so the failure comes from the conversion and
        // not from the later lookup in Tables.
        QCOMPARE(automationFailure([&] { InsertTextTable(report.app, report.object, 1, {}); }),
                 QStringLiteral("Selection.ConvertToTable"));
        QCOMPARE(report.object.Tables().Count(), 0);
    }

    void bordersAndCollectionsAreChecked()
    {
        ReportDocument report;
        InsertTextTable(report.app, report.object, 1, {QStringLiteral("a\tb"), QStringLiteral("c\td")});
        Table table = report.object.Tables().Item(1);
        // Border numbers run downwards from wdBorderTop, which is −1, and the table has six of
        // them. So −7 lies just past the last one and 0 just before the first.
        QCOMPARE(automationFailure([&] { table.Borders().Item(-7); }), QStringLiteral("Borders.Item"));
        QCOMPARE(automationFailure([&] { table.Borders().Item(0); }), QStringLiteral("Borders.Item"));
        QCOMPARE(automationFailure([&] { table.Rows().Item(3); }), QStringLiteral("Rows.Item"));
        QCOMPARE(automationFailure([&] { table.Columns().Item(0); }), QStringLiteral("Columns.Item"));
        QCOMPARE(automationFailure([&] { report.object.Tables().Item(2); }), QStringLiteral("Tables.Item"));
        QCOMPARE(automationFailure([&] { report.object.InlineShapes().Item(1); }), QStringLiteral("InlineShapes.Item"));

        // Unchecked settings ignore values out of range.
        table.Borders().Item(wdBorderTop).SetLineStyle(99);
        // 0x1000000 is one more than 0xFFFFFF, the largest 24-bit colour. The cell had no shading
        // before and still has none.
        table.Rows().Item(2).Shading().SetBackgroundPatternColor(0x1000000);
        // Points into the document itself, so a change made through the table object afterwards
        // can be read here without fetching the block again.
        const TableBlock *data = fixtures::tableAt(report.blocks(), 1);
        QCOMPARE(data->borders[0], wdLineStyleThinThickSmallGap);
        QCOMPARE(data->rows[1][1].shading, std::nullopt);
        // Unlike the ignored values above, the automatic colour is accepted and takes the shading
        // away: this header cell was grey until now.
        table.Rows().Item(1).Shading().SetBackgroundPatternColor(wdColorAutomatic);
        QCOMPARE(data->rows[0][1].shading, std::nullopt);
    }

    void insertScaledPicture_data()
    {
        QTest::addColumn<bool>("vector");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("p");
        QTest::addColumn<bool>("sizing");
        QTest::addColumn<double>("micronsPerPixel");
        QTest::addColumn<int>("magnification");
        QTest::addColumn<int>("firstScale");
        QTest::addColumn<double>("finalScale");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("caption");
        const QString name = QStringLiteral("поле 1.bmp");
        // Above 600 pixels the first scale is p × 600 / width, cut to whole per cent: 50 × 600 /
        // 1200 = 25, and 50 × 600 / 601 = 49.9 becomes 49. At exactly 600 the requested 50 is
        // kept.
        QTest::newRow("1200 px: fitted to half") << false << 1200 << 50 << false << 0.0 << 100 << 25 << 25.0 << false
                                                 << name + "\n";
        QTest::newRow("1200 px vector") << true << 1200 << 50 << false << 0.0 << 100 << 25 << 25.0 << false << name + "\n";
        QTest::newRow("600 px: not fitted") << false << 600 << 50 << false << 0.0 << 100 << 50 << 50.0 << false
                                            << name + "\n";
        QTest::newRow("601 px: 49.9 cut to 49") << false << 601 << 50 << false << 0.0 << 100 << 49 << 49.0 << false
                                                << name + "\n";
        // Sizing is asked for, but a pixel size of 0 gives nothing to compute from, so the picture
        // keeps its first scale and the caption names no magnification.
        QTest::newRow("no pixel size") << false << 1000 << 50 << true << 0.0 << 500 << 30 << 30.0 << false << name + "\n";
        QTest::newRow("sizing off") << false << 1000 << 50 << false << 1.0 << 500 << 30 << 30.0 << false << name + "\n";
        // 1417.5 pt → 708.75 → 354.375 pt on a printable width of about 496 pt: 30 % ×
        // 354.375 / 225 = 47.25 % (the sized scale is not cut to whole per cent).
        QTest::newRow("500x halved twice") << false << 1000 << 50 << true << 1.0 << 500 << 30 << 47.25 << true
                                           << name + " Увеличение x125\n";
        // 850.5 pt → 425.25 pt: zoom 37.5 is written as 37 and printed at x37 (419.58 pt,
        // 30 % × 419.58 / 225 = 55.944 %).
        QTest::newRow("75x halved once") << false << 1000 << 50 << true << 4.0 << 75 << 30 << 55.944 << true
                                         << name + " Увеличение x37\n";
        // 283.5 pt fits: 30 % × 283.5 / 225 = 37.8 %.
        QTest::newRow("100x fits") << true << 1000 << 50 << true << 1.0 << 100 << 30 << 37.8 << false
                                   << name + " Увеличение x100\n";
    }
    void insertScaledPicture()
    {
        QFETCH(bool, vector);
        QFETCH(int, width);
        QFETCH(int, p);
        QFETCH(bool, sizing);
        QFETCH(double, micronsPerPixel);
        QFETCH(int, magnification);
        QFETCH(int, firstScale);
        QFETCH(double, finalScale);
        QFETCH(bool, warned);
        QFETCH(QString, caption);

        ReportDocument report;
        WriteParagraphText(report.app, QStringLiteral("Отчёт\n"), 12, TextPlain, ParagraphAlignLeft);
        const int height = width * 3 / 4;
        const Picture picture = vector ? fixtures::histogramPicture(width, height)
                                       : Picture::fromImage(fixtures::fieldImage(width, height));

        // Record the first scale as the picture gets it: sizing off gives the same picture
        // the same first scale, and that is what the sized run starts from.
        ScriptedPrompter quiet;
        {
            // The probe has a document and a prompter of its own, so its picture does not take
            // number 1 in the report checked below.
            ReportDocument probe;
            InsertScaledPicture(probe.app, probe.object, 1, picture, QStringLiteral("/data/Image/поле 1.bmp"), p,
                                false, 0.0, magnification, quiet);
            QCOMPARE(probe.object.InlineShapes().Item(1).ScaleWidth(), float(firstScale));
        }

        ScriptedPrompter prompter;
        // The notice is announced in advance only for the rows that expect it; problems() must be
        // empty in both cases.
        if (warned)
            prompter.expectNotice(QStringLiteral("Изображение превышает размер страницы! Увеличение будет изменено до "
                                                 "максимального допустимого!"),
                                  QStringLiteral("Предупреждение"));
        const QString result = InsertScaledPicture(report.app, report.object, 1, picture,
                                                   QStringLiteral("/data/Image/поле 1.bmp"), p, sizing,
                                                   micronsPerPixel, magnification, prompter);
        // The directory is dropped from the caption and the file name keeps its extension. The
        // caption comes back as the return value with its own line break at the end.
        QCOMPARE(result, caption);
        const InlineShape shape = report.object.InlineShapes().Item(1);
        QCOMPARE(shape.ScaleWidth(), float(finalScale));
        QCOMPARE(shape.ScaleHeight(), float(finalScale));
        // A pixel counts as 0.75 points at 100 %, so 1000 pixels at 37.8 % are 283.5 points wide.
        QVERIFY(qAbs(shape.Width() - width * 0.75 * finalScale / 100.0) < 0.01);
        QCOMPARE(prompter.problems(), QStringList());
        // The whole text is compared here, since an expected notice may be given as only its
        // beginning, as magnificationHalvingEndsOnAnyPage does.
        if (warned)
            QCOMPARE(prompter.calls().front().text,
                     QStringLiteral("Изображение превышает размер страницы! Увеличение будет изменено до "
                                    "максимального допустимого!"));

        // The picture stands centred in its own paragraph; the insertion point below it.
        const auto &pictureParagraph = std::get<ParagraphBlock>(report.blocks()[1]);
        QCOMPARE(pictureParagraph.items.size(), size_t(1));
        QVERIFY(std::holds_alternative<PictureRun>(pictureParagraph.items[0]));
        QCOMPARE(pictureParagraph.format.alignment, wdAlignParagraphCenter);
        QCOMPARE(report.app.Selection().end(), (TextPoint{2, 0}));
        QVERIFY(report.app.Selection().isCollapsed());
    }

    void sizedPictureIsPrintedAtTheMagnification()
    {
        // 1000 px of 0.5 µm at 200x: 283.5 pt exactly (the sized scale keeps its fraction).
        ReportDocument report;
        ScriptedPrompter prompter;
        // 1000 × 0.5 × 200 × 0.002835 = 283.5 points, within the printable width, so nothing is
        // halved and no notice is scripted.
        InsertScaledPicture(report.app, report.object, 1, Picture::fromImage(fixtures::fieldImage(1000, 750)),
                            QStringLiteral("f.jpg"), 50, true, 0.5, 200, prompter);
        const double width = report.object.InlineShapes().Item(1).Width();
        QVERIFY2(qAbs(width - 283.5) < 0.01, qPrintable(QString::number(width)));
    }

    void magnificationHalvingEndsOnAnyPage()
    {
        // A printable width of almost nothing still ends the halving.
        ReportDocument report;
        PageSetup page = report.object.PageSetup();
        // Leaves 595.3 − 300 − 295 = 0.3 points. The picture would be 800 × 1 × 1000 × 0.002835 =
        // 2268 points wide, and by the tenth halving the magnification is already below 1, at
        // about 0.98, so none can be stated.
        page.SetLeftMargin(300.0f);
        page.SetRightMargin(295.0f);
        QVERIFY(page.PageWidth() - page.LeftMargin() - page.RightMargin() < 1.0f);
        ScriptedPrompter prompter;
        prompter.expectNotice(QStringLiteral("Изображение превышает размер страницы!"), QStringLiteral("Предупреждение"));
        const QString caption = InsertScaledPicture(report.app, report.object, 1,
                                                    Picture::fromImage(fixtures::fieldImage(800, 600)),
                                                    QStringLiteral("f.bmp"), 50, true, 1.0, 1000, prompter);
        QCOMPARE(prompter.problems(), QStringList()); // told once, however often halved
        QCOMPARE(caption, QStringLiteral("f.bmp (не в масштабе)\n"));
        QVERIFY(report.object.InlineShapes().Item(1).ScaleWidth() > 0.0f);
    }

    void noMagnificationFitsPrintsAtPageWidth_data()
    {
        // The 907 points are 1600 × 200 × 0.002835. Half of that, 453.6, would fit the page, but
        // x0.5 has no whole magnification to print, so the picture takes the full printable width
        // instead.
        QTest::addColumn<int>("magnification");
        QTest::addColumn<double>("micronsPerPixel");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("printedWidth"); // points; 0 for the printable width
        // 1600 px of 200 µm at x1 are 907 pt: halving to x0.5 states no magnification.
        QTest::newRow("overview at x1") << 1 << 200.0 << QStringLiteral("f.jpg (не в масштабе)\n") << 0.0;
        // At x3 the first halving (x1.5) fits: printed at x1, as the caption states.
        QTest::newRow("x3 halved once") << 3 << 50.0 << QStringLiteral("f.jpg Увеличение x1\n")
                                        << 1.0 * 1600 * 50.0 * 2.835 * 0.001;
    }

    void noMagnificationFitsPrintsAtPageWidth()
    {
        QFETCH(int, magnification);
        QFETCH(double, micronsPerPixel);
        QFETCH(QString, caption);
        QFETCH(double, printedWidth);
        ReportDocument report;
        const PageSetup page = report.object.PageSetup();
        const double printable = double(page.PageWidth()) - page.LeftMargin() - page.RightMargin();
        // A data row cannot know the page, so 0 stands for the printable width, which is worked
        // out here from the document's own margins.
        if (printedWidth == 0.0)
            printedWidth = printable;
        ScriptedPrompter prompter;
        prompter.expectNotice(QStringLiteral("Изображение превышает размер страницы!"), QStringLiteral("Предупреждение"));
        QCOMPARE(InsertScaledPicture(report.app, report.object, 1, Picture::fromImage(fixtures::fieldImage(1600, 1200)),
                                     QStringLiteral("/a/f.jpg"), 50, true, micronsPerPixel, magnification, prompter),
                 caption);
        const double width = report.object.InlineShapes().Item(1).Width();
        QVERIFY2(qAbs(width - printedWidth) < 0.01,
                 qPrintable(QStringLiteral("%1 of %2").arg(width).arg(printedWidth)));
    }

    void nullPictureRaises()
    {
        ReportDocument report;
        ScriptedPrompter prompter;
        // An empty picture adds no shape, so the error appears when the function looks for number
        // 1 to scale it.
        QCOMPARE(automationFailure([&] {
                     InsertScaledPicture(report.app, report.object, 1, Picture(), QStringLiteral("a.bmp"), 50, true,
                                         1.0, 100, prompter);
                 }),
                 QStringLiteral("InlineShapes.Item"));
    }

    void picturesAreNumberedInDocumentOrder()
    {
        ReportDocument report;
        ScriptedPrompter prompter;
        fixtures::FakeChart chart;
        InsertScaledPicture(report.app, report.object, 1, Picture::fromImage(fixtures::fieldImage(300, 200)),
                            QStringLiteral("a.bmp"), 50, false, 0, 1, prompter);
        // The table between the two pictures does not use up a picture number: tables and pictures
        // are counted separately, so the chart is number 2.
        InsertTextTable(report.app, report.object, 1, {QStringLiteral("a\tb")});
        InsertControlPicture(report.app, report.object, chart, 2, 70);
        QCOMPARE(report.object.InlineShapes().Count(), 2);
        QCOMPARE(report.object.InlineShapes().Item(1).ScaleWidth(), 50.0f);
        QCOMPARE(report.object.InlineShapes().Item(2).ScaleWidth(), 70.0f);
        // The chart arrives as a vector picture and shares one numbering with the pixel image
        // before it.
        QVERIFY(report.document().pictureByNumber(2)->picture.isVector());
    }

    void insertControlPicture()
    {
        ReportDocument report;
        fixtures::FakeChart chart;
        // Taken before the call, because the chart's colour is changed to white for the copy and
        // has to be back afterwards.
        const QColor own = chart.colour;
        InsertControlPicture(report.app, report.object, chart, 1, 70);
        QCOMPARE(chart.copiedWith, QColor(Qt::white));
        QCOMPARE(chart.colour, own);
        const InlineShape shape = report.object.InlineShapes().Item(1);
        QCOMPARE(shape.ScaleWidth(), 70.0f);
        QCOMPARE(shape.ScaleHeight(), 70.0f);
        // The paragraph after the picture takes over its centring, so a caption written there with
        // an out-of-range alignment would be centred too.
        QCOMPARE(alignments(report.blocks()), (QList<int>{wdAlignParagraphCenter, wdAlignParagraphCenter}));
        QCOMPARE(report.app.Selection().end(), (TextPoint{1, 0}));

        // A failed copy still gives the chart its colour back, and pastes nothing.
        chart.failCopy = true;
        // The exception reaches the caller, so the colour has to be restored on the way out as
        // well as after a successful copy. The copy comes before the paste, which is why the count
        // stays at 1.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, InsertControlPicture(report.app, report.object, chart, 2, 70));
        QCOMPARE(chart.colour, own);
        QCOMPARE(report.object.InlineShapes().Count(), 1);
    }
};

// The guiless main creates only a QCoreApplication, so the code under test has to manage without a
// GUI application.
QTEST_GUILESS_MAIN(WordLayerTest)
#include "test_word_layer.moc"
