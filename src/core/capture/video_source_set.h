#pragma once
#include "capture/video_source.h"

#include <QVector>

namespace gradix {

// Several video sources shown as one device list (the real devices first, then the
// synthetic ones when asked for); every call goes to the source of the open device.
class VideoSourceSet : public VideoSource {
    Q_OBJECT
public:
    explicit VideoSourceSet(QObject *parent = nullptr) : VideoSource(parent) {}
    // The set does not own the sources.
    void AddSource(VideoSource *source);

    QStringList VideoDevices() override;
    int VideoDevice() const override;
    Outcome SetVideoDevice(int index) override;
    void CloseDevice() override;

    QStringList VideoSizes() const override { return m_active ? m_active->VideoSizes() : QStringList(); }
    int VideoSize() const override { return m_active ? m_active->VideoSize() : -1; }
    Outcome SetVideoSize(int index) override;
    QStringList VideoInputs() const override { return m_active ? m_active->VideoInputs() : QStringList(); }
    int VideoInput() const override { return m_active ? m_active->VideoInput() : -1; }
    Outcome SetVideoInput(int index) override;
    QStringList AnalogVideoStandards() const override { return m_active ? m_active->AnalogVideoStandards() : QStringList(); }
    int AnalogVideoStandard() const override { return m_active ? m_active->AnalogVideoStandard() : -1; }
    Outcome SetAnalogVideoStandard(int index) override;
    bool IsVideoCrossbarAvailable() const override { return m_active && m_active->IsVideoCrossbarAvailable(); }
    bool IsAnalogVideoDecoderAvailable() const override { return m_active && m_active->IsAnalogVideoDecoderAvailable(); }

    VideoDeviceDetails DeviceDetails() const override { return m_active ? m_active->DeviceDetails() : VideoDeviceDetails(); }
    VideoStreamDetails StreamDetails() const override { return m_active ? m_active->StreamDetails() : VideoStreamDetails(); }

    Outcome StartPreview() override;
    void StopPreview() override;
    bool IsPreviewing() const override { return m_active && m_active->IsPreviewing(); }

    PictureControl Control(PictureSetting setting) const override;
    Outcome SetControl(PictureSetting setting, bool automatic, bool setDefault, int value) override;
    void SetMirror(bool vertical, bool horizontal) override;

    void SetPreviewOptions(const PreviewOptions &options) override;
    QImage LatestFrame() const override { return m_active ? m_active->LatestFrame() : QImage(); }
    QImage LatestPreview() const override { return m_active ? m_active->LatestPreview() : QImage(); }

private:
    Outcome noDevice() const;

    QVector<VideoSource *> m_sources;
    QVector<int> m_counts; // devices of each source at the last listing
    VideoSource *m_active = nullptr;
    int m_activeFirst = 0; // list index of the active source's first device
    PreviewOptions m_options;
    bool m_mirrorVertical = false;
    bool m_mirrorHorizontal = false;
};

} // namespace gradix
