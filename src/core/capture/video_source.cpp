#include "capture/video_source.h"

#include <QMetaObject>

namespace gradix {

void VideoSource::DeliverFrame(QImage frame, bool mirrorVertical, bool mirrorHorizontal)
{
    if (m_pipeline.Deliver(std::move(frame), mirrorVertical, mirrorHorizontal) == FramePipeline::Delivery::Notify)
        QMetaObject::invokeMethod(this, &VideoSource::FrameReady, Qt::QueuedConnection);
}

bool VideoSource::DeliverJpegFrame(QByteArray jpeg, QSize expected, bool mirrorVertical, bool mirrorHorizontal)
{
    const FramePipeline::Delivery d = m_pipeline.DeliverJpeg(std::move(jpeg), expected, mirrorVertical, mirrorHorizontal);
    if (d == FramePipeline::Delivery::Notify)
        QMetaObject::invokeMethod(this, &VideoSource::FrameReady, Qt::QueuedConnection);
    return d != FramePipeline::Delivery::Refused;
}

QString PictureSettingName(PictureSetting setting)
{
    switch (setting) {
    case PictureSetting::Exposure: return QStringLiteral("Экспозиция");
    case PictureSetting::Gain: return QStringLiteral("Усиление");
    case PictureSetting::Gamma: return QStringLiteral("Гамма");
    case PictureSetting::Brightness: return QStringLiteral("Яркость");
    case PictureSetting::Contrast: return QStringLiteral("Контраст");
    case PictureSetting::Hue: return QStringLiteral("Тон");
    case PictureSetting::Saturation: return QStringLiteral("Насыщенность");
    case PictureSetting::Sharpness: return QStringLiteral("Четкость");
    case PictureSetting::WhiteBalance: return QStringLiteral("Баланс белого");
    case PictureSetting::Focus: return QStringLiteral("Фокус");
    }
    return QString();
}

} // namespace gradix
