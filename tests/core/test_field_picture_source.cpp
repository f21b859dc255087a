// The field view's pictures: decoded at their drawn size, the neighbours ahead of time,
// and never a picture of a file that has changed, gone or left the list.
#include "formats/image_io.h"
#include "project/field_picture_source.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace gradix;

namespace {

constexpr QSize FieldSize(800, 600);

// A quarter of the field's own size, as the view would draw it.
QSize quarter(const QSize &full)
{
    return full / 4;
}

bool writeField(const QString &path, const QColor &colour, const QSize &size = FieldSize)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return SaveImageFile(image, path).ok();
}

// The colour in the middle of a picture, within the JPEG's tolerance.
bool looks(const FieldPicture &picture, const QColor &colour)
{
    if (picture.image.isNull())
        return false;
    const QColor c = picture.image.pixelColor(picture.image.width() / 2, picture.image.height() / 2);
    return qAbs(c.red() - colour.red()) <= 6 && qAbs(c.green() - colour.green()) <= 6 && qAbs(c.blue() - colour.blue()) <= 6;
}

// Moves a file's modification time on by `seconds`, its bytes unchanged.
bool touch(const QString &path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    return file.setFileTime(modified.addSecs(seconds), QFileDevice::FileModificationTime);
}

struct Fields {
    QTemporaryDir dir;
    QStringList paths;
    QList<QColor> colours{QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200), QColor(220, 220, 40)};

    Fields()
    {
        for (int i = 0; i < colours.size(); ++i) {
            paths << dir.filePath(QStringLiteral("field%1.jpg").arg(i));
            if (!writeField(paths.last(), colours[i]))
                qFatal("cannot write a field picture");
        }
    }
};

} // namespace

class TestFieldPictureSource : public QObject {
    Q_OBJECT

private slots:
    // The current field is decoded once at its drawn size; its full size is the file's.
    void showDecodesAtDrawnSizeOnce()
    {
        Fields fields;
        FieldPictureSource source;
        source.SetDrawnSize(quarter);
        const FieldPicture first = source.Show(fields.paths[0]);
        QVERIFY(first.exists);
        QCOMPARE(first.fullSize, FieldSize);
        QCOMPARE(first.image.size(), QSize(200, 150));
        QVERIFY(first.IsReduced());
        QVERIFY(looks(first, fields.colours[0]));
        const FieldPicture again = source.Show(fields.paths[0]);
        QCOMPARE(again.image.cacheKey(), first.image.cacheKey());
        QCOMPARE(source.DecodeCount(), 1);

        // Without a drawn size the picture is whole; drawn enlarged, it is held whole too.
        FieldPictureSource whole;
        QCOMPARE(whole.Show(fields.paths[1]).image.size(), FieldSize);
        whole.SetDrawnSize([](const QSize &full) { return full * 2; });
        QCOMPARE(whole.Show(fields.paths[2]).image.size(), FieldSize);
        // Other kinds are decoded whole and rescaled to the drawn size.
        const QString bmp = fields.dir.filePath(QStringLiteral("field.bmp"));
        QVERIFY(writeField(bmp, fields.colours[3], QSize(403, 301)));
        const FieldPicture drawnBmp = source.Show(bmp);
        QCOMPARE(drawnBmp.fullSize, QSize(403, 301));
        QCOMPARE(drawnBmp.image.size(), QSize(101, 75)); // a quarter, rounded
        QVERIFY(looks(drawnBmp, fields.colours[3]));
    }

    // The next and previous fields are decoded ahead; showing them decodes nothing more.
    void neighboursShownFromMemory()
    {
        Fields fields;
        FieldPictureSource source;
        source.SetDrawnSize(quarter);
        source.Show(fields.paths[1]);
        source.Prefetch({fields.paths[2], fields.paths[0]});
        source.WaitForIdle();
        QCOMPARE(source.DecodeCount(), 3);
        QVERIFY(source.Holds(fields.paths[2]) && source.Holds(fields.paths[0]));

        const FieldPicture next = source.Show(fields.paths[2]);
        QVERIFY(looks(next, fields.colours[2]));
        QCOMPARE(next.image.size(), QSize(200, 150));
        QCOMPARE(source.DecodeCount(), 3);
        // The field left behind is the new previous one: still held, not decoded again.
        source.Prefetch({fields.paths[3], fields.paths[1]});
        source.WaitForIdle();
        QCOMPARE(source.DecodeCount(), 4);
        QVERIFY(source.Holds(fields.paths[1]) && source.Holds(fields.paths[3]));
        QVERIFY(!source.Holds(fields.paths[0]));
        source.Show(fields.paths[2]);

        // Shown before its decode has finished: the decode under way is waited for, not
        // repeated.
        source.Prefetch({fields.paths[0]});
        const FieldPicture hurried = source.Show(fields.paths[0]);
        QVERIFY(looks(hurried, fields.colours[0]));
        QCOMPARE(source.DecodeCount(), 5);
    }

    // A held picture of a file replaced on disk (other bytes, or the same size with a new
    // time) or deleted is never shown.
    void changedFilesNeverServedStale_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("replaced by another picture") << "replace";
        QTest::newRow("same bytes, new time") << "touch";
        QTest::newRow("same size, new time") << "same-size";
        QTest::newRow("deleted") << "delete";
    }

    void changedFilesNeverServedStale()
    {
        QFETCH(QString, change);
        Fields fields;
        FieldPictureSource source;
        source.SetDrawnSize(quarter);
        source.Show(fields.paths[0]);
        source.Prefetch({fields.paths[1]});
        source.WaitForIdle();
        QVERIFY(source.Holds(fields.paths[1]));
        const int decodes = source.DecodeCount();

        const QString &path = fields.paths[1];
        const QColor replacement(250, 250, 250);
        if (change == "replace") {
            QVERIFY(writeField(path, replacement, QSize(640, 480)));
        } else if (change == "touch") {
            QVERIFY(touch(path, 5));
        } else if (change == "same-size") {
            // BMP files of one size have the same length whatever their colours.
            const QString bmp = fields.dir.filePath(QStringLiteral("field.bmp"));
            QVERIFY(writeField(bmp, fields.colours[1]));
            source.Prefetch({bmp});
            source.WaitForIdle();
            QVERIFY(source.Holds(bmp));
            const qint64 size = QFileInfo(bmp).size();
            QVERIFY(writeField(bmp, replacement));
            QCOMPARE(QFileInfo(bmp).size(), size);
            QVERIFY(touch(bmp, 5));
            QVERIFY(looks(source.Show(bmp), replacement));
            return;
        } else {
            QVERIFY(QFile::remove(path));
        }

        const FieldPicture shown = source.Show(path);
        if (change == "delete") {
            QVERIFY(!shown.exists);
            QVERIFY(shown.image.isNull());
            QVERIFY(!source.Holds(path));
            return;
        }
        QCOMPARE(source.DecodeCount(), decodes + 1);
        QVERIFY(looks(shown, change == "replace" ? replacement : fields.colours[1]));
        if (change == "replace")
            QCOMPARE(shown.fullSize, QSize(640, 480));
    }

    // A file replaced while its decode ran in the background is not taken in.
    void replacedDuringPrefetchNotHeld()
    {
        Fields fields;
        FieldPictureSource source;
        source.SetDrawnSize(quarter);
        source.Show(fields.paths[0]);
        source.Prefetch({fields.paths[1]});
        QVERIFY(writeField(fields.paths[1], QColor(250, 250, 250), QSize(640, 480)));
        QVERIFY(touch(fields.paths[1], 5));
        source.WaitForIdle();
        QVERIFY(looks(source.Show(fields.paths[1]), QColor(250, 250, 250)));
    }

    // Fields removed from the list or reordered: pictures of files no longer next to the
    // current one are let go, and every path shows its own picture.
    void removedAndReorderedFields()
    {
        Fields fields;
        FieldPictureSource source;
        source.SetDrawnSize(quarter);
        source.Show(fields.paths[1]);
        source.Prefetch({fields.paths[2], fields.paths[0]});
        source.WaitForIdle();

        // Field 2 removed: the neighbours are now 3 and 0.
        source.Prefetch({fields.paths[3], fields.paths[0]});
        QVERIFY(!source.Holds(fields.paths[2]));
        source.WaitForIdle();
        // Reordered: 0 now follows 3; each path still shows its own picture.
        for (int i : {3, 0, 1}) {
            const FieldPicture shown = source.Show(fields.paths[i]);
            QVERIFY2(looks(shown, fields.colours[i]), qPrintable(fields.paths[i]));
        }
        // Everything closed: nothing held.
        source.Clear();
        QCOMPARE(source.HeldBytes(), 0);
    }

    // A larger drawing: the neighbours held at the old size are let go and decoded again;
    // the current picture stays until a covering one replaces it.
    void zoomInDecodesSharperInBackground()
    {
        Fields fields;
        FieldPictureSource source;
        source.SetDrawnSize(quarter);
        const FieldPicture small = source.Show(fields.paths[0]);
        source.Prefetch({fields.paths[1]});
        source.WaitForIdle();
        QSignalSpy sharper(&source, &FieldPictureSource::sharperPicture);

        // The same drawing again lets nothing go and decodes nothing.
        source.SetDrawnSize(quarter);
        source.WaitForIdle();
        QCOMPARE(source.DecodeCount(), 2);
        QVERIFY(source.Holds(fields.paths[1]));

        source.SetDrawnSize([](const QSize &full) { return full * 3 / 4; });
        QVERIFY(source.Holds(fields.paths[0]));
        source.WaitForIdle();
        QVERIFY(source.Holds(fields.paths[1])); // decoded again ahead, at the new size
        QCOMPARE(source.DecodeCount(), 4);
        QCOMPARE(sharper.count(), 1);
        QCOMPARE(sharper.first().first().toString(), fields.paths[0]);
        const FieldPicture current = source.Show(fields.paths[0]);
        QCOMPARE(current.image.size(), QSize(600, 450)); // past a half: decoded whole, then rescaled
        QVERIFY(looks(current, fields.colours[0]));
        QVERIFY(current.image.cacheKey() != small.image.cacheKey());
        const FieldPicture next = source.Show(fields.paths[1]);
        QCOMPARE(next.image.size(), QSize(600, 450));
        QCOMPARE(source.DecodeCount(), 4);

        // Zooming out keeps what still covers the drawing: nothing decoded.
        const int decodes = source.DecodeCount();
        source.SetDrawnSize(quarter);
        QCOMPARE(source.Show(fields.paths[1]).image.size(), QSize(600, 450));
        source.WaitForIdle();
        QCOMPARE(source.DecodeCount(), decodes);
    }

    // The budget holds: with room for two pictures of the drawn size, only the first
    // neighbour is decoded ahead.
    void budgetBoundsHeldPictures()
    {
        Fields fields;
        const qint64 onePicture = qint64(200) * 150 * 4;
        FieldPictureSource source(2 * onePicture);
        source.SetDrawnSize(quarter);
        source.Show(fields.paths[0]);
        source.Prefetch({fields.paths[1], fields.paths[2]});
        source.WaitForIdle();
        QVERIFY(source.Holds(fields.paths[1]));
        QVERIFY(!source.Holds(fields.paths[2]));
        QVERIFY(source.HeldBytes() <= 2 * onePicture);

        // The whole picture for the report is decoded apart and does not enter the budget.
        const FieldPicture whole = source.WholePicture(fields.paths[0]);
        QCOMPARE(whole.image.size(), FieldSize);
        QVERIFY(source.HeldBytes() <= 2 * onePicture);
    }
};

QTEST_GUILESS_MAIN(TestFieldPictureSource)
#include "test_field_picture_source.moc"
