/*
 * Checks that an exception thrown in an event handler reaches the application's reporter as text
 * while event delivery goes on, and that the splash form has the expected shape, progress bar and
 * picture. main builds a GradixApplication, and the first test casts the running instance back to
 * that type to install a reporter. The reporter is state shared through the application, so the
 * test clears it before its captured list goes out of scope. The picture tests compare a freshly
 * drawn image with the built-in one, pixel by pixel, and then with what the form's label holds.
 */
#include "app/gradix_application.h"
#include "app/splash_picture.h"
#include "app/start_form.h"
#include <QLabel>
#include <QProgressBar>
#include <QtTest>
#include <stdexcept>

using namespace gradix;

namespace {

// Throws from its event handler the first time it gets a user event; counts deliveries.
class Thrower : public QObject {
public:
    int delivered = 0;
    bool throwNext = true;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++delivered;
        // The flag drops before the throw, so one setting gives one exception and the next
        // delivery returns normally.
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error("Нет доступа к файлу /data/a.gwb");
        }
        return true;
    }
};

} // namespace

class GradixApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void exceptionFromAHandlerIsShownAndTheProgramGoesOn()
    {
        auto *app = qobject_cast<GradixApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        QStringList shown;
        app->setExceptionReporter([&shown](const QString &text) { shown << text; });

        Thrower thrower;
        QEvent first(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &first);
        QCOMPARE(shown, QStringList{QStringLiteral("Нет доступа к файлу /data/a.gwb")});

        // Posted events go through the loop's dispatch as well, and the next one arrives.
        thrower.throwNext = true;
        // postEvent takes ownership of its event, hence the heap objects; sendEvent does not, so
        // the first event could live on the stack.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&thrower, QEvent::User);
        // One sent and two posted events make 3 deliveries; only the first of each group throws,
        // so 2 texts are shown.
        QCOMPARE(thrower.delivered, 3);
        QCOMPARE(shown.size(), 2);
        app->setExceptionReporter({});
    }

    void splashShape()
    {
        TStartForm splash;
        QCOMPARE(splash.size(), QSize(400, 316));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.progressBar()->minimum(), 0);
        QCOMPARE(splash.progressBar()->maximum(), 100);
        QCOMPARE(splash.progressBar()->height(), 16);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // The bar starts right below the 300-pixel picture, and its 16 pixels fill the form's
        // height of 316.
        QCOMPARE(splash.progressBar()->geometry().top(), 300);
        for (int p : {10, 40, 45, 50, 100}) {
            splash.SetProgress(p);
            QCOMPARE(splash.Progress(), p);
        }
    }

    void splashPicture()
    {
        const QImage picture = DrawSplashPicture(GradixApplication::Title);
        QCOMPARE(picture.size(), QSize(400, 300));
        // A drawn picture, not an empty canvas: many distinct colours.
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7)
                colours.insert(picture.pixel(x, y));
        QVERIFY(colours.size() > 50);
    }

    // The splash shows the picture drawn when the program was built, by the same code:
    // it matches the picture drawn now but for a shade here and there in the letters.
    void splashShowsTheBuiltInPicture()
    {
        const QImage builtIn = BuiltInSplashPicture();
        QCOMPARE(builtIn.size(), QSize(400, 300));
        QCOMPARE(builtIn.format(), QImage::Format_RGB32);
        const QImage drawn = DrawSplashPicture(GradixApplication::Title);
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = builtIn.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                // Channel differences are summed: 4+4+4 = 12 still passes, 5+4+4 = 13 counts as
                // differing.
                if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 12)
                    ++differing;
            }
        // With 400 x 300 pixels the limit is 1200, so at most 1199 may differ.
        QVERIFY2(differing < drawn.width() * drawn.height() / 100, qPrintable(QString::number(differing)));

        TStartForm splash;
        const QLabel *picture = splash.findChild<QLabel *>(QStringLiteral("Picture"));
        QVERIFY(picture);
        // QImage equality also compares the format, so the pixmap's image is converted first.
        QCOMPARE(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32), builtIn);
    }
};

int main(int argc, char **argv)
{
    GradixApplication app(argc, argv);
    GradixApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_gradix_application.moc"
