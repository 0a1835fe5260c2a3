// The plug-in's own entry points: host state chunks, user preset files and typed preset names.

#include "tests/fuzz/FuzzTargets.h"
#include "tests/fuzz/FuzzText.h"
#include "tests/fuzz/ScratchFolder.h"

#include "engine/VexotuneProcessor.h"
#include "presets/UserPresets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Everything a load may change, as a host or the editor sees it.
struct Snapshot
{
    std::vector<float> normalised, plain;
    juce::String presetName;
    bool user = false, dirty = false;
    int program = 0, uiWidth = 0;

    bool operator== (const Snapshot& other) const
    {
        return normalised == other.normalised && plain == other.plain && sameIdentity (other);
    }

    // The same state up to float rounding (a value goes through text and the parameter's range).
    bool closeTo (const Snapshot& other) const
    {
        return close (normalised, other.normalised) && close (plain, other.plain) && sameIdentity (other);
    }

    // What differs, for the report of a broken property.
    juce::String differenceTo (const Snapshot& other) const
    {
        juce::String text;
        for (size_t i = 0; i < normalised.size() && i < other.normalised.size(); ++i)
            if (! juce::exactlyEqual (plain[i], other.plain[i]) || ! juce::exactlyEqual (normalised[i], other.normalised[i]))
                text << "parameter " << (int) i << ": " << plain[i] << " (" << normalised[i] << ") then "
                     << other.plain[i] << " (" << other.normalised[i] << "); ";
        if (! sameIdentity (other))
            text << "identity: " << presetName << "/" << (int) user << "/" << (int) dirty << "/" << program << "/"
                 << uiWidth << " then " << other.presetName << "/" << (int) other.user << "/" << (int) other.dirty
                 << "/" << other.program << "/" << other.uiWidth;
        return text;
    }

private:
    bool sameIdentity (const Snapshot& other) const
    {
        return presetName == other.presetName && user == other.user && dirty == other.dirty && program == other.program
            && uiWidth == other.uiWidth;
    }

    static bool close (const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (! (std::abs (a[i] - b[i]) <= 1.0e-6f * std::max (1.0f, std::abs (a[i]))))
                return false;
        return true;
    }
};

Snapshot snapshotOf (VexotuneProcessor& processor)
{
    Snapshot s;
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        s.normalised.push_back (parameter->getValue());
        s.plain.push_back (processor.parameters.getRawParameterValue (ranged->getParameterID())->load());
    }
    s.presetName = processor.getPresetName();
    s.user = processor.isUserPreset();
    s.dirty = processor.dirty.load();
    s.program = processor.getCurrentProgram();
    s.uiWidth = processor.uiWidth.load();
    return s;
}

bool parametersAreLegal (VexotuneProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        const auto value = parameter->getValue();
        const auto plain = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f || ! std::isfinite (plain) || plain < range.start
            || plain > range.end)
            return false;
    }
    return processor.getCurrentProgram() >= 0 && processor.getCurrentProgram() < processor.getNumPrograms();
}

// A few blocks of a sine through whatever was loaded: the output must stay finite.
bool playsFinite (VexotuneProcessor& processor)
{
    constexpr int blockSize = 64;
    processor.prepareToPlay (44100.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.06f * (float) (block * blockSize + i)));
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return false;
    }
    return true;
}

// One processor for the whole run, put back into the same distinctive state (no parameter at
// its default, a user preset, edited) before every input, so that a load which changes nothing
// can be told from one that resets things to their defaults.
class FuzzedProcessor
{
public:
    FuzzedProcessor()
    {
        int index = 0;
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (std::fmod (0.137f + 0.379f * (float) index++, 1.0f));
        baseline = processor.parameters.copyState();
    }

    VexotuneProcessor& reset()
    {
        processor.replaceStateQuietly (baseline.createCopy());
        processor.setPresetIdentity ("Fuzz Baseline", true, 3);
        processor.dirty.store (true);
        processor.uiWidth.store (777);
        return processor;
    }

private:
    juce::ScopedJuceInitialiser_GUI juce; // the parameter tree's timers need a message manager
    VexotuneProcessor processor;
    juce::ValueTree baseline;
};

VexotuneProcessor& freshProcessor()
{
    static FuzzedProcessor fuzzed;
    return fuzzed.reset();
}
} // namespace

int fuzzStateChunk (const uint8_t* data, size_t size)
{
    auto& processor = freshProcessor();
    const auto before = snapshotOf (processor);
    const auto generation = processor.presetGeneration.load();

    processor.setStateInformation (data, (int) size);

    if (processor.presetGeneration.load() == generation)
    {
        const auto after = snapshotOf (processor);
        fuzzCheck (after == before, ("a refused state chunk changed the state: " + before.differenceTo (after)).toRawUTF8());
        return 0;
    }

    fuzzCheck (parametersAreLegal (processor), "a state chunk left a parameter or the program out of range");
    const auto loaded = snapshotOf (processor);

    // What the host saves next must bring back the same state.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    freshProcessor().setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = snapshotOf (processor);
    fuzzCheck (restored.closeTo (loaded), ("a saved state chunk did not restore the state it was saved from: "
                                           + loaded.differenceTo (restored)).toRawUTF8());
    fuzzCheck (playsFinite (processor), "a loaded state chunk made the output non-finite");
    return 0;
}

int fuzzUserPreset (const uint8_t* data, size_t size)
{
    auto& processor = freshProcessor();
    const auto before = snapshotOf (processor);

    const auto file = fuzzScratchFolder().getChildFile ("Fuzzed.vexotune");
    fuzzCheck (file.replaceWithData (data, size), "could not write the preset file");
    const bool loaded = processor.loadUserPreset (file);
    file.deleteFile();

    if (! loaded)
    {
        const auto after = snapshotOf (processor);
        fuzzCheck (after == before, ("a refused preset file changed the state: " + before.differenceTo (after)).toRawUTF8());
        return 0;
    }

    fuzzCheck (parametersAreLegal (processor), "a preset file left a parameter out of range");
    fuzzCheck (processor.getPresetName() == "Fuzzed" && processor.isUserPreset() && ! processor.dirty.load(),
               "a loaded preset file is not named after the file");
    fuzzCheck (playsFinite (processor), "a loaded preset file made the output non-finite");
    return 0;
}

int fuzzPresetName (const uint8_t* data, size_t size)
{
    const auto typed = fuzzText (data, size);
    const auto name = legalPresetFileName (typed);
    fuzzCheck (name == legalPresetFileName (name), "a legal preset name is changed when made legal again");
    if (name.isEmpty())
        return 0;

    fuzzCheck (! name.containsAnyOf ("/\\:*?\"<>|") && ! name.startsWithChar ('~') && name.length() <= 128,
               "a legal preset name holds a character illegal in file names, a leading ~ or is too long");

    auto& processor = freshProcessor();
    const auto folder = fuzzScratchFolder().getChildFile ("Presets");
    const auto file = folder.getChildFile (name + userPresetExtension);
    fuzzCheck (file.getParentDirectory() == folder, "a legal preset name leads out of the preset folder");
    fuzzCheck (processor.saveUserPreset (file), "a preset with a legal name could not be saved");

    const auto saved = folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                              juce::File::FollowSymlinks::no);
    fuzzCheck (saved.size() == 1 && saved[0] == file && file.existsAsFile(),
               "a saved preset is not the one file in the preset folder");
    fuzzCheck (processor.getPresetName() == file.getFileNameWithoutExtension(),
               "a saved preset is not named after its file");
    fuzzCheck (folder.deleteRecursively(), "could not clear the preset folder");
    return 0;
}

const FuzzTarget* findFuzzTarget (const char* name)
{
    static const FuzzTarget targets[] = { { "state_chunk", fuzzStateChunk },
                                          { "user_preset", fuzzUserPreset },
                                          { "preset_name", fuzzPresetName } };
    for (const auto& target : targets)
        if (std::strcmp (target.name, name) == 0)
            return &target;
    return nullptr;
}
