#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/HostCallbackGate.h"
#include "engine/Parameters.h"
#include "engine/PitchShifter.h"
#include "engine/Vst3HostLink.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// One frame of the wave scope: output extremes since the previous frame and the pitch then.
struct PresetEntry;

struct ScopeFrame
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    float pitchSemitones = 0.0f;
};

class VexotuneProcessor : public juce::AudioProcessor,
                          public juce::AudioProcessorValueTreeState::Listener,
                          public juce::Timer
{
public:
    VexotuneProcessor();
    ~VexotuneProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Vexotune"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // A host's bypass (the VST3 wrapper's bypass parameter, the LV2 enable port): the input
    // delayed by the reported latency, so the track stays in time, faded in and out.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    static constexpr double bypassFadeSeconds = 0.005;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    double getTailLengthSeconds() const override { return 0.25; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override; // defined with the editor
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A host's wrapper listens through the gate, so that nothing calls back into the host from
    // inside a call the host is making.
    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return &vst3HostLink; }

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    // Reports half a grain + base delay + 2 samples to the host.
    void updateLatency();
    // A preset or a restored state is one change, not a knob being turned: reports a new latency
    // at once, on whatever thread loaded it. (An LV2 host restores state off the plug-in's
    // message thread, where the grain poll below never starts.)
    void reportLoadedLatency();
    static int latencyFor (double sampleRate, float grainMs);

    // Grain changes may arrive on any thread (the host's, the audio thread's), and nothing may be
    // posted to the message thread from there. A change on the message thread starts a timer
    // there that polls a change counter and reports the new latency once the grain has rested
    // for 300 ms, so a drag reports once; changes from other threads are picked up by that poll
    // or by the next prepareToPlay. The timer passes its clock in; tests pass their own.
    void pollLatency (double nowMs);
    static constexpr int latencyPollMs = 100;
    static constexpr double latencyRestMs = 300.0;

    static juce::String stepParameterID (int index);

    //==============================================================================
    // Preset identity and the plug-in's own parameter writes (presets/).

    // Sets one parameter to a plain value inside a host gesture; unknown IDs are ignored.
    void setParameterPlain (const juce::String& id, float plainValue);

    // Makes `newState` the parameter tree without marking the preset as edited.
    void replaceStateQuietly (const juce::ValueTree& newState);

    // Names the current preset, clears `dirty` and tells the editor and the host.
    // A programIndex of -1 leaves the factory program as it is.
    void setPresetIdentity (const juce::String& name, bool isUser, int programIndex);

    juce::String getPresetName() const;
    bool isUserPreset() const noexcept { return presetUser.load(); }

    // Factory presets: the host's program list.
    void applyFactoryPreset (int index);

    // User preset files.
    bool saveUserPreset (const juce::File& file);
    bool loadUserPreset (const juce::File& file);
    int currentEntryIndex (const std::vector<PresetEntry>& entries) const;

    // The dice.
    void randomiseRange();
    void randomiseTime();
    void randomiseSteps();
    void randomiseAll();
    void setDiceSeed (juce::int64 seed) { diceRandom.setSeed (seed); }

    std::atomic<bool> dirty { false };
    std::atomic<int> presetGeneration { 0 };
    // Counts every parameter change from any source, so an idle editor can show edits and
    // otherwise stay still.
    std::atomic<int> parameterEdits { 0 };
    std::atomic<bool> loadingState { false };

    // The value (0 = low limit, 1 = high limit) the current pattern gives a step, for the editor.
    // Not clamped: past the pattern's length UP runs above 1, DOWN and PING below 0.
    float stepDisplayValue (int index) const;

    // While no audio runs (a stopped host may stop calling), the display feeds below follow the
    // parameters instead: the pitch the current step and the wheel give once glided, the step
    // count, the step length, the intensity. Message thread, only while no blocks arrive.
    void publishRestingFeeds();

    // The shifter computes the aligned dry signal only when some of it will be heard.
    static bool needsDrySignal (float mixPercent, float smoothedMix) noexcept
    {
        return mixPercent / 100.0f < 0.9999f || smoothedMix < 0.9999f;
    }

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    HostCallbackGate hostCallbackGate { *this };
    Vst3HostLink vst3HostLink;

    // Display feeds: written by the audio thread, read by the editor.
    std::atomic<float> currentPitch { 0.0f };
    std::atomic<float> targetPitch { 0.0f };
    std::atomic<int> currentStep { 0 };
    std::atomic<int> stepCount { 8 };
    std::atomic<int> patternCycle { 0 };
    std::atomic<float> stepPhase { 0.0f };
    std::atomic<float> stepLengthMs { 250.0f };
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<bool> hostPlaying { false };
    std::atomic<float> hostBpm { 120.0f };
    std::atomic<float> currentSampleRate { 44100.0f };
    std::atomic<int> latencySamples { 0 };
    std::atomic<float> silenceSeconds { 999.0f };
    std::atomic<float> intensityScale { 1.0f };
    std::atomic<int> blockCounter { 0 };
    std::array<std::atomic<float>, numStepParameters> randomSteps;

    // Scope frames every 5 ms, for the wave scope.
    juce::AbstractFifo scopeFifo { 2048 };
    std::vector<ScopeFrame> scopeFrames;

    std::atomic<int> uiWidth { 0 };

    // Set by the editor while it exists; the FIFOs are fed only then.
    std::atomic<bool> editorOpen { false };

    // True from prepareToPlay to releaseResources. In the Standalone app, false means that no
    // audio device is running, which the editor tells the user.
    std::atomic<bool> audioPrepared { false };

    // Mono input and output of every block, at matching positions, for the time glass.
    juce::AbstractFifo audioFifo { 32768 };
    std::vector<float> inputRing;
    std::vector<float> outputRing;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // Values derived from the parameters once per block, outside the sample loop.
    struct BlockSettings
    {
        float low = -12.0f, high = 12.0f;        // the limits, smaller first
        bool automationOn = true;
        int mode = 0;
        int numSteps = 8;
        bool synced = true;
        double beats = 0.5;
        double samplesPerStep = 16.0;
        float intensity = 1.0f;
        float scaledLow = -12.0f, scaledHigh = 12.0f;
        double glideSamples = 0.0;
        float curve = 0.0f;
        float jumpThreshold = 0.1f;
        int snapMode = 1;
        float wheel = 0.0f;
        float wheelCoef = 0.0f;
        float mix = 1.0f;
        float gain = 1.0f;
        double grainSamples = 0.0;
    };

    void process (juce::AudioBuffer<float>& buffer, bool bypassed);
    static double grainSamplesFor (double rate, float grainMs);
    BlockSettings readBlockSettings (float bpm, double rate) const;
    void syncStepClock (const BlockSettings& settings, bool playing, std::optional<double> ppq);
    float stepValue (int index, int numSteps, int mode) const;
    void renderPitchTargets (const BlockSettings& settings, int numSamples);
    void publishBlockFeeds (const BlockSettings& settings, bool playing, float bpm);

    // Where a block's samples go in the editor's audio ring (two regions when it wraps).
    struct RingRegions
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    };

    // Mixes the dry signal in, applies the gain, leaves the mono output in monoBuffer and
    // returns its peak.
    float mixOutput (juce::AudioBuffer<float>& buffer, int numCh, int numSamples, const BlockSettings& settings,
                     bool bypassed);
    void feedOutputToEditor (int numSamples, bool feedEditor, const RingRegions& ring);
    // Fades the output towards the aligned dry signal while bypassed, and back.
    void applyBypass (juce::AudioBuffer<float>& buffer, int numCh, int numSamples, bool bypassed);

    std::atomic<float>* wheelValue = nullptr;
    std::atomic<float>* lowLimitValue = nullptr;
    std::atomic<float>* highLimitValue = nullptr;
    std::atomic<float>* autoValue = nullptr;
    std::atomic<float>* modeValue = nullptr;
    std::atomic<float>* stepsValue = nullptr;
    std::atomic<float>* syncValue = nullptr;
    std::atomic<float>* divisionValue = nullptr;
    std::atomic<float>* rateMsValue = nullptr;
    std::atomic<float>* glideValueParameter = nullptr;
    std::atomic<float>* snapValue = nullptr;
    std::atomic<float>* grainValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* outputValue = nullptr;
    std::atomic<float>* glideSyncValue = nullptr;
    std::atomic<float>* glidePctValue = nullptr;
    std::atomic<float>* glideCurveValue = nullptr;
    std::atomic<float>* intensityValue = nullptr;
    std::array<std::atomic<float>*, numStepParameters> stepValues {};

    PitchShifter shifter;
    std::atomic<double> preparedRate { 44100.0 }; // the shifter's rate, readable off the audio thread
    std::atomic<bool> latencyReportRequested { false }; // see updateLatency()
    std::atomic<bool> latencyReporterBusy { false };

    std::atomic<uint32_t> grainChanges { 0 }; // bumped on every grain change, from any thread
    uint32_t grainChangesSeen = 0;            // message thread only, like the two below
    double lastGrainChangeMs = 0.0;
    bool latencyPending = false;
    juce::AudioBuffer<float> dryBuffer;
    std::vector<float> ratioBuffer;
    std::vector<float> monoBuffer; // the block's mono output
    double sampleRate = 44100.0;

    double stepClock = 0.0;
    int64_t lastStepCounter = std::numeric_limits<int64_t>::min();
    bool wasPlaying = false;
    float glideValue = 0.0f, glideStart = 0.0f, glideTarget = 0.0f;
    double glidePosition = 0.0, glideLength = 0.0;
    float lastRatioPitch = 0.0f;
    float currentRatio = 1.0f;
    int64_t silenceCounter = 0;
    float smoothedWheel = 0.0f;
    float smoothedMix = 1.0f;
    float smoothedGain = 1.0f;
    float bypassAmount = 0.0f; // 0 = the effect, 1 = the aligned dry signal
    bool firstBlockSincePrepare = true;
    std::array<float, numStepParameters> randomStepValues {};
    juce::Random patternRandom;
    int scopeCountdown = 0;
    int scopeInterval = 240;
    float scopeMin = 0.0f, scopeMax = 0.0f;

    float lastTarget = 0.0f; // snapped target of the latest sample

    std::atomic<int> program { 0 };
    juce::String presetName { "Init" };
    juce::CriticalSection presetNameLock; // the name is read by the editor, set by the host or a preset
    std::atomic<bool> presetUser { false };

    juce::Random diceRandom; // the randomiser's own generator

    // Held while the plug-in itself rewrites parameters, so those writes do not set `dirty`.
    struct LoadingScope
    {
        explicit LoadingScope (std::atomic<bool>& flagToSet) : flag (flagToSet) { flag.store (true); }
        ~LoadingScope() { flag.store (false); }
        std::atomic<bool>& flag;
    };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexotuneProcessor)
};
