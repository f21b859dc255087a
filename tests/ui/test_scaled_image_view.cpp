#include "mainwindow/scaled_image_view.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace gradix;

namespace {

// Smooth shading, so that a correct rescale of any part is close to the same part of
// the whole rescaled picture.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x * 255 / width, y * 255 / height, (x + y) * 255 / (width + height));
    }
    return image;
}

int LargestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

class ScaledImageViewTest : public QObject {
    Q_OBJECT
private slots:
    void smallViewIsTheWholePictureRescaledSmoothly()
    {
        // Stripes one pixel wide: a nearest-pixel stretch would keep pure black or white.
        QImage stripes(400, 300, QImage::Format_RGB32);
        for (int x = 0; x < 400; ++x)
            for (int y = 0; y < 300; ++y)
                stripes.setPixel(x, y, x % 2 ? 0xffffffff : 0xff000000);
        ScaledImageView view;
        view.resize(200, 150);
        view.SetPicture(stripes);
        const QImage shown = view.RenderArea(view.rect());
        QCOMPARE(shown, stripes.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QVERIFY(qAbs(qGray(shown.pixel(100, 75)) - 128) < 20);
    }

    void largeViewRescalesWhatIsInSight()
    {
        const QImage picture = Gradient(4000, 3000);
        QScrollArea area;
        area.resize(420, 320);
        auto *view = new ScaledImageView;
        view->resize(3000, 2250);
        view->SetPicture(picture);
        area.setWidget(view);
        area.show();
        area.horizontalScrollBar()->setValue(1200);
        area.verticalScrollBar()->setValue(900);
        QCoreApplication::processEvents();

        const QImage whole = picture.scaled(3000, 2250, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const QRect &part : {QRect(1250, 950, 200, 150), QRect(0, 0, 64, 64), QRect(2936, 2186, 64, 64)}) {
            const QImage shown = view->RenderArea(part);
            QVERIFY2(LargestDifference(shown, whole.copy(part)) <= 3, qPrintable(QStringLiteral("%1,%2")
                                                                                  .arg(part.x()).arg(part.y())));
        }
    }

    void noPictureShowsTheBackground()
    {
        ScaledImageView view;
        view.resize(50, 40);
        const QImage shown = view.RenderArea(view.rect());
        QCOMPARE(shown.size(), QSize(50, 40));
        QCOMPARE(shown.pixel(10, 10), view.palette().color(view.backgroundRole()).rgb());
        view.SetPicture(Gradient(10, 10));
        view.ClearPicture();
        QVERIFY(!view.HasPicture());
    }
};

QTEST_MAIN(ScaledImageViewTest)
#include "test_scaled_image_view.moc"
