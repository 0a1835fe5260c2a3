// A libFuzzer program for one entry point, named by VEXOTUNE_FUZZ_TARGET (scripts/fuzz.sh).

#include "tests/fuzz/FuzzTargets.h"

#include <cstdlib>

#define VEXOTUNE_STRINGIFY2(x) #x
#define VEXOTUNE_STRINGIFY(x) VEXOTUNE_STRINGIFY2 (x)

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size); // called by libFuzzer's main

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto* target = findFuzzTarget (VEXOTUNE_STRINGIFY (VEXOTUNE_FUZZ_TARGET));
    fuzzCheck (target != nullptr, "no such fuzz target");
    return target->run (data, size);
}
