#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end; its standard output, or a null string when it failed (then
// `diagnostics` says why: it did not finish in time, or it exited with a fault).
inline QString RunProgram(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &environment, int timeoutMs, QString *diagnostics)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        *diagnostics = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return QString();
    }
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *diagnostics = QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(process.readAllStandardError()));
        return QString();
    }
    return output.isNull() ? QStringLiteral("") : output;
}
