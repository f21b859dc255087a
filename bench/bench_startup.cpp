// Start-up, from exec to the painted main window, over a bare Qt Widgets window shown
// the same way, both measured in the same run: each iteration starts this program as a
// child once showing a bare maximised QWidget, and once running the workstation exactly
// as `gradix` does (splash, main window, event loop) over a working folder of 200
// standards and a project of five 4000 × 3000 JPEG fields. A child prints a line and
// ends as soon as its window's first paint is done; the parent times each child from
// its start to its end. Medians of both and their ratio are reported. A third start of
// the workstation, over an empty working folder (no standard, no project), shows what
// the splash and the window cost by themselves.
#include "bench_support.h"
#include "diagnostics/startup_trace.h"
#include "app/gradix_application.h"
#include "app/workstation.h"
#include "formats/image_io.h"
#include "measure/magnification_scales.h"
#include "project/field_container.h"
#include "standards/standard_container.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace gradix;
using namespace gradix::bench;

namespace {

constexpr const char *ChildFlag = "--startup-child=";
// Builds the working folder at the given path and keeps it: then
// `GRADIX_HOME=<path> bench_startup --startup-child=gradix` times one start by hand.
constexpr const char *MakeFolderFlag = "--make-folder=";

// 200 standards, the first (loaded at start) with two scales of 12 references of
// 1024 × 768; five camera fields in the project; one magnification scale.
struct WorkingFolder {
    QTemporaryDir dir;
    QString folder = dir.path();

    WorkingFolder() { Build(); }
    // Builds the folder at `path` and keeps it, for timing a child by hand.
    explicit WorkingFolder(const QString &path) : folder(path) { Build(); }

    void Build()
    {
        for (const char *sub : {"Data", "Stencil", "Config", "Image", "GWBase"})
            QDir().mkpath(folder + "/" + sub);
        const QImage reference = SpecimenPicture(1024, 768, 3);
        for (int s = 0; s < 200; ++s) {
            StandardContainer standard;
            standard.SetFolder(folder + "/Stencil/");
            Require(standard.NewStandard(QStringLiteral("Стандарт %1").arg(s, 3, 10, QLatin1Char('0')),
                                         QStringLiteral("ГОСТ %1").arg(s)).ok(), "standard");
            if (s == 0) {
                for (int k = 0; k < 2; ++k) {
                    Require(standard.AddScale(QStringLiteral("Шкала %1").arg(k + 1), "", 1.0f, LengthUnit::Micrometre, 100).ok(), "scale");
                    for (int j = 0; j < 12; ++j) {
                        Require(standard.AppendImage(QStringLiteral("Балл %1").arg(j + 1)), "image name");
                        Require(SaveImageFile(reference, standard.GetImagePath()).ok(), "reference");
                    }
                    standard.SetCurrentImage(0);
                }
                standard.SetCurrentScale(0);
            }
            Require(standard.SaveStandard().ok(), "save standard");
        }
        MagnificationScaleTable table;
        table.Count = 1;
        table.Scales[0] = {"x400", 0.25, LengthUnit::Micrometre};
        table.SelectedIndex = 1;
        Require(table.Save(folder + "/Data/data.mst").ok(), "scales");
        FieldContainer project;
        for (int i = 0; i < 5; ++i) {
            const QString path = QStringLiteral("%1/Image/field%2.jpg").arg(folder).arg(i);
            Require(SaveImageFile(SpecimenPicture(4000, 3000, i * 7), path).ok(), "field");
            project.AddField(path);
        }
        project.SetCurrentField(0);
        project.Header().ZoomIndex = 3;
        Require(project.SaveToFile(folder + "/Data/data.gwb").ok(), "project");
    }
};

// Ends the child once the first paint of the window named `windowName` is through.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QString &windowName) : m_windowName(windowName) {}
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            const auto *widget = qobject_cast<QWidget *>(object);
            if (widget && widget->window()->objectName() == m_windowName) {
                m_seen = true;
                // After the whole window's paint (its children follow the window itself).
                StartupMark("first paint of the window");
                QTimer::singleShot(0, [] {
                    StartupMark("painted, exiting");
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    QString m_windowName;
    bool m_seen = false;
};

int RunChild(const char *kind, char *program)
{
    StartupMark("main");
    int argc = 1;
    char *argv[] = {program, nullptr};
    if (std::strcmp(kind, "bare") == 0) {
        QApplication app(argc, argv);
        StartupMark("application");
        FirstPaint painted(QStringLiteral("Bare"));
        app.installEventFilter(&painted);
        QWidget window;
        window.setObjectName(QStringLiteral("Bare"));
        window.showMaximized();
        return app.exec();
    }
    GradixApplication app(argc, argv);
    StartupMark("application");
    FirstPaint painted(QStringLiteral("MainForm"));
    app.installEventFilter(&painted);
    return RunWorkstation(app);
}

double TimeChild(const QString &program, const QString &kind, const QString &folder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GRADIX_HOME"), folder);
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    child.start(program, {QString::fromLatin1(ChildFlag) + kind});
    Require(child.waitForFinished(60000), "child start-up");
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    Require(child.readAllStandardOutput().contains("painted"), "child painted");
    return ms;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_StartupOverBareWindow(benchmark::State &state)
{
    WorkingFolder folder;
    QTemporaryDir emptyFolder;
    const QString program = QCoreApplication::applicationFilePath();
    // One start of each first, so both find the libraries and fonts in the page cache.
    TimeChild(program, QStringLiteral("bare"), folder.folder);
    TimeChild(program, QStringLiteral("gradix"), folder.folder);
    std::vector<double> bare, workstation, emptyWorkstation;
    for (auto _ : state) {
        bare.push_back(TimeChild(program, QStringLiteral("bare"), folder.folder));
        workstation.push_back(TimeChild(program, QStringLiteral("gradix"), folder.folder));
        emptyWorkstation.push_back(TimeChild(program, QStringLiteral("gradix"), emptyFolder.path()));
    }
    state.counters["bare_ms"] = Median(bare);
    state.counters["gradix_ms"] = Median(workstation);
    state.counters["ratio"] = Median(workstation) / Median(bare);
    state.counters["limit"] = 1.3;
    state.counters["empty_folder_ms"] = Median(emptyWorkstation);
    state.counters["empty_folder_ratio"] = Median(emptyWorkstation) / Median(bare);
}

} // namespace

BENCHMARK(BM_StartupOverBareWindow)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], ChildFlag, std::strlen(ChildFlag)) == 0)
            return RunChild(argv[i] + std::strlen(ChildFlag), argv[0]);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], MakeFolderFlag, std::strlen(MakeFolderFlag)) == 0) {
            QCoreApplication app(argc, argv);
            WorkingFolder kept(QString::fromLocal8Bit(argv[i] + std::strlen(MakeFolderFlag)));
            return 0;
        }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
