// The SANE adapter against SANE's own `test` backend, a real device in software: device
// list, options, and every kind of frame a device may send, read into one picture.
#include "sane_scanner.h"
#include "sane_test_config.h"
#include "settled_sane_session.h"
#include "scan/page_assembler.h"

#include <QtTest>

using namespace gradix;

using Conf = QMap<QByteArray, QByteArray>;

namespace {

// Reads one page straight through the session, frame after frame, as the scanning run does.
QImage scanPage(ScannerSession &session, ScanStatus *status = nullptr)
{
    // Collects the frames of one page. The picture is taken from it at the end, and only if the
    // last status is Good.
    PageAssembler assembler;
    std::vector<unsigned char> buffer(64 * 1024);
    ScanStatus s = ScanStatus::Good;
    // One turn reads one frame. A page sent whole needs one turn and a three-pass page three, one
    // for each colour; the assembler decides when it has enough.
    while (s == ScanStatus::Good && !assembler.complete()) {
        FrameParameters p;
        s = session.startFrame(p);
        if (s == ScanStatus::Good) s = assembler.beginFrame(p);
        // Left only through a status other than Good: EndOfFrame after the last data, or an error
        // from the read or from the assembler.
        while (s == ScanStatus::Good) {
            int length = 0;
            s = session.read(buffer.data(), int(buffer.size()), length);
            if (s == ScanStatus::Good) s = assembler.add(buffer.data(), length);
        }
        // EndOfFrame is replaced by the result of closing the frame, so Good leads to the next
        // frame or to a complete page. An error matches neither test and ends the outer loop as it
        // is.
        if (s == ScanStatus::EndOfFrame) s = assembler.endFrame();
    }
    if (status) *status = s;
    // Reached after success and failure alike, since the loops have no early return. The status is
    // copied out before it and the image belongs to the assembler, so neither depends on the
    // session any more.
    session.cancel();
    return s == ScanStatus::Good ? assembler.takeImage() : QImage();
}

// Grey means three equal channels, so two comparisons are enough: (90, 90, 90) is grey, (90, 90,
// 91) is colour. The first coloured pixel ends the search, and an image without pixels gives
// false.
bool hasColour(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return true;
        }
    return false;
}

} // namespace

// The test functions share one configuration object, so those that depend on device settings write
// them before a backend is made.
class TestSaneScanner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_config.isValid()); }

    void devicesAndTheirOptions()
    {
        // No option is set, so the values checked below are the device's defaults.
        QVERIFY(m_config.write({}));
        SaneBackend backend;
        // Starts at Failed, so that the check for Good proves that listDevices() wrote it.
        ScanStatus status = ScanStatus::Failed;
        const QList<ScannerDevice> devices = backend.listDevices(&status);
        QCOMPARE(status, ScanStatus::Good);
        QCOMPARE(devices.size(), 2);
        QCOMPARE(devices[0].name, QStringLiteral("test:0"));
        QVERIFY(devices[0].label().contains(QStringLiteral("test:0")));

        auto session = backend.open(QStringLiteral("test:0"), &status);
        QVERIFY(session);
        const ScanOptionChoices c = session->choices();
        // The device's own source list, not a fixed name.
        QCOMPARE(c.sources, (QStringList{QStringLiteral("Flatbed"), QStringLiteral("Automatic Document Feeder")}));
        QVERIFY(IsFeederSource(c.sources[1]) && !IsFeederSource(c.sources[0]));
        QCOMPARE(c.modes, (QStringList{QStringLiteral("Gray"), QStringLiteral("Color")}));
        QCOMPARE(c.current.mode, QStringLiteral("Gray"));
        QCOMPARE(c.resolutionMin, 1);
        QCOMPARE(c.resolutionMax, 1200);
        QCOMPARE(c.current.resolution, 50);
        QVERIFY(c.hasArea);
        QCOMPARE(c.maxAreaMm, QRectF(0, 0, 200, 200));
        QCOMPARE(c.current.areaMm, QRectF(0, 0, 80, 100));
    }

    void optionsAppliedShapeThePage()
    {
        QVERIFY(m_config.write({}));
        SaneBackend backend;
        ScanStatus status = ScanStatus::Failed;
        auto session = OpenSettled(backend, QStringLiteral("test:1"));
        QVERIFY(session);
        ScanOptions wanted;
        wanted.source = QStringLiteral("Automatic Document Feeder");
        wanted.mode = QStringLiteral("Color");
        wanted.resolution = 100;
        wanted.hasArea = true;
        // The rectangle is an offset and a size: it covers 10 to 60 mm across and 20 to 60 mm
        // down. At 100 dpi the 50 mm are 196.85 pixels and the 40 mm 157.48, and the page has the
        // whole part of each.
        wanted.areaMm = QRectF(10, 20, 50, 40);
        QCOMPARE(session->apply(wanted), ScanStatus::Good);
        // Read back from the session after apply(), to show that the device took the whole set and
        // did not round or drop a value.
        QCOMPARE(session->choices().current, wanted);
        const QImage page = scanPage(*session, &status);
        QCOMPARE(status, ScanStatus::Good);
        // 50 mm × 40 mm at 100 dpi.
        QCOMPARE(page.size(), QSize(196, 157));
    }

    void missingDevicesAreTold()
    {
        {
            SaneBackend backend;
            // The status starts at the opposite of what is expected, here and in the block below,
            // so an untouched variable fails the check.
            ScanStatus status = ScanStatus::Good;
            QVERIFY(!backend.open(QStringLiteral("test:9"), &status));
            QCOMPARE(status, ScanStatus::DeviceGone);
        }
        // Written between the two blocks, when the first backend is already destroyed and the
        // second not yet made. Having no devices is a valid answer: an empty list with status
        // Good.
        QVERIFY(m_config.writeBackends(QByteArray()));
        {
            SaneBackend backend;
            ScanStatus status = ScanStatus::Failed;
            QVERIFY(backend.listDevices(&status).isEmpty());
            QCOMPARE(status, ScanStatus::Good);
        }
        // Puts the `test` backend back for the functions that run after this one in the same
        // process.
        QVERIFY(m_config.writeBackends(QByteArray("test\n")));
    }

    // Each way of sending a page gives the same picture as the plain way.
    void frameKindsGiveTheSamePicture_data()
    {
        // `conf` is the way of sending under test and `reference` the plain way. `colour` is
        // checked on its own, because two pictures that had both lost their colour would still be
        // equal.
        QTest::addColumn<Conf>("conf");
        QTest::addColumn<Conf>("reference");
        QTest::addColumn<bool>("colour");
        // The inner quotes are part of the value that is written to the configuration.
        const QByteArray pattern = "\"Color pattern\"";
        const QByteArray grid = "\"Grid\"";
        const Conf colour{{"mode", "Color"}, {"test-picture", pattern}};
        QTest::newRow("three-pass RGB") << Conf{{"mode", "Color"}, {"three-pass", "true"}, {"test-picture", pattern}} << colour << true;
        QTest::newRow("three-pass GBR") << Conf{{"mode", "Color"}, {"three-pass", "true"}, {"three-pass-order", "GBR"}, {"test-picture", pattern}}
                                        << colour << true;
        // Each read brings a single byte, so the three samples of a pixel arrive in separate add()
        // calls and the assembler has to carry its position from one to the next.
        QTest::newRow("1-byte reads") << Conf{{"mode", "Color"}, {"read-limit", "true"}, {"read-limit-size", "1"}, {"test-picture", pattern}}
                                      << colour << true;
        QTest::newRow("16-bit three-pass")
            << Conf{{"mode", "Color"}, {"depth", "16"}, {"three-pass", "true"}, {"test-picture", pattern}}
            << Conf{{"mode", "Color"}, {"depth", "16"}, {"test-picture", pattern}} << true;
        // One-bit samples must come out as the same black and white that the grid has at the
        // default depth.
        QTest::newRow("lineart") << Conf{{"mode", "Gray"}, {"depth", "1"}, {"test-picture", grid}}
                                 << Conf{{"mode", "Gray"}, {"test-picture", grid}} << false;
        // Here the reference is the colour scan, so a grey sample has to become three equal
        // channels to match it.
        QTest::newRow("gray") << Conf{{"mode", "Gray"}, {"test-picture", grid}} << Conf{{"mode", "Color"}, {"test-picture", grid}} << false;
        // A hand scanner does not know its lines in advance (-1); its 11 cm wide strip is
        // the top of a tall flatbed scan.
        QTest::newRow("lines unknown") << Conf{{"mode", "Gray"}, {"hand-scanner", "true"}, {"test-picture", grid}}
                                       << Conf{{"mode", "Gray"}, {"br_x", "110.0"}, {"br_y", "200.0"}, {"test-picture", grid}} << false;
    }
    void frameKindsGiveTheSamePicture()
    {
        QFETCH(Conf, conf);
        QFETCH(Conf, reference);
        QFETCH(bool, colour);
        // The reference is scanned first, then the way under test; scanWith() writes the
        // configuration anew for both. Two null images would compare equal, so they are ruled out
        // before the comparison.
        const QImage expected = scanWith(reference);
        const QImage page = scanWith(conf);
        QVERIFY(!expected.isNull() && !page.isNull());
        QCOMPARE(page.format(), QImage::Format_RGB32);
        QCOMPARE(page.width(), expected.width());
        if (conf.contains("hand-scanner"))
            QVERIFY(page.height() > 256 && page.height() < expected.height()); // past the first allocation
        else
            QCOMPARE(page.height(), expected.height());
        // For rows of equal height the copy is the whole reference; for the hand scanner it is its
        // top part, as high as the strip that was read.
        QCOMPARE(page, expected.copy(0, 0, expected.width(), page.height()));
        QCOMPARE(hasColour(page), colour);
    }

    // 16-bit samples keep their high byte: the test picture's ramp rises steadily from
    // left to right (the low byte would give a saw-tooth).
    void sixteenBitSamplesKeepTheirHighByte()
    {
        const QImage page = scanWith({{"mode", "Gray"}, {"depth", "16"}, {"test-picture", "\"Color pattern\""}});
        QVERIFY(!page.isNull());
        const int y = page.height() / 2;
        // Below any grey value, so the first pixel compared passes.
        int previous = -1;
        for (int x = 8; x < page.width() - 8; ++x) {
            const int v = qGray(page.pixel(x, y));
            QVERIFY2(v >= previous, qPrintable(QStringLiteral("x %1: %2 after %3").arg(x).arg(v).arg(previous)));
            previous = v;
        }
        // A flat picture would pass the loop above, as equal neighbours are allowed there. The
        // ramp must also climb by more than 100 of the 255 steps between the same two edge
        // columns.
        QVERIFY(qGray(page.pixel(page.width() - 9, y)) - qGray(page.pixel(8, y)) > 100);
    }

private:
    // Writes the configuration before the backend is made, then scans one page. Any failure on the
    // way gives a null image, which the callers check. The session is declared after the backend
    // and is therefore destroyed before it.
    QImage scanWith(const Conf &conf)
    {
        if (!m_config.write(conf)) return QImage();
        SaneBackend backend;
        auto session = OpenSettled(backend, QStringLiteral("test:0"));
        if (!session) return QImage();
        return scanPage(*session);
    }

    SaneTestConfig m_config;
};

// No window is opened here, and QImage needs no GUI application.
QTEST_GUILESS_MAIN(TestSaneScanner)
#include "test_sane_scanner.moc"
