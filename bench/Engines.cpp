/*
 * Puts the whole processor, its bare pitch shifter, two pitch libraries and a plain copy behind
 * one interface, so that they can be fed the same blocks. makeEngine builds an engine, prepare
 * sizes its buffers and sets the shift, and process then replaces each block in place. The two
 * libraries give back output in amounts that differ from their input, so they share a base class
 * that queues what comes out and delivers exactly one block. No block may be longer than the size
 * given to prepare, because the buffers are not grown later.
 */
#include "bench/Engines.h"

#include "engine/ParameterIDs.h"
#include "engine/PitchShifter.h"
#include "engine/VexotuneProcessor.h"

#include <rubberband/RubberBandStretcher.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
class VexotuneEngine : public ShiftEngine
{
public:
    explicit VexotuneEngine (bool sequence) : useSequence (sequence) {}

    std::string name() const override { return useSequence ? "Vexotune (8-step pattern)" : "Vexotune"; }

    void prepare (double sampleRate, int numChannels, int blockSize, double semitones) override
    {
        const auto set = [this] (const char* id, float value) { processor.setParameterPlain (id, value); };
        namespace id = ParameterIDs;

        // In this branch the semitones argument has no effect: the step pattern alone sets the
        // shift.
        if (useSequence)
        {
            // 1/16 at 120 BPM, 8 steps over an octave, a short glide: the automation at work.
            set (id::automation, 1.0f);
            set (id::steps, 8.0f);
            set (id::division, 4.0f);
            set (id::glideSync, 1.0f);
            set (id::glidePct, 30.0f);
            set (id::snap, 2.0f);
            // The steps rise evenly from 0 to 1: step 0 gets 0, step 3 about 0.43 and step 7 gets
            // 1.
            for (int s = 0; s < 8; ++s)
                set (VexotuneProcessor::stepParameterID (s).toRawUTF8(), (float) s / 7.0f);
            set (id::wheel, 0.0f);
        }
        else
        {
            // Automation on with its default steps (all at 0 st): the wheel gives the shift,
            // unsnapped so that fractional shifts stay fractional.
            set (id::snap, 0.0f);
            set (id::wheel, (float) semitones);
        }
        set (id::grain, grainMs);

        juce::AudioProcessor::BusesLayout layout;
        // One channel gives mono and two give stereo. Input and output get the same set, and the
        // layout is settled before prepareToPlay so that the processor prepares for the right
        // channel count.
        const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
        layout.inputBuses.add (channelSet);
        layout.outputBuses.add (channelSet);
        processor.setBusesLayout (layout);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void process (float* const* channels, int numChannels, int numSamples) override
    {
        // Wraps the caller's memory: no copy, as a host hands its own buffers.
        juce::AudioBuffer<float> view (channels, numChannels, numSamples);
        processor.processBlock (view, midi);
    }

    int reportedLatency() const override { return processor.getLatencySamples(); }

    // Read only in prepare, so a value from setEngineGrain takes effect at the next prepare, not
    // in the middle of a stream.
    float grainMs = 60.0f;

private:
    bool useSequence;
    VexotuneProcessor processor;
    juce::MidiBuffer midi;
};

class ShifterEngine : public ShiftEngine
{
public:
    std::string name() const override { return "PitchShifter alone"; }

    void prepare (double sampleRate, int numChannels, int blockSize, double semitones) override
    {
        shifter.prepare (sampleRate, numChannels);
        // A grain of 60 ms, the same as VexotuneEngine's default; at 48 kHz that is 2880 samples.
        shifter.setTargetGrain (sampleRate * 0.06);
        // The shifter takes one ratio per sample, here all equal. Twelve semitones give 2, seven
        // give about 1.498. The vector holds blockSize entries, which is what limits the length of
        // a block.
        ratios.assign ((size_t) blockSize, (float) std::exp2 (semitones / 12.0));
        dry.assign ((size_t) numChannels, std::vector<float> ((size_t) blockSize));
        // These are raw pointers into dry's channel vectors, so they have to be rebuilt whenever
        // dry is reassigned.
        dryPointers.clear();
        for (auto& channel : dry)
            dryPointers.push_back (channel.data());
    }

    void process (float* const* channels, int numChannels, int numSamples) override
    {
        shifter.process (channels, dryPointers.data(), numChannels, numSamples, ratios.data(), false);
    }

    int reportedLatency() const override
    {
        // Half a grain is part of the reported delay: a grain of 2880 samples contributes 1440.
        return (int) std::lround (shifter.getBaseDelay() + 2 + shifter.getGrainLength() / 2.0);
    }

private:
    PitchShifter shifter;
    std::vector<float> ratios;
    std::vector<std::vector<float>> dry;
    std::vector<float*> dryPointers;
};

// Streams through an engine whose output count differs from its input count: a ring per
// channel makes every block return exactly as many samples as it took (zeros until output
// starts). Sized once in prepare, so the wrapper itself allocates nothing while processing.
class StreamingEngine : public ShiftEngine
{
protected:
    void resetQueues (int numChannels, int blockSize)
    {
        // Each ring holds 64 blocks and each scratch channel 8. With blocks of 512 samples that is
        // 32768 and 4096.
        const auto capacity = (size_t) blockSize * 64;
        rings.assign ((size_t) numChannels, std::vector<float> (capacity));
        scratch.assign ((size_t) numChannels, std::vector<float> ((size_t) blockSize * 8));
        readIndex = writeIndex = 0;
        started = false;
        underruns = 0;
    }

    // Appends `count` samples of every channel of `source` (channel-major pointers).
    void push (float* const* source, size_t count)
    {
        const size_t capacity = rings[0].size();
        for (size_t ch = 0; ch < rings.size(); ++ch)
            for (size_t i = 0; i < count; ++i)
                rings[ch][(writeIndex + i) % capacity] = source[ch][i];
        // Both indices count samples since the reset and are wrapped only when a ring is accessed,
        // so their difference is the number of unread samples. That number must stay within the
        // capacity, or new samples replace unread ones.
        writeIndex += count;
    }

    void deliver (float* const* channels, int numChannels, int numSamples)
    {
        // These engines hand out output in bursts that do not follow the blocks: wait for a
        // cushion of two blocks before the first output, so the stream never runs dry later.
        const size_t capacity = rings[0].size();
        const size_t ready = writeIndex - readIndex;
        // Once set, this stays set until resetQueues, so a later shortage does not bring the
        // waiting period back. With blocks of 512 samples, output starts when 1024 are ready.
        started = started || ready >= (size_t) numSamples * 2;
        // Number of zeros to put at the front of the block. Before the start it is the whole
        // block; afterwards it is only the shortfall, so 400 ready samples for a block of 512 give
        // 112 zeros followed by the 400.
        const auto silent = ! started ? (size_t) numSamples
                                      : ((size_t) numSamples > ready ? (size_t) numSamples - ready : 0);
        underruns += started && silent > 0 ? 1 : 0;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            std::fill (channels[ch], channels[ch] + silent, 0.0f);
            for (size_t i = silent; i < (size_t) numSamples; ++i)
                channels[ch][i] = rings[(size_t) ch][(readIndex + i - silent) % capacity];
        }
        // Only samples really delivered are consumed. While the stream is waiting this adds 0, so
        // the cushion keeps growing.
        readIndex += (size_t) numSamples - silent;
    }

    std::vector<std::vector<float>> rings;
    std::vector<std::vector<float>> scratch;
    size_t readIndex = 0, writeIndex = 0;
    bool started = false;
    int underruns = 0; // blocks that found the stream dry after it started (should stay 0)
};

class RubberBandEngine : public StreamingEngine
{
public:
    explicit RubberBandEngine (bool finer) : useFiner (finer) {}

    std::string name() const override { return useFiner ? "Rubber Band R3 (finer)" : "Rubber Band R2 (faster)"; }

    void prepare (double sampleRate, int numChannels, int blockSize, double semitones) override
    {
        using RB = RubberBand::RubberBandStretcher;
        const RB::Options options = RB::OptionProcessRealTime
                                  | (useFiner ? RB::OptionEngineFiner : RB::OptionEngineFaster);
        // The time ratio of 1.0 keeps the duration unchanged, so only the pitch scale acts: an
        // octave up is 2, an octave down 0.5.
        stretcher = std::make_unique<RB> ((size_t) sampleRate, (size_t) numChannels, options, 1.0,
                                          std::exp2 (semitones / 12.0));
        // Rubber Band wants to know the largest block before processing starts, so that it can
        // size its buffers ahead.
        stretcher->setMaxProcessSize ((size_t) blockSize);
        resetQueues (numChannels, blockSize);
        pointers.assign ((size_t) numChannels, nullptr);
    }

    void process (float* const* channels, int numChannels, int numSamples) override
    {
        stretcher->process (channels, (size_t) numSamples, false);

        // Drains everything that is ready, in pieces no larger than scratch. The test is for more
        // than 0 because available() can also return a negative value.
        for (int available = stretcher->available(); available > 0; available = stretcher->available())
        {
            const auto n = (size_t) std::min (available, (int) scratch[0].size());
            for (int ch = 0; ch < numChannels; ++ch)
                pointers[(size_t) ch] = scratch[(size_t) ch].data();
            // retrieve fills scratch and returns how many samples it wrote before push runs, so
            // push copies just that many.
            push (pointers.data(), stretcher->retrieve (pointers.data(), n));
        }
        deliver (channels, numChannels, numSamples);
    }

    int reportedLatency() const override { return (int) stretcher->getStartDelay(); }

private:
    bool useFiner;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    std::vector<float*> pointers;
};

class SoundTouchEngine : public StreamingEngine
{
public:
    std::string name() const override { return "SoundTouch"; }

    void prepare (double sampleRate, int numChannels, int blockSize, double semitones) override
    {
        touch = std::make_unique<soundtouch::SoundTouch>();
        touch->setSampleRate ((unsigned) sampleRate);
        touch->setChannels ((unsigned) numChannels);
        touch->setPitchSemiTones (semitones);
        // Room for 8 blocks of frames, the same number that each scratch channel holds. With 512
        // samples and 2 channels that is 8192 floats.
        interleaved.assign ((size_t) (blockSize * numChannels * 8), 0.0f);
        resetQueues (numChannels, blockSize);
        pointers.assign ((size_t) numChannels, nullptr);
    }

    void process (float* const* io, int numChannels, int numSamples) override
    {
        // SoundTouch works on interleaved frames, so sample i of channel ch sits at i *
        // numChannels + ch. The counts passed to it are frames, not single floats.
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                interleaved[(size_t) (i * numChannels + ch)] = io[ch][i];
        touch->putSamples (interleaved.data(), (unsigned) numSamples);

        const auto capacity = (unsigned) scratch[0].size();
        // The input buffer is reused for output, since putSamples has already taken its contents.
        // The loop ends when a call returns 0, and each portion is split into channels and queued
        // before the next one overwrites it.
        for (unsigned got = touch->receiveSamples (interleaved.data(), capacity); got > 0;
             got = touch->receiveSamples (interleaved.data(), capacity))
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                for (unsigned i = 0; i < got; ++i)
                    scratch[(size_t) ch][i] = interleaved[(size_t) i * (size_t) numChannels + (size_t) ch];
                pointers[(size_t) ch] = scratch[(size_t) ch].data();
            }
            push (pointers.data(), got);
        }

        deliver (io, numChannels, numSamples);
    }

    int reportedLatency() const override { return touch->getSetting (SETTING_INITIAL_LATENCY); }

private:
    std::unique_ptr<soundtouch::SoundTouch> touch;
    std::vector<float> interleaved;
    std::vector<float*> pointers;
};

class CopyEngine : public ShiftEngine
{
public:
    std::string name() const override { return "copy (floor)"; }

    void prepare (double, int numChannels, int blockSize, double) override
    {
        spare.assign ((size_t) numChannels, std::vector<float> ((size_t) blockSize));
    }

    void process (float* const* channels, int numChannels, int numSamples) override
    {
        // Copies each channel out and back again, so the audio is unchanged and the engine does no
        // work beyond moving memory.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            std::memcpy (spare[(size_t) ch].data(), channels[ch], sizeof (float) * (size_t) numSamples);
            std::memcpy (channels[ch], spare[(size_t) ch].data(), sizeof (float) * (size_t) numSamples);
        }
    }

    int reportedLatency() const override { return 0; }

private:
    std::vector<std::vector<float>> spare;
};
} // namespace

// The caller owns the new engine and must prepare it before use. A value outside the enum gives a
// null pointer.
std::unique_ptr<ShiftEngine> makeEngine (EngineKind kind)
{
    switch (kind)
    {
        case EngineKind::vexotune:         return std::make_unique<VexotuneEngine> (false);
        case EngineKind::vexotuneSequence: return std::make_unique<VexotuneEngine> (true);
        case EngineKind::pitchShifter:     return std::make_unique<ShifterEngine>();
        case EngineKind::rubberBandFaster: return std::make_unique<RubberBandEngine> (false);
        case EngineKind::rubberBandFiner:  return std::make_unique<RubberBandEngine> (true);
        case EngineKind::soundTouch:       return std::make_unique<SoundTouchEngine>();
        case EngineKind::copy:             return std::make_unique<CopyEngine>();
    }
    return nullptr;
}

std::vector<EngineKind> comparedEngines()
{
    return { EngineKind::vexotune, EngineKind::rubberBandFaster, EngineKind::rubberBandFiner, EngineKind::soundTouch };
}

void setEngineGrain (ShiftEngine& engine, float milliseconds)
{
    if (auto* ours = dynamic_cast<VexotuneEngine*> (&engine))
        ours->grainMs = milliseconds;
}
