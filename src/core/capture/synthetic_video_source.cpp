#include "capture/synthetic_video_source.h"

#include "demo/grain_generator.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QtGlobal>

namespace gradix {

struct SyntheticVideoSource::Model {
    const char *name;
    const char *driver;
    QVector<QSize> sizes;
    QStringList inputs;
    QStringList standards;
    double fps;
};

namespace {

const QVector<SyntheticVideoSource::Model> &models()
{
    static const QVector<SyntheticVideoSource::Model> list = {
        {"Тестовая камера", "gradix-synthetic",
         {QSize(640, 480), QSize(768, 576), QSize(1280, 720), QSize(1920, 1080)},
         {QStringLiteral("Камера")}, {}, 30.0},
        {"Тестовый видеозахват", "gradix-synthetic",
         {QSize(768, 576), QSize(720, 576), QSize(384, 288)},
         {QStringLiteral("Композитный"), QStringLiteral("S-Video")},
         {QStringLiteral("PAL"), QStringLiteral("NTSC"), QStringLiteral("SECAM")}, 25.0},
    };
    return list;
}

constexpr int DriftPeriod = 256; // pixels the picture drifts before it repeats

// Seven-segment digits drawn with rectangles, so no font is needed off the GUI thread.
void drawNumber(QPainter &painter, int number, QPoint at, int height)
{
    static const unsigned char segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const QString digits = QString::number(number);
    const int h = height, w = h / 2, t = qMax(2, h / 8);
    painter.fillRect(QRect(at.x() - t, at.y() - t, digits.size() * (w + 2 * t) + t, h + 2 * t), Qt::black);
    int x = at.x();
    for (const QChar c : digits) {
        const unsigned char s = segments[c.digitValue()];
        const int y = at.y(), m = y + h / 2 - t / 2;
        const QRect bars[7] = {
            {x, y, w, t}, {x + w - t, y, t, h / 2}, {x + w - t, m, t, h / 2 - t / 2 + t}, {x, y + h - t, w, t},
            {x, m, t, h / 2 - t / 2 + t}, {x, y, t, h / 2}, {x, m, w, t}};
        for (int i = 0; i < 7; ++i)
            if (s & (1 << i)) painter.fillRect(bars[i], Qt::yellow);
        x += w + 2 * t;
    }
}

} // namespace

SyntheticFrameMaker::SyntheticFrameMaker(QSize size) : m_size(size)
{
    // One small grain tile, mirrored into a seamless band a drift period wider than the
    // frame: a picture as large as the frame would take too long to make.
    GrainStructureOptions o;
    o.width = 320;
    o.height = 240;
    o.grainSize = 28;
    o.seed = 7;
    const QImage tile = GenerateGrainStructure(o);
    m_texture = QImage(size.width() + DriftPeriod, size.height(), QImage::Format_RGB32);
    QPainter painter(&m_texture);
    for (int y = 0, row = 0; y < m_texture.height(); y += tile.height(), ++row)
        for (int x = 0, col = 0; x < m_texture.width(); x += tile.width(), ++col)
            painter.drawImage(x, y, tile.mirrored(col % 2 == 1, row % 2 == 1));
}

QImage SyntheticFrameMaker::Frame(int number) const
{
    QImage frame = m_texture.copy((number * 2) % DriftPeriod, 0, m_size.width(), m_size.height());
    QPainter painter(&frame);
    drawNumber(painter, number, QPoint(12, 12), qMax(16, m_size.height() / 20));
    return frame;
}

bool SyntheticVideoSource::Wanted()
{
    return qEnvironmentVariable("GRADIX_TEST_CAMERA") == QLatin1String("1");
}

SyntheticVideoSource::SyntheticVideoSource(QObject *parent) : VideoSource(parent) {}

SyntheticVideoSource::~SyntheticVideoSource()
{
    StopPreview();
}

const SyntheticVideoSource::Model *SyntheticVideoSource::CurrentModel() const
{
    return m_device >= 0 && m_device < models().size() ? &models()[m_device] : nullptr;
}

QStringList SyntheticVideoSource::VideoDevices()
{
    QStringList names;
    for (const Model &m : models()) names << QString::fromUtf8(m.name);
    return names;
}

Outcome SyntheticVideoSource::SetVideoDevice(int index)
{
    if (index < 0 || index >= models().size())
        return Outcome::failure(QStringLiteral("Видеоустройство номер %1 не найдено.").arg(index + 1));
    CloseDevice();
    m_device = index;
    m_size = 0;
    m_input = 0;
    m_standard = models()[index].standards.isEmpty() ? -1 : 0;
    ResetControls();
    emit DeviceSelected();
    return Outcome::success();
}

void SyntheticVideoSource::CloseDevice()
{
    StopPreview();
    m_device = m_size = m_input = m_standard = -1;
    ClearFrames();
}

QStringList SyntheticVideoSource::VideoSizes() const
{
    QStringList sizes;
    if (const Model *m = CurrentModel())
        for (const QSize s : m->sizes) sizes << QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    return sizes;
}

Outcome SyntheticVideoSource::SetVideoSize(int index)
{
    const Model *m = CurrentModel();
    if (!m || index < 0 || index >= m->sizes.size())
        return Outcome::failure(QStringLiteral("Размер кадра номер %1 не поддерживается устройством.").arg(index + 1));
    const bool running = IsPreviewing();
    StopPreview();
    m_size = index;
    ClearFrames();
    return running ? StartPreview() : Outcome::success();
}

QStringList SyntheticVideoSource::VideoInputs() const
{
    const Model *m = CurrentModel();
    return m ? m->inputs : QStringList();
}

Outcome SyntheticVideoSource::SetVideoInput(int index)
{
    if (index < 0 || index >= VideoInputs().size())
        return Outcome::failure(QStringLiteral("Вход номер %1 у устройства отсутствует.").arg(index + 1));
    m_input = index;
    return Outcome::success();
}

QStringList SyntheticVideoSource::AnalogVideoStandards() const
{
    const Model *m = CurrentModel();
    return m ? m->standards : QStringList();
}

Outcome SyntheticVideoSource::SetAnalogVideoStandard(int index)
{
    if (index < 0 || index >= AnalogVideoStandards().size())
        return Outcome::failure(QStringLiteral("Стандарт ТВ сигнала номер %1 не поддерживается.").arg(index + 1));
    m_standard = index;
    return Outcome::success();
}

VideoDeviceDetails SyntheticVideoSource::DeviceDetails() const
{
    VideoDeviceDetails d;
    if (const Model *m = CurrentModel()) {
        d.Name = QString::fromUtf8(m->name);
        d.Node = QStringLiteral("synthetic:%1").arg(m_device);
        d.Driver = QString::fromLatin1(m->driver);
        d.Bus = QStringLiteral("нет (программный источник)");
        d.Capabilities = {QStringLiteral("Video Capture"), QStringLiteral("Streaming")};
    }
    return d;
}

VideoStreamDetails SyntheticVideoSource::StreamDetails() const
{
    VideoStreamDetails s;
    if (const Model *m = CurrentModel()) {
        s.PixelFormat = QStringLiteral("XR24 (32-bit BGRX)");
        s.FrameSize = m->sizes.value(m_size);
        s.FramesPerSecond = m->fps;
    }
    return s;
}

Outcome SyntheticVideoSource::StartPreview()
{
    const Model *m = CurrentModel();
    if (!m) return Outcome::failure(QStringLiteral("Видеоустройство не выбрано."));
    if (IsPreviewing()) return Outcome::success();
    const QSize size = m->sizes.value(m_size);
    const double fps = m->fps;
    m_stop = false;
    m_framesMade = 0;
    m_thread.reset(QThread::create([this, size, fps] { Grab(size, fps); }));
    m_thread->start();
    return Outcome::success();
}

void SyntheticVideoSource::Grab(QSize size, double fps)
{
    const SyntheticFrameMaker maker(size);
    const qint64 interval = qint64(1e9 / fps);
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; !m_stop.load(); ++n) {
        DeliverFrame(maker.Frame(n), m_mirrorVertical.load(), m_mirrorHorizontal.load());
        m_framesMade.fetch_add(1);
        const qint64 wait = (n + 1) * interval - clock.nsecsElapsed();
        // Short sleeps so that a stop is noticed at once.
        for (qint64 left = wait; left > 0 && !m_stop.load(); left -= 5000000)
            QThread::usleep(std::min<qint64>(left, 5000000) / 1000);
    }
}

void SyntheticVideoSource::StopPreview()
{
    if (!m_thread) return;
    m_stop = true;
    m_thread->wait();
    m_thread.reset();
}

void SyntheticVideoSource::ResetControls()
{
    struct Range { PictureSetting s; int min, max, step, def; bool hasAuto; };
    // The synthetic camera has no focus: its row stays disabled, as with many webcams.
    const Range ranges[] = {
        {PictureSetting::Brightness, -64, 64, 1, 0, false},  {PictureSetting::Contrast, 0, 95, 1, 32, false},
        {PictureSetting::Hue, -2000, 2000, 100, 0, true},    {PictureSetting::Saturation, 0, 100, 1, 64, false},
        {PictureSetting::Sharpness, 0, 7, 1, 2, false},      {PictureSetting::Gamma, 100, 300, 1, 100, false},
        {PictureSetting::WhiteBalance, 2800, 6500, 10, 4600, true}, {PictureSetting::Gain, 0, 100, 1, 0, true},
        {PictureSetting::Exposure, 1, 5000, 1, 157, true},
    };
    m_controls.fill(PictureControl());
    for (const Range &r : ranges) {
        PictureControl &c = m_controls[size_t(r.s)];
        c.Available = true;
        c.Minimum = r.min;
        c.Maximum = r.max;
        c.Step = r.step;
        c.Default = c.Value = r.def;
        c.HasAuto = r.hasAuto;
        c.Auto = r.hasAuto && r.s != PictureSetting::Gain;
        c.Inactive = c.Auto;
    }
}

PictureControl SyntheticVideoSource::Control(PictureSetting setting) const
{
    return CurrentModel() ? m_controls[size_t(setting)] : PictureControl();
}

Outcome SyntheticVideoSource::SetControl(PictureSetting setting, bool automatic, bool setDefault, int value)
{
    PictureControl &c = m_controls[size_t(setting)];
    if (!CurrentModel() || !c.Available)
        return Outcome::failure(QStringLiteral("Устройство не поддерживает настройку «%1».").arg(PictureSettingName(setting)));
    c.Auto = c.HasAuto && automatic;
    c.Inactive = c.Auto;
    if (!c.Auto) c.Value = setDefault ? c.Default : qBound(c.Minimum, value, c.Maximum);
    return Outcome::success();
}

void SyntheticVideoSource::SetMirror(bool vertical, bool horizontal)
{
    m_mirrorVertical = vertical;
    m_mirrorHorizontal = horizontal;
}

} // namespace gradix
