#pragma once
#include <QImage>
#include <cstdint>

namespace gradix {

// A synthetic micrograph of an etched single-phase metal: polygonal grains (a Voronoi
// tessellation of jittered seeds, slightly warped so boundaries are not ruler-straight),
// each grain a slightly different shade of light grey, dark soft boundaries, a little
// sensor noise, uneven illumination and a few dark inclusions.
struct GrainStructureOptions {
    int width = 640;
    int height = 480;
    // The square root of the mean grain area, in pixels (one seed per grainSize² pixels).
    double grainSize = 40.0;
    // Width of a boundary line, in pixels; single boundaries vary around it.
    double boundaryWidth = 1.8;
    // Faint straight polishing scratches across the picture.
    int scratches = 0;
    uint32_t seed = 1;
};

// The picture as Format_RGB32. The same options always give the same pixels.
QImage GenerateGrainStructure(const GrainStructureOptions &options);

// The grain size of a grade on a comparison chart where the mean grain area halves from
// one grade to the next: gradeOneSize / 2^((grade - 1) / 2).
double GrainSizeForGrade(double gradeOneSize, int grade);

} // namespace gradix
