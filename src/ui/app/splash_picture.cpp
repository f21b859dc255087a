#include "app/splash_picture.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QResource>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace gradix {

namespace {

struct Grain {
    QPointF centre;
    int shade;
};

// Grains as the cells of a Voronoi partition of scattered centres; a pixel near the middle
// between its two nearest centres lies on a grain boundary.
QImage grainStructure(int width, int height)
{
    QRandomGenerator random(5639); // fixed: the same picture at every start
    std::vector<Grain> grains;
    for (int i = 0; i < 90; ++i)
        grains.push_back({QPointF(random.bounded(double(width)), random.bounded(double(height))),
                          150 + int(random.bounded(70))});

    // Per row the grains are visited nearest row first, and the search stops once a
    // grain's vertical distance alone exceeds the second nearest found: the same two
    // nearest grains as a full search, at a fraction of the work on the start-up path.
    std::vector<std::pair<double, const Grain *>> byRow(grains.size());
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < grains.size(); ++i) {
            const double dy = grains[i].centre.y() - y;
            byRow[i] = {dy * dy, &grains[i]};
        }
        std::sort(byRow.begin(), byRow.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            double best = std::numeric_limits<double>::max();
            double second = best;
            int shade = 0;
            for (const auto &[dy2, g] : byRow) {
                if (dy2 >= second)
                    break;
                const double dx = g->centre.x() - x;
                const double d = dx * dx + dy2;
                if (d < best) {
                    second = best;
                    best = d;
                    shade = g->shade;
                } else if (d < second) {
                    second = d;
                }
            }
            const double edge = std::sqrt(second) - std::sqrt(best);
            // Smooth dark boundaries, about two pixels wide.
            const double t = std::clamp((edge - 0.6) / 2.0, 0.0, 1.0);
            const int v = int(60 + (shade - 60) * t * t * (3 - 2 * t));
            // A cool steel tint.
            line[x] = qRgb(v * 82 / 100, v * 90 / 100, v);
        }
    }
    return image;
}


QImage DrawBackground()
{
    QImage picture = grainStructure(SplashPictureWidth, SplashPictureHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // A dark band under the title, fading out towards the edges of the picture.
    QLinearGradient band(0, 0, 0, SplashPictureHeight);
    band.setColorAt(0.0, QColor(10, 20, 40, 40));
    band.setColorAt(0.35, QColor(10, 20, 40, 200));
    band.setColorAt(0.65, QColor(10, 20, 40, 200));
    band.setColorAt(1.0, QColor(10, 20, 40, 40));
    p.fillRect(picture.rect(), band);

    // The eyepiece: a ring with a crosshair tick, to the left of the name.
    const QPointF eye(78, 140);
    p.setPen(QPen(QColor(230, 236, 245), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(eye, 34, 34);
    p.setPen(QPen(QColor(230, 236, 245, 170), 1.5));
    p.drawLine(eye + QPointF(-24, 0), eye + QPointF(24, 0));
    p.drawLine(eye + QPointF(0, -24), eye + QPointF(0, 24));
    for (int k = -2; k <= 2; ++k) {
        if (k != 0)
            p.drawLine(eye + QPointF(k * 8, -4), eye + QPointF(k * 8, 4));
    }
    p.end();
    return picture;
}

void DrawTitle(QImage &picture, const QString &title)
{
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont large(QStringLiteral("DejaVu Sans"));
    large.setPixelSize(54);
    large.setBold(true);
    large.setLetterSpacing(QFont::PercentageSpacing, 104);
    QPainterPath name;
    name.addText(QPointF(128, 160), large, QStringLiteral("Gradix"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawPath(name.translated(2, 2));
    QLinearGradient letters(0, 110, 0, 165);
    letters.setColorAt(0, QColor(255, 255, 255));
    letters.setColorAt(1, QColor(190, 210, 235));
    p.setBrush(letters);
    p.drawPath(name);

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(215, 225, 240));
    p.drawText(QRectF(128, 168, 260, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Оценка микроструктуры по эталонам"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(200, 210, 225, 220));
    p.drawText(QRectF(0, SplashPictureHeight - 24, SplashPictureWidth - 12, 18), Qt::AlignRight | Qt::AlignVCenter,
               title);
}

} // namespace

QImage DrawSplashPicture(const QString &title)
{
    QImage picture = DrawBackground();
    DrawTitle(picture, title);
    return picture;
}

QImage BuiltInSplashPicture()
{
    // Rows of 32-bit pixels (0xffRRGGBB), stored uncompressed: nothing to decode, no image
    // format plugin to look up.
    const QResource pixels(QStringLiteral(":/gradix/splash.rgb32"));
    constexpr qint64 bytes = qint64(SplashPictureWidth) * SplashPictureHeight * 4;
    if (!pixels.isValid() || pixels.compressionAlgorithm() != QResource::NoCompression || pixels.size() != bytes)
        return QImage();
    return QImage(pixels.data(), SplashPictureWidth, SplashPictureHeight, QImage::Format_RGB32);
}

} // namespace gradix
