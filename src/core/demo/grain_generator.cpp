#include "demo/grain_generator.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace gradix {

namespace {

// Every random choice is a hash of the seed and a position, so the picture does not depend
// on the order pixels are computed in (rows run in parallel) nor on the standard library.
uint64_t mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t hashOf(uint32_t seed, uint32_t salt, int64_t a, int64_t b = 0)
{
    uint64_t h = mix((uint64_t(seed) << 32) ^ salt);
    h = mix(h ^ uint64_t(a));
    return mix(h ^ uint64_t(b));
}

// Uniform in [0, 1).
float unitOf(uint64_t h)
{
    return float(h >> 40) * (1.0f / 16777216.0f);
}

float smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Smooth noise in [-1, 1]: random values on a lattice, interpolated with a smoothstep.
class ValueNoise {
public:
    ValueNoise(int width, int height, float spacing, uint32_t seed, uint32_t salt)
        : m_spacing(spacing)
        , m_cols(int(std::ceil(width / spacing)) + 3)
        , m_rows(int(std::ceil(height / spacing)) + 3)
        , m_values(size_t(m_cols) * size_t(m_rows))
    {
        for (int j = 0; j < m_rows; ++j)
            for (int i = 0; i < m_cols; ++i)
                m_values[size_t(j) * size_t(m_cols) + size_t(i)] = 2.0f * unitOf(hashOf(seed, salt, i, j)) - 1.0f;
    }

    float at(float x, float y) const
    {
        const float gx = std::clamp(x / m_spacing + 1.0f, 0.0f, float(m_cols - 2));
        const float gy = std::clamp(y / m_spacing + 1.0f, 0.0f, float(m_rows - 2));
        const int i = std::min(int(gx), m_cols - 2);
        const int j = std::min(int(gy), m_rows - 2);
        const float fx = smoothstep(0.0f, 1.0f, gx - float(i));
        const float fy = smoothstep(0.0f, 1.0f, gy - float(j));
        const float *row0 = &m_values[size_t(j) * size_t(m_cols)];
        const float *row1 = row0 + m_cols;
        const float top = row0[i] + (row0[i + 1] - row0[i]) * fx;
        const float bottom = row1[i] + (row1[i + 1] - row1[i]) * fx;
        return top + (bottom - top) * fy;
    }

private:
    float m_spacing;
    int m_cols;
    int m_rows;
    std::vector<float> m_values;
};

struct Seed {
    float x = 0.0f;
    float y = 0.0f;
    float weight = 0.0f; // power-diagram weight: larger weights make larger grains
    float shade = 0.0f;  // grey level of the grain's interior
};

// One seed per cell of a square grid, placed at random inside its cell. The nearest seed
// of any point then lies in the 5 × 5 cells around the point's cell, so a pixel needs 25
// distance tests instead of one per grain.
class SeedGrid {
public:
    static constexpr int Margin = 3;

    SeedGrid(int width, int height, float cell, uint32_t seed)
        : m_cell(cell)
        , m_cols(int(std::ceil(width / cell)) + 2 * Margin)
        , m_rows(int(std::ceil(height / cell)) + 2 * Margin)
        , m_seeds(size_t(m_cols) * size_t(m_rows))
    {
        constexpr float jitter = 0.95f;
        for (int j = 0; j < m_rows; ++j) {
            for (int i = 0; i < m_cols; ++i) {
                Seed &s = m_seeds[index(i, j)];
                s.x = (float(i - Margin) + 0.5f + jitter * (unitOf(hashOf(seed, 1, i, j)) - 0.5f)) * cell;
                s.y = (float(j - Margin) + 0.5f + jitter * (unitOf(hashOf(seed, 2, i, j)) - 0.5f)) * cell;
                // Weights spread the grain sizes the way a real structure spreads them.
                const float w = unitOf(hashOf(seed, 5, i, j)) - 0.5f;
                s.weight = 0.18f * cell * cell * w;
                // Etched grains differ in shade with their orientation: most are light, a
                // few clearly darker.
                const float u = unitOf(hashOf(seed, 3, i, j));
                s.shade = 203.0f - 30.0f * u * u * u - 8.0f * unitOf(hashOf(seed, 4, i, j));
            }
        }
    }

    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    float cell() const { return m_cell; }
    size_t index(int i, int j) const { return size_t(j) * size_t(m_cols) + size_t(i); }
    const Seed &at(size_t k) const { return m_seeds[k]; }

private:
    float m_cell;
    int m_cols;
    int m_rows;
    std::vector<Seed> m_seeds;
};

struct Nearest {
    size_t grain = 0;        // seed of the grain the point lies in
    size_t neighbour = 0;    // seed across the closest boundary
    float boundaryDistance = 1e9f;
};

// `reach`: boundaries farther than this do not matter; the result then says `reach`.
Nearest locate(const SeedGrid &grid, float x, float y, float reach)
{
    const int ci = std::clamp(int(std::floor(x / grid.cell())) + SeedGrid::Margin, 2, grid.cols() - 3);
    const int cj = std::clamp(int(std::floor(y / grid.cell())) + SeedGrid::Margin, 2, grid.rows() - 3);

    size_t candidates[25];
    float e2[25]; // squared distance
    float p2[25]; // power distance: squared distance less the weight
    int n = 0;
    int best = 0;
    for (int j = cj - 2; j <= cj + 2; ++j) {
        for (int i = ci - 2; i <= ci + 2; ++i) {
            const size_t k = grid.index(i, j);
            const Seed &s = grid.at(k);
            const float dx = x - s.x;
            const float dy = y - s.y;
            candidates[n] = k;
            e2[n] = dx * dx + dy * dy;
            p2[n] = e2[n] - s.weight;
            if (p2[n] < p2[best])
                best = n;
            ++n;
        }
    }

    // The distance to the cell's edge is the distance to the nearest of the lines that
    // part the grain's seed a from its neighbours b: (p2(b) − p2(a)) / (2 |ab|). Since
    // |ab| ≤ |pa| + |pb|, a neighbour with p2(b) − p2(a) > 2 · reach · (|pa| + |pb|) lies
    // beyond reach and needs no exact distance.
    Nearest result;
    result.grain = candidates[best];
    result.neighbour = candidates[best];
    result.boundaryDistance = reach;
    const Seed &a = grid.at(result.grain);
    const float ra = std::sqrt(e2[best]);
    for (int m = 0; m < n; ++m) {
        if (m == best)
            continue;
        const float gap = p2[m] - p2[best];
        if (gap > 2.0f * reach * (ra + std::sqrt(e2[m])))
            continue;
        const Seed &b = grid.at(candidates[m]);
        const float abx = b.x - a.x;
        const float aby = b.y - a.y;
        const float d = gap / (2.0f * std::sqrt(abx * abx + aby * aby));
        if (d < result.boundaryDistance) {
            result.boundaryDistance = d;
            result.neighbour = candidates[m];
        }
    }
    return result;
}

uint32_t packRgb(float grey)
{
    const auto channel = [](float v) { return uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
    // A faint warm cast, as under a halogen lamp.
    return 0xFF000000u | (channel(grey) << 16) | (channel(grey * 0.975f) << 8) | channel(grey * 0.935f);
}

// A faint straight polishing scratch: the line n·p = offset.
struct Scratch {
    float nx = 0.0f;
    float ny = 1.0f;
    float offset = 0.0f;
    float depth = 0.0f; // grey levels
};

std::vector<Scratch> makeScratches(const GrainStructureOptions &o)
{
    std::vector<Scratch> result;
    for (int k = 0; k < o.scratches; ++k) {
        const float angle = 3.14159265f * unitOf(hashOf(o.seed, 50, k));
        Scratch sc;
        sc.nx = std::cos(angle);
        sc.ny = std::sin(angle);
        const float x = unitOf(hashOf(o.seed, 51, k)) * float(o.width);
        const float y = unitOf(hashOf(o.seed, 52, k)) * float(o.height);
        sc.offset = sc.nx * x + sc.ny * y;
        sc.depth = 7.0f + 7.0f * unitOf(hashOf(o.seed, 53, k));
        result.push_back(sc);
    }
    return result;
}

void drawInclusions(QImage &image, const GrainStructureOptions &o)
{
    const int count = std::max(1, int(double(o.width) * o.height / 60000.0));
    for (int k = 0; k < count; ++k) {
        const float cx = unitOf(hashOf(o.seed, 20, k)) * float(o.width);
        const float cy = unitOf(hashOf(o.seed, 21, k)) * float(o.height);
        const float radius = 0.8f + 1.6f * unitOf(hashOf(o.seed, 22, k));
        const int x0 = std::max(0, int(cx - radius - 2.0f));
        const int x1 = std::min(o.width - 1, int(cx + radius + 2.0f));
        const int y0 = std::max(0, int(cy - radius - 2.0f));
        const int y1 = std::min(o.height - 1, int(cy + radius + 2.0f));
        for (int y = y0; y <= y1; ++y) {
            auto *line = reinterpret_cast<uint32_t *>(image.scanLine(y));
            for (int x = x0; x <= x1; ++x) {
                const float dist = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                const float alpha = std::clamp(radius + 0.5f - dist, 0.0f, 1.0f);
                if (alpha <= 0.0f)
                    continue;
                const float grey = float(qRed(line[x]));
                line[x] = packRgb(grey + (38.0f - grey) * alpha);
            }
        }
    }
}

} // namespace

double GrainSizeForGrade(double gradeOneSize, int grade)
{
    return gradeOneSize / std::pow(2.0, (grade - 1) / 2.0);
}

QImage GenerateGrainStructure(const GrainStructureOptions &options)
{
    GrainStructureOptions o = options;
    o.width = std::max(1, o.width);
    o.height = std::max(1, o.height);
    o.grainSize = std::max(4.0, o.grainSize);
    o.boundaryWidth = std::clamp(o.boundaryWidth, 0.5, o.grainSize / 4.0);

    const float cell = float(o.grainSize);
    const SeedGrid grid(o.width, o.height, cell, o.seed);
    // Gentle waviness of the boundaries, and a slow mottling of each grain's shade.
    const ValueNoise warpX(o.width, o.height, cell * 1.3f, o.seed, 10);
    const ValueNoise warpY(o.width, o.height, cell * 1.3f, o.seed, 11);
    const ValueNoise mottle(o.width, o.height, std::max(6.0f, cell * 0.6f), o.seed, 12);
    const ValueNoise fineX(o.width, o.height, std::max(10.0f, cell * 0.3f), o.seed, 13);
    const ValueNoise fineY(o.width, o.height, std::max(10.0f, cell * 0.3f), o.seed, 14);
    const float warpAmplitude = 0.11f * cell;
    const float fineAmplitude = std::min(1.5f, 0.03f * cell);
    const std::vector<Scratch> scratches = makeScratches(o);
    const float halfWidth = 0.5f * float(o.boundaryWidth);
    // Past this distance neither a boundary line nor its shadow darkens a pixel.
    const float reach = 4.0f * (1.35f * halfWidth + 1.3f) + 1.0f;

    QImage image(o.width, o.height, QImage::Format_RGB32);
    uchar *const bits = image.bits(); // detached once, before the rows run in parallel
    const qsizetype stride = image.bytesPerLine();

    const float centreX = 0.5f * float(o.width);
    const float centreY = 0.5f * float(o.height);
    const float reach2 = centreX * centreX + centreY * centreY;

    auto renderRow = [&](int y) {
        auto *line = reinterpret_cast<uint32_t *>(bits + stride * y);
        for (int x = 0; x < o.width; ++x) {
            const float px = float(x) + 0.5f;
            const float py = float(y) + 0.5f;
            const float wx = px + warpAmplitude * warpX.at(px, py) + fineAmplitude * fineX.at(px, py);
            const float wy = py + warpAmplitude * warpY.at(px, py) + fineAmplitude * fineY.at(px, py);
            const Nearest near = locate(grid, wx, wy, reach);

            // Each boundary has its own depth and width, as etching attacks them unevenly.
            const uint64_t pair = hashOf(o.seed, 30, int64_t(std::min(near.grain, near.neighbour)),
                                         int64_t(std::max(near.grain, near.neighbour)));
            const float depth = 0.6f + 0.35f * unitOf(pair);
            const float hw = halfWidth * (0.75f + 0.6f * unitOf(mix(pair)));
            const float d = near.boundaryDistance;
            const float core = 1.0f - smoothstep(hw - 0.6f, hw + 0.6f, d);
            const float shadowWidth = hw + 1.3f;
            const float shadow = 0.2f * std::exp(-(d * d) / (2.0f * shadowWidth * shadowWidth));
            const float dark = depth * std::max(core, shadow);

            const float rx = px - centreX;
            const float ry = py - centreY;
            const float light = 1.0f - 0.11f * (rx * rx + ry * ry) / reach2 + 0.03f * (px / float(o.width) - 0.5f);

            const uint64_t h = hashOf(o.seed, 40, x, y);
            const float noise = 7.0f * (unitOf(h) + unitOf(mix(h)) - 1.0f);

            const float grain = grid.at(near.grain).shade + 3.5f * mottle.at(px, py);
            float scratch = 0.0f;
            for (const Scratch &sc : scratches) {
                const float across = std::abs(sc.nx * px + sc.ny * py - sc.offset);
                scratch += sc.depth * (1.0f - smoothstep(0.0f, 1.2f, across));
            }

            const float grey = (grain * (1.0f - 0.8f * dark) - scratch) * light + noise;
            line[x] = packRgb(grey);
        }
    };

    std::vector<int> rows(size_t(o.height));
    std::iota(rows.begin(), rows.end(), 0);
    QtConcurrent::blockingMap(rows, renderRow);

    drawInclusions(image, o);
    return image;
}

} // namespace gradix
