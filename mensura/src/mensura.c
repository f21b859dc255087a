#include "mensura.h"

#include <math.h>

/* The library is built with hidden visibility: these eight names are all it exports. */
#define MENSURA_EXPORT __attribute__((visibility("default")))
#define MENSURA_ALIAS(target) __attribute__((alias(#target), visibility("default")))

MENSURA_EXPORT float _GetPixelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    /* 32-bit differences wrap around, as the callers' integer arithmetic does; the
     * subtraction is done unsigned because signed overflow is undefined in C. */
    const float dx = (float)(int32_t)((uint32_t)x2 - (uint32_t)x1);
    const float dy = (float)(int32_t)((uint32_t)y2 - (uint32_t)y1);
    const long double extended = (long double)dx * dx + (long double)dy * dy;
    const double squared = (double)extended;
    return (float)sqrt(squared);
}

MENSURA_EXPORT float _CalcRealLine(float pixels, float scale)
{
    return pixels * scale;
}

MENSURA_EXPORT float _CalibrPixel(float pixels, float length)
{
    return length / pixels;
}

MENSURA_EXPORT int32_t _CalcExponentPart(float x)
{
    const double exponent = log10((double)x);
    /* Converting a value outside the int32_t range (or NaN) is undefined in C; give the
     * value the processor's own conversion gives for it. */
    if (!(exponent > -2147483649.0 && exponent < 2147483648.0))
        return INT32_MIN;
    return (int32_t)exponent;
}

float GetPixelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) MENSURA_ALIAS(_GetPixelLine);
float CalcRealLine(float pixels, float scale) MENSURA_ALIAS(_CalcRealLine);
float CalibrPixel(float pixels, float length) MENSURA_ALIAS(_CalibrPixel);
int32_t CalcExponentPart(float x) MENSURA_ALIAS(_CalcExponentPart);
