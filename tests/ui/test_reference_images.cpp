// The reference images dialog on the current scale of a real standard.
#include "dialog_script.h"
#include "folder_snapshot.h"
#include "scripted_prompter.h"

#include "dialogs/ad_image_form.h"
#include "formats/image_io.h"
#include "standards/standard_container.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace gradix;

namespace {

QImage Picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A standard "S" with one scale "k", the dialog over it, and a folder of picture files
// to add from.
struct Bench {
    QTemporaryDir dir;
    QString folder;
    QString sources;
    StandardContainer store;
    ScriptedPrompter prompter;
    TAdImageForm form;

    Bench()
    {
        folder = dir.path() + QStringLiteral("/Stencil/");
        sources = dir.path() + QStringLiteral("/pictures/");
        QDir().mkpath(folder);
        QDir().mkpath(sources);
        store.SetFolder(folder);
        [&] {
            QVERIFY(store.NewStandard(QStringLiteral("S"), QStringLiteral("Стандарт")));
            QVERIFY(store.AddScale(QStringLiteral("k"), QStringLiteral("Шкала"), 1.0f, LengthUnit::Micrometre, 100));
        }();
        form.SetStore(&store, &prompter);
    }

    QString Source(const QString &name, int width = 40, int height = 30, QColor colour = Qt::gray)
    {
        const QString path = sources + name;
        const Outcome saved = SaveImageFile(Picture(width, height, colour), path);
        if (!saved) qWarning("%s", qPrintable(saved.message()));
        return path;
    }

    QString ScaleFile(const QString &name) const { return folder + QStringLiteral("S/k/") + name; }

    // Adds the given files through "Добавить"; `messages` queues the prompts that follow
    // the file choice.
    void Add(const QStringList &files, const std::function<void()> &messages = {})
    {
        prompter.expectOpenFiles(files, QStringLiteral("Открыть изображение"));
        if (messages) messages();
        form.AddButtonClick();
    }

    QStringList ListedNames() const
    {
        QStringList names;
        for (int i = 0; i < form.ImageList()->count(); ++i) names << form.ImageList()->item(i)->text();
        return names;
    }
    QStringList StoredNames() const
    {
        QStringList names;
        for (int j = 0; j < store.GetImageCount(0); ++j) names << store.GetImageName(0, j);
        return names;
    }
    int CurrentImage() const
    {
        int scale = 0;
        int image = 0;
        store.GetCurrentIndices(scale, image);
        return image;
    }

    void VerifyPrompts()
    {
        QVERIFY2(prompter.problems().isEmpty(), qPrintable(prompter.problems().join(QLatin1Char('\n'))));
    }
};

int BitsPerPixel(const QString &bmp)
{
    QFile file(bmp);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray header = file.read(30);
    return header.size() < 30 ? -1 : int(uchar(header[28])) | (int(uchar(header[29])) << 8);
}

} // namespace

class ReferenceImagesTest : public QObject {
    Q_OBJECT
private slots:
    void addingAJpegAndABitmapStoresBothAsBitmaps()
    {
        Bench b;
        b.form.FormShow();
        QVERIFY(b.form.ImageList()->isHidden());
        QVERIFY(!b.form.DelButton()->isEnabled());
        QVERIFY(b.form.sImage()->isHidden());

        b.Add({b.Source(QStringLiteral("1.jpg"), 600, 300, Qt::red), b.Source(QStringLiteral("2.bmp"), 100, 50, Qt::blue)});
        b.VerifyPrompts();
        QCOMPARE(b.ListedNames(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(b.form.ImageList()->currentIndex().row(), 1);
        QVERIFY(!b.form.ImageList()->isHidden());
        QCOMPARE(b.CurrentImage(), 1);
        QVERIFY(b.form.DelButton()->isEnabled());
        QCOMPARE(BitsPerPixel(b.ScaleFile(QStringLiteral("1.bmp"))), 24);
        QCOMPARE(BitsPerPixel(b.ScaleFile(QStringLiteral("2.bmp"))), 24);
        const QImage first = LoadImageFile(b.ScaleFile(QStringLiteral("1.bmp")));
        QCOMPARE(first.size(), QSize(600, 300));
        QVERIFY(qRed(first.pixel(300, 150)) > 200);

        // Image 2 (100 × 50) is enlarged to 300 × 150 and centred in the 309-pixel panel.
        QVERIFY(!b.form.sImage()->isHidden());
        QCOMPARE(b.form.sImage()->geometry(), QRect(4, 79, 300, 150));
        QCOMPARE(b.form.sImage()->pixmap().size(), QSize(300, 150));
        QVERIFY(qBlue(b.form.sImage()->pixmap().toImage().pixel(150, 75)) > 200);

        // Choosing image 1 (600 × 300) shows it at 300 × 150 as well.
        b.form.ImageList()->setCurrentRow(0);
        QCOMPARE(b.CurrentImage(), 0);
        QVERIFY(qRed(b.form.sImage()->pixmap().toImage().pixel(150, 75)) > 200);
    }

    void aTakenNameIsSkippedWithItsPathAsCaption()
    {
        Bench b;
        b.Add({b.Source(QStringLiteral("1.bmp"))});
        const QString again = b.Source(QStringLiteral("1.jpg"));
        const QString other = b.Source(QStringLiteral("2.jpg"));
        b.Add({again, other}, [&] {
            b.prompter.expectNotice(QStringLiteral("Изображение с таким именем уже существует!"), again);
        });
        b.VerifyPrompts();
        QCOMPARE(b.StoredNames(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }

    void unreadableOrUnusableFilesAreSkippedAndTheOthersAdded()
    {
        Bench b;
        const QString broken = b.sources + QStringLiteral("broken.bmp");
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BM this is no bitmap");
        }
        const QString missing = b.sources + QStringLiteral("missing.jpg");
        const QString text = b.sources + QStringLiteral("notes.txt");
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("text");
        }
        // "..bmp" has the stem ".", which cannot be a file name.
        const QString dotStem = b.Source(QStringLiteral("..bmp"));
        const QString good = b.Source(QStringLiteral("3.bmp"));
        b.Add({broken, missing, text, dotStem, good}, [&] {
            b.prompter.expectError(QStringLiteral("«broken.bmp»"), QStringLiteral("Ошибка"))
                .expectError(QStringLiteral("«missing.jpg»"), QStringLiteral("Ошибка"))
                .expectError(QStringLiteral("«notes.txt»"), QStringLiteral("Ошибка"))
                .expectError(dotStem, QStringLiteral("Ошибка"));
        });
        b.VerifyPrompts();
        QCOMPARE(b.StoredNames(), QStringList{QStringLiteral("3")});
        QCOMPARE(QDir(b.folder + QStringLiteral("S/k")).entryList(QDir::Files), QStringList{QStringLiteral("3.bmp")});
    }

    void moving_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("selected");
        const QStringList same{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("third up") << 3 << 2 << -1 << QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")} << 1;
        QTest::newRow("first down") << 3 << 0 << +1 << QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")} << 1;
        QTest::newRow("first up") << 3 << 0 << -1 << same << 0;
        QTest::newRow("last down") << 3 << 2 << +1 << same << 2;
        QTest::newRow("single up") << 1 << 0 << -1 << QStringList{QStringLiteral("1")} << 0;
        QTest::newRow("single down") << 1 << 0 << +1 << QStringList{QStringLiteral("1")} << 0;
    }
    void moving()
    {
        QFETCH(int, images);
        QFETCH(int, current);
        QFETCH(int, step);
        QFETCH(QStringList, order);
        QFETCH(int, selected);
        Bench b;
        QStringList files;
        for (int i = 1; i <= images; ++i) files << b.Source(QStringLiteral("%1.bmp").arg(i));
        b.Add(files);
        b.form.ImageList()->setCurrentRow(current);
        const auto before = FolderSnapshot(b.dir.path());
        if (step < 0)
            b.form.RePozitionUp()->click();
        else
            b.form.RePozitionDown()->click();
        QCOMPARE(b.ListedNames(), order);
        QCOMPARE(b.StoredNames(), order);
        QCOMPARE(b.form.ImageList()->currentIndex().row(), selected);
        QCOMPARE(b.CurrentImage(), selected);
        QCOMPARE(FolderSnapshot(b.dir.path()), before);
        b.VerifyPrompts();
    }

    void deletingAsksAndRemovesThePicture()
    {
        Bench b;
        b.Add({b.Source(QStringLiteral("1.bmp"), 40, 30, Qt::red), b.Source(QStringLiteral("2.bmp")),
               b.Source(QStringLiteral("3.bmp"))});
        b.form.ImageList()->setCurrentRow(1);

        b.prompter.expectQuestion(QStringLiteral("Удалить эталон 2?"), QStringLiteral("Удаление эталона"), false);
        b.form.DelButtonClick();
        QVERIFY(QFileInfo::exists(b.ScaleFile(QStringLiteral("2.bmp"))));
        QCOMPARE(b.StoredNames().size(), 3);

        b.prompter.expectQuestion(QStringLiteral("Удалить эталон 2?"), QStringLiteral("Удаление эталона"), true);
        b.form.DelButtonClick();
        QVERIFY(!QFileInfo::exists(b.ScaleFile(QStringLiteral("2.bmp"))));
        QCOMPARE(b.ListedNames(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        QCOMPARE(b.form.ImageList()->currentIndex().row(), 0);
        QCOMPARE(b.CurrentImage(), 0);
        QVERIFY(qRed(b.form.sImage()->pixmap().toImage().pixel(100, 100)) > 200);
        b.VerifyPrompts();

        // A picture already gone: only its name is removed.
        QVERIFY(QFile::remove(b.ScaleFile(QStringLiteral("1.bmp"))));
        b.prompter.expectQuestion(QStringLiteral("Удалить эталон 1?"), QStringLiteral("Удаление эталона"), true)
            .expectQuestion(QStringLiteral("Удалить эталон 3?"), QStringLiteral("Удаление эталона"), true);
        b.form.DelButtonClick();
        QCOMPARE(b.ListedNames(), QStringList{QStringLiteral("3")});
        b.form.DelButtonClick();
        QVERIFY(b.form.ImageList()->isHidden());
        QVERIFY(b.form.sImage()->isHidden());
        QVERIFY(!b.form.DelButton()->isEnabled());
        QCOMPARE(b.form.PanelRef()->text(), QStringLiteral("НЕТ ИЗОБРАЖЕНИЯ"));
        QCOMPARE(b.store.GetImageCount(0), 0);
        QVERIFY(QDir(b.folder + QStringLiteral("S/k")).entryList(QDir::Files).isEmpty());
        b.VerifyPrompts();
    }

    void aScaleHoldsAtMost100Images()
    {
        Bench b;
        // 97 names already listed (their pictures are not needed for this).
        for (int i = 0; i < 97; ++i) QVERIFY(b.store.AppendImage(QStringLiteral("old%1").arg(i)));
        QStringList files;
        for (int i = 1; i <= 6; ++i) files << b.Source(QStringLiteral("n%1.bmp").arg(i));
        // The first new file clashes with nothing; one clash in between does not take a place.
        QVERIFY(b.store.AppendImage(QStringLiteral("n2")));
        b.Add(files, [&] {
            b.prompter.expectNotice(QStringLiteral("Изображение с таким именем уже существует!"), files[1])
                .expectError(QStringLiteral("Не добавлено файлов: 3."), QStringLiteral("Ошибка"));
        });
        b.VerifyPrompts();
        QCOMPARE(b.store.GetImageCount(0), 100);
        QCOMPARE(b.StoredNames().mid(97), (QStringList{QStringLiteral("n2"), QStringLiteral("n1"), QStringLiteral("n3")}));
        QVERIFY(!QFileInfo::exists(b.ScaleFile(QStringLiteral("n4.bmp"))));
        QVERIFY(!b.form.AddButton()->isEnabled());
        QCOMPARE(b.form.ImageList()->currentIndex().row(), 99);

        b.prompter.expectQuestion(QStringLiteral("Удалить эталон n3?"), QStringLiteral("Удаление эталона"), true);
        b.form.DelButtonClick();
        QVERIFY(b.form.AddButton()->isEnabled());
        b.VerifyPrompts();
    }

    void closingTheDialogAlwaysWritesTheStandard()
    {
        Bench b;
        DialogScript<TAdImageForm> script;
        QString shownStand;
        QStringList shownNames;
        QVERIFY(QFile::remove(b.store.StandardFilePath()));
        b.Add({b.Source(QStringLiteral("1.bmp")), b.Source(QStringLiteral("2.bmp"))});
        script.accept([&](TAdImageForm &f) {
            shownStand = f.Stand()->text();
            for (int i = 0; i < f.ImageList()->count(); ++i) shownNames << f.ImageList()->item(i)->text();
            f.ImageList()->setCurrentRow(0);
            f.RePozitionDown()->click();
        });
        QVERIFY(RunReferenceImages(b.form, b.store, b.prompter, QStringLiteral("Стандарт"), QStringLiteral("Шкала"),
                                   script.show()));
        QVERIFY(script.done());
        QCOMPARE(shownStand, QStringLiteral("Стандарт"));
        QCOMPARE(shownNames, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        StandardContainer reloaded;
        reloaded.SetFolder(b.folder);
        QVERIFY(reloaded.LoadStandard(b.store.StandardFilePath()));
        QCOMPARE(reloaded.GetImageName(0, 0), QStringLiteral("2"));
        QCOMPARE(reloaded.GetImageName(0, 1), QStringLiteral("1"));
        QCOMPARE(reloaded.Scale(0).CurrentImage, 1);

        // Without any change the file is written all the same.
        QVERIFY(QFile::remove(b.store.StandardFilePath()));
        script.cancel();
        QVERIFY(RunReferenceImages(b.form, b.store, b.prompter, QString(), QString(), script.show()));
        QVERIFY(QFileInfo::exists(b.store.StandardFilePath()));
        b.VerifyPrompts();
    }

    void nothingToEditWithoutAScale()
    {
        QTemporaryDir dir;
        StandardContainer store;
        store.SetFolder(dir.path() + QLatin1Char('/'));
        QVERIFY(store.NewStandard(QStringLiteral("S"), QString()));
        ScriptedPrompter prompter;
        TAdImageForm form;
        DialogScript<TAdImageForm> script;
        QVERIFY(!RunReferenceImages(form, store, prompter, QString(), QString(), script.show()));
        QCOMPARE(script.shown(), 0);
    }
};

QTEST_MAIN(ReferenceImagesTest)
#include "test_reference_images.moc"
