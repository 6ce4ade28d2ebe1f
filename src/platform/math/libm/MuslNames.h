/* Read before every musl maths source that fp_libm compiles. The platform's own <math.h> comes first,
   under its own names; after it, every function and table fp_libm defines is given a name of ours, so
   that neither the desktop's C library nor the browser's can stand in for one of them, and no compiler
   knows them as built-ins (no constant folding with its own library, no fusing of sin and cos). */
/* M_PI and its kin, which musl's sources use. */
#define _DEFAULT_SOURCE 1
#include <float.h>
#include <math.h>
#include <stdint.h>

/* musl marks its internal symbols hidden; in a static library of ours they are ordinary ones. */
#define hidden

/* The functions of PortableMath.h, single and double precision. */
#define sinf fp_sinf
#define cosf fp_cosf
#define tanf fp_tanf
#define asinf fp_asinf
#define acosf fp_acosf
#define atanf fp_atanf
#define atan2f fp_atan2f
#define hypotf fp_hypotf
#define cbrtf fp_cbrtf
#define expf fp_expf
#define exp2f fp_exp2f
#define logf fp_logf
#define log2f fp_log2f
#define log10f fp_log10f
#define powf fp_powf
#define sin fp_sin
#define cos fp_cos
#define tan fp_tan
#define asin fp_asin
#define acos fp_acos
#define atan fp_atan
#define atan2 fp_atan2
#define hypot fp_hypot
#define cbrt fp_cbrt
#define exp fp_exp
#define exp2 fp_exp2
#define log fp_log
#define log2 fp_log2
#define log10 fp_log10
#define pow fp_pow

/* Their kernels, error helpers and tables. */
#define __sin fp___sin
#define __cos fp___cos
#define __tan fp___tan
#define __rem_pio2 fp___rem_pio2
#define __rem_pio2_large fp___rem_pio2_large
#define __sindf fp___sindf
#define __cosdf fp___cosdf
#define __tandf fp___tandf
#define __rem_pio2f fp___rem_pio2f
#define __math_oflow fp___math_oflow
#define __math_uflow fp___math_uflow
#define __math_xflow fp___math_xflow
#define __math_divzero fp___math_divzero
#define __math_invalid fp___math_invalid
#define __math_oflowf fp___math_oflowf
#define __math_uflowf fp___math_uflowf
#define __math_xflowf fp___math_xflowf
#define __math_divzerof fp___math_divzerof
#define __math_invalidf fp___math_invalidf
#define __exp_data fp___exp_data
#define __exp2f_data fp___exp2f_data
#define __log_data fp___log_data
#define __logf_data fp___logf_data
#define __log2_data fp___log2_data
#define __log2f_data fp___log2f_data
#define __pow_log_data fp___pow_log_data
#define __powf_log2_data fp___powf_log2_data

/* Declared by musl's libm.h and by the desktop's <math.h> with other types; never defined here. */
#define __sinl fp___sinl
#define __cosl fp___cosl
#define __tanl fp___tanl
#define __rem_pio2l fp___rem_pio2l
#define __polevll fp___polevll
#define __p1evll fp___p1evll
#define __lgamma_r fp___lgamma_r
#define __lgammaf_r fp___lgammaf_r
#define __math_invalidl fp___math_invalidl
#define __expo2 fp___expo2
#define __expo2f fp___expo2f

/* Their prototypes under the new names: one musl function calls another (atan2f calls atanf), and the
   platform's <math.h> declared only the old ones. */
#include "PortableLibm.h"
