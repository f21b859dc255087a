// The workstation's entry: splash, working folder, main window, event loop.
#include "app/gradix_application.h"
#include "app/qt_translations.h"
#include "app/start_form.h"
#include "app/termination_signals.h"
#include "capture/synthetic_video_source.h"
#include "capture/video_source_set.h"
#include "mainwindow/main_form.h"
#include "qt_prompter.h"
#include "v4l2/v4l2_video_source.h"
#include "gradix_version.h"
#include "workspace/working_folder.h"
#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so it works without a display. Only
    // as the sole argument: any other argument is the project file to open.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Gradix %s\n", gradix::kVersion);
        return 0;
    }
    gradix::GradixApplication app(argc, argv);
    gradix::installQtTranslations(app);
    try {
        gradix::TStartForm splash;
        splash.show();
        // Map and paint the splash before the long start sequence, which does not return to
        // the event loop.
        QElapsedTimer waited;
        waited.start();
        do
            app.processEvents(QEventLoop::AllEvents, 20);
        while (!(splash.windowHandle() && splash.windowHandle()->isExposed()) && waited.elapsed() < 500);
        splash.SetProgress(10);

        gradix::QtPrompter prompter(&splash);
        // The cameras: V4L2 devices, and the synthetic ones only when asked for.
        gradix::V4l2VideoSource cameras(std::make_shared<gradix::LibV4l2Io>());
        gradix::SyntheticVideoSource synthetic;
        gradix::VideoSourceSet videoSources;
        videoSources.AddSource(&cameras);
        if (gradix::SyntheticVideoSource::Wanted()) videoSources.AddSource(&synthetic);
        const QString folder = gradix::WorkingFolder();
        auto form = std::make_unique<gradix::TMainForm>(
            folder, app.arguments().mid(1), prompter, [&splash](int percent) { splash.SetProgress(percent); });
        prompter.setParentWidget(form.get());
        form->SetVideoSource(videoSources);

        splash.SetProgress(100);
        splash.hide();
        splash.close();

        // Without a window manager (a bare X server) maximising does nothing: fill the
        // screen's available area first so the window looks the same there.
        if (const QScreen *screen = form->screen())
            form->setGeometry(screen->availableGeometry());
        form->showMaximized();

        // A termination request closes the window like the operator would, so its close
        // sequence writes the workspace.
        gradix::TerminationSignals termination;
        QObject::connect(&termination, &gradix::TerminationSignals::terminationRequested, form.get(), &QWidget::close);
        return app.exec();
    } catch (const std::exception &e) {
        gradix::GradixApplication::ShowExceptionBox(QString::fromUtf8(e.what()));
    } catch (...) {
        gradix::GradixApplication::ShowExceptionBox(QStringLiteral("Непредвиденная ошибка."));
    }
    return 1;
}
