// The capture wizard over the V4L2 backend and scripted devices: a camera busy in another
// program, a camera unplugged during the preview, and the stored mirroring applied from
// the first showing.
#include "capture/cup_master.h"
#include "capture/video_quality_form.h"
#include "capture/video_view.h"
#include "fake_v4l2_device.h"
#include "scripted_prompter.h"
#include "v4l2/v4l2_video_source.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;
using namespace gradix::fake;

namespace {

std::shared_ptr<FakeV4l2Io> lab()
{
    auto io = std::make_shared<FakeV4l2Io>();
    io->Add(QStringLiteral("/dev/video0"), ParseDump(QStringLiteral(GRADIX_TEST_DATA "/v4l2/uvc_webcam.txt")));
    io->Add(QStringLiteral("/dev/video2"), ParseDump(QStringLiteral(GRADIX_TEST_DATA "/v4l2/analog_grabber.txt")));
    return io;
}

bool hasPicture(TCupMaster &w)
{
    return QTest::qWaitFor([&w] { return !w.VideoGrabber1()->Frame().isNull(); }, 5000);
}

} // namespace

class TestCaptureWizardDevices : public QObject {
    Q_OBJECT
private slots:
    void busyCameraIsReportedAndAnotherCanBeChosen()
    {
        QTemporaryDir dir;
        auto io = lab();
        io->Device(0).script.busyRequest = VIDIOC_REQBUFS;
        V4l2VideoSource source(io);
        ScriptedPrompter prompter;
        prompter.expectError(QStringLiteral("занято другой программой"));
        QStringList fields;
        TCupMaster w(source, prompter);
        w.Prepare(dir.path() + QStringLiteral("/Capture.cfg"), dir.path() + QStringLiteral("/Кадр.jpg"), 2,
                  [&fields](const QString &p) { fields << p; return Outcome::success(); });
        w.show();
        QVERIFY(prompter.problems().isEmpty());
        QVERIFY(!w.CupButton()->isEnabled());
        QCOMPARE(w.DeviceBox()->currentText(), QStringLiteral("HD Pro Webcam C920"));

        w.DeviceBox()->setCurrentIndex(1);
        QVERIFY(hasPicture(w));
        QCOMPARE(w.VideoGrabber1()->size(), QSize(720, 576));
        QVERIFY(w.CrossBox()->isEnabled());
        QVERIFY(w.VideoStandBox()->isEnabled());
        QTest::mouseClick(w.CupButton(), Qt::LeftButton);
        QCOMPARE(fields, QStringList({dir.path() + QStringLiteral("/Кадр-0.jpg")}));
        w.reject();
        QCOMPARE(io->OpenCount(), 1); // the wizard's device stays open between showings
        QVERIFY(!io->Device(1).Streaming());
    }

    void unpluggedDuringPreview()
    {
        QTemporaryDir dir;
        auto io = lab();
        io->Device(0).script.unplugAfterFrames = 20;
        V4l2VideoSource source(io);
        ScriptedPrompter prompter;
        prompter.expectError(QStringLiteral("отключено"));
        bool added = false;
        TCupMaster w(source, prompter);
        w.Prepare(dir.path() + QStringLiteral("/Capture.cfg"), dir.path() + QStringLiteral("/Кадр.jpg"), 2,
                  [&added](const QString &) { added = true; return Outcome::success(); });
        w.show();
        QVERIFY(hasPicture(w));
        QTRY_VERIFY_WITH_TIMEOUT(prompter.pendingCount() == 0, 5000);
        QVERIFY(prompter.problems().isEmpty());
        QVERIFY(!w.CupButton()->isEnabled());
        QCOMPARE(w.DeviceBox()->count(), 1); // only the grabber is left
        QCOMPARE(w.DeviceBox()->currentIndex(), -1);
        QVERIFY(w.VideoGrabber1()->Frame().isNull());
        // Nothing half-done: no field, no file, the device let go; a capture asked for
        // now is refused with a message.
        prompter.expectError(QStringLiteral("ни одного кадра"));
        w.CupButtonClick();
        QVERIFY(prompter.problems().isEmpty());
        QVERIFY(!added);
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/Кадр-0.jpg")));
        QCOMPARE(io->Device(0).Mapped(), 0);
        w.reject();
    }

    void storedMirroringFromTheFirstShowing()
    {
        QTemporaryDir dir;
        const QString stp = dir.path() + QStringLiteral("/Capture.stp");
        QByteArray block(1288, '\0');
        block[0] = 1;
        block[1] = 1;
        QFile f(stp);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(block) == block.size());
        f.close();
        auto io = lab();
        V4l2VideoSource source(io);
        ScriptedPrompter prompter;
        TfrmVideoQuality quality(source, prompter, stp); // created at start-up, before the wizard shows
        QVERIFY(quality.FlipVert()->isChecked() && quality.FlipHor()->isChecked());
        TCupMaster w(source, prompter);
        w.Prepare(dir.path() + QStringLiteral("/Capture.cfg"), dir.path() + QStringLiteral("/Кадр.jpg"), 2, {});
        w.show();
        QVERIFY(hasPicture(w));
        // The camera cannot flip, so the frames are: red (left of the scene) is now right.
        const QImage frame = source.LatestFrame();
        QVERIFY(qBlue(frame.pixel(10, 240)) > 100 && qRed(frame.pixel(10, 240)) < 80);
        QVERIFY(qRed(frame.pixel(630, 240)) > 150);
        QVERIFY(prompter.problems().isEmpty());
        w.reject();
    }
};

QTEST_MAIN(TestCaptureWizardDevices)
#include "test_capture_wizard_devices.moc"
