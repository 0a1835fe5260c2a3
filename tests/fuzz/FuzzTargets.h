#pragma once

// Entry points fed with arbitrary bytes, by libFuzzer (scripts/fuzz.sh) and by the test suite's
// replay of the corpus in tests/fuzz/corpus/<name>/. Each returns 0 and aborts through
// fuzzCheck when a property of the code under test does not hold.

#include <cstddef>
#include <cstdint>

// Prints what failed and aborts when `holds` is false, so libFuzzer keeps the input.
void fuzzCheck (bool holds, const char* what);

// A host state chunk into VexotuneProcessor::setStateInformation.
int fuzzStateChunk (const uint8_t* data, size_t size);

// A user preset file (written to a temporary file) into VexotuneProcessor::loadUserPreset.
int fuzzUserPreset (const uint8_t* data, size_t size);

// A typed preset name (UTF-8) through legalPresetFileName, then saved into a temporary folder.
int fuzzPresetName (const uint8_t* data, size_t size);

// A renderer command line, one argument per line, into parseRenderOptions.
int fuzzRenderOptions (const uint8_t* data, size_t size);

// An audio file (written to a temporary file) opened and read by the renderer's reader.
int fuzzAudioFile (const uint8_t* data, size_t size);

// The entry points a program was linked with, by corpus name ("state_chunk" ...).
struct FuzzTarget
{
    const char* name;
    int (*run) (const uint8_t*, size_t);
};

// The plug-in's targets or the host's, whichever library the program links.
const FuzzTarget* findFuzzTarget (const char* name);
