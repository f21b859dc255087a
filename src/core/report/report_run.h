#pragma once
#include "outcome.h"
#include "report/report_composer.h"

#include <QDateTime>
#include <QString>

namespace gradix {

class Prompter;
class ReportViewer;

// The folder of the finished reports in the working folder.
inline const QString kReportsFolderName = QStringLiteral("Reports");

// "Автоотчёт Gradix 2026-12-17 14-05-33.docx": the time in a form every file system
// takes (no colons or slashes).
QString ReportFileName(const QDateTime &when);

// The path of a new report in `folder`; when a report of that second is there already,
// " (2)", " (3)" … is added before the extension, so no report is ever replaced.
QString FreeReportPath(const QString &folder, const QDateTime &when);

// Composes the report and writes it to `path` atomically. A failed call of the document
// layer or a failed write leaves nothing at `path` (a file there stays as it was) and is
// refused with the error's text.
Outcome WriteReport(const ReportInput &input, const QString &path, Prompter &prompter,
                    ComposedReport *composed = nullptr);

// What a report run did.
struct ReportRunResult {
    bool Written = false;
    QString Path;
    bool Opened = false;
    QString PdfPath; // the PDF written beside it, when asked for and made
    double FieldMicronsPerPixel = 0.0; // what the window keeps as its FieldMicronsPerPixel
};

// LibreOffice's converter (`soffice` on PATH), empty when it is not installed.
QString FindPdfConverter();

// Converts a written .docx into a PDF of the same name in the same folder with
// `soffice --headless --convert-to pdf`, in a profile of its own so that a LibreOffice
// the operator has open is not disturbed. Refused with a Russian message when the
// converter fails, takes longer than two minutes or leaves no PDF.
Outcome ConvertReportToPdf(const QString &converter, const QString &docxPath, QString *pdfPath = nullptr);

// The report run of the main window: finds the application for .docx documents (telling
// the operator "Microsoft Word may not be installed" when there is none, and going on),
// composes and writes "Reports/Автоотчёт Gradix <date time>.docx" in `workingFolder`
// (the folder made when missing), converts it to PDF beside it when the settings ask for
// that, then opens the .docx with that application. A failure is shown through `prompter`
// with its text and leaves no report behind (a failed PDF leaves the .docx).
ReportRunResult RunReport(const ReportInput &input, const QString &workingFolder, const QDateTime &when,
                          Prompter &prompter, ReportViewer &viewer);

} // namespace gradix
