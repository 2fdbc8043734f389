#pragma once

// The one place that decides which instructions the engine's lanes are built from. Everything
// else asks these macros, so that a build takes one path through every file: SSE2 on x86-64,
// NEON on aarch64, plain per-lane C++ elsewhere or when the build asks for it
// (VELTRANE_SIMD=scalar defines VELT_SIMD_FORCE_SCALAR).
#if defined(VELT_SIMD_FORCE_SCALAR)
    #define VELT_SIMD_SCALAR 1
#elif defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #define VELT_SIMD_SSE2 1
    #include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON)
    #define VELT_SIMD_NEON 1
    #include <arm_neon.h>
#else
    #define VELT_SIMD_SCALAR 1
#endif

// Kernels for wider x86 levels are compiled for their level alone and chosen at run time, which
// needs the compiler's per-function targets and its processor query.
#if VELT_SIMD_SSE2 && (defined(__GNUC__) || defined(__clang__))
    #define VELT_SIMD_X86_LEVELS 1
#endif

namespace velt::simd
{
/** How many floats a Float4 holds: the width the grid groups its bands by. */
inline constexpr int floatLanes = 4;

/** The path this build takes, as a test or a report names it. */
#if VELT_SIMD_SSE2
inline constexpr const char* targetName = "sse2";
#elif VELT_SIMD_NEON
inline constexpr const char* targetName = "neon";
#else
inline constexpr const char* targetName = "scalar";
#endif
} // namespace velt::simd
