// The V4L2 backend against a real device of this machine (a webcam, a frame grabber,
// v4l2loopback, or the kernel's vivid driver), through libv4l2. Skipped, saying why,
// when the machine has no video capture device or the device is in use elsewhere.
#include "v4l2/v4l2_video_source.h"

#include <QSignalSpy>
#include <QtTest>

using namespace gradix;

class TestV4l2RealDevice : public QObject {
    Q_OBJECT
private slots:
    void streamsFromTheFirstDevice()
    {
        V4l2VideoSource source(std::make_shared<LibV4l2Io>());
        const QStringList devices = source.VideoDevices();
        if (devices.isEmpty())
            QSKIP("no V4L2 video capture device on this machine (no capturing /dev/video* node)");
        const Outcome opened = source.SetVideoDevice(0);
        if (!opened && opened.message().contains(QStringLiteral("занято")))
            QSKIP("the V4L2 device is in use by another program");
        QVERIFY2(opened, qPrintable(opened.message()));
        QVERIFY(!source.VideoSizes().isEmpty());
        QVERIFY(source.VideoSize() >= 0);
        QVERIFY(!source.DeviceDetails().Driver.isEmpty());
        QVERIFY(source.DeviceDetails().Capabilities.contains(QStringLiteral("Video Capture")));
        QCOMPARE(source.IsVideoCrossbarAvailable(), source.VideoInputs().size() > 1);
        for (int s = 0; s < PictureSettingCount; ++s) {
            const PictureControl c = source.Control(PictureSetting(s));
            if (c.Available) QVERIFY(c.Minimum <= c.Value && c.Value <= c.Maximum);
        }
        QSignalSpy ready(&source, &VideoSource::FrameReady);
        const Outcome started = source.StartPreview();
        if (!started && started.message().contains(QStringLiteral("занято")))
            QSKIP("the V4L2 device is in use by another program");
        QVERIFY2(started, qPrintable(started.message()));
        QVERIFY(ready.wait(10000));
        const QImage frame = source.LatestFrame();
        QCOMPARE(frame.size(), source.StreamDetails().FrameSize);
        QCOMPARE(frame.format(), QImage::Format_RGB32);
        source.StopPreview();
        QVERIFY(!source.IsPreviewing());
    }

    // The kernel's virtual video driver (what scripts/v4l2-real.sh loads in its guest): the
    // inputs, TV standards, frame sizes and picture controls it is known to offer, as the
    // backend reads and sets them through real ioctls.
    void vividThroughTheBackend()
    {
        V4l2VideoSource source(std::make_shared<LibV4l2Io>());
        if (source.VideoDevices().isEmpty())
            QSKIP("no V4L2 video capture device on this machine (no capturing /dev/video* node)");
        const Outcome opened = source.SetVideoDevice(0);
        if (!opened && opened.message().contains(QStringLiteral("занято")))
            QSKIP("the V4L2 device is in use by another program");
        QVERIFY2(opened, qPrintable(opened.message()));
        if (source.DeviceDetails().Driver != QStringLiteral("vivid"))
            QSKIP("the first video device is not the kernel's vivid driver");

        // Several inputs, the first a webcam with a list of frame sizes.
        QVERIFY2(source.VideoInputs().size() > 1, qPrintable(source.VideoInputs().join(',')));
        QVERIFY(source.IsVideoCrossbarAvailable());
        QVERIFY2(source.VideoSizes().size() > 1, qPrintable(source.VideoSizes().join(',')));
        const int last = int(source.VideoSizes().size()) - 1;
        QVERIFY2(source.SetVideoSize(last), "the largest frame size");
        QCOMPARE(source.VideoSize(), last);

        // Picture controls: the plain ones, and gain with its automatic mode, whose manual
        // value the driver reports inactive while the automatic one is on.
        for (const PictureSetting s : {PictureSetting::Brightness, PictureSetting::Contrast, PictureSetting::Hue,
                                       PictureSetting::Saturation})
            QVERIFY2(source.Control(s).Available, qPrintable(PictureSettingName(s)));
        const PictureControl brightness = source.Control(PictureSetting::Brightness);
        QVERIFY(source.SetControl(PictureSetting::Brightness, false, false, brightness.Minimum));
        QCOMPARE(source.Control(PictureSetting::Brightness).Value, brightness.Minimum);
        QVERIFY(source.SetControl(PictureSetting::Brightness, false, true, 0)); // "По умолчанию"
        QCOMPARE(source.Control(PictureSetting::Brightness).Value, brightness.Default);
        const PictureControl gain = source.Control(PictureSetting::Gain);
        QVERIFY(gain.Available && gain.HasAuto);
        QVERIFY(source.SetControl(PictureSetting::Gain, true, false, gain.Value));
        QVERIFY(source.Control(PictureSetting::Gain).Auto);
        QVERIFY(source.Control(PictureSetting::Gain).Inactive);
        QVERIFY(source.SetControl(PictureSetting::Gain, false, false, gain.Minimum));
        QVERIFY(!source.Control(PictureSetting::Gain).Auto);
        QVERIFY(!source.Control(PictureSetting::Gain).Inactive);

        // TV standards exist only on the analogue inputs; one is chosen and kept.
        QVERIFY(!source.IsAnalogVideoDecoderAvailable()); // the webcam input
        int analogue = -1;
        for (int i = 1; i < source.VideoInputs().size() && analogue < 0; ++i) {
            QVERIFY2(source.SetVideoInput(i), qPrintable(source.VideoInputs().at(i)));
            if (source.IsAnalogVideoDecoderAvailable()) analogue = i;
        }
        QVERIFY2(analogue > 0, qPrintable(source.VideoInputs().join(',')));
        QCOMPARE(source.VideoInput(), analogue);
        QVERIFY(source.AnalogVideoStandards().size() > 1);
        const int other = source.AnalogVideoStandard() == 0 ? 1 : 0;
        QVERIFY(source.SetAnalogVideoStandard(other));
        QCOMPARE(source.AnalogVideoStandard(), other);

        // Back on the webcam input, frames arrive.
        QVERIFY(source.SetVideoInput(0));
        QVERIFY(!source.IsAnalogVideoDecoderAvailable());
        QSignalSpy ready(&source, &VideoSource::FrameReady);
        const Outcome started = source.StartPreview();
        QVERIFY2(started, qPrintable(started.message()));
        QVERIFY(ready.wait(20000));
        QVERIFY(!source.LatestFrame().isNull());
        source.StopPreview();
    }
};

QTEST_GUILESS_MAIN(TestV4l2RealDevice)
#include "test_v4l2_real_device.moc"
