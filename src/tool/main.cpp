// gradix-tool: the command-line tool over gradix_core (describe files, convert pictures,
// seed a demo working folder).
#include "commands.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    const gradix::tool::CommandResult result = gradix::tool::RunTool(arguments);
    // Texts go out as UTF-8 whatever the locale says: file names and messages are Russian.
    if (!result.out.isEmpty())
        std::fwrite(result.out.constData(), 1, size_t(result.out.size()), stdout);
    if (!result.error.isEmpty()) {
        QByteArray line = result.error.toUtf8();
        if (!line.endsWith('\n'))
            line += '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return result.status;
}
