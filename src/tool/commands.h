#pragma once
#include "tool_output.h"
#include <QStringList>

namespace gradix::tool {

// The usage text (for --help on standard output, after a usage error on standard error).
QString UsageText();

// Runs gradix-tool with its arguments (without the program name).
CommandResult RunTool(const QStringList &arguments);

} // namespace gradix::tool
