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
};

QTEST_GUILESS_MAIN(TestV4l2RealDevice)
#include "test_v4l2_real_device.moc"
