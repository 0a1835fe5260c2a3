// The time glass's analysis on its own: reading the audio rings, band levels, the peak and the
// note stabiliser, and the fall in silence. The audio comes through the real processor.

#include "displays/BandAnalyser.h"
#include "displays/RealFft.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
namespace id = ParameterIDs;
// Matches the 48 kHz that SetUp gives prepareToPlay; the tests turn hertz into bins and back with
// it, so changing one alone would aim the tones at the wrong bands.
constexpr double binWidth = 48000.0 / 2048.0; // 23.4375 Hz

// A fresh processor and analyser for each test, both made and destroyed on the message thread. No
// audio device runs: blocks reach the rings only when a test plays them.
class BandAnalyserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::onMessageThread ([this]
        {
            processor = std::make_unique<VexotuneProcessor>();
            processor->prepareToPlay (48000.0, 480);
            processor->editorOpen = true; // the processor feeds the rings only for an editor
            test::setPlain (*processor, id::mix, 0.0f); // the output is the input, delayed
            analyser = std::make_unique<BandAnalyser> (*processor);
        });
    }

    void TearDown() override
    {
        test::onMessageThread ([this]
        {
            // The analyser was built on a reference to the processor, so it has to go first.
            analyser.reset();
            processor.reset();
        });
    }

    // `analyses` rounds of 1600 samples of a tone, each read and analysed as one frame.
    void analyseTone (int analyses, double frequency, float amplitude)
    {
        // 1600 samples at 48 kHz are a thirtieth of a second. The rounds share one analyser, so
        // levels and note history carry on from call to call. A failed ASSERT leaves only this
        // helper, and the calling test runs on.
        for (int i = 0; i < analyses; ++i)
        {
            test::playTone (*processor, 4, frequency, amplitude, 400);
            analyser->read();
            ASSERT_TRUE (analyser->hasNewAudio());
            analyser->analyse (1);
            // read() raises the new-audio flag and analyse() clears it, which keeps one stretch of
            // audio from being analysed twice.
            ASSERT_FALSE (analyser->hasNewAudio());
        }
    }

    // The first band whose bins hold the one nearest to `hz`, or -1 when none does. Callers check
    // for -1 before using it as an index.
    static int bandOf (double hz)
    {
        const int bin = (int) std::round (hz / binWidth);
        for (int k = 0; k < BandAnalyser::bandCount; ++k)
            if (BandAnalyser::bandBins (k, (float) binWidth).contains (bin))
                return k;
        return -1;
    }

    std::unique_ptr<VexotuneProcessor> processor;
    std::unique_ptr<BandAnalyser> analyser;
};

TEST (BandAnalyserRules, BandEdgesPeakRoundingAndNoteNames)
{
    // Band 41 ends at bin 683 for 48 kHz, about 16 kHz. At an 8 kHz rate that frequency lies
    // beyond the spectrum, so the band is held at bin 1023, the last one below the Nyquist bin
    // 1024.
    struct BandCase { int band; float binWidth; int first, last; };
    for (const auto& c : { BandCase { 0, 23.4375f, 1, 2 }, BandCase { 41, 23.4375f, 591, 683 }, BandCase { 20, 23.4375f, 29, 35 },
                           BandCase { 41, 8000.0f / 2048.0f, 1023, 1023 }, BandCase { 0, 8000.0f / 2048.0f, 10, 12 } })
    {
        const auto bins = BandAnalyser::bandBins (c.band, c.binWidth);
        EXPECT_EQ (bins.getStart(), c.first) << c.band << " at " << c.binWidth;
        EXPECT_EQ (bins.getEnd(), c.last) << c.band << " at " << c.binWidth;
    }

    // Whole hertz below 1 kHz, tens from there on: 999.4 stays 999, while 1007.8 becomes 1010.
    // 445.3125 Hz is the centre of bin 19 at 48 kHz.
    struct PeakCase { float hz, shown; };
    for (const auto& c : { PeakCase { 10004.7f, 10000.0f }, PeakCase { 10006.0f, 10010.0f }, PeakCase { 440.4f, 440.0f },
                           PeakCase { 445.3125f, 445.0f }, PeakCase { 999.4f, 999.0f }, PeakCase { 1007.8f, 1010.0f } })
        EXPECT_FLOAT_EQ (BandAnalyser::roundPeak (c.hz), c.shown) << c.hz;

    // Note numbers are MIDI's, with 69 as the 440 Hz A; 0 stands for no note.
    EXPECT_EQ (BandAnalyser::noteName (0), "--");
    EXPECT_EQ (BandAnalyser::noteName (61), "C#4");
    EXPECT_EQ (BandAnalyser::noteName (69), "A4");
}

// Every bin's magnitude as JUCE's own transform gives it, for noise (seeded), a sine between bins
// and a lone impulse, at the analyser's size and at small ones.
TEST (RealFft, MatchesJucesFrequencyOnlyTransform)
{
    juce::Random random (38);
    for (const int order : { 2, 3, 6, BandAnalyser::fftOrder })
    {
        // The smallest size is 4, which still contains sample 3, where the impulse sits.
        const int size = 1 << order;
        const std::vector<std::function<float (int)>> signals {
            [&random] (int) { return random.nextFloat() * 2.0f - 1.0f; },
            [size] (int n) { return 0.7f * std::sin (6.2831853f * 5.3f * (float) n / (float) size) + 0.1f; },
            [] (int n) { return n == 3 ? 1.0f : 0.0f; },
        };
        for (size_t s = 0; s < signals.size(); ++s)
        {
            // JUCE's transform works in place and needs twice the size as room; ours is given just
            // `size` floats and leaves its magnitudes in the first size / 2 + 1.
            std::vector<float> ours ((size_t) size), juces ((size_t) (2 * size), 0.0f);
            // One call feeds both buffers: the noise generator moves on with each call, so a
            // second call would give the two transforms different input.
            for (int n = 0; n < size; ++n)
                ours[(size_t) n] = juces[(size_t) n] = signals[s] (n);
            RealFft (order).perform (ours.data());
            juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (juces.data());

            // The tolerance follows the loudest bin, because rounding error spreads over the whole
            // spectrum and would swamp a limit relative to a nearly empty bin.
            float largest = 0.0f;
            for (int k = 0; k <= size / 2; ++k)
                largest = std::max (largest, juces[(size_t) k]);
            for (int k = 0; k <= size / 2; ++k)
                ASSERT_NEAR (ours[(size_t) k], juces[(size_t) k], 2.0e-5f * largest) << "order " << order << ", signal " << s << ", bin " << k;
        }
    }
}

TEST_F (BandAnalyserTest, AHalfScaleSineOnABinCentreReadsZeroDecibels)
{
    test::onMessageThread ([this]
    {
        const double hz = 40.0 * binWidth; // 937.5 Hz
        const int band = bandOf (hz);
        // A -1 cast to size_t would index far outside the bands.
        ASSERT_GE (band, 0);

        // 0 dB fills the band; 36 dB lower reads (78 - 36) / 72 of it, so the scale is exact.
        struct Case { float amplitude, level; };
        // At 0 dB the formula gives 78 / 72, which is held at 1, so only the second case lies
        // inside the scale: an amplitude of about 0.0079 reads 0.583.
        for (const auto& c : { Case { 0.5f, 1.0f }, Case { 0.5f * std::pow (10.0f, -36.0f / 20.0f), 42.0f / 72.0f } })
        {
            // Forty rounds are 1.3 seconds, time for the level to settle; the second case has to
            // fall from the first one's full band.
            analyseTone (40, hz, c.amplitude);
            EXPECT_NEAR (analyser->inputBands()[(size_t) band], c.level, 0.01f) << c.amplitude;
            EXPECT_NEAR (analyser->outputBands()[(size_t) band], c.level, 0.02f) << c.amplitude;
            // The tone is in bin 40, far from both outer bands, so little of it may leak there.
            EXPECT_LT (analyser->inputBands()[0], 0.3f);
            EXPECT_LT (analyser->inputBands()[41], 0.3f);
        }
    });
}

TEST_F (BandAnalyserTest, PeakNamesTheNoteOnlyAfterItHeldForFiveAnalyses)
{
    test::onMessageThread ([this]
    {
        struct Case { double hz; const char* note; float unit; };
        // The text expected until the new note is accepted: the last case's note, or the dashes at
        // first.
        juce::String previous = "PEAK --";
        EXPECT_EQ (analyser->peakText(), previous);
        for (const auto& c : { Case { 440.0, "PEAK A4", 1.0f }, Case { 1000.0, "PEAK B5", 10.0f }, Case { 10000.0, "PEAK D#9", 10.0f } })
        {
            int held = 0, lastNote = -1;
            // The limit ends the loop if the note never settles; the check after it then fails.
            for (int i = 0; i < 60 && analyser->peakText() != c.note; ++i)
            {
                analyseTone (1, c.hz, 0.5f);
                const int note = juce::roundToInt (12.0f * std::log2 (analyser->getPeakHz() / 440.0f) + 69.0f);
                // Counts equal notes in a row, restarting at 1 whenever the note differs. The text
                // must change on exactly the fifth, so `held` is 5 when the loop stops.
                held = note == lastNote ? held + 1 : 1;
                lastNote = note;
                if (analyser->peakText() != c.note)
                {
                    EXPECT_EQ (analyser->peakText(), previous) << c.hz << " analysis " << i;
                }
            }
            EXPECT_EQ (analyser->peakText(), c.note);
            EXPECT_EQ (held, 5) << c.hz;

            // The name can settle before the frequency does, so the peak gets more rounds before
            // it is measured.
            analyseTone (40, c.hz, 0.5f);
            const float measured = analyser->getPeakHz();
            EXPECT_NEAR (measured, c.hz, binWidth) << c.hz;
            EXPECT_FLOAT_EQ (std::fmod (measured, c.unit), 0.0f) << measured; // whole hertz, or tens from 1 kHz
            previous = c.note;
        }
    });
}

TEST_F (BandAnalyserTest, AfterAStallOnlyTheNewest2048SamplesAreRead)
{
    test::onMessageThread ([this]
    {
        // A ramp, so every sample tells its position.
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        constexpr int blocks = 25;
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < 480; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, (float) (block * 480 + i) * 1.0e-5f);
            // processBlock writes its output over the buffer, so the ramp is filled in anew for
            // each block.
            processor->processBlock (buffer, midi);
        }
        // All 12000 samples must be waiting, or the stall would be shorter than the test assumes.
        ASSERT_EQ (processor->audioFifo.getNumReady(), blocks * 480);

        analyser->read();
        // The older samples are discarded too, not left for the next read.
        EXPECT_EQ (processor->audioFifo.getNumReady(), 0);
        constexpr int last = blocks * 480 - 1;
        // Index 0 is the newest sample: number 11999 reads 0.11999, and index 2047 is number 9952,
        // reading 0.09952.
        EXPECT_FLOAT_EQ (analyser->inputHistoryAt (0), (float) last * 1.0e-5f);
        EXPECT_FLOAT_EQ (analyser->inputHistoryAt (2047), (float) (last - 2047) * 1.0e-5f);
    });
}

TEST_F (BandAnalyserTest, InSilenceTheBandsFallAwayAndAudioReadMeanwhileIsDropped)
{
    test::onMessageThread ([this]
    {
        const int band = bandOf (40.0 * binWidth);
        analyseTone (40, 40.0 * binWidth, 0.5f);
        const float level = analyser->inputBands()[(size_t) band];
        ASSERT_GT (level, 0.9f);

        // Two frames' fall at once is the fall of two frames, one after the other.
        test::playTone (*processor, 4, 40.0 * binWidth, 0.5f, 400);
        analyser->read();
        // True means that some band is still visible. The tone just read is dropped without being
        // analysed, so the levels follow the fall alone.
        EXPECT_TRUE (analyser->fade (2));
        EXPECT_FALSE (analyser->hasNewAudio());
        EXPECT_NEAR (analyser->inputBands()[(size_t) band], level * 0.92f * 0.92f, 1.0e-5f);

        // The loudest band falls by 0.92 a frame until it is under 0.002.
        float loudest = 0.0f;
        for (int k = 0; k < BandAnalyser::bandCount; ++k)
            loudest = juce::jmax (loudest, analyser->inputBands()[(size_t) k], analyser->outputBands()[(size_t) k]);
        int frames = 0;
        // The call that returns false is not counted, hence the tolerance of one frame below. From
        // 0.85, for example, 73 falls of 0.92 are needed to get under 0.002.
        while (analyser->fade (1))
            ++frames;
        EXPECT_NEAR (frames, std::ceil (std::log (0.002f / loudest) / std::log (0.92f)), 1.0f);
        // Once the fall is over the bands are exactly zero, with no remainder left to draw.
        for (int k = 0; k < BandAnalyser::bandCount; ++k)
        {
            EXPECT_FLOAT_EQ (analyser->inputBands()[(size_t) k], 0.0f) << k;
            EXPECT_FLOAT_EQ (analyser->outputBands()[(size_t) k], 0.0f) << k;
        }
    });
}
} // namespace
