// Runs one fuzz entry point over its committed corpus and a fixed number of seeded mutations of
// it, so the suite exercises every target quickly and the same way on every run.
//   vexotune_fuzz_replay_<side> TARGET [MUTATIONS]

#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/Mutator.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<std::vector<uint8_t>> readCorpus (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    files.sort(); // by path, so the order never depends on the file system
    std::vector<std::vector<uint8_t>> inputs;
    for (const auto& file : files)
    {
        juce::MemoryBlock block;
        if (file.loadFileAsData (block))
            inputs.emplace_back ((const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize());
    }
    return inputs;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s TARGET [MUTATIONS]\n", argv[0]);
        return 2;
    }
    const auto* target = findFuzzTarget (argv[1]);
    if (target == nullptr)
    {
        std::fprintf (stderr, "no fuzz target %s in this program\n", argv[1]);
        return 2;
    }
    const int mutations = argc > 2 ? std::atoi (argv[2]) : 2000;

    // As in the other test programs: a fresh HOME, so nothing touches the user's own files.
    const auto home = juce::File::createTempFile ("vexotune-fuzz-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto corpus = readCorpus (juce::File (VEXOTUNE_FUZZ_CORPUS_DIR).getChildFile (argv[1]));
    if (corpus.empty())
    {
        std::fprintf (stderr, "no corpus for %s\n", argv[1]);
        return 1;
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (const auto& input : corpus)
        target->run (input.data(), input.size());

    Mutator mutator (20261215);
    for (int i = 0; i < mutations; ++i)
    {
        const auto input = mutator.next (corpus, 16384);
        target->run (input.data(), input.size());
    }

    std::printf ("%s: %d corpus inputs and %d mutations in %.1f s, all properties held\n", argv[1],
                 (int) corpus.size(), mutations, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
    home.deleteRecursively();
    return 0;
}
