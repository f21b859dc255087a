#pragma once
#include <QByteArray>
#include <QProcess>
#include <QStringList>

// One run of the built gradix-tool: exit code (-1 when it did not finish normally) and
// what it wrote, as bytes.
struct ToolProcessRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolProcessRun RunGradixTool(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(GRADIX_BIN_DIR "/gradix-tool"));
    process.setArguments(arguments);
    process.start();
    ToolProcessRun run;
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
