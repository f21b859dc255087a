// The field view on the main window, each figure a ratio to a limit taken in the same
// run (raw libjpeg-turbo decoding of the whole file into a ready buffer):
//  - the next field after "Назначить", and after ↓ in the field list, when it was
//    decoded ahead: over 0.1 × the whole decode;
//  - a 4000 × 3000 JPEG field not decoded ahead, drawn at less than a quarter of its
//    size: over 0.8 ×; drawn at its own size: over 1.1 ×;
//  - a 12000 × 9000 JPEG field shown at x(1/8) in a program of its own: over 0.8 ×, and
//    the program's peak memory over 150 MB.
// A show is timed from the click until the new picture is painted.
#include "bench_support.h"
#include "formats/image_io.h"
#include "mainwindow/main_form.h"
#include "measure/magnification_scales.h"
#include "project/field_container.h"
#include "prompter.h"
#include "standards/standard_container.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStyleHints>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace gradix;
using namespace gradix::bench;

namespace {

constexpr const char *LargeChildFlag = "--large-field-child=";

class RawDecoder {
public:
    RawDecoder() : m_handle(tjInitDecompress()) {}
    ~RawDecoder() { tjDestroy(m_handle); }
    void Decode(const QByteArray &bytes)
    {
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        Require(tjDecompressHeader3(m_handle, data, bytes.size(), &width, &height, &subsampling, &colourspace) == 0,
                "header");
        m_pixels.resize(size_t(width) * size_t(height) * 4);
        Require(tjDecompress2(m_handle, data, bytes.size(), m_pixels.data(), width, width * 4, height, TJPF_BGRX, 0) == 0,
                "raw decode");
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    tjhandle m_handle;
    std::vector<unsigned char> m_pixels;
};

// A standard of one scale of 20 references, five 4000 × 3000 fields graded under it,
// and a magnification scale of a quarter of the references' pixel size.
struct Workspace {
    QTemporaryDir dir;
    QString folder = dir.path();
    QStringList fields;
    std::vector<QByteArray> bytes;

    Workspace()
    {
        for (const char *sub : {"Data", "Stencil", "Config", "Image", "GWBase"})
            QDir().mkpath(folder + "/" + sub);
        for (int i = 0; i < 5; ++i) {
            fields << QStringLiteral("%1/Image/field%2.jpg").arg(folder).arg(i);
            Require(SaveImageFile(SpecimenPicture(4000, 3000, i * 7), fields.last()).ok(), "field");
            bytes.push_back(ReadAll(fields.last()));
        }
        StandardContainer standard;
        standard.SetFolder(folder + "/Stencil/");
        Require(standard.NewStandard("Сталь", "Эталоны").ok(), "standard");
        Require(standard.AddScale("Шкала 1", "", 1.0f, LengthUnit::Micrometre, 100).ok(), "scale");
        const QImage reference = SpecimenPicture(1024, 768, 3);
        for (int j = 0; j < 20; ++j) {
            Require(standard.AppendImage(QStringLiteral("Балл %1").arg(j + 1)), "image name");
            Require(SaveImageFile(reference, standard.GetImagePath()).ok(), "reference");
        }
        standard.SetCurrentImage(0);
        Require(standard.SaveStandard().ok(), "save standard");
        MagnificationScaleTable table;
        table.Count = 1;
        table.Scales[0] = {"x400", 0.25, LengthUnit::Micrometre};
        table.SelectedIndex = 1;
        Require(table.Save(folder + "/Data/data.mst").ok(), "scales");
        FieldContainer project;
        for (const QString &f : fields)
            project.AddField(f);
        project.SetProjectStandardName("Сталь");
        project.SetCurrentField(0);
        project.Header().ZoomIndex = 3;
        Require(project.SaveToFile(folder + "/Data/data.gwb").ok(), "project");
    }
};

Workspace &Shared()
{
    static Workspace w;
    return w;
}

struct Window {
    SilentPrompter prompter;
    std::unique_ptr<TMainForm> form;
    explicit Window(const QString &folder)
    {
        form = std::make_unique<TMainForm>(folder, QStringList{}, prompter);
        form->setWindowState(Qt::WindowNoState);
        form->resize(1280, 900);
        form->show();
        Find<QTabWidget>("AnalizMode")->setCurrentIndex(1);
        Settle();
    }
    template <typename T> T *Find(const char *name) { return form->findChild<T *>(QString::fromLatin1(name)); }
    // Everything painted and every background decode finished, outside the timed part.
    void Settle()
    {
        QCoreApplication::processEvents();
        form->FieldPictures().WaitForIdle();
        QCoreApplication::processEvents();
    }
    void Choose(const char *comboName, int item)
    {
        auto *combo = Find<QComboBox>(comboName);
        combo->setCurrentIndex(item);
        emit combo->activated(item);
        Settle();
    }
    QSize Drawn() { return Find<QWidget>("Image")->size(); }
};

// "Назначить" or ↓ moves to the next field, decoded ahead; at the last field the first
// is chosen again outside the timed part.
void NextField(benchmark::State &state, bool setBall)
{
    Workspace &w = Shared();
    Window window(w.folder);
    QTableView *list = window.Find<QTableView>("ListIm");
    QPushButton *assign = window.Find<QPushButton>("SetBall");
    RawDecoder raw;
    raw.Decode(w.bytes[0]);
    Clock::duration rawTime{}, showTime{}, clickTime{};
    int decodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (list->currentIndex().row() == list->model()->rowCount() - 1)
            list->setCurrentIndex(list->model()->index(0, 1));
        window.Settle();
        const int next = list->currentIndex().row() + 1;
        const int decodedBefore = window.form->FieldPictures().DecodeCount();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        raw.Decode(w.bytes[size_t(next)]);
        const auto t1 = Clock::now();
        if (setBall)
            assign->click();
        else
        {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(list, &down);
        }
        const auto tc = Clock::now();
        QCoreApplication::processEvents();
        const auto t2 = Clock::now();
        clickTime += tc - t1;
        Require(list->currentIndex().row() == next, "moved to the next field");
        decodes += window.form->FieldPictures().DecodeCount() - decodedBefore;
        rawTime += t1 - t0;
        showTime += t2 - t1;
    }
    state.counters["raw_ms"] = Ms(rawTime) / double(state.iterations());
    state.counters["show_ms"] = Ms(showTime) / double(state.iterations());
    state.counters["ratio"] = double(showTime.count()) / double(rawTime.count());
    state.counters["limit"] = 0.1;
    state.counters["click_ms"] = Ms(clickTime) / double(state.iterations());
    // Decodes started while the next field was shown: those of the fields after it.
    state.counters["decodes"] = double(decodes) / double(state.iterations());
    state.counters["drawn_w"] = window.Drawn().width();
}

void BM_NextAfterSetBallOverDecode(benchmark::State &state) { NextField(state, true); }
void BM_NextAfterDownKeyOverDecode(benchmark::State &state) { NextField(state, false); }

// Rows 1 and 4 in turn: neither is a neighbour of the other, so neither was decoded
// ahead.
void ShowNotPrefetched(benchmark::State &state, bool whole)
{
    Workspace &w = Shared();
    Window window(w.folder);
    if (whole) {
        window.Choose("MastList", 0); // no magnification scale: x(1/1) is the field's own size
        window.Choose("ComboDiop", 3);
    } else {
        window.Choose("MastList", 1);
        window.Choose("ComboDiop", 3);
    }
    QTableView *list = window.Find<QTableView>("ListIm");
    RawDecoder raw;
    raw.Decode(w.bytes[0]);
    Clock::duration rawTime{}, showTime{};
    int row = 0;
    Clock::duration clickTime{};
    for (auto _ : state) {
        state.PauseTiming();
        window.Settle();
        row = row == 0 ? 3 : 0;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        raw.Decode(w.bytes[size_t(row)]);
        const auto t1 = Clock::now();
        list->setCurrentIndex(list->model()->index(row, 1));
        const auto tc = Clock::now();
        QCoreApplication::processEvents();
        const auto t2 = Clock::now();
        clickTime += tc - t1;
        rawTime += t1 - t0;
        showTime += t2 - t1;
    }
    const QSize drawn = window.Drawn();
    state.counters["raw_ms"] = Ms(rawTime) / double(state.iterations());
    state.counters["show_ms"] = Ms(showTime) / double(state.iterations());
    state.counters["ratio"] = double(showTime.count()) / double(rawTime.count());
    state.counters["limit"] = whole ? 1.1 : 0.8;
    state.counters["click_ms"] = Ms(clickTime) / double(state.iterations());
    state.counters["drawn_w"] = drawn.width();
    state.counters["drawn_h"] = drawn.height();
}

void BM_ShowQuarterOverDecode(benchmark::State &state) { ShowNotPrefetched(state, false); }
void BM_ShowWholeOverDecode(benchmark::State &state) { ShowNotPrefetched(state, true); }

// The child: a window over an empty project at x(1/8), then the large field opened
// into it; prints the time of the show and the program's peak resident memory.
int RunLargeChild(const QString &folder, const QString &field, int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window(folder);
    window.Choose("ComboDiop", 0);
    const auto t0 = Clock::now();
    window.form->AddFieldFile(field);
    QCoreApplication::processEvents();
    const auto t1 = Clock::now();
    window.Settle();
    std::printf("show_ms %f peak_mb %f drawn %d %d\n", Ms(t1 - t0), PeakMemoryMb(), window.Drawn().width(),
                window.Drawn().height());
    std::fflush(stdout);
    std::_Exit(0);
}

void BM_LargeFieldOverDecode(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (const char *sub : {"Data", "Stencil", "Config", "Image", "GWBase"})
        QDir().mkpath(folder + "/" + sub);
    const QString field = folder + "/Image/large.jpg";
    {
        Require(SaveImageFile(SpecimenPicture(12000, 9000, 5), field).ok(), "large field");
    }
    const QByteArray bytes = ReadAll(field);
    RawDecoder raw;
    raw.Decode(bytes); // its buffer touched once, as the loader's fresh memory is by the kernel
    double rawMs = 0, showMs = 0, peakMb = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        raw.Decode(bytes);
        rawMs += Ms(Clock::now() - t0);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(LargeChildFlag) + folder, field});
        Require(child.waitForFinished(120000), "child");
        const QList<QByteArray> words = child.readAllStandardOutput().simplified().split(' ');
        Require(words.size() >= 4 && words[0] == "show_ms", "child output");
        showMs += words[1].toDouble();
        peakMb = std::max(peakMb, words[3].toDouble());
    }
    const double n = double(state.iterations());
    state.counters["raw_ms"] = rawMs / n;
    state.counters["show_ms"] = showMs / n;
    state.counters["ratio"] = showMs / rawMs;
    state.counters["limit"] = 0.8;
    state.counters["peak_mb"] = peakMb;
    state.counters["peak_limit_mb"] = 150;
}

} // namespace

BENCHMARK(BM_NextAfterSetBallOverDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_NextAfterDownKeyOverDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ShowQuarterOverDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ShowWholeOverDecode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LargeFieldOverDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strncmp(argv[1], LargeChildFlag, std::strlen(LargeChildFlag)) == 0) {
        int childArgc = 1;
        return RunLargeChild(QString::fromLocal8Bit(argv[1] + std::strlen(LargeChildFlag)), QString::fromLocal8Bit(argv[2]),
                             childArgc, argv);
    }
    QApplication app(argc, argv);
    // Every "Назначить" of the loop is a press of its own, however quickly they follow.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
