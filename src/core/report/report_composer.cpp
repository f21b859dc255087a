#include "report/report_composer.h"

#include "measure/length_unit.h"
#include "measure/scale_bar_painter.h"
#include "formats/image_io.h"
#include "project/field_container.h"
#include "project/scale_results.h"
#include "report/histogram_picture.h"
#include "report/report_results.h"
#include "report/word_document.h"
#include "report/word_macro.h"
#include "standards/standard_container.h"

#include "formats/atomic_file.h"

#include <QFileInfo>
#include <cmath>

namespace gradix {

namespace {

constexpr int kTitleSize = 20;
constexpr int kTextSize = 12;
constexpr int kHeadingSize = 14;
constexpr int kFieldPicturePercent = 50;
constexpr int kHistogramPercent = 70;

constexpr int kDetailSize = 11;
constexpr double kPrintPixelsPerPoint = kPrintDotsPerInch / 72.0;
// Larger than any picture file the loader takes (it refuses more pixels than that).
constexpr qint64 kLargestFieldFile = qint64(250000000) * 4 + 64 * 1024 * 1024;

const QString kFieldTableHeading = QStringLiteral("Отчёт по полям :\n");
const QString kScaleTableHeading = QStringLiteral("Отчёт по шкалам: \n");
const QString kNewLine = QStringLiteral("\n");
const QChar kTab = QLatin1Char('\t');

// A text that goes into one table cell: tabs and line breaks would split it into further
// cells or rows, so they become spaces.
QString cellText(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

const StandardContainer &standardOf(const ReportInput &input)
{
    static const StandardContainer none;
    return input.Standard ? *input.Standard : none;
}

const FieldContainer &fieldsOf(const ReportInput &input)
{
    static const FieldContainer none;
    return input.Fields ? *input.Fields : none;
}

// Every scale of the standard that has a graded field, in scale order.
std::vector<int> gradedScales(const ReportInput &input)
{
    std::vector<int> scales;
    const StandardContainer &standard = standardOf(input);
    for (int s = 0; s < standard.GetScaleCount(); ++s) {
        if (ScaleHasResults(standard, fieldsOf(input), s, input.ProjectMatchesStandard))
            scales.push_back(s);
    }
    return scales;
}

int stepCount(const ReportInput &input, const std::vector<int> &graded)
{
    const ReportSettings &options = input.Settings;
    const bool picture = options.Image && !input.FieldBitmap.isNull();
    return 1 + int(options.Title) + int(options.ImageList) + int(picture)
           + (options.Histograms ? int(graded.size()) : 0)
           + int(options.ScaleTable) + int(options.OverallResult) + int(options.Signature);
}

class Composer {
public:
    Composer(word::Application &app, word::DocumentObject &document, const ReportInput &input, Prompter &prompter,
             const ComposeProgress &progress)
        : m_app(app), m_document(document), m_input(input), m_prompter(prompter), m_progress(progress),
          m_standard(standardOf(input)), m_fields(fieldsOf(input)), m_graded(gradedScales(input)),
          m_steps(stepCount(input, m_graded))
    {
        m_done.FieldMicronsPerPixel = input.FieldMicronsPerPixel;
    }

    ComposedReport run()
    {
        const ReportSettings &options = m_input.Settings;
        step(QStringLiteral("Новый документ"));
        CreateReportDocument(m_app, m_document, 1, kReportCaption);
        setProperties();
        if (options.Title) {
            step(QStringLiteral("Заголовок"));
            WriteParagraphText(m_app, options.TitleText + kNewLine, kTitleSize, TextBold | TextShadow, ParagraphAlignCentre);
            AddParagraphs(m_app, 1);
        }
        writeDetails();
        if (options.ImageList) {
            step(QStringLiteral("Таблица полей"));
            writeFieldTable();
        }
        if (options.Image && !m_input.FieldBitmap.isNull()) {
            step(QStringLiteral("Изображение поля"));
            writeFieldPicture();
        }
        if (options.Histograms)
            writeHistograms();
        if (options.ScaleTable) {
            step(QStringLiteral("Отчёт по шкалам"));
            writeScaleTable();
        }
        if (options.OverallResult) {
            step(QStringLiteral("Общий результат"));
            WriteParagraphText(m_app, OverallResultText(m_standard, m_fields, m_input.ProjectMatchesStandard) + kNewLine,
                               kHeadingSize, TextBold, ParagraphAlignLeft);
        }
        if (options.Signature) {
            step(QStringLiteral("Подпись"));
            AddParagraphs(m_app, 1);
            WriteParagraphText(m_app, options.SignatureText + kNewLine, kTextSize, TextItalic, ParagraphAlignRight);
        }
        return m_done;
    }

private:
    void setProperties()
    {
        word::Document *document = m_document.document();
        if (!document)
            return;
        const ReportSettings &options = m_input.Settings;
        word::DocumentProperties &properties = document->properties();
        properties.Title = options.Title && !options.TitleText.trimmed().isEmpty() ? options.TitleText.trimmed()
                                                                                  : kReportCaption;
        properties.Subject = options.Specimen.trimmed();
        properties.Author = QStringLiteral("Gradix");
        properties.Created = m_input.CreatedAt;
    }

    // Specimen, heat, operator, laboratory and date, each filled one on a line of its own.
    void writeDetails()
    {
        const QStringList lines = ReportDetailLines(m_input.Settings);
        if (lines.isEmpty())
            return;
        for (const QString &line : lines)
            WriteParagraphText(m_app, line + kNewLine, kDetailSize, TextPlain, ParagraphAlignLeft);
        AddParagraphs(m_app, 1);
    }

    // "№", "Файл" and a column per graded scale, headed by its name, holding what the field
    // list shows for each field in that scale.
    void writeFieldTable()
    {
        WriteParagraphText(m_app, kFieldTableHeading, kTextSize, TextPlain, ParagraphAlignLeft);
        const std::vector<FieldListRow> &rows = m_input.FieldRows;
        QStringList lines;
        lines.reserve(int(rows.size()) + 1);
        lines << QStringLiteral("№") + kTab + QStringLiteral("Файл");
        for (const FieldListRow &row : rows)
            lines << cellText(row.Number) + kTab + cellText(row.FileName);
        for (int s : m_graded) {
            lines[0] += kTab + cellText(m_standard.GetScaleName(s));
            const QStringList values = ReportValueTexts(m_standard, m_fields, s, m_input.ProjectMatchesStandard);
            for (int r = 0; r < int(rows.size()); ++r)
                lines[r + 1] += kTab + cellText(values.value(r, QStringLiteral("-")));
        }
        InsertTextTable(m_app, m_document, ++m_done.Tables, lines);
    }

    QString fieldName() const
    {
        const int row = m_input.SelectedFieldRow;
        if (row >= 0 && row < int(m_input.FieldRows.size()))
            return m_input.FieldRows[size_t(row)].FileName;
        return QFileInfo(m_fields.GetCurrentFieldPath()).fileName();
    }

    // The widest the field can print: the page between its margins, in print pixels.
    int printWidthPixels() const
    {
        const word::PageSetup page = m_document.PageSetup();
        const double points = double(page.PageWidth()) - page.LeftMargin() - page.RightMargin();
        return std::max(1, int(std::ceil(points * kPrintPixelsPerPoint)));
    }

    // With the scale bar shown, the field as shown with its overlay drawn at print
    // resolution; otherwise the field's file read afresh, left out when it cannot be read.
    void writeFieldPicture()
    {
        const QString name = fieldName();
        const int magnification = m_standard.GetMagnification(m_input.SelectedScale);
        Picture picture;
        double micronsPerPixel = m_input.FieldMicronsPerPixel;
        if (m_input.ScaleBarVisible) {
            const ScaleBarSettings &bar = m_input.ScaleBar;
            double division = bar.DivisionValue;
            if (const auto &scale = m_input.CurrentMagnificationScale) {
                division = ToMetres(float(bar.DivisionValue), bar.DivisionUnit)
                           / ToMetres(float(scale->PixelSize), scale->Unit);
            }
            auto photo = std::make_shared<PhotoSource>();
            photo->size = m_input.FieldBitmap.size();
            photo->image = m_input.FieldBitmap;
            const int kind = bar.Kind;
            const float value = float(bar.DivisionValue);
            const float inPixels = float(division);
            const QString unit = UnitLabel(bar.DivisionUnit);
            picture = Picture::fromPhoto(std::move(photo), [=](QPainter &painter, QSize printPixels, double scale,
                                                               double pixelsPerPoint) {
                PaintReportScaleBar(painter, printPixels, scale, pixelsPerPoint, kind, value, inPixels, unit);
            });
        } else {
            std::shared_ptr<const PhotoSource> photo = LoadFieldForReport(m_input, micronsPerPixel, printWidthPixels());
            m_done.FieldMicronsPerPixel = micronsPerPixel;
            if (!photo)
                return;
            picture = Picture::fromPhoto(std::move(photo));
        }
        if (picture.isNull())
            return;
        // A scale without a magnification (none loaded, or 0 in its record) cannot size the
        // picture: it is pasted at the base size and the caption names no magnification.
        const bool sizing = magnification > 0;
        const QString caption = InsertScaledPicture(m_app, m_document, ++m_done.Pictures, picture, name,
                                                    kFieldPicturePercent, sizing, micronsPerPixel, magnification,
                                                    m_prompter);
        WriteParagraphText(m_app, caption, kTextSize, TextItalic, ParagraphAlignCentre);
        AddParagraphs(m_app, 1);
    }

    // One chart per graded scale, in scale order.
    void writeHistograms()
    {
        for (size_t i = 0; i < m_graded.size(); ++i) {
            const int s = m_graded[i];
            step(QStringLiteral("Гистограмма «%1» (%2 из %3)").arg(m_standard.GetScaleName(s)).arg(i + 1).arg(m_graded.size()));
            ScaleResults results = ComputeScaleResultsOf(m_fields, m_standard, s, m_input.Percent,
                                                         m_input.ProjectMatchesStandard);
            if (!results.show)
                continue;
            HistogramChart chart(std::move(results), m_input.Markers, m_input.Percent);
            InsertControlPicture(m_app, m_document, chart, ++m_done.Pictures, kHistogramPercent);
            AddParagraphs(m_app, 1);
            ++m_done.Histograms;
        }
    }

    void writeScaleTable()
    {
        WriteParagraphText(m_app, kScaleTableHeading, kHeadingSize, TextBold, ParagraphAlignLeft);
        QStringList lines{QStringList{QStringLiteral("Шкала"), QStringLiteral("Результат"), QStringLiteral("N"),
                                      QStringLiteral("Среднее ± СКО"), QStringLiteral("Размах")}
                              .join(kTab)};
        for (int s : m_graded) {
            QStringList cells{m_standard.GetScaleName(s),
                              ScaleResultText(m_standard, m_fields, s, m_input.ProjectMatchesStandard)};
            cells << StatisticsCells(m_standard, s,
                                     ScaleStatistics(m_standard, m_fields, s, m_input.ProjectMatchesStandard));
            for (QString &cell : cells)
                cell = cellText(cell);
            lines << cells.join(kTab);
        }
        InsertTextTable(m_app, m_document, ++m_done.Tables, lines);
    }

    void step(const QString &what)
    {
        if (m_progress)
            m_progress(m_stepsDone, m_steps, what);
        ++m_stepsDone;
    }

    word::Application &m_app;
    word::DocumentObject &m_document;
    const ReportInput &m_input;
    Prompter &m_prompter;
    const ComposeProgress &m_progress;
    const StandardContainer &m_standard;
    const FieldContainer &m_fields;
    const std::vector<int> m_graded;
    const int m_steps;
    int m_stepsDone = 0;
    ComposedReport m_done;
};

} // namespace

std::vector<FieldListRow> FieldListRowsOf(const FieldContainer &fields)
{
    std::vector<FieldListRow> rows;
    rows.reserve(size_t(fields.Count()));
    for (int i = 0; i < fields.Count(); ++i)
        rows.push_back({QString::number(i + 1), QFileInfo(fields.GetFieldPath(i)).fileName()});
    return rows;
}

double MicronsPerPixelOf(const std::optional<MagnificationScale> &scale)
{
    if (!scale)
        return 0.0;
    return ToMetres(float(scale->PixelSize), scale->Unit) * 1000000.0;
}

std::shared_ptr<const PhotoSource> LoadFieldForReport(const ReportInput &input, double &micronsPerPixel,
                                                      int printWidth)
{
    const FieldContainer &fields = fieldsOf(input);
    if (input.FieldBitmap.isNull() || fields.Count() < 1)
        return nullptr;
    const QString path = fields.GetCurrentFieldPath();
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto photo = std::make_shared<PhotoSource>();
    if (IsJpegPath(path)) {
        QByteArray bytes;
        if (!readFileBounded(path, 0, kLargestFieldFile, bytes))
            return nullptr;
        // Decoding here checks the whole file (a damaged one leaves the picture out) and
        // keeps no more pixels than print can use.
        DecodedPicture decoded = DecodeJpegAtLeast(bytes, QSize(printWidth, 0));
        if (decoded.image.isNull())
            return nullptr;
        photo->image = std::move(decoded.image);
        photo->size = decoded.fullSize;
        photo->jpeg = std::move(bytes);
    } else {
        photo->image = LoadImageFile(path);
        if (photo->image.isNull())
            return nullptr;
        photo->size = photo->image.size();
    }
    micronsPerPixel = MicronsPerPixelOf(input.CurrentMagnificationScale);
    return photo;
}

QStringList ReportDetailLines(const ReportSettings &options)
{
    const std::pair<QString, QString> details[] = {
        {QStringLiteral("Образец"), options.Specimen},     {QStringLiteral("Плавка / партия"), options.Heat},
        {QStringLiteral("Оператор"), options.Operator},    {QStringLiteral("Лаборатория"), options.Laboratory},
        {QStringLiteral("Дата"), options.Date},
    };
    QStringList lines;
    for (const auto &[label, text] : details) {
        QString value = text.simplified();
        if (!value.isEmpty())
            lines << label + QStringLiteral(": ") + value;
    }
    return lines;
}

int ComposeStepCount(const ReportInput &input)
{
    return stepCount(input, gradedScales(input));
}

ComposedReport ComposeReport(word::Application &app, word::DocumentObject &document, const ReportInput &input,
                             Prompter &prompter, const ComposeProgress &progress)
{
    return Composer(app, document, input, prompter, progress).run();
}

} // namespace gradix
