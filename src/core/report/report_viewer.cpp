#include "report/report_viewer.h"

#include "formats/atomic_file.h"

#include <QProcess>
#include <QStandardPaths>

namespace gradix {

namespace {
constexpr int kQueryTimeoutMs = 10000;
}

QString DesktopReportViewer::FindApplication()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return QString();
    QProcess query;
    query.start(program, {QStringLiteral("query"), QStringLiteral("default"), kDocxMediaType});
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished();
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return QString();
    // One desktop entry name ("writer.desktop"); anything else is no answer.
    const QString answer = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    if (answer.contains(QLatin1Char('\n')) || !answer.endsWith(QLatin1String(".desktop")))
        return QString();
    return answer;
}

Outcome DesktopReportViewer::Open(const QString &path)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty() || !QProcess::startDetached(program, {path}))
        return Outcome::failure(QStringLiteral("Не удалось открыть отчёт %1: программа xdg-open не запускается.")
                                    .arg(quotedFileName(path)));
    return Outcome::success();
}

} // namespace gradix
