#pragma once
/* The functions of fp_libm: musl's src/math compiled into both builds under names of ours (MuslNames.h
   gives the list). Game and engine code reaches them through platform/math/PortableMath.h; the libraries
   we compile from source, through ThirdPartyMath.h. Usable from C and C++. */

#include <stddef.h>

#ifdef __cplusplus
#define FP_LIBM_NOEXCEPT noexcept
extern "C" {
#else
#define FP_LIBM_NOEXCEPT
#endif

float fp_sinf(float x) FP_LIBM_NOEXCEPT;
float fp_cosf(float x) FP_LIBM_NOEXCEPT;
float fp_tanf(float x) FP_LIBM_NOEXCEPT;
float fp_asinf(float x) FP_LIBM_NOEXCEPT;
float fp_acosf(float x) FP_LIBM_NOEXCEPT;
float fp_atanf(float x) FP_LIBM_NOEXCEPT;
float fp_atan2f(float y, float x) FP_LIBM_NOEXCEPT;
float fp_hypotf(float x, float y) FP_LIBM_NOEXCEPT;
float fp_cbrtf(float x) FP_LIBM_NOEXCEPT;
float fp_expf(float x) FP_LIBM_NOEXCEPT;
float fp_exp2f(float x) FP_LIBM_NOEXCEPT;
float fp_logf(float x) FP_LIBM_NOEXCEPT;
float fp_log2f(float x) FP_LIBM_NOEXCEPT;
float fp_log10f(float x) FP_LIBM_NOEXCEPT;
float fp_powf(float x, float y) FP_LIBM_NOEXCEPT;

double fp_sin(double x) FP_LIBM_NOEXCEPT;
double fp_cos(double x) FP_LIBM_NOEXCEPT;
double fp_tan(double x) FP_LIBM_NOEXCEPT;
double fp_asin(double x) FP_LIBM_NOEXCEPT;
double fp_acos(double x) FP_LIBM_NOEXCEPT;
double fp_atan(double x) FP_LIBM_NOEXCEPT;
double fp_atan2(double y, double x) FP_LIBM_NOEXCEPT;
double fp_hypot(double x, double y) FP_LIBM_NOEXCEPT;
double fp_cbrt(double x) FP_LIBM_NOEXCEPT;
double fp_exp(double x) FP_LIBM_NOEXCEPT;
double fp_exp2(double x) FP_LIBM_NOEXCEPT;
double fp_log(double x) FP_LIBM_NOEXCEPT;
double fp_log2(double x) FP_LIBM_NOEXCEPT;
double fp_log10(double x) FP_LIBM_NOEXCEPT;
double fp_pow(double x, double y) FP_LIBM_NOEXCEPT;

/* qsort's contract, but elements that compare equal keep their order: the C libraries order ties each
   their own way, and a navigation mesh baked from the same input must come out the same everywhere.
   Allocates a buffer of n * size bytes for runs longer than a few elements; without memory, falls back
   to an insertion sort (slow, same order). */
void fp_stable_qsort(void* base, size_t n, size_t size,
                     int (*compare)(const void*, const void*)) FP_LIBM_NOEXCEPT;

#ifdef __cplusplus
}
#endif
