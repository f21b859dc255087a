// The operator's loop on the main window, each figure a ratio to a limit taken in the
// same run:
//  - showing a 4000 × 3000 JPEG field (a click on a row of the field list until the new
//    picture is painted) over raw libjpeg-turbo decoding of the same file;
//  - choosing a scale of 100 reference pictures of 1024 × 768 (strip, list and reference
//    view rebuilt and painted) over 150 ms with an empty glyph cache and over 30 ms with
//    the glyphs held;
//  - changing the zoom on a 4000 × 3000 field over 50 ms;
//  - switching on the scale bar as a grid with a line every view pixel over that field
//    (drawn at x(1/2), 2000 × 1500), until it is painted, over 50 ms.
#include "bench_support.h"
#include "formats/image_io.h"
#include "mainwindow/main_form.h"
#include "measure/magnification_scales.h"
#include "prompter.h"
#include "standards/standard_container.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <chrono>
#include <cmath>
#include <memory>
#include <utime.h>
#include <vector>

using namespace gradix;
using namespace gradix::bench;

namespace {

constexpr int FieldWidth = 4000;
constexpr int FieldHeight = 3000;
constexpr int ReferenceCount = 100;

// A working folder with a standard of two scales of 100 references each, two large
// field pictures, a magnification scale and a project listing the fields.
struct Workspace {
    QTemporaryDir dir;
    QString folder;
    QStringList fields;
    QStringList references; // every reference picture of both scales

    Workspace()
    {
        folder = dir.path();
        for (const char *sub : {"Data", "Stencil", "Config", "Image", "GWBase"})
            QDir().mkpath(folder + "/" + sub);
        for (int i = 0; i < 2; ++i) {
            fields << QStringLiteral("%1/Image/field%2.jpg").arg(folder).arg(i);
            Require(SaveImageFile(SpecimenPicture(FieldWidth, FieldHeight, i * 7), fields.last()).ok(), "field");
        }
        StandardContainer standard;
        standard.SetFolder(folder + "/Stencil/");
        Require(standard.NewStandard("Сталь", "Эталоны").ok(), "standard");
        const QImage reference = SpecimenPicture(1024, 768, 3);
        for (int s = 0; s < 2; ++s) {
            Require(standard.AddScale(QStringLiteral("Шкала %1").arg(s + 1), "", 1.0f, LengthUnit::Micrometre, 100).ok(), "scale");
            for (int j = 0; j < ReferenceCount; ++j) {
                Require(standard.AppendImage(QStringLiteral("Балл %1").arg(j + 1)), "image name");
                Require(SaveImageFile(reference, standard.GetImagePath()).ok(), "reference");
                references << standard.GetImagePath();
            }
            standard.SetCurrentImage(0);
        }
        standard.SetCurrentScale(0);
        Require(standard.SaveStandard().ok(), "save standard");

        // Fields at a quarter of a micrometre per pixel against references at one.
        MagnificationScaleTable table;
        table.Count = 1;
        table.Scales[0] = {"x400", 0.25, LengthUnit::Micrometre};
        table.SelectedIndex = 1;
        Require(table.Save(folder + "/Data/data.mst").ok(), "scales");
        // Graded under both scales, so that choosing a scale also redraws the results.
        FieldContainer project;
        for (const QString &f : fields)
            project.AddField(f);
        for (int i = 0; i < project.Count(); ++i) {
            project.SetCurrentField(i);
            project.SetValue(0, uint8_t(10 + i));
            project.SetValue(1, uint8_t(50 + i));
        }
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

// Counts the paint events of a control, to show that the loops paint what they change.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Window {
    SilentPrompter prompter;
    std::unique_ptr<TMainForm> form;
    explicit Window(const QString &folder)
    {
        form = std::make_unique<TMainForm>(folder, QStringList{}, prompter);
        form->setWindowState(Qt::WindowNoState);
        form->resize(1280, 900);
        form->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    template <typename T> T *Find(const char *name) { return form->findChild<T *>(QString::fromLatin1(name)); }
    // One pass of the event loop: what the change left to repaint is painted.
    void Paint() { QCoreApplication::processEvents(); }
};

class RawDecoder {
public:
    RawDecoder() : m_handle(tjInitDecompress()), m_pixels(size_t(FieldWidth) * FieldHeight * 4) {}
    ~RawDecoder() { tjDestroy(m_handle); }
    void Decode(const QByteArray &bytes)
    {
        if (tjDecompress2(m_handle, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()),
                          m_pixels.data(), FieldWidth, FieldWidth * 4, FieldHeight, TJPF_BGRX, 0) != 0)
            std::abort();
        benchmark::DoNotOptimize(m_pixels.data());
    }

private:
    tjhandle m_handle;
    std::vector<unsigned char> m_pixels;
};

// A click on the other row of the field list, until the new field is painted; the raw
// decode of the same file is timed in the same iteration.
void BM_ShowFieldOverRawDecode(benchmark::State &state)
{
    Workspace &w = Shared();
    Window window(w.folder);
    window.Find<QTabWidget>("AnalizMode")->setCurrentIndex(1);
    QAbstractItemView *list = window.Find<QAbstractItemView>("ListIm");
    std::vector<QByteArray> bytes;
    for (const QString &f : w.fields)
        bytes.push_back(ReadAll(f));
    PaintCounter counter;
    window.Find<QWidget>("Image")->installEventFilter(&counter);
    RawDecoder raw;
    Clock::duration rawTime{}, showTime{}, loadTime{};
    int row = list->currentIndex().row();
    for (auto _ : state) {
        row = 1 - row;
        const auto t0 = Clock::now();
        raw.Decode(bytes[size_t(row)]);
        const auto t1 = Clock::now();
        list->setCurrentIndex(list->model()->index(row, 1));
        window.Paint();
        const auto t2 = Clock::now();
        QImage loaded = LoadImageFile(w.fields[size_t(row)]);
        benchmark::DoNotOptimize(loaded.constBits());
        const auto t3 = Clock::now();
        rawTime += t1 - t0;
        showTime += t2 - t1;
        loadTime += t3 - t2;
    }
    state.counters["loader_ms"] = Ms(loadTime) / double(state.iterations());
    const QSize drawn = window.Find<QWidget>("Image")->size();
    state.counters["raw_ms"] = Ms(rawTime) / double(state.iterations());
    state.counters["show_ms"] = Ms(showTime) / double(state.iterations());
    state.counters["ratio"] = double(showTime.count()) / double(rawTime.count());
    state.counters["limit"] = 1.3;
    state.counters["drawn_w"] = drawn.width();
    state.counters["drawn_h"] = drawn.height();
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
}

void TouchReferences(const QStringList &paths, int generation)
{
    // New modification times: the glyphs held for these files no longer count.
    utimbuf times{};
    times.actime = times.modtime = time_t(1600000000 + generation);
    for (const QString &p : paths)
        utime(QFile::encodeName(p).constData(), &times);
}

void ChooseScales(benchmark::State &state, bool cold)
{
    Workspace &w = Shared();
    Window window(w.folder);
    window.Find<QTabWidget>("AnalizMode")->setCurrentIndex(1);
    QAbstractItemView *scales = window.Find<QAbstractItemView>("ScalList");
    int row = scales->currentIndex().row();
    int generation = 0;
    Clock::duration total{};
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            TouchReferences(w.references, ++generation);
            state.ResumeTiming();
        }
        row = 1 - row;
        const auto t0 = Clock::now();
        scales->setCurrentIndex(scales->model()->index(row, 1));
        window.Paint();
        total += Clock::now() - t0;
    }
    const double limit = cold ? 150.0 : 30.0;
    state.counters["choose_ms"] = Ms(total) / double(state.iterations());
    state.counters["ratio"] = Ms(total) / double(state.iterations()) / limit;
    state.counters["limit_ms"] = limit;
    state.counters["buttons"] = window.form->ImageButtonCount();
}

void BM_ChooseScaleColdOver150ms(benchmark::State &state) { ChooseScales(state, true); }
void BM_ChooseScaleWarmOver30ms(benchmark::State &state) { ChooseScales(state, false); }

// x(1/4) and x(1/2) in turn on the 4000 × 3000 field, without a magnification scale.
void BM_ZoomChangeOver50ms(benchmark::State &state)
{
    Workspace &w = Shared();
    Window window(w.folder);
    window.Find<QTabWidget>("AnalizMode")->setCurrentIndex(1);
    QComboBox *zoom = window.Find<QComboBox>("ComboDiop");
    zoom->setCurrentIndex(1);
    emit zoom->activated(1);
    QComboBox *mast = window.Find<QComboBox>("MastList");
    mast->setCurrentIndex(0);
    emit mast->activated(0);
    PaintCounter counter;
    window.Find<QWidget>("Image")->installEventFilter(&counter);
    int item = 1;
    Clock::duration total{};
    for (auto _ : state) {
        item = item == 1 ? 2 : 1;
        const auto t0 = Clock::now();
        zoom->setCurrentIndex(item);
        emit zoom->activated(item);
        window.Paint();
        total += Clock::now() - t0;
    }
    state.counters["zoom_ms"] = Ms(total) / double(state.iterations());
    state.counters["ratio"] = Ms(total) / double(state.iterations()) / 50.0;
    state.counters["limit_ms"] = 50.0;
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
}

// The scale-bar button pressed on and off on the 4000 × 3000 field at x(1/2); only the
// press that shows the grid (and its painting) is timed.
void BM_ScaleBarGridStep1Over50ms(benchmark::State &state)
{
    Workspace &w = Shared();
    Window window(w.folder);
    window.Find<QTabWidget>("AnalizMode")->setCurrentIndex(1);
    QComboBox *zoom = window.Find<QComboBox>("ComboDiop");
    zoom->setCurrentIndex(2);
    emit zoom->activated(2);
    QComboBox *mast = window.Find<QComboBox>("MastList");
    mast->setCurrentIndex(0);
    emit mast->activated(0);
    // One division of one field pixel is half a view pixel: a line every view pixel.
    window.form->Space().ScaleBar().Kind = 3;
    window.form->Space().ScaleBar().DivisionValue = 1.0;
    QToolButton *bar = window.Find<QToolButton>("ToolButton3");
    window.Paint();
    PaintCounter counter;
    window.Find<QWidget>("Image")->installEventFilter(&counter);
    Clock::duration total{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bar->click();
        window.Paint();
        total += Clock::now() - t0;
        state.PauseTiming();
        bar->click();
        window.Paint();
        state.ResumeTiming();
    }
    if (!window.form->Space().ScaleBarVisible() && window.form->Space().ScaleBar().Kind == 3) {
        const QSize drawn = window.Find<QWidget>("Image")->size();
        state.counters["drawn_w"] = drawn.width();
        state.counters["drawn_h"] = drawn.height();
    }
    state.counters["show_ms"] = Ms(total) / double(state.iterations());
    state.counters["ratio"] = Ms(total) / double(state.iterations()) / 50.0;
    state.counters["limit_ms"] = 50.0;
    state.counters["paints"] = double(counter.paints) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_ShowFieldOverRawDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChooseScaleColdOver150ms)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChooseScaleWarmOver30ms)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZoomChangeOver50ms)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScaleBarGridStep1Over50ms)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
