// VideoSource in the main window: the capture wizard over the synthetic source, its
// frames becoming fields of the project, and the chosen file proposed again.
#include "capture/cup_master.h"
#include "capture/synthetic_video_source.h"
#include "capture/video_quality_form.h"
#include "capture/video_view.h"
#include "main_form_driver.h"
#include "scripted_prompter.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace gradix;

namespace {

// Shows the wizard as the operator sees it, waits for the picture, clicks "Снять кадр"
// `frames` times on new pictures and closes it.
ShowDialog<TCupMaster> captureFrames(int frames, std::function<void(TCupMaster &)> before = {})
{
    return [frames, before](TCupMaster &w) {
        w.show();
        if (before) before(w);
        for (int i = 0; i < frames; ++i) {
            const qint64 key = w.VideoGrabber1()->Frame().cacheKey();
            if (!QTest::qWaitFor([&w, key] { return w.VideoGrabber1()->Frame().cacheKey() != key; }, 5000)) break;
            QTest::mouseClick(w.CupButton(), Qt::LeftButton);
        }
        w.accept();
        return true;
    };
}

} // namespace

class TestMainFormCapture : public QObject {
    Q_OBJECT
private slots:
    void capturedFramesAreFieldsOfTheProject()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        SyntheticVideoSource source; // outlives the window
        auto form = StartMainForm(dir.path(), prompter);
        QToolButton *button = FindControl<QToolButton>(form.get(), "VideoSource");
        QCOMPARE(button->toolTip(), QStringLiteral("Съёмка изображения"));
        QVERIFY(!button->isEnabled()); // no camera backend given yet

        form->SetVideoSource(source);
        QVERIFY(button->isEnabled());
        // The camera settings file is created at start-up with no mirroring.
        QCOMPARE(ReadWholeFile(dir.path() + QStringLiteral("/Config/Capture.stp")), QByteArray(1288, '\0'));

        form->SetShowCupMaster(captureFrames(3));
        ClickControl(form.get(), "VideoSource");
        const QString image = dir.path() + QStringLiteral("/Image/");
        QCOMPARE(form->Space().FieldCount(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(form->Space().Fields().GetFieldPath(i), image + QStringLiteral("Кадр-%1.jpg").arg(i));
        QCOMPARE(form->Space().CurrentField(), 2);
        QCOMPARE(form->FieldBitmap().size(), QSize(640, 480)); // the newest is shown
        QVERIFY(!source.IsPreviewing());
        QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/Config/Capture.cfg")));
        // The project on disk holds them once written (names are CP1251 there).
        form->Space().WaitForKeptProject();
        QVERIFY(ReadWholeFile(dir.path() + QStringLiteral("/Data/data.gwb")).contains("\xCA\xE0\xE4\xF0-2.jpg"));

        // The counter lives on between showings: the next frame is Кадр-3.jpg.
        form->SetShowCupMaster(captureFrames(1));
        ClickControl(form.get(), "VideoSource");
        QCOMPARE(form->Space().FieldCount(), 4);
        QCOMPARE(form->Space().Fields().GetFieldPath(3), image + QStringLiteral("Кадр-3.jpg"));
        QVERIFY(prompter.problems().isEmpty());
    }

    void aChosenFileIsProposedAgain()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        SyntheticVideoSource source;
        auto form = StartMainForm(dir.path(), prompter);
        form->SetVideoSource(source);
        const QString probe = dir.path() + QStringLiteral("/GWBase/probe.bmp");
        prompter.expectSaveFile(probe);
        form->SetShowCupMaster(captureFrames(1, [](TCupMaster &w) { QTest::mouseClick(w.FileButton(), Qt::LeftButton); }));
        ClickControl(form.get(), "VideoSource");
        QCOMPARE(form->Space().CaptureFramePath(), probe);
        QCOMPARE(form->Space().CaptureFormat(), 1);
        QCOMPARE(form->Space().CurrentFieldPath(), dir.path() + QStringLiteral("/GWBase/probe-0.bmp"));

        QString proposed;
        form->SetShowCupMaster([&proposed](TCupMaster &w) {
            w.show();
            proposed = w.windowTitle();
            w.reject();
            return false;
        });
        ClickControl(form.get(), "VideoSource");
        QCOMPARE(proposed, QStringLiteral("Мастер съёмки [ %1/GWBase/ ]").arg(dir.path()));
        QVERIFY(prompter.problems().isEmpty());
    }
};

QTEST_MAIN(TestMainFormCapture)
#include "test_main_form_capture.moc"
