#pragma once
#include "outcome.h"

#include <QDate>
#include <QString>

namespace gradix {

// Which sections the report holds, and the texts of the title and the signature: what the
// operator chose in "Настройка отчёта", what `gradix-tool report` takes from its options,
// and what the composer follows. The initial values are the dialog's initial boxes.
struct ReportSettings {
    bool Title = true;          // title line, text TitleText
    QString TitleText;
    bool ImageList = false;     // per-field table
    bool Image = true;          // picture of the current field
    bool Histograms = true;     // one histogram per graded scale
    bool ScaleTable = false;    // per-scale result table
    bool OverallResult = true;  // overall result line
    bool Signature = false;     // signature line, text SignatureText
    QString SignatureText;
    // The block under the title; each line is printed only when its text is not empty.
    QString Specimen;   // образец
    QString Heat;       // плавка / партия
    QString Operator;
    QString Laboratory;
    QString Date;       // as the operator wrote it, today's date proposed
    // A PDF beside the .docx, converted by LibreOffice (offered only where it is installed).
    bool SavePdf = false;

    // The longest texts the dialog takes.
    static constexpr int TitleMaxLength = 255;
    static constexpr int SignatureMaxLength = 100;
    static constexpr int DetailMaxLength = 100;
};

// The date the report proposes: "17.12.2026".
QString ReportDateText(const QDate &date);

// The specimen block (specimen, heat, operator, laboratory) kept between runs of the
// workstation in "Config/Report.json"; the date is not kept (today is proposed anew).
inline const QString kReportDetailsFileName = QStringLiteral("Report.json");

// Reads the kept texts into `settings`. A missing file changes nothing; a damaged one
// (not a JSON object, larger than 64 KB, texts not strings or too long) is refused with
// a message and changes nothing.
Outcome LoadReportDetails(const QString &path, ReportSettings &settings);
// Writes the four texts atomically.
Outcome SaveReportDetails(const QString &path, const ReportSettings &settings);

} // namespace gradix
