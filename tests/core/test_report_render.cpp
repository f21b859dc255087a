// A real reader opens the report in every variant: LibreOffice converts each to PDF
// (all in one run of the reader), and each PDF holds the texts of the sections that are
// on and none of those that are off, the field as one picture no larger than print needs,
// and the histograms drawn by the reader from their chart parts (no picture of theirs).
#include "external_program.h"
#include "formats/image_io.h"
#include "report/report_run.h"
#include "report_fixtures.h"
#include "scripted_prompter.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

using namespace gradix;
using namespace report_fixtures;

namespace {

// One document to render and what its PDF must and must not say, and how many pictures
// (the field) it holds.
struct Variant {
    QString name;
    ReportInput input;
    QStringList present;
    QStringList absent;
    int pictures = 1;
    int pages = 1; // at least
    std::function<void(const QStringList &imageLines)> checkImages;
};

const QString kTitle = QStringLiteral("Сталь ГОСТ 5639");
const QString kSignature = QStringLiteral("Лаборант Иванова");

// The texts each section prints in the small project of report_fixtures.
const QStringList kTitleTexts{kTitle, QStringLiteral("Образец: 12Х18Н10Т"), QStringLiteral("Оператор: Петров")};
const QStringList kFieldTableTexts{QStringLiteral("Отчёт по полям :"), QStringLiteral("поле 3.bmp")};
const QStringList kPictureTexts{QStringLiteral("поле 1.bmp Увеличение x100")};
const QStringList kHistogramTexts{QStringLiteral("величина зерна, N = 3"), QStringLiteral("неметаллические, N = 2")};
const QStringList kScaleTableTexts{QStringLiteral("Отчёт по шкалам:"), QStringLiteral("Среднее ± СКО")};
const QStringList kResultTexts{QStringLiteral("Результат : 6-ОС1-ОС2")};
const QStringList kSignatureTexts{kSignature};

// The columns of a `pdfimages -list` line: page num type width height …
QStringList imageColumns(const QString &line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class ReportRenderTest : public QObject {
    Q_OBJECT
private slots:
    void libreOfficeRendersEveryVariant()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");

        ReportWorkspace ws;
        if (qEnvironmentVariableIsSet("GRADIX_KEEP_OUTPUT")) {
            ws.dir.setAutoRemove(false);
            qInfo() << "output kept in" << ws.dir.path();
        }
        ReportInput all = ws.input();
        all.Settings = ReportWorkspace::allSections();
        all.Settings.Specimen = QStringLiteral("12Х18Н10Т");
        all.Settings.Operator = QStringLiteral("Петров");
        all.CurrentMagnificationScale = MagnificationScale{QStringLiteral("x100"), 0.5, LengthUnit::Micrometre};
        all.FieldMicronsPerPixel = 0.5;
        all.ScaleBarVisible = true;
        all.ScaleBar.DivisionValue = 20.0;

        std::vector<Variant> variants;
        QStringList documents;
        // Each variant is written as soon as it is made: later ones change the project.
        const auto add = [&](const Variant &v, bool tooWide = false) {
            ScriptedPrompter prompter;
            if (tooWide)
                prompter.expectNotice(QStringLiteral("Изображение превышает размер страницы!"), QStringLiteral("Предупреждение"));
            const QString docx = ws.path(v.name + QStringLiteral(".docx"));
            const Outcome written = WriteReport(v.input, docx, prompter);
            QVERIFY2(written.ok(), qPrintable(v.name + ": " + written.message()));
            QVERIFY2(prompter.problems().isEmpty(), qPrintable(v.name + ": " + prompter.problems().join('\n')));
            documents << docx;
            variants.push_back(v);
        };
        add({QStringLiteral("all"), all,
             kTitleTexts + kFieldTableTexts + kPictureTexts + kHistogramTexts + kScaleTableTexts + kResultTexts
                 + kSignatureTexts,
             {}, 1, 1, {}});
        const std::pair<bool ReportSettings::*, QStringList> sections[] = {
            {&ReportSettings::Title, {kTitle}},
            {&ReportSettings::ImageList, kFieldTableTexts},
            {&ReportSettings::Image, kPictureTexts},
            {&ReportSettings::Histograms, kHistogramTexts},
            {&ReportSettings::ScaleTable, kScaleTableTexts},
            {&ReportSettings::OverallResult, kResultTexts},
            {&ReportSettings::Signature, kSignatureTexts},
        };
        for (size_t i = 0; i < std::size(sections); ++i) {
            Variant v{QStringLiteral("without%1").arg(i), all, {}, sections[i].second, 1, 1, {}};
            v.input.Settings.*(sections[i].first) = false;
            if (sections[i].first == &ReportSettings::Image)
                v.pictures = 0;
            for (const auto &other : sections)
                if (other.first != sections[i].first)
                    v.present << other.second;
            add(v);
        }

        // A 4000 × 3000 JPEG field at x100 and 0.5 µm a pixel, halved to x50 to fit: printed
        // 283.5 pt wide, so embedded at 1182 pixels, not 4000.
        const QString huge = ws.path(QStringLiteral("Image/большое поле.jpg"));
        QVERIFY(SaveImageFile(fieldPicture(4000, 3000), huge).ok());
        ws.fields->AddField(huge);
        ws.fields->SetCurrentField(ws.fields->Count() - 1);
        Variant hugeField{QStringLiteral("huge"), all, {QStringLiteral("большое поле.jpg Увеличение x50")}, {}, 1, 1, {}};
        hugeField.input.ScaleBarVisible = false;
        hugeField.input.FieldRows = FieldListRowsOf(*ws.fields);
        hugeField.input.SelectedFieldRow = ws.fields->Count() - 1;
        hugeField.checkImages = [](const QStringList &lines) {
            const QStringList columns = imageColumns(lines.front());
            QVERIFY2(columns.size() > 8 && columns[2] == QLatin1String("image") && columns[8] == QLatin1String("jpeg"),
                     qPrintable(lines.front()));
            QVERIFY2(columns[3].toInt() <= 1182 && columns[3].toInt() >= 1150, qPrintable(lines.front()));
        };
        add(hugeField, true);

        // An overview scale of 200 µm a pixel: no magnification lets 4000 pixels fit the page.
        Variant overview = hugeField;
        overview.name = QStringLiteral("overview");
        overview.input.CurrentMagnificationScale = MagnificationScale{QStringLiteral("обзор"), 200.0, LengthUnit::Micrometre};
        overview.input.FieldMicronsPerPixel = 200.0;
        overview.present = {QStringLiteral("большое поле.jpg (не в масштабе)")};
        overview.absent = {QStringLiteral("Увеличение x")};
        overview.checkImages = [](const QStringList &lines) {
            // At the printable width of 496 pt: about 2067 pixels.
            const QStringList columns = imageColumns(lines.front());
            QVERIFY2(columns.size() > 4 && columns[3].toInt() > 2000 && columns[3].toInt() <= 2067,
                     qPrintable(lines.front()));
        };
        add(overview, true);

        // Fifty graded scales: fifty charts over several pages.
        ReportWorkspace large;
        for (int s = 3; s < 50; ++s)
            large.addScale(QStringLiteral("Шкала %1").arg(s + 1), QStringLiteral("заголовок %1").arg(s + 1), 100,
                           {"А", "Б", "В"});
        for (int i = 0; i < large.fields->Count(); ++i) {
            large.fields->SetCurrentField(i);
            for (int s = 2; s < 50; ++s)
                large.fields->SetValue(s, uint8_t(1 + (i + s) % 3));
        }
        large.fields->SetCurrentField(0);
        Variant fifty{QStringLiteral("fifty"), large.input(), {}, {}, 1, 6, {}};
        fifty.input.Settings = ReportWorkspace::allSections();
        for (int s = 4; s <= 50; s += 23)
            fifty.present << QStringLiteral("Шкала %1 заголовок %1, N = 4").arg(s);
        add(fifty);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), ws.path(QStringLiteral("home")));
        QString diagnostics;
        const QString converted = RunProgram(soffice,
                                             QStringList{QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                                         QStringLiteral("pdf"), QStringLiteral("--outdir"), ws.dir.path()}
                                                 + documents,
                                             environment, 300000, &diagnostics);
        QVERIFY2(!converted.isNull(), qPrintable(diagnostics));

        for (const Variant &v : variants) {
            const QString pdf = ws.path(v.name + QStringLiteral(".pdf"));
            QVERIFY2(QFile::exists(pdf), qPrintable(v.name + ": " + converted));
            const QString text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, environment,
                                            30000, &diagnostics);
            QVERIFY2(!text.isNull(), qPrintable(diagnostics));
            // pdftotext breaks lines where the reader wrapped them.
            const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
            for (const QString &expected : v.present)
                QVERIFY2(flat.contains(expected), qPrintable(v.name + ": " + expected + " missing from:\n" + text));
            for (const QString &unexpected : v.absent)
                QVERIFY2(!flat.contains(unexpected), qPrintable(v.name + ": " + unexpected + " found in:\n" + text));
            QVERIFY2(text.count(QChar(0x0C)) >= v.pages, qPrintable(v.name + ": too few pages"));

            const QString images = RunProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf},
                                              environment, 30000, &diagnostics);
            QVERIFY2(!images.isNull(), qPrintable(diagnostics));
            const QStringList lines = images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2); // two header lines
            QVERIFY2(lines.size() == v.pictures, qPrintable(v.name + ":\n" + images));
            if (v.checkImages)
                v.checkImages(lines);
        }
    }
};

QTEST_MAIN(ReportRenderTest)
#include "test_report_render.moc"
