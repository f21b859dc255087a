/*
 * Collects what a report should contain: its sections, title, signature and specimen details. The
 * constructor lays the controls out at fixed pixel positions, links two check boxes to their edits
 * and finally shrinks the font if captions would collide. Callers fill in texts through
 * ProposeTitle, ProposeDate and SetDetails, and Values turns the controls into a ReportSettings.
 * Nothing is written or printed here.
 */
#include "dialogs/setup_report.h"

#include "dialogs/dialog_support.h"
#include "report/report_run.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gradix {
namespace {

// The box is sized to its caption in the font the panel has at this moment. FitFont has to size
// the panel's boxes again if it changes that font.
QCheckBox *PlaceCheck(QWidget *panel, const QString &name, const QString &caption, bool checked, int x, int y)
{
    auto *check = new QCheckBox(caption, panel);
    NameControl(check, name, caption);
    check->setChecked(checked);
    check->adjustSize();
    check->move(x, y);
    return check;
}

QLineEdit *PlaceEdit(QWidget *panel, const QString &name, const QString &accessibleName, int maxLength, int x, int y)
{
    auto *edit = new QLineEdit(panel);
    NameControl(edit, name, accessibleName);
    // The limit holds for typed text and for text set by code: a longer proposed title or stored
    // detail is cut to it.
    edit->setMaxLength(maxLength);
    edit->setGeometry(x, y, 301, 21);
    return edit;
}

// A labelled edit of the specimen block; the label names the edit for screen readers.
QLineEdit *PlaceDetail(QWidget *panel, const QString &name, const QString &caption, int y)
{
    auto *label = new QLabel(caption, panel);
    // The label starts three pixels below the edit so that their texts line up.
    label->setGeometry(12, y + 3, 90, 16);
    QLineEdit *edit = PlaceEdit(panel, name, caption, ReportSettings::DetailMaxLength, 104, y);
    label->setBuddy(edit);
    return edit;
}

constexpr int kDetailRowHeight = 26;
// Five rows of 26 plus 10 for the margins make 140. The window height and the button row are
// computed from this, so a sixth detail row needs only the factor changed here and its own
// PlaceDetail call.
constexpr int kDetailsPanelHeight = 5 * kDetailRowHeight + 10;

} // namespace

TSetupReport::TSetupReport(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Настройка отчёта"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("SetupReport"));
    setModal(true);
    // With a details panel of 140 the window is 301 high: the panel ends at 265, the buttons span
    // 272 to 297, and 4 pixels remain below them.
    setFixedSize(421, 157 + kDetailsPanelHeight + 4);
    // The controls sit at fixed places laid out for a narrow 8-point dialog font.
    QFont small = font();
    // The families are tried in this order. The dialog's former font family comes last, as the
    // fallback when none of the named ones is installed.
    small.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                       small.family()});
    small.setPointSizeF(8.0);
    setFont(small);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(4, 4, 413, 117);

    m_checkTit = PlaceCheck(panel, QStringLiteral("CheckTit"), QStringLiteral("Заголовок"), true, 12, 12);
    m_editTit = PlaceEdit(panel, QStringLiteral("EditTit"), QStringLiteral("Текст заголовка"), TitleMaxLength, 104, 10);
    m_checkImageList = PlaceCheck(panel, QStringLiteral("CheckImageList"), QStringLiteral("Список изображений"), false, 12, 38);
    m_checkImage = PlaceCheck(panel, QStringLiteral("CheckImage"), QStringLiteral("Текущее изображение"), true, 164, 38);
    m_checkGist = PlaceCheck(panel, QStringLiteral("CheckGist"), QStringLiteral("Гистограмма"), true, 308, 38);
    m_checkTab = PlaceCheck(panel, QStringLiteral("CheckTab"), QStringLiteral("Отчёт по шкалам"), false, 12, 66);
    m_checkRez = PlaceCheck(panel, QStringLiteral("CheckRez"), QStringLiteral("Общий результат анализа"), true, 165, 66);
    m_checkViz = PlaceCheck(panel, QStringLiteral("CheckViz"), QStringLiteral("Подпись"), false, 12, 90);
    m_editViz = PlaceEdit(panel, QStringLiteral("EditViz"), QStringLiteral("Текст подписи"), SignatureMaxLength, 104, 88);

    auto *details = new QFrame(this);
    details->setObjectName(QStringLiteral("PanelDetails"));
    details->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    details->setGeometry(4, 125, 413, kDetailsPanelHeight);
    m_editSpecimen = PlaceDetail(details, QStringLiteral("EditSpecimen"), QStringLiteral("Образец"), 6);
    m_editHeat = PlaceDetail(details, QStringLiteral("EditHeat"), QStringLiteral("Плавка / партия"), 6 + kDetailRowHeight);
    m_editOperator = PlaceDetail(details, QStringLiteral("EditOperator"), QStringLiteral("Оператор"), 6 + 2 * kDetailRowHeight);
    m_editLaboratory =
        PlaceDetail(details, QStringLiteral("EditLaboratory"), QStringLiteral("Лаборатория"), 6 + 3 * kDetailRowHeight);
    m_editDate = PlaceDetail(details, QStringLiteral("EditDate"), QStringLiteral("Дата"), 6 + 4 * kDetailRowHeight);
    const int buttonsTop = 128 + kDetailsPanelHeight + 4;

    m_checkPdf = PlaceCheck(this, QStringLiteral("CheckPdf"), QStringLiteral("Сохранить как PDF"), false, 12, buttonsTop + 4);
    // The choice is offered only if a converter is found when the dialog is constructed; one
    // installed later is noticed by the next dialog object.
    m_checkPdf->setVisible(!FindPdfConverter().isEmpty());

    m_report = new QPushButton(QStringLiteral("Отчёт"), this);
    NameControl(m_report, QStringLiteral("ReportButton"), QStringLiteral("Отчёт"));
    m_report->setGeometry(268, buttonsTop, 75, 25);
    m_report->setCursor(Qt::PointingHandCursor);
    m_report->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    NameControl(m_cancel, QStringLiteral("CancelButton"), QStringLiteral("Отмена"));
    m_cancel->setGeometry(344, buttonsTop, 75, 25);
    m_cancel->setCursor(Qt::PointingHandCursor);

    // Each call links one pair, so the order of the calls matters. A new control must be put
    // between both of its neighbours, or the Tab key will reach it out of turn.
    setTabOrder(m_checkTit, m_editTit);
    setTabOrder(m_editTit, m_checkImageList);
    setTabOrder(m_checkImageList, m_checkImage);
    setTabOrder(m_checkImage, m_checkGist);
    setTabOrder(m_checkGist, m_checkTab);
    setTabOrder(m_checkTab, m_checkRez);
    setTabOrder(m_checkRez, m_checkViz);
    setTabOrder(m_checkViz, m_editViz);
    setTabOrder(m_editViz, m_editSpecimen);
    setTabOrder(m_editSpecimen, m_editHeat);
    setTabOrder(m_editHeat, m_editOperator);
    setTabOrder(m_editOperator, m_editLaboratory);
    setTabOrder(m_editLaboratory, m_editDate);
    setTabOrder(m_editDate, m_checkPdf);
    setTabOrder(m_checkPdf, m_report);
    setTabOrder(m_report, m_cancel);

    // The toggled signal also fires when code changes the box, so the edit follows in that case
    // too.
    connect(m_checkTit, &QCheckBox::toggled, this, &TSetupReport::CheckTitClick);
    connect(m_checkViz, &QCheckBox::toggled, this, &TSetupReport::CheckVizClick);
    connect(m_report, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes got their initial states before the signals were connected, so the edits are
    // brought into line by hand: the title starts enabled, the signature disabled.
    CheckTitClick();
    CheckVizClick();
    // Comes last because it measures check boxes that must already exist and be in place.
    FitFont();
}

// Each box is paired with the x position where its neighbour starts, or with 413, the panel width,
// when it is the last in its row. These numbers repeat the constructor's layout and must be
// changed along with it.
void TSetupReport::FitFont()
{
    // A check box must not run into the control beside it; with a wider font than the
    // layout was made for, the font is made smaller until every caption fits.
    const std::pair<QCheckBox *, int> rows[] = {
        {m_checkTit, 104},       {m_checkImageList, 164}, {m_checkImage, 308}, {m_checkGist, 413},
        {m_checkTab, 165},       {m_checkRez, 413},       {m_checkViz, 104},
    };
    const auto overflows = [&] {
        for (const auto &[check, next] : rows)
            if (check->x() + check->sizeHint().width() > next) return true;
        return false;
    };
    QFont fitted = font();
    // Goes from 8 points down in steps of 0.5 and stops at 6 even if a caption still does not fit,
    // which keeps the text legible and the loop finite. The font is set on the dialog, so the next
    // test measures the boxes with the inherited new size.
    while (overflows() && fitted.pointSizeF() > 6.0) {
        fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
        setFont(fitted);
    }
    for (const auto &[check, next] : rows) check->adjustSize();
}

void TSetupReport::CheckTitClick()
{
    // Disabling keeps the text, so it is there again when the box is ticked.
    m_editTit->setEnabled(m_checkTit->isChecked());
}

void TSetupReport::CheckVizClick()
{
    m_editViz->setEnabled(m_checkViz->isChecked());
}

void TSetupReport::ProposeTitle(const QString &title)
{
    m_editTit->setText(title);
}

void TSetupReport::ProposeDate(const QDate &date)
{
    m_editDate->setText(ReportDateText(date));
}

// Copies only the four specimen texts. The title, the date and the check boxes keep their state,
// whatever the given settings say about them.
void TSetupReport::SetDetails(const ReportSettings &details)
{
    m_editSpecimen->setText(details.Specimen);
    m_editHeat->setText(details.Heat);
    m_editOperator->setText(details.Operator);
    m_editLaboratory->setText(details.Laboratory);
}

ReportSettings TSetupReport::Values() const
{
    ReportSettings s;
    s.Title = m_checkTit->isChecked();
    // Texts are returned even when their box is off, so readers must look at the flag before using
    // the text.
    s.TitleText = m_editTit->text();
    s.ImageList = m_checkImageList->isChecked();
    s.Image = m_checkImage->isChecked();
    s.Histograms = m_checkGist->isChecked();
    s.ScaleTable = m_checkTab->isChecked();
    s.OverallResult = m_checkRez->isChecked();
    s.Signature = m_checkViz->isChecked();
    s.SignatureText = m_editViz->text();
    s.Specimen = m_editSpecimen->text();
    s.Heat = m_editHeat->text();
    s.Operator = m_editOperator->text();
    s.Laboratory = m_editLaboratory->text();
    s.Date = m_editDate->text();
    // A hidden box never asks for a PDF. The test is isHidden and not isVisible because Values may
    // be read after the dialog has closed, when its children are no longer visible though not
    // hidden themselves.
    s.SavePdf = !m_checkPdf->isHidden() && m_checkPdf->isChecked();
    return s;
}

} // namespace gradix
