#pragma once
// Set-up shared by the benchmarks that build a working folder and a main window.
#include "prompter.h"
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cmath>

namespace gradix::bench {

// Answers nothing: the timed loops never ask. An error stops the benchmark; notices (the
// warning of a field drawn above 10,000,000 pixels at its own size) are expected.
class SilentPrompter : public Prompter {
public:
    void error(const QString &text, const QString &) override { qFatal("error: %s", qPrintable(text)); }
    bool question(const QString &, const QString &) override { return false; }
    void notice(const QString &, const QString &) override {}
    void plain(const QString &, const QString &) override {}
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFiles(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QColor chooseColor(const QColor &) override { return {}; }
};

// Smooth shading with fine texture, so the JPEG is of a realistic size.
inline QImage SpecimenPicture(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(40 * std::sin(x * 0.21 + seed) * std::cos(y * 0.17));
            const int shade = (x + y) * 160 / (width + height);
            line[x] = qRgb(qBound(0, 60 + shade + grain, 255), qBound(0, 50 + shade + grain / 2, 255),
                           qBound(0, 90 + shade - grain + seed, 255));
        }
    }
    return image;
}

inline void Require(bool ok, const char *what)
{
    if (!ok)
        qFatal("bench set-up failed: %s", what);
}

} // namespace gradix::bench
