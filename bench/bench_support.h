#pragma once
// Set-up shared by the benchmarks that build a working folder and a main window.
#include "prompter.h"
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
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

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    Require(file.open(QIODevice::ReadOnly), "read file");
    return file.readAll();
}

// The peak of this program's own memory in MB: VmHWM starts afresh with the program, where
// getrusage's maximum carries over the parent's from before the program started.
inline double PeakMemoryMb()
{
    qint64 peakKb = 0;
    for (const QByteArray &line : ReadAll(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmHWM:"))
            peakKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return double(peakKb) / 1024.0;
}

} // namespace gradix::bench
