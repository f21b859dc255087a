#include "tool_output.h"

#include <QRegularExpression>

namespace gradix::tool {

CommandResult CommandResult::refused(const QString &path, const QString &fault)
{
    CommandResult r;
    r.status = ExitRefused;
    QString line = QStringLiteral("gradix-tool: ") + path + QStringLiteral(": ") + fault;
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    r.error = line.replace(breaks, QStringLiteral(" ")).trimmed();
    return r;
}

} // namespace gradix::tool
