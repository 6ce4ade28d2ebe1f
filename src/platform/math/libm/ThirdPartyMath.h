#pragma once
// Read before every source of the libraries we compile with the game (Bullet, Recast, Detour,
// DetourCrowd), on the command line, so that none of their files changes: their calls to the C library's
// transcendental functions go to fp_libm's, and their qsort to a stable sort, whose order of equal
// elements is the same in every build. The C library's own headers come first, under their own names.

#include <math.h>
#include <stdlib.h>

#ifdef __cplusplus
#include <cmath>
#include <cstdlib>
#endif

#include "platform/math/libm/PortableLibm.h"

// Bullet's btSin, btCos, btTan, btAcos, btAsin, btAtan, btAtan2, btExp, btLog, btPow (single precision),
// Detour's dtMathCosf and dtMathSinf and everything else that names them.
#define sinf fp_sinf
#define cosf fp_cosf
#define tanf fp_tanf
#define asinf fp_asinf
#define acosf fp_acosf
#define atanf fp_atanf
#define atan2f fp_atan2f
#define expf fp_expf
#define logf fp_logf
#define powf fp_powf
#define qsort fp_stable_qsort
