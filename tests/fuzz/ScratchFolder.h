#pragma once

#include <juce_core/juce_core.h>

// A temporary folder of the run's own for the files the targets write, removed with everything in
// it when the run ends (a static JUCE TemporaryFile would leave a folder behind).
inline juce::File fuzzScratchFolder()
{
    struct Folder
    {
        const juce::File file = juce::File::createTempFile ("vexotune-fuzz");
        Folder() { file.createDirectory(); }
        ~Folder() { file.deleteRecursively(); }
    };
    static const Folder folder;
    return folder.file;
}
