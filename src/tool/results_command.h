#pragma once
#include "tool_output.h"
#include <QStringList>

namespace gradix::tool {

// gradix-tool results PROJECT --workdir DIR [--csv FILE] [--encoding utf-8|cp1251]: the
// project's field table and per-scale results as CSV, with the project's standard from
// DIR/Stencil. To standard output unless --csv names the file (written atomically). A
// project not bound to a standard, or whose standard is missing, is refused.
CommandResult RunResultsCommand(const QStringList &arguments);

// The lines of the usage text that describe the command.
QString ResultsUsageText();

} // namespace gradix::tool
