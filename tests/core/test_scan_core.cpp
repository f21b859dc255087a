// The hardware-free parts of scanning: naming of the pages, the options remembered per
// device and fitted to what a device offers, and the checks of the page assembler on
// frames a device should not send.
#include "scan/page_assembler.h"
#include "scan/scan_naming.h"
#include "scan/scanner_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

class TestScanCore : public QObject {
    Q_OBJECT
private slots:
    void numberedNames_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("autoNum");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("counterAfter");
        // Format 1 gives .bmp and 2 gives .jpg, whatever extension was typed. The number goes
        // between the base name and the extension.
        QTest::newRow("defaults") << "NewImage.jpg" << 2 << true << QStringList{} << "NewImage0.jpg" << 0;
        QTest::newRow("bitmaps") << "probe.bmp" << 1 << true << QStringList{} << "probe0.bmp" << 0;
        QTest::newRow("filter wins over the typed extension") << "probe.jpg" << 1 << true << QStringList{} << "probe0.bmp" << 0;
        // The counter stops at the first free number, not after the highest one: 0 and 1 are
        // taken, so 2 is used although 3 exists.
        QTest::newRow("existing names skipped") << "NewImage.jpg" << 2 << true
                                                << QStringList{"NewImage0.jpg", "NewImage1.jpg", "NewImage3.jpg"} << "NewImage2.jpg" << 2;
        QTest::newRow("another format does not block the name") << "NewImage.jpg" << 2 << true << QStringList{"NewImage0.bmp"}
                                                                << "NewImage0.jpg" << 0;
        // With numbering off the extension still follows the format, so scan.bmp becomes scan.jpg.
        // An existing file of that name changes nothing.
        QTest::newRow("numbering off: the base path, even when it exists") << "scan.bmp" << 2 << false << QStringList{"scan.jpg"}
                                                                           << "scan.jpg" << 0;
    }
    void numberedNames()
    {
        QFETCH(QString, base);
        QFETCH(int, format);
        QFETCH(bool, autoNum);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QFETCH(int, counterAfter);
        QTemporaryDir dir;
        for (const QString &name : existing) {
            // The files stay empty because it is their names that matter here. Each is closed when
            // its object goes out of scope at the end of the pass.
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ScanNaming naming = ScanNaming::ForBasePath(dir.filePath(base));
        // Format and numbering are set after ForBasePath, so the row's values replace whatever it
        // chose.
        naming.ScanFormat = format;
        naming.AutoNum = autoNum;
        // NextPath moves the counter while it looks for a free name, so it has to be called before
        // the counter is checked. The counter stays on the number used and not one past it.
        QCOMPARE(naming.NextPath(), dir.filePath(expected));
        QCOMPARE(naming.ScanCounter, counterAfter);
    }

    void menuActionsResetTheCounter()
    {
        ScanNaming naming = ScanNaming::ForBasePath(QStringLiteral("/w/Image/NewImage.jpg"));
        naming.PageSaved();
        naming.PageSaved();
        naming.ToggleAutoNum();
        naming.PageSaved();
        naming.ToggleAutoNum(); // clicked twice: on again, counting from 0
        QVERIFY(naming.AutoNum);
        QCOMPARE(naming.ScanCounter, 0);
        // A page is saved before SaveAs so that the 0 checked afterwards comes from SaveAs and is
        // not left over from the toggling.
        naming.PageSaved();
        naming.SaveAs(QStringLiteral("/s/probe.bmp"), 1);
        QCOMPARE(naming.ScanCounter, 0);
        QCOMPARE(naming.ScanFormat, 1);
        QCOMPARE(naming.NextPath(), QStringLiteral("/s/probe0.bmp"));
    }

    void optionsFittedToTheDevice_data()
    {
        QTest::addColumn<ScanOptions>("wanted");
        QTest::addColumn<ScanOptions>("expected");
        // The settings the device currently has, used wherever a wish can't be met. The
        // initialisers give source, mode, resolution, whether an area is set, and the area in
        // millimetres.
        ScanOptions current{QStringLiteral("Flatbed"), QStringLiteral("Gray"), 50, true, QRectF(0, 0, 80, 100)};
        ScanOptions feeder = current;
        feeder.source = QStringLiteral("ADF Duplex");
        feeder.mode = QStringLiteral("Color");
        feeder.resolution = 300;
        feeder.areaMm = QRectF(10, 10, 100, 150);
        QTest::newRow("all allowed") << feeder << feeder;
        // Source and mode are replaced one by one with the current ones, while resolution and area
        // keep the wished values. One name the device lacks must not discard the rest.
        ScanOptions unknown = feeder;
        unknown.source = QStringLiteral("Transparency");
        unknown.mode = QStringLiteral("Halftone");
        ScanOptions keptCurrent = feeder;
        keptCurrent.source = current.source;
        keptCurrent.mode = current.mode;
        QTest::newRow("names the device lacks") << unknown << keptCurrent;
        ScanOptions between = feeder;
        // 250 is 50 away from 300 and 100 away from 150, so 300 is taken.
        between.resolution = 250;
        ScanOptions nearest = feeder;
        nearest.resolution = 300;
        QTest::newRow("nearest listed resolution") << between << nearest;
        ScanOptions outside = feeder;
        // The wish reaches to 400 × 500 mm on a bed of 216 × 297. What remains from its corner at
        // (100, 200) is 216 - 100 = 116 wide and 297 - 200 = 97 high.
        outside.areaMm = QRectF(100, 200, 300, 300);
        ScanOptions clipped = feeder;
        clipped.areaMm = QRectF(100, 200, 116, 97);
        QTest::newRow("area clipped to the bed") << outside << clipped;
        ScanOptions offBed = feeder;
        // This area shares nothing with the bed, so clipping would leave it empty. The current
        // area is used instead.
        offBed.areaMm = QRectF(500, 500, 10, 10);
        ScanOptions wholeCurrentArea = feeder;
        wholeCurrentArea.areaMm = current.areaMm;
        QTest::newRow("area off the bed") << offBed << wholeCurrentArea;
    }
    void optionsFittedToTheDevice()
    {
        QFETCH(ScanOptions, wanted);
        QFETCH(ScanOptions, expected);
        ScanOptionChoices choices;
        choices.sources = {QStringLiteral("Flatbed"), QStringLiteral("ADF Duplex")};
        choices.modes = {QStringLiteral("Gray"), QStringLiteral("Color")};
        choices.resolutions = {75, 150, 300, 600};
        choices.resolutionMin = 75;
        choices.resolutionMax = 600;
        choices.hasArea = true;
        choices.maxAreaMm = QRectF(0, 0, 216, 297);
        // These values repeat `current` from the data function, and the two must be kept equal,
        // since the expected rows are built from the other copy.
        choices.current = {QStringLiteral("Flatbed"), QStringLiteral("Gray"), 50, true, QRectF(0, 0, 80, 100)};
        QCOMPARE(choices.fit(wanted), expected);
    }

    void settingsRememberTheChoiceAndOptionsPerDevice()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ScannerSettings::FileName());
        // The name contains colons and a slash, so the settings must be able to keep such
        // characters in a device's name and give them back unchanged.
        const QString device = QStringLiteral("net:10.0.0.5:genesys/libusb:001:004");
        const ScanOptions options{QStringLiteral("ADF"), QStringLiteral("Color"), 300, true, QRectF(1.5, 2, 200, 280)};
        {
            // The first object is destroyed before a second one opens the same path, so what is
            // read back has to come from the file. A new file gives an empty device name and no
            // options at all, which differs from default options.
            ScannerSettings settings(path);
            QCOMPARE(settings.chosenDevice(), QString());
            QVERIFY(!settings.optionsFor(device));
            QVERIFY(settings.setChosenDevice(device));
            QVERIFY(settings.setOptionsFor(device, options));
            QVERIFY(settings.setOptionsFor(QStringLiteral("test:0"), ScanOptions{}));
        }
        ScannerSettings again(path);
        QCOMPARE(again.chosenDevice(), device);
        QCOMPARE(*again.optionsFor(device), options);
        // Default options that were stored are still found as an entry, separate from those of the
        // other device.
        QCOMPARE(*again.optionsFor(QStringLiteral("test:0")), ScanOptions{});
    }

    void damagedSettingsGiveNoWishes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ScannerSettings::FileName());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Damaged entries are dropped one by one: a negative resolution becomes 0, an area with a
        // number that is not finite counts as no area, and the stray bytes at the end don't stop
        // the section from being read.
        file.write("[Device-746573743a30]\nName=test:0\nResolution=-300\nArea=1, 2, nan, 4\n\x01\x02garbage\n");
        // Closing writes the buffered bytes out before the settings open the same file.
        file.close();
        const std::optional<ScanOptions> options = ScannerSettings(path).optionsFor(QStringLiteral("test:0"));
        QVERIFY(options);
        QCOMPARE(options->resolution, 0);
        QVERIFY(!options->hasArea);
    }

    void assemblerRefusesFramesItCannotRead_data()
    {
        using F = FrameParameters::Format;
        QTest::addColumn<FrameParameters>("first");
        QTest::addColumn<FrameParameters>("second"); // pixelsPerLine 0: none
        QTest::addColumn<QByteArray>("bytes");       // sent with the failing frame
        QTest::addColumn<ScanStatus>("expected");
        // The fields are format, whether this is the last frame, bytes per line, pixels per line,
        // lines and bits per sample.
        const FrameParameters none{F::Gray, true, 0, 0, 0, 8};
        // Four pixels of 4 bits do fit in the 2 bytes of the line, so it is the depth alone that
        // gets the frame refused.
        QTest::newRow("depth 4") << FrameParameters{F::Gray, true, 2, 4, 1, 4} << none << QByteArray() << ScanStatus::BadData;
        // Two pixels of three colours need 6 bytes and the line has 5.
        QTest::newRow("line shorter than its pixels") << FrameParameters{F::Rgb, true, 5, 2, 1, 8} << none << QByteArray() << ScanStatus::BadData;
        // A single line keeps the pixel count small, so the width alone breaks a limit. The next
        // row does the reverse: shorter sides, but 400 million pixels together.
        QTest::newRow("beyond the side limit") << FrameParameters{F::Gray, true, 30001, 30001, 1, 8} << none << QByteArray() << ScanStatus::TooLarge;
        QTest::newRow("beyond the pixel limit") << FrameParameters{F::Gray, true, 20000, 20000, 20000, 8} << none << QByteArray()
                                                << ScanStatus::TooLarge;
        // Three lines of 2 bytes make 6 and only 4 arrive.
        QTest::newRow("frame ends early") << FrameParameters{F::Gray, true, 2, 2, 3, 8} << none << QByteArray(4, '\x10')
                                          << ScanStatus::BadData;
        QTest::newRow("colour sent twice") << FrameParameters{F::Red, false, 1, 1, 1, 8} << FrameParameters{F::Red, true, 1, 1, 1, 8}
                                           << QByteArray(1, '\x10') << ScanStatus::BadData;
        // Green is marked as the last frame while blue is still missing, so the page can't be
        // completed.
        QTest::newRow("a colour never came") << FrameParameters{F::Red, false, 1, 1, 1, 8} << FrameParameters{F::Green, true, 1, 1, 1, 8}
                                             << QByteArray(1, '\x10') << ScanStatus::BadData;
        QTest::newRow("colours of other sizes") << FrameParameters{F::Red, false, 1, 1, 1, 8} << FrameParameters{F::Green, false, 2, 2, 1, 8}
                                                << QByteArray() << ScanStatus::BadData;
        QTest::newRow("gray after a colour") << FrameParameters{F::Blue, false, 1, 1, 1, 8} << FrameParameters{F::Gray, true, 1, 1, 1, 8}
                                             << QByteArray() << ScanStatus::BadData;
    }
    void assemblerRefusesFramesItCannotRead()
    {
        QFETCH(FrameParameters, first);
        QFETCH(FrameParameters, second);
        QFETCH(QByteArray, bytes);
        QFETCH(ScanStatus, expected);
        PageAssembler assembler;
        // Runs one frame in the order the assembler needs, begin, add, end, and returns the first
        // status that is not Good. The same bytes go with each frame.
        auto feed = [&](const FrameParameters &p) {
            ScanStatus s = assembler.beginFrame(p);
            if (s != ScanStatus::Good) return s;
            s = assembler.add(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
            return s == ScanStatus::Good ? assembler.endFrame() : s;
        };
        ScanStatus status = feed(first);
        // The second frame is sent only if the first was accepted and the row has one.
        if (status == ScanStatus::Good && second.pixelsPerLine > 0) status = feed(second);
        QCOMPARE(status, expected);
        // After a refusal there must be no image to take, not even a partly filled one.
        QVERIFY(assembler.takeImage().isNull());
    }

    // A page with no line count grows as lines come and is cut to the lines received;
    // bytes arrive split anywhere, 16-bit samples keep their high byte.
    void openEndedSixteenBitPage()
    {
        PageAssembler assembler;
        // More than 256 lines, so the line's number no longer fits in the high byte and starts
        // again from 0.
        const int lines = 300;
        // A line count of -1 means the length is not known in advance. Each line has 4 bytes for
        // two pixels of 16 bits.
        QCOMPARE(assembler.beginFrame({FrameParameters::Format::Gray, true, 4, 2, -1, 16}), ScanStatus::Good);
        QByteArray bytes;
        for (int y = 0; y < lines; ++y) {
            // The low bytes are all 255, so taking the wrong byte would show as white. The second
            // sample, 0x00ff, must give 0, which also rules out rounding up.
            const uint16_t samples[2] = {uint16_t((y % 256) << 8 | 0xff), uint16_t(0x00ff)};
            bytes.append(reinterpret_cast<const char *>(samples), 4);
        }
        // The 1200 bytes go in as 171 pieces of 7 and one of 3. Since 7 is no multiple of 2 or 4,
        // the cuts fall inside samples and lines, and the assembler has to carry the remainder
        // over.
        for (int at = 0; at < bytes.size(); at += 7)
            QCOMPARE(assembler.add(reinterpret_cast<const unsigned char *>(bytes.constData()) + at, int(std::min<qsizetype>(7, bytes.size() - at))),
                     ScanStatus::Good);
        QCOMPARE(assembler.endFrame(), ScanStatus::Good);
        const QImage page = assembler.takeImage();
        QCOMPARE(page.size(), QSize(2, lines));
        QCOMPARE(page.pixel(0, 299), qRgb(299 % 256, 299 % 256, 299 % 256));
        QCOMPARE(page.pixel(1, 150), qRgb(0, 0, 0));
    }

    void openEndedPageBeyondItsBudget()
    {
        PageAssembler assembler(1000);
        // The frame is accepted because its length is unknown, so the limit can be noticed only as
        // lines arrive.
        QCOMPARE(assembler.beginFrame({FrameParameters::Format::Gray, true, 10, 10, -1, 8}), ScanStatus::Good);
        // 101 lines of 10 pixels make 1010, one line more than the budget of 1000 allows.
        const QByteArray lines(10 * 101, '\x7f');
        QCOMPARE(assembler.add(reinterpret_cast<const unsigned char *>(lines.constData()), int(lines.size())), ScanStatus::TooLarge);
    }
};

QTEST_GUILESS_MAIN(TestScanCore)
#include "test_scan_core.moc"
