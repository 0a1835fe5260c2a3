#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The few mutations a fuzzer starts with (bit flips, byte changes, truncations, insertions,
// deletions, duplicated runs and splices of two inputs), drawn from a seeded generator so that a
// replay meets the same inputs every time.
class Mutator
{
public:
    explicit Mutator (juce::int64 seed) : random (seed) {}

    // A variant of one of `corpus`'s inputs (one to four mutations), at most maxSize bytes long.
    std::vector<uint8_t> next (const std::vector<std::vector<uint8_t>>& corpus, size_t maxSize);

private:
    void mutateOnce (std::vector<uint8_t>& input, const std::vector<std::vector<uint8_t>>& corpus);
    size_t below (size_t limit) { return limit == 0 ? 0 : (size_t) random.nextInt64() % limit; }

    juce::Random random;
};
