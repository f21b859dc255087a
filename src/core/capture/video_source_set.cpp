#include "capture/video_source_set.h"

namespace gradix {

void VideoSourceSet::AddSource(VideoSource *source)
{
    m_sources << source;
    m_counts << 0;
    // Only the open device's frames and faults reach the wizard.
    connect(source, &VideoSource::FrameReady, this, [this, source] { if (source == m_active) emit FrameReady(); });
    connect(source, &VideoSource::DeviceLost, this, [this, source](const QString &message) {
        if (source == m_active) emit DeviceLost(message);
    });
}

QStringList VideoSourceSet::VideoDevices()
{
    QStringList names;
    for (int i = 0; i < m_sources.size(); ++i) {
        const QStringList own = m_sources[i]->VideoDevices();
        m_counts[i] = own.size();
        names << own;
    }
    return names;
}

int VideoSourceSet::VideoDevice() const
{
    return m_active && m_active->VideoDevice() >= 0 ? m_activeFirst + m_active->VideoDevice() : -1;
}

Outcome VideoSourceSet::SetVideoDevice(int index)
{
    int first = 0;
    for (int i = 0; i < m_sources.size(); ++i) {
        if (index >= first && index < first + m_counts[i]) {
            if (m_active && m_active != m_sources[i]) m_active->CloseDevice();
            m_active = m_sources[i];
            m_activeFirst = first;
            m_active->SetPreviewOptions(m_options);
            m_active->SetMirror(m_mirrorVertical, m_mirrorHorizontal);
            const Outcome opened = m_active->SetVideoDevice(index - first);
            if (!opened) m_active = nullptr;
            emit DeviceSelected();
            return opened;
        }
        first += m_counts[i];
    }
    return Outcome::failure(QStringLiteral("Видеоустройство номер %1 не найдено.").arg(index + 1));
}

void VideoSourceSet::CloseDevice()
{
    if (m_active) m_active->CloseDevice();
    m_active = nullptr;
}

Outcome VideoSourceSet::noDevice() const
{
    return Outcome::failure(QStringLiteral("Видеоустройство не выбрано."));
}

Outcome VideoSourceSet::SetVideoSize(int index) { return m_active ? m_active->SetVideoSize(index) : noDevice(); }
Outcome VideoSourceSet::SetVideoInput(int index) { return m_active ? m_active->SetVideoInput(index) : noDevice(); }
Outcome VideoSourceSet::SetAnalogVideoStandard(int index)
{
    return m_active ? m_active->SetAnalogVideoStandard(index) : noDevice();
}
Outcome VideoSourceSet::StartPreview() { return m_active ? m_active->StartPreview() : noDevice(); }

void VideoSourceSet::StopPreview()
{
    if (m_active) m_active->StopPreview();
}

PictureControl VideoSourceSet::Control(PictureSetting setting) const
{
    return m_active ? m_active->Control(setting) : PictureControl();
}

Outcome VideoSourceSet::SetControl(PictureSetting setting, bool automatic, bool setDefault, int value)
{
    return m_active ? m_active->SetControl(setting, automatic, setDefault, value) : noDevice();
}

void VideoSourceSet::SetMirror(bool vertical, bool horizontal)
{
    m_mirrorVertical = vertical;
    m_mirrorHorizontal = horizontal;
    if (m_active) m_active->SetMirror(vertical, horizontal);
}

void VideoSourceSet::SetPreviewOptions(const PreviewOptions &options)
{
    m_options = options;
    if (m_active) m_active->SetPreviewOptions(options);
}

} // namespace gradix
