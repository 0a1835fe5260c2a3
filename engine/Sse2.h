#pragma once

// SSE2 is part of every x86-64 processor; elsewhere the plain loops beside each SSE2 path
// are compiled instead.
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #define VEXOTUNE_SSE2 1
 #include <emmintrin.h>
#else
 #define VEXOTUNE_SSE2 0
#endif
