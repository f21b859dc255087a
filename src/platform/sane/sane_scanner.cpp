#include "sane_scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace gradix {

// sane_init/sane_exit and the calls that walk the backends' global state (device lists,
// opening and closing) are made one at a time from whatever thread needs them.
class SaneLibrary {
public:
    static std::shared_ptr<SaneLibrary> acquire()
    {
        QMutexLocker lock(&mutex());
        static std::weak_ptr<SaneLibrary> current;
        std::shared_ptr<SaneLibrary> library = current.lock();
        if (!library) {
            library.reset(new SaneLibrary);
            current = library;
        }
        return library;
    }
    ~SaneLibrary()
    {
        QMutexLocker lock(&mutex());
        if (m_initialised) sane_exit();
    }
    bool initialised() const { return m_initialised; }
    static QRecursiveMutex &mutex()
    {
        static QRecursiveMutex m;
        return m;
    }

private:
    SaneLibrary()
    {
        SANE_Int version = 0;
        m_initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    bool m_initialised = false;
};

namespace {

ScanStatus fromSane(SANE_Status status)
{
    switch (status) {
    case SANE_STATUS_GOOD: return ScanStatus::Good;
    case SANE_STATUS_EOF: return ScanStatus::EndOfFrame;
    case SANE_STATUS_NO_DOCS: return ScanStatus::NoDocuments;
    case SANE_STATUS_CANCELLED: return ScanStatus::Cancelled;
    case SANE_STATUS_DEVICE_BUSY: return ScanStatus::Busy;
    case SANE_STATUS_JAMMED: return ScanStatus::Jammed;
    case SANE_STATUS_COVER_OPEN: return ScanStatus::CoverOpen;
    case SANE_STATUS_IO_ERROR: return ScanStatus::IoError;
    case SANE_STATUS_NO_MEM: return ScanStatus::NoMemory;
    case SANE_STATUS_ACCESS_DENIED: return ScanStatus::AccessDenied;
    case SANE_STATUS_INVAL: return ScanStatus::Invalid;
    case SANE_STATUS_UNSUPPORTED: return ScanStatus::Unsupported;
    }
    return ScanStatus::Failed;
}

QString text(SANE_String_Const s)
{
    return s ? QString::fromUtf8(s) : QString();
}

bool usable(const SANE_Option_Descriptor *d)
{
    return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

double toDouble(const SANE_Option_Descriptor *d, SANE_Word w)
{
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

SANE_Word fromDouble(const SANE_Option_Descriptor *d, double v)
{
    return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
}

} // namespace

SaneBackend::SaneBackend() = default;

std::shared_ptr<SaneLibrary> SaneBackend::library()
{
    QMutexLocker lock(&SaneLibrary::mutex());
    if (!m_library) m_library = SaneLibrary::acquire();
    return m_library;
}

SaneBackend::~SaneBackend() = default;

QList<ScannerDevice> SaneBackend::listDevices(ScanStatus *status)
{
    const std::shared_ptr<SaneLibrary> sane = library();
    QMutexLocker lock(&SaneLibrary::mutex());
    QList<ScannerDevice> devices;
    if (!sane->initialised()) {
        if (status) *status = ScanStatus::Failed;
        return devices;
    }
    const SANE_Device **list = nullptr;
    const SANE_Status s = sane_get_devices(&list, SANE_FALSE);
    if (status) *status = fromSane(s);
    if (s != SANE_STATUS_GOOD || !list) return devices;
    for (int i = 0; list[i]; ++i)
        devices.append({text(list[i]->name), text(list[i]->vendor), text(list[i]->model), text(list[i]->type)});
    return devices;
}

std::unique_ptr<ScannerSession> SaneBackend::open(const QString &deviceName, ScanStatus *status)
{
    const std::shared_ptr<SaneLibrary> sane = library();
    QMutexLocker lock(&SaneLibrary::mutex());
    if (!sane->initialised()) {
        if (status) *status = ScanStatus::Failed;
        return nullptr;
    }
    SANE_Handle handle = nullptr;
    const SANE_Status s = sane_open(deviceName.toUtf8().constData(), &handle);
    if (s != SANE_STATUS_GOOD || !handle) {
        // A name that no longer answers is a device that has gone (unplugged, switched off).
        ScanStatus mapped = fromSane(s);
        if (mapped == ScanStatus::Invalid || mapped == ScanStatus::IoError || mapped == ScanStatus::Good)
            mapped = ScanStatus::DeviceGone;
        if (status) *status = mapped;
        return nullptr;
    }
    if (status) *status = ScanStatus::Good;
    return std::make_unique<SaneSession>(sane, handle, deviceName);
}

SaneSession::SaneSession(std::shared_ptr<SaneLibrary> library, void *handle, QString name)
    : m_library(std::move(library)), m_handle(handle), m_name(std::move(name))
{
}

SaneSession::~SaneSession()
{
    QMutexLocker lock(&SaneLibrary::mutex());
    sane_cancel(m_handle);
    sane_close(m_handle);
}

int SaneSession::findOption(const QByteArray &name) const
{
    SANE_Int count = 0;
    if (sane_control_option(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, i);
        if (d && d->name && name == d->name) return i;
    }
    return -1;
}

QVariant SaneSession::option(const QByteArray &name)
{
    const int index = findOption(name);
    if (index < 0) return QVariant();
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, index);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0 || !(d->cap & SANE_CAP_SOFT_DETECT)) return QVariant();
    std::vector<char> value(size_t(d->size) + 1, 0);
    if (sane_control_option(m_handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return QVariant();
    SANE_Word word = 0;
    std::memcpy(&word, value.data(), std::min<size_t>(sizeof word, size_t(d->size)));
    switch (d->type) {
    case SANE_TYPE_BOOL: return bool(word);
    case SANE_TYPE_INT: return int(word);
    case SANE_TYPE_FIXED: return SANE_UNFIX(word);
    case SANE_TYPE_STRING: return QString::fromUtf8(value.data());
    default: return QVariant();
    }
}

ScanStatus SaneSession::setOption(const QByteArray &name, const QVariant &value)
{
    const int index = findOption(name);
    if (index < 0) return ScanStatus::Invalid;
    const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, index);
    if (!usable(d)) return ScanStatus::Invalid;
    std::vector<char> buffer(size_t(std::max<SANE_Int>(d->size, SANE_Int(sizeof(SANE_Word)))) + 1, 0);
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        const SANE_Word w = value.toBool() ? SANE_TRUE : SANE_FALSE;
        std::memcpy(buffer.data(), &w, sizeof w);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        const SANE_Word w = fromDouble(d, value.toDouble());
        // Options holding several values (gamma tables) take the same value in each.
        for (SANE_Int at = 0; at + SANE_Int(sizeof w) <= d->size; at += SANE_Int(sizeof w))
            std::memcpy(buffer.data() + at, &w, sizeof w);
        break;
    }
    case SANE_TYPE_STRING: {
        const QByteArray bytes = value.toString().toUtf8();
        if (bytes.size() >= d->size) return ScanStatus::Invalid;
        std::memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
        break;
    }
    default: return ScanStatus::Invalid;
    }
    SANE_Int info = 0;
    return fromSane(sane_control_option(m_handle, index, SANE_ACTION_SET_VALUE, buffer.data(), &info));
}

ScanOptionChoices SaneSession::choices()
{
    ScanOptionChoices c;
    auto descriptor = [this](const char *name) -> const SANE_Option_Descriptor * {
        const int index = findOption(name);
        const SANE_Option_Descriptor *d = index < 0 ? nullptr : sane_get_option_descriptor(m_handle, index);
        return usable(d) ? d : nullptr;
    };
    auto stringList = [](const SANE_Option_Descriptor *d) {
        QStringList list;
        if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
            for (int i = 0; d->constraint.string_list[i]; ++i) list << text(d->constraint.string_list[i]);
        return list;
    };

    if (const SANE_Option_Descriptor *d = descriptor(SANE_NAME_SCAN_SOURCE)) {
        c.sources = stringList(d);
        c.current.source = option(SANE_NAME_SCAN_SOURCE).toString();
    }
    if (const SANE_Option_Descriptor *d = descriptor(SANE_NAME_SCAN_MODE)) {
        c.modes = stringList(d);
        c.current.mode = option(SANE_NAME_SCAN_MODE).toString();
    }
    if (const SANE_Option_Descriptor *d = descriptor(SANE_NAME_SCAN_RESOLUTION)) {
        if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
            if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                c.resolutionMin = std::max(1, int(std::ceil(toDouble(d, d->constraint.range->min))));
                c.resolutionMax = int(toDouble(d, d->constraint.range->max));
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) {
                    const int v = int(std::lround(toDouble(d, d->constraint.word_list[i])));
                    if (v > 0 && !c.resolutions.contains(v)) c.resolutions << v;
                }
                std::sort(c.resolutions.begin(), c.resolutions.end());
                if (!c.resolutions.isEmpty()) {
                    c.resolutionMin = c.resolutions.front();
                    c.resolutionMax = c.resolutions.back();
                }
            }
            c.current.resolution = int(std::lround(option(SANE_NAME_SCAN_RESOLUTION).toDouble()));
        }
    }
    const SANE_Option_Descriptor *tlx = descriptor(SANE_NAME_SCAN_TL_X);
    const SANE_Option_Descriptor *tly = descriptor(SANE_NAME_SCAN_TL_Y);
    const SANE_Option_Descriptor *brx = descriptor(SANE_NAME_SCAN_BR_X);
    const SANE_Option_Descriptor *bry = descriptor(SANE_NAME_SCAN_BR_Y);
    const bool inMm = tlx && tly && brx && bry;
    if (inMm) {
        bool ok = true;
        for (const SANE_Option_Descriptor *d : {tlx, tly, brx, bry})
            ok = ok && d->unit == SANE_UNIT_MM && d->constraint_type == SANE_CONSTRAINT_RANGE &&
                 (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED);
        if (ok) {
            const double left = toDouble(tlx, tlx->constraint.range->min);
            const double top = toDouble(tly, tly->constraint.range->min);
            const double right = toDouble(brx, brx->constraint.range->max);
            const double bottom = toDouble(bry, bry->constraint.range->max);
            c.hasArea = right > left && bottom > top;
            c.maxAreaMm = QRectF(left, top, right - left, bottom - top);
            const double x0 = option(SANE_NAME_SCAN_TL_X).toDouble(), y0 = option(SANE_NAME_SCAN_TL_Y).toDouble();
            const double x1 = option(SANE_NAME_SCAN_BR_X).toDouble(), y1 = option(SANE_NAME_SCAN_BR_Y).toDouble();
            c.current.hasArea = c.hasArea && x1 > x0 && y1 > y0;
            if (c.current.hasArea) c.current.areaMm = QRectF(x0, y0, x1 - x0, y1 - y0);
        }
    }
    return c;
}

ScanStatus SaneSession::apply(const ScanOptions &options)
{
    // The source first: it may change the other options (a feeder's smaller area).
    if (!options.source.isEmpty()) {
        const ScanStatus s = setOption(SANE_NAME_SCAN_SOURCE, options.source);
        if (s != ScanStatus::Good) return s;
    }
    if (!options.mode.isEmpty()) {
        const ScanStatus s = setOption(SANE_NAME_SCAN_MODE, options.mode);
        if (s != ScanStatus::Good) return s;
    }
    if (options.resolution > 0) {
        const ScanStatus s = setOption(SANE_NAME_SCAN_RESOLUTION, options.resolution);
        if (s != ScanStatus::Good) return s;
    }
    if (options.hasArea) {
        const QRectF &a = options.areaMm;
        // The far corner goes out first, so the near corner is never set beyond it.
        const std::pair<const char *, double> steps[] = {
            {SANE_NAME_SCAN_BR_X, 1e9}, {SANE_NAME_SCAN_BR_Y, 1e9}, {SANE_NAME_SCAN_TL_X, a.left()},
            {SANE_NAME_SCAN_TL_Y, a.top()}, {SANE_NAME_SCAN_BR_X, a.right()}, {SANE_NAME_SCAN_BR_Y, a.bottom()}};
        for (const auto &[name, value] : steps) {
            double v = value;
            if (v >= 1e9) {
                const int index = findOption(name);
                const SANE_Option_Descriptor *d = index < 0 ? nullptr : sane_get_option_descriptor(m_handle, index);
                if (!d || d->constraint_type != SANE_CONSTRAINT_RANGE) continue;
                v = toDouble(d, d->constraint.range->max);
            }
            const ScanStatus s = setOption(name, v);
            if (s != ScanStatus::Good) return s;
        }
    }
    return ScanStatus::Good;
}

ScanStatus SaneSession::startFrame(FrameParameters &parameters)
{
    SANE_Status s = sane_start(m_handle);
    if (s != SANE_STATUS_GOOD) return fromSane(s);
    SANE_Parameters p;
    s = sane_get_parameters(m_handle, &p);
    if (s != SANE_STATUS_GOOD) return fromSane(s);
    switch (p.format) {
    case SANE_FRAME_GRAY: parameters.format = FrameParameters::Format::Gray; break;
    case SANE_FRAME_RGB: parameters.format = FrameParameters::Format::Rgb; break;
    case SANE_FRAME_RED: parameters.format = FrameParameters::Format::Red; break;
    case SANE_FRAME_GREEN: parameters.format = FrameParameters::Format::Green; break;
    case SANE_FRAME_BLUE: parameters.format = FrameParameters::Format::Blue; break;
    default: return ScanStatus::BadData; // compressed and infrared frames are not pictures we read
    }
    parameters.lastFrame = p.last_frame == SANE_TRUE;
    parameters.bytesPerLine = p.bytes_per_line;
    parameters.pixelsPerLine = p.pixels_per_line;
    parameters.lines = p.lines;
    parameters.depth = p.depth;
    return ScanStatus::Good;
}

ScanStatus SaneSession::read(unsigned char *buffer, int capacity, int &length)
{
    SANE_Int got = 0;
    const SANE_Status s = sane_read(m_handle, buffer, capacity, &got);
    length = got;
    return fromSane(s);
}

int SaneSession::selectFd()
{
    SANE_Int fd = -1;
    return sane_get_select_fd(m_handle, &fd) == SANE_STATUS_GOOD ? fd : -1;
}

void SaneSession::cancel()
{
    sane_cancel(m_handle);
}

} // namespace gradix
