// gradix-tool: the command-line tool over gradix_core (describe files, convert pictures,
// seed a demo working folder, write a project's report).
#include "commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The report draws text into its pictures, which needs the fonts of a GUI application;
    // the tool never shows a window, so it runs on the display-less platform.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Without a session (cron, a service, root in a console) there is no runtime folder;
        // make the private one Qt would fall back to, so stderr carries only our own line.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QByteArray runtime = QDir::tempPath().toUtf8() + "/runtime-" + QByteArray::number(uint(getuid()));
            if (::mkdir(runtime.constData(), 0700) == 0 || QFileInfo(QString::fromUtf8(runtime)).isDir())
                qputenv("XDG_RUNTIME_DIR", runtime);
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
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
