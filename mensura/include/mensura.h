/* Mensura: measurement functions for programs that work with calibrated pictures.
 *
 * All reals are IEEE single precision, all integers signed 32-bit. The functions keep no
 * state and may be called from any thread at any time.
 *
 * Each function is exported twice: under the underscore name that programs binding by
 * name look up (_GetPixelLine and so on), and under its plain name. Both names are the
 * same function. */
#ifndef MENSURA_H
#define MENSURA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The Euclidean length, in pixels, of the segment from (x1, y1) to (x2, y2). The
 * differences are formed as 32-bit integers (wrapping), then taken to single precision;
 * the sum of their squares is formed in extended precision and rounded to double before
 * the square root. */
float _GetPixelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

/* pixels * scale: a real length from a length in pixels and a scale in units per pixel. */
float _CalcRealLine(float pixels, float scale);

/* length / pixels: a scale in units per pixel from a length in pixels and the real
 * length it represents. A zero pixel length is not checked: the result is an infinity,
 * or NaN when the length is zero too. */
float _CalibrPixel(float pixels, float length);

/* The base-10 logarithm of x truncated toward zero (not floored): 250 gives 2, 0.5 gives 0,
 * 0.05 gives -1. Where the logarithm has no finite value (x <= 0, infinities, NaN) the
 * result is INT32_MIN. */
int32_t _CalcExponentPart(float x);

float GetPixelLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
float CalcRealLine(float pixels, float scale);
float CalibrPixel(float pixels, float length);
int32_t CalcExponentPart(float x);

#ifdef __cplusplus
}
#endif

#endif /* MENSURA_H */
