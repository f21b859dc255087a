#pragma once
#include "outcome.h"

#include <QString>

namespace gradix {

// The desktop application that shows a finished report. Finding it stands for connecting
// to the word processor: without an application registered for .docx documents the
// report is written but not opened.
class ReportViewer {
public:
    virtual ~ReportViewer() = default;
    // The application registered for .docx documents (its desktop entry), empty when none.
    virtual QString FindApplication() = 0;
    // Opens the document with that application, without waiting for it.
    virtual Outcome Open(const QString &path) = 0;
};

// The media type of a .docx document.
inline const QString kDocxMediaType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

// The desktop's own answer: `xdg-mime query default` for the media type, and `xdg-open`.
// Both programs are looked up on PATH; a missing program finds no application.
class DesktopReportViewer : public ReportViewer {
public:
    QString FindApplication() override;
    Outcome Open(const QString &path) override;
};

} // namespace gradix
