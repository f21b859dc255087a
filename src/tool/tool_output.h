#pragma once
#include <QByteArray>
#include <QString>

namespace gradix::tool {

// Exit statuses of gradix-tool.
enum ExitStatus : int { ExitOk = 0, ExitRefused = 1, ExitUsage = 2 };

// What one command has to say: the bytes for standard output, and on a refusal one line
// for standard error. A refused command prints nothing on standard output.
struct CommandResult {
    int status = ExitOk;
    QByteArray out;
    QString error;

    static CommandResult ok(QByteArray out = QByteArray()) { CommandResult r; r.out = std::move(out); return r; }
    // "gradix-tool: <path>: <fault>" on one line (the core's messages may span lines; they are joined).
    static CommandResult refused(const QString &path, const QString &fault);
};

} // namespace gradix::tool
