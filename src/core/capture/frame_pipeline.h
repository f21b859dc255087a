#pragma once
#include <QColor>
#include <QImage>
#include <QMutex>
#include <atomic>
#include <functional>

namespace gradix {

// How a preview is drawn from a frame: reduced to the preview scale, with the blue crop
// strip and the circular mark drawn at frame coordinates.
struct PreviewOptions {
    float PreviewPercent = 100.0f;
    bool CropOn = false;
    int CropWidth = 2;
    bool MarkShown = false;
    int MarkStep = 10;
    int MarkOutlineWidth = 1;
    QColor MarkColor = Qt::red;
};

// Mirrors a frame in software (a copy only when a flip is asked).
QImage MirrorFrame(const QImage &frame, bool vertical, bool horizontal);
// The preview of a full-size frame (Format_RGB32).
QImage ComposePreview(const QImage &frame, const PreviewOptions &options);

// The hand-over of frames from a grabbing thread to the user-interface thread. Deliver
// runs on the grabbing thread and does the frame work there (mirror, preview); the
// notifier is called only when the previous frame has been taken, so a slow consumer
// sees the newest frame and no backlog builds up.
class FramePipeline {
public:
    void SetOptions(const PreviewOptions &options);
    PreviewOptions Options() const;

    // Returns true when the consumer must be notified.
    bool Deliver(QImage frame, bool mirrorVertical, bool mirrorHorizontal);
    QImage LatestFrame() const;
    // Takes the newest preview and allows the next notification.
    QImage LatestPreview() const;
    void Clear();

private:
    mutable QMutex m_mutex;
    PreviewOptions m_options;
    QImage m_frame;
    QImage m_preview;
    mutable std::atomic<bool> m_pending{false};
};

} // namespace gradix
