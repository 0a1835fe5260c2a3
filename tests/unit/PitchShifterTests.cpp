#include "engine/PitchShifter.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/unit/PlainPitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// Runs a mono signal through the shifter in 512-sample blocks at a fixed ratio.
struct MonoRun
{
    std::vector<float> output, dry;
};

MonoRun runMono (PitchShifter& shifter, const std::vector<float>& input, float ratio, bool needDry = true)
{
    MonoRun run { input, std::vector<float> (input.size()) };
    std::vector<float> ratios (512, ratio);

    for (size_t start = 0; start < input.size(); start += 512)
    {
        const auto n = (int) std::min<size_t> (512, input.size() - start);
        float* io[] = { run.output.data() + start };
        float* dry[] = { run.dry.data() + start };
        shifter.process (io, dry, 1, n, ratios.data(), needDry);
    }
    return run;
}

TEST (PitchShifter, SizesFollowTheSampleRate)
{
    struct SizeCase { double rate; int base, quarter, buffer; };
    for (const auto& c : { SizeCase { 44100, 353, 88, 32768 }, SizeCase { 48000, 384, 96, 32768 },
                           SizeCase { 96000, 768, 192, 65536 }, SizeCase { 192000, 1536, 384, 131072 } })
    {
        PitchShifter shifter;
        shifter.prepare (c.rate, 2);
        EXPECT_EQ (shifter.getBaseDelay(), c.base) << c.rate;
        EXPECT_EQ (shifter.getFineWindow(), c.base) << c.rate;
        EXPECT_EQ (shifter.getQuarterWindow(), c.quarter) << c.rate;
        EXPECT_EQ (shifter.getBufferSize(), c.buffer) << c.rate;
        EXPECT_DOUBLE_EQ (shifter.getGrainLength(), c.rate * 0.06) << c.rate;
    }
}

TEST (PitchShifter, RatioOneIsTheInputDelayedByHalfAGrainPlusBase)
{
    PitchShifter shifter;
    shifter.prepare (rate, 1);
    const auto input = test::makeNoise (24000);
    const auto run = runMono (shifter, input, 1.0f);

    const int delay = 2880 / 2 + 384 + 2; // 1826
    for (int i = 0; i < (int) input.size(); ++i)
    {
        const float expected = i >= delay ? input[(size_t) (i - delay)] : 0.0f;
        ASSERT_EQ (run.output[(size_t) i], expected) << i;
        ASSERT_EQ (run.dry[(size_t) i], expected) << i;
    }
}

TEST (PitchShifter, FractionalDelayIsInterpolated)
{
    PitchShifter shifter;
    shifter.prepare (rate, 1);
    shifter.setTargetGrain (2881.0); // half a grain = 1440.5 samples
    shifter.reset();

    // A slow sine: a Catmull-Rom read half-way between samples is close to the true value.
    const auto input = test::makeSine (50.0, rate, 24000);
    const auto run = runMono (shifter, input, 1.0f);
    const double delay = 1440.5 + 386;

    for (int i = 4000; i < 24000; i += 97)
    {
        const double expected = 0.5 * std::sin (2.0 * 3.14159265358979323846 * 50.0 * (i - delay) / rate);
        ASSERT_NEAR (run.output[(size_t) i], expected, 1.0e-5) << i;
    }
}

TEST (PitchShifter, RatiosWithinTheDeadBandFadeToTheAlignedDry)
{
    PitchShifter shifter;
    shifter.prepare (rate, 1);
    const auto input = test::makeNoise (48000);

    // Shift first, then a ratio 0.0005 away from 1: no longer counts as shifting.
    runMono (shifter, std::vector<float> (input.begin(), input.begin() + 24000), 1.5f);
    const auto tail = runMono (shifter, std::vector<float> (input.begin() + 24000, input.end()), 1.0005f);

    // After 12 ms-constant fade has run out (about 92 ms), the output is exactly the aligned dry.
    const int delay = 1826;
    for (int i = 9600; i < 24000; ++i)
        ASSERT_EQ (tail.output[(size_t) i], input[(size_t) (24000 + i - delay)]) << i;

    // Early in the fade it is still a blend.
    EXPECT_GT (test::maxAbsDifference (tail.output.data(), tail.dry.data(), 480), 0.01f);
}

TEST (PitchShifter, SteadyFifthUpOnASineLandsOnTheShiftedFrequency)
{
    for (const double semitones : { 7.0, -12.0, 0.5 })
    {
        PitchShifter shifter;
        shifter.prepare (rate, 1);
        const auto input = test::makeSine (440.0, rate, (int) rate * 3);
        const auto run = runMono (shifter, input, (float) std::exp2 (semitones / 12.0));

        const double expected = 440.0 * std::exp2 (semitones / 12.0);
        const double measured = test::measureFrequency (run.output.data() + 24000, (int) rate * 2, rate);
        EXPECT_NEAR (test::centsBetween (measured, expected), 0.0, 2.0) << semitones << " st: " << measured << " Hz";
    }
}

TEST (PitchShifter, SpliceOffsetsStayWithinTheBaseDelay)
{
    const auto noise = test::makeNoise (48000, 0.5f, 7);
    const auto sine = test::makeSine (97.0, rate, 48000);

    for (const auto* input : { &noise, &sine })
    {
        for (const float ratio : { 0.5f, 0.8f, 1.26f, 2.0f, 3.9f })
        {
            PitchShifter shifter;
            shifter.prepare (rate, 1);
            std::vector<float> block (512), dry (512), ratios (512, ratio);

            for (size_t start = 0; start + 512 <= input->size(); start += 512)
            {
                std::copy (input->begin() + (long) start, input->begin() + (long) start + 512, block.begin());
                float* io[] = { block.data() };
                float* d[] = { dry.data() };
                shifter.process (io, d, 1, 512, ratios.data(), false);

                ASSERT_LE (std::abs (shifter.getOffsetA()), 384.0) << ratio;
                ASSERT_LE (std::abs (shifter.getOffsetB()), 384.0) << ratio;
                ASSERT_EQ (shifter.getOffsetA(), std::round (shifter.getOffsetA()));
            }
        }
    }

    // Silence gives every offset the same score; the bonus keeps the unmoved position.
    PitchShifter silent;
    silent.prepare (rate, 1);
    EXPECT_EQ (silent.findSpliceOffset (2000.0, 1800.0), 0.0);
}

TEST (PitchShifter, SpliceFindsTheOffsetThatLinesUpAPeriodicSignal)
{
    // A 100 Hz sine has a 480-sample period; a candidate 100 samples late lines up best
    // when moved back by 100 samples (or on by 380).
    PitchShifter shifter;
    shifter.prepare (rate, 1);
    const auto input = test::makeSine (100.0, rate, 12000);
    runMono (shifter, input, 1.0f);

    const double offset = shifter.findSpliceOffset (2100.0, 2000.0);
    EXPECT_TRUE (std::abs (offset + 100.0) <= 1.0 || std::abs (offset - 380.0) <= 1.0) << offset;
}

TEST (PitchShifter, ChannelsBeyondThePreparedOnesAreUntouched)
{
    PitchShifter shifter;
    shifter.prepare (rate, 1);

    auto left = test::makeNoise (512, 0.5f, 1);
    auto right = test::makeNoise (512, 0.5f, 2);
    const auto rightBefore = right;
    std::vector<float> dryLeft (512), dryRight (512, 123.0f);
    std::vector<float> ratios (512, 1.5f);

    float* io[] = { left.data(), right.data() };
    float* dry[] = { dryLeft.data(), dryRight.data() };
    shifter.process (io, dry, 2, 512, ratios.data(), true);

    EXPECT_EQ (right, rightBefore);
    EXPECT_EQ (dryRight, std::vector<float> (512, 123.0f));
}

TEST (PitchShifter, ProcessDoesNotAllocate)
{
    PitchShifter shifter;
    shifter.prepare (rate, 2);
    auto left = test::makeNoise (4096, 0.5f, 1);
    auto right = test::makeNoise (4096, 0.5f, 2);
    std::vector<float> dryLeft (4096), dryRight (4096);
    std::vector<float> ratios (4096);
    for (size_t i = 0; i < ratios.size(); ++i)
        ratios[i] = (float) std::exp2 ((double) i / 4096.0); // a sweep: wraps and splices

    float* io[] = { left.data(), right.data() };
    float* dry[] = { dryLeft.data(), dryRight.data() };

    test::ScopedAllocationCount allocations;
    shifter.process (io, dry, 2, 4096, ratios.data(), true);
    shifter.setTargetGrain (9600.0);
    shifter.process (io, dry, 2, 4096, ratios.data(), false);
    EXPECT_EQ (allocations.count(), 0);
}
} // namespace

namespace
{
TEST (PitchShifter, CrossfadeWeightMatchesTheRaisedCosine)
{
    double worst = 0.0;
    for (int i = 0; i <= 100000; ++i)
    {
        const double phase = i / 100000.0;
        const double exact = 0.5 - 0.5 * std::cos (2.0 * 3.14159265358979323846 * phase);
        worst = std::max (worst, std::abs ((double) PitchShifter::raisedCosine ((float) phase) - exact));
    }
    EXPECT_LT (worst, 1.0e-6);
    EXPECT_EQ (PitchShifter::raisedCosine (0.0f), 0.0f); // silent exactly where a tap wraps
}
} // namespace

namespace
{
// A stereo phrase and a ratio path that visits everything the shifter does: idle, the start of
// shifting, steady shifts up and down, a glide, a grain change, the dead band and the fade back.
struct Journey
{
    std::vector<float> left, right, ratios;
    double sampleRate = 0.0;
};

Journey makeJourney (double sampleRate, double seconds)
{
    Journey j;
    j.sampleRate = sampleRate;
    const auto numSamples = (int) (sampleRate * seconds);
    const auto noiseL = test::makeNoise (numSamples, 0.05f, 3), noiseR = test::makeNoise (numSamples, 0.05f, 4);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        j.left.push_back ((float) (0.4 * (2.0 * std::fmod (t * 220.0, 1.0) - 1.0)) + noiseL[(size_t) i]);
        j.right.push_back ((float) (0.3 * std::sin (2.0 * 3.14159265358979323846 * 330.0 * t)) + noiseR[(size_t) i]);

        double semitones = 0.0;
        if (t >= 0.2 && t < 0.9) semitones = 7.0;
        else if (t >= 0.9 && t < 1.4) semitones = 7.0 - 19.0 * (t - 0.9) / 0.5; // glide down to -12
        else if (t >= 1.4 && t < 2.0) semitones = -12.0;
        else if (t >= 2.0 && t < 2.3) semitones = 0.008;                        // inside the dead band
        else if (t >= 2.3) semitones = 12.0 * std::sin (t * 3.0);             // keeps moving
        j.ratios.push_back ((float) std::exp2 (semitones / 12.0));
    }
    return j;
}

// Runs both shifters over the journey in uneven blocks, with the grain and needDry changing
// between blocks; returns the two outputs and the two dry buffers.
template <typename Shifter>
std::vector<std::vector<float>> runJourney (Shifter& shifter, const Journey& j)
{
    std::vector<std::vector<float>> out { j.left, j.right, std::vector<float> (j.left.size()), std::vector<float> (j.left.size()) };
    const int blockSizes[] = { 512, 1, 17, 128, 129, 300, 1000, 64 };
    const double grains[] = { 0.06, 0.015, 0.2, 0.06 }; // seconds
    size_t start = 0;

    for (int block = 0; start < j.left.size(); ++block)
    {
        const auto n = std::min<size_t> ((size_t) blockSizes[block % 8], j.left.size() - start);
        shifter.setTargetGrain (grains[(start * 4) / j.left.size()] * j.sampleRate);
        float* io[] = { out[0].data() + start, out[1].data() + start };
        float* dry[] = { out[2].data() + start, out[3].data() + start };
        shifter.process (io, dry, 2, (int) n, j.ratios.data() + start, block % 3 == 0);
        start += n;
    }
    return out;
}

TEST (PitchShifter, SoundsTheSameAsThePlainPerSampleShifter)
{
    for (const double sampleRate : { rate, 96000.0 })
    {
        const auto journey = makeJourney (sampleRate, 3.0);
        PitchShifter fast;
        test::PlainPitchShifter plain;
        fast.prepare (sampleRate, 2);
        plain.prepare (sampleRate, 2);

        const auto expected = runJourney (plain, journey);
        const auto actual = runJourney (fast, journey);
        for (size_t ch = 0; ch < 4; ++ch)
        {
            float worst = 0.0f;
            size_t where = 0;
            for (size_t i = 0; i < expected[ch].size(); ++i)
                if (const float d = std::abs (expected[ch][i] - actual[ch][i]); d > worst)
                    worst = d, where = i;
            EXPECT_LT (worst, 2.0e-6f) << sampleRate << " Hz, buffer " << ch << ", sample " << where;
        }
    }
}
} // namespace
