#pragma once
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

namespace gradix {

// The scanner as the workstation sees it. The platform adapter (SANE) implements
// ScannerBackend and ScannerSession; everything above them (the page loop, frame
// assembly, naming, settings) is ours and needs no hardware.

// What a device call ended with. The adapter maps its own codes onto these.
enum class ScanStatus {
    Good,
    EndOfFrame,    // the frame (or page) is complete
    NoDocuments,   // the feeder is empty, or there is nothing to scan
    Cancelled,
    Busy,
    Jammed,
    CoverOpen,
    IoError,
    NoMemory,
    AccessDenied,
    Invalid,
    Unsupported,
    DeviceGone,    // the device could not be opened or has disappeared
    NoDevice,      // no scanner is connected at all
    TooLarge,      // the page would not fit the limits of a picture
    BadData,       // the device described its data in a way we cannot read
    WriteFailed,   // the page could not be saved
    Failed,
};

// The operator's sentence for a status (Russian, one sentence ending with a period).
QString ScanStatusText(ScanStatus status);

struct ScannerDevice {
    QString name;   // the backend's own name, e.g. "test:0"
    QString vendor;
    QString model;
    QString type;   // "flatbed scanner", "virtual device", ...

    // "vendor model (name)" for lists.
    QString label() const;
};

// The main options of a device as the options dialog shows them. Empty texts and a zero
// resolution mean "as the device has it".
struct ScanOptions {
    QString source;
    QString mode;
    int resolution = 0;   // dpi
    bool hasArea = false;
    QRectF areaMm;        // left, top, width, height in millimetres

    bool operator==(const ScanOptions &o) const
    {
        return source == o.source && mode == o.mode && resolution == o.resolution && hasArea == o.hasArea &&
               (!hasArea || areaMm == o.areaMm);
    }
};

// What a device offers for those options, with its current values in `current`.
struct ScanOptionChoices {
    QStringList sources;        // the device's own `source` list; empty: no choice
    QStringList modes;          // empty: no choice
    QList<int> resolutions;     // a list of allowed values, or empty when a range is allowed
    int resolutionMin = 0;
    int resolutionMax = 0;      // 0: the device has no resolution option
    bool hasArea = false;
    QRectF maxAreaMm;           // the largest area the device scans
    ScanOptions current;

    // `wanted` fitted to these choices: a source or mode the device does not list, a
    // resolution it does not allow (the nearest allowed one is taken) and an area outside
    // its bed are replaced by what the device allows.
    ScanOptions fit(const ScanOptions &wanted) const;
};

// A source from which the device takes several pages in one run (a document feeder),
// as opposed to a flatbed that gives one page a press.
bool IsFeederSource(const QString &source);

// One frame of a page as the device describes it before sending it.
struct FrameParameters {
    enum class Format { Gray, Rgb, Red, Green, Blue };
    Format format = Format::Gray;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = 0;        // -1: not known until the frame ends
    int depth = 8;        // bits per sample: 1, 8 or 16
};

// An open device. Its calls are made from one thread at a time (the acquisition runs on
// a worker thread); `cancel` ends the page being read.
class ScannerSession {
public:
    virtual ~ScannerSession() = default;
    virtual QString deviceName() const = 0;
    virtual ScanOptionChoices choices() = 0;
    virtual ScanStatus apply(const ScanOptions &options) = 0;
    // Starts the next frame: the first frame of a page, or the next frame of a page sent in
    // several frames. NoDocuments when no page comes.
    virtual ScanStatus startFrame(FrameParameters &parameters) = 0;
    // Reads up to `capacity` bytes of the frame into `buffer`; `length` is set to the
    // number read. Good with data, EndOfFrame at the end of the frame, or a fault.
    virtual ScanStatus read(unsigned char *buffer, int capacity, int &length) = 0;
    // Ends the current page (or the run): the device stops sending and is ready again.
    virtual void cancel() = 0;
};

class ScannerBackend {
public:
    virtual ~ScannerBackend() = default;
    // The devices attached now; may take seconds (network and USB probing).
    virtual QList<ScannerDevice> listDevices(ScanStatus *status = nullptr) = 0;
    virtual std::unique_ptr<ScannerSession> open(const QString &deviceName, ScanStatus *status) = 0;
};

} // namespace gradix
