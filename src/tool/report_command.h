#pragma once
#include "tool_output.h"
#include <QStringList>

namespace gradix::tool {

// gradix-tool report PROJECT --workdir DIR [--out FILE] [--title TEXT] [--sections LIST]
// [--signature TEXT]: the automatic report of a project, composed as the workstation
// composes it, written as a .docx file and never opened. `arguments` follow the command
// name. Notes (a missing standard or field picture, a picture reduced to fit the page) go
// to standard error; the path of the written report to standard output.
CommandResult RunReportCommand(const QStringList &arguments);

// The lines of the usage text that describe the command.
QString ReportUsageText();

} // namespace gradix::tool
