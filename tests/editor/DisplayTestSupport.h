#pragma once

// Shared by the display tests: a host-gesture counter and a processor that runs audio to feed
// the displays (mouse events and PNG output come from tests/support).

#include "engine/VexotuneProcessor.h"
#include "tests/support/Snapshots.h"
#include "tests/support/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace test
{
inline juce::ModifierKeys leftWith (int extraFlags)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraFlags);
}

// Counts the host gestures the plug-in opens and closes, per parameter ID.
class GestureCounter : public juce::AudioProcessorListener
{
public:
    explicit GestureCounter (VexotuneProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[idOf (index)]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[idOf (index)]; }

    int begun (const juce::String& id) const { return begins.count (id) != 0 ? begins.at (id) : 0; }
    int ended (const juce::String& id) const { return ends.count (id) != 0 ? ends.at (id) : 0; }

private:
    juce::String idOf (int index) const
    {
        const auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return parameter != nullptr ? parameter->paramID : juce::String();
    }

    VexotuneProcessor& processor;
    std::map<juce::String, int> begins, ends;
};

inline void setPlain (VexotuneProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float plain (VexotuneProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Plays `blocks` blocks of a stereo sine through the processor, as a host's audio thread would,
// so the display feeds hold what the engine really did.
inline void playTone (VexotuneProcessor& processor, int blocks, double frequency, float amplitude, int blockSize = 480)
{
    static double phase = 0.0;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // The rate prepareToPlay received: tests prepare the processor directly, without the host
    // wrapper's setRateAndBufferSizeDetails, so getSampleRate() would still read 0 here.
    const double sampleRate = processor.currentSampleRate.load();
    ASSERT_GT (sampleRate, 0.0) << "prepare the processor first";
    const double increment = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i, phase += increment)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, amplitude * (float) std::sin (phase));
        processor.processBlock (buffer, midi);
    }
}

// The displays' usual diet: a 220 Hz sine at 0.4.
inline void runAudio (VexotuneProcessor& processor, int blocks, int blockSize = 480)
{
    playTone (processor, blocks, 220.0, 0.4f, blockSize);
}

} // namespace test
