#pragma once
#include "capture/video_source.h"

#include <QMutex>
#include <QThread>
#include <QVector>
#include <array>
#include <atomic>
#include <memory>

namespace gradix {

// A video source without hardware: a grain-structure picture that drifts sideways with a
// frame counter in its corner, at several frame sizes, as a camera and as an analog
// grabber with two inputs and three TV standards. Listed only when GRADIX_TEST_CAMERA=1,
// so tests, demonstrations and machines without a camera can use the capture wizard.
class SyntheticVideoSource : public VideoSource {
    Q_OBJECT
public:
    // True when the environment asks for the synthetic devices.
    static bool Wanted();

    explicit SyntheticVideoSource(QObject *parent = nullptr);
    ~SyntheticVideoSource() override;

    QStringList VideoDevices() override;
    int VideoDevice() const override { return m_device; }
    Outcome SetVideoDevice(int index) override;
    void CloseDevice() override;

    QStringList VideoSizes() const override;
    int VideoSize() const override { return m_size; }
    Outcome SetVideoSize(int index) override;
    QStringList VideoInputs() const override;
    int VideoInput() const override { return m_input; }
    Outcome SetVideoInput(int index) override;
    QStringList AnalogVideoStandards() const override;
    int AnalogVideoStandard() const override { return m_standard; }
    Outcome SetAnalogVideoStandard(int index) override;

    VideoDeviceDetails DeviceDetails() const override;
    VideoStreamDetails StreamDetails() const override;

    Outcome StartPreview() override;
    void StopPreview() override;
    bool IsPreviewing() const override { return m_thread != nullptr; }

    PictureControl Control(PictureSetting setting) const override;
    Outcome SetControl(PictureSetting setting, bool automatic, bool setDefault, int value) override;
    void SetMirror(bool vertical, bool horizontal) override;

    // Frames made since the preview started (for tests and the benchmark).
    int FramesMade() const { return m_framesMade.load(); }

    // One synthetic device: its name, frame sizes, inputs, TV standards and frame rate.
    struct Model;

private:
    const Model *CurrentModel() const;
    void ResetControls();
    void Grab(QSize size, double fps);

    int m_device = -1;
    int m_size = -1;
    int m_input = -1;
    int m_standard = -1;
    std::array<PictureControl, PictureSettingCount> m_controls{};
    std::atomic<bool> m_mirrorVertical{false};
    std::atomic<bool> m_mirrorHorizontal{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_framesMade{0};
    std::unique_ptr<QThread> m_thread;
};

// The test picture of the synthetic source: frame `number` of a drifting grain structure
// of `size`, the number shown in its top-left corner. The texture is made once per size.
class SyntheticFrameMaker {
public:
    explicit SyntheticFrameMaker(QSize size);
    QImage Frame(int number) const;

private:
    QSize m_size;
    QImage m_texture;
};

} // namespace gradix
