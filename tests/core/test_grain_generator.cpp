#include "demo/grain_generator.h"

#include <QtTest>

#include <algorithm>
#include <vector>

using namespace gradix;

namespace {

// Pixels darker than this belong to a boundary (or an inclusion); grain interiors are
// well above it and boundary cores well below.
constexpr int BoundaryLevel = 125;

double boundaryFraction(const QImage &image)
{
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGreen(image.pixel(x, y)) < BoundaryLevel ? 1 : 0;
    return double(dark) / (double(image.width()) * image.height());
}

// Regions of light pixels, 4-connected, of at least minArea pixels: the grains a viewer
// would count. A closed boundary of 8-connected dark pixels separates them.
int countGrains(const QImage &image, int minArea)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
    std::vector<int> stack;
    int grains = 0;
    for (int start = 0; start < w * h; ++start) {
        if (seen[size_t(start)] || qGreen(image.pixel(start % w, start / w)) < BoundaryLevel)
            continue;
        int area = 0;
        stack.push_back(start);
        seen[size_t(start)] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            ++area;
            const int x = p % w, y = p / w;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto &n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                    continue;
                const int q = n[1] * w + n[0];
                if (seen[size_t(q)] || qGreen(image.pixel(n[0], n[1])) < BoundaryLevel)
                    continue;
                seen[size_t(q)] = 1;
                stack.push_back(q);
            }
        }
        if (area >= minArea)
            ++grains;
    }
    return grains;
}

} // namespace

class GrainGeneratorTest : public QObject {
    Q_OBJECT
private slots:
    void sameOptionsSamePicture()
    {
        GrainStructureOptions o;
        o.width = 320;
        o.height = 200;
        o.grainSize = 25;
        o.seed = 17;
        o.scratches = 2;
        const QImage a = GenerateGrainStructure(o);
        QCOMPARE(a.format(), QImage::Format_RGB32);
        QCOMPARE(a.size(), QSize(320, 200));
        QCOMPARE(GenerateGrainStructure(o), a);
        o.seed = 18;
        QVERIFY(GenerateGrainStructure(o) != a);
    }

    void gradesHalveTheGrainArea()
    {
        QCOMPARE(GrainSizeForGrade(128.0, 1), 128.0);
        QCOMPARE(GrainSizeForGrade(128.0, 3), 64.0);
        QCOMPARE(GrainSizeForGrade(128.0, 8), 128.0 / std::pow(2.0, 3.5));
        const double a4 = GrainSizeForGrade(100.0, 4), a5 = GrainSizeForGrade(100.0, 5);
        QVERIFY(qAbs(a5 * a5 * 2.0 - a4 * a4) < 1e-9);
    }

    void grainCountFollowsGrainSize_data()
    {
        QTest::addColumn<double>("grainSize");
        QTest::newRow("fine") << 20.0;
        QTest::newRow("medium") << 40.0;
        QTest::newRow("coarse") << 80.0;
    }
    void grainCountFollowsGrainSize()
    {
        QFETCH(double, grainSize);
        GrainStructureOptions o;
        o.width = 800;
        o.height = 600;
        o.grainSize = grainSize;
        o.seed = 5;
        const QImage image = GenerateGrainStructure(o);
        // One grain per grainSize² pixels; the grains cut by the picture's edge add about
        // one row and one column.
        const double expected = (800.0 / grainSize + 1.0) * (600.0 / grainSize + 1.0);
        const int counted = countGrains(image, int(grainSize * grainSize / 20.0));
        QVERIFY2(counted > 0.85 * expected && counted < 1.15 * expected,
                 qPrintable(QStringLiteral("%1 grains, about %2 expected").arg(counted).arg(expected)));
    }

    void lightGrainsDarkBoundaries()
    {
        GrainStructureOptions fine, coarse;
        fine.grainSize = 20;
        coarse.grainSize = 40;
        const QImage a = GenerateGrainStructure(fine);
        const QImage b = GenerateGrainStructure(coarse);
        // Boundary length per area is inversely proportional to the grain size.
        const double ratio = boundaryFraction(a) / boundaryFraction(b);
        QVERIFY2(ratio > 1.6 && ratio < 2.4, qPrintable(QString::number(ratio)));
        QVERIFY(boundaryFraction(b) > 0.02 && boundaryFraction(a) < 0.25);

        std::vector<int> greys;
        for (int y = 0; y < b.height(); y += 3)
            for (int x = 0; x < b.width(); x += 3)
                greys.push_back(qGreen(b.pixel(x, y)));
        std::sort(greys.begin(), greys.end());
        const int median = greys[greys.size() / 2];
        QVERIFY2(median > 150 && median < 225, qPrintable(QString::number(median)));
        QVERIFY(greys.front() < 90);
    }
};

QTEST_GUILESS_MAIN(GrainGeneratorTest)
#include "test_grain_generator.moc"
