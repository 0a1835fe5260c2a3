// vexotune-render, run as a user runs it.

#include "tests/support/Signals.h"
#include "tools/host/AudioFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
// What one run of the renderer left behind. An exitCode still at -1 means the process never
// started, and since the tests compare it with 0 or 2, such a run fails them rather than passing
// unnoticed.
struct ToolResult
{
    int exitCode = -1;
    juce::String output;
};

// Starts the tool with the arguments as a list, so no shell splits or expands them and paths with
// spaces arrive whole. Standard output and error are merged into one text, which lets a test look
// for a message without knowing which stream carried it.
ToolResult runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { VEXOTUNE_RENDER_TOOL };
    command.addArray (arguments);

    juce::ChildProcess process;
    ToolResult result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    // Reading comes before waiting: this call drains the pipe until the child closes it. Waiting
    // first could stall a child whose output fills the pipe, since nobody would be emptying it.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

// Gives each test its own temporary folder holding in.wav, and keeps the same samples in `stereo`
// so that rendered files can be compared with them. Outputs go into that folder too, so tests
// neither share files nor leave them behind.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name; nothing exists on disk until createDirectory
        // makes it a folder.
        folder = juce::File::createTempFile ("vexotune-render-test");
        ASSERT_TRUE (folder.createDirectory());

        // 5 s of stereo: long enough for the progress bar.
        stereo.setSize (2, 240000);
        // The channels differ on purpose. The left one is a steady 220 Hz sine whose pitch the
        // shifting tests can measure, and the right one is noise, which would show a swapped,
        // copied or misaligned channel that a periodic tone might hide.
        const auto left = test::makeSine (220.0, 48000.0, 240000);
        const auto right = test::makeNoise (240000, 0.3f, 5);
        stereo.copyFrom (0, 0, left.data(), 240000);
        stereo.copyFrom (1, 0, right.data(), 240000);
        input = folder.getChildFile ("in.wav");
        juce::String error;
        // Written at 32 bits because the default-settings test asks for a difference of exactly 0
        // from the buffer in memory; a smaller sample size would round the values before the
        // renderer ever saw them.
        ASSERT_TRUE (vexotune::host::writeWavFile (input, stereo, 48000.0, 32, error)) << error;
    }

    // GoogleTest calls this even after a failed ASSERT in SetUp or in the test body, so tests may
    // return early without cleaning up.
    void TearDown() override { folder.deleteRecursively(); }

    // Reads a rendered file back and hands its sample rate out through `rate`. It uses EXPECT
    // because GoogleTest's ASSERT macros need a function returning void, so after a failed read
    // the caller still gets a buffer, possibly an empty one. Check its size before indexing far
    // into it.
    juce::AudioBuffer<float> readBack (const juce::File& file, double& rate)
    {
        juce::AudioBuffer<float> buffer;
        juce::String error;
        EXPECT_TRUE (vexotune::host::readWholeFile (file, buffer, rate, error)) << error;
        return buffer;
    }

    juce::File folder, input;
    juce::AudioBuffer<float> stereo;
};

TEST_F (RendererTest, DefaultSettingsGiveTheInputBackAligned)
{
    const auto output = folder.getChildFile ("out.wav");
    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The latency is pinned to the sample because the comparison below depends on it: with 1826
    // samples taken off the front, 240000 - 1826 = 238174 output samples line up with the input.
    EXPECT_TRUE (result.output.contains ("latency 1826 samples")) << result.output;
    EXPECT_TRUE (result.output.contains ("real time")) << result.output;
    EXPECT_FALSE (result.output.contains ("%")) << "a progress bar in a pipe: " << result.output;

    double rate = 0.0;
    const auto rendered = readBack (output, rate);
    EXPECT_EQ (rate, 48000.0);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), stereo.getNumSamples());

    // Equal except for the last `latency` samples, which are the plug-in's tail.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (test::maxAbsDifference (rendered.getReadPointer (ch), stereo.getReadPointer (ch), 240000 - 1826), 0.0f) << ch;
}

// The bar is drawn only when output goes to a terminal, and runRenderer gives the tool a pipe, so
// this test has to provide a terminal through `script`.
TEST_F (RendererTest, ProgressBarOnATerminalAndQuietPrintsNothing)
{
    // `script` gives the renderer a terminal of its own; its output is the terminal's.
    const auto output = folder.getChildFile ("out.wav");
    juce::ChildProcess terminal;
    // `script -c` hands this string to a shell, unlike the argument lists used elsewhere. The
    // single quotes keep each path one word when it contains spaces.
    const auto command = "'" + juce::String (VEXOTUNE_RENDER_TOOL) + "' '" + input.getFullPathName() + "' '"
                       + output.getFullPathName() + "'";
    ASSERT_TRUE (terminal.start (juce::StringArray { "script", "-qec", command, "/dev/null" }));
    const auto shown = terminal.readAllProcessOutput();
    // The leading carriage return shows that the bar is redrawn over itself on one line, and the
    // full bar that it reaches its end.
    EXPECT_TRUE (shown.contains ("\r[########################################] 100%")) << shown;
    EXPECT_TRUE (shown.contains ("rendered 5.00 s")) << shown;

    // Writes to the same out.wav as the run before, so this also covers replacing an output that
    // already exists.
    const auto quiet = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--quiet" });
    EXPECT_EQ (quiet.exitCode, 0);
    EXPECT_EQ (quiet.output, juce::String()) << quiet.output;
}

// Ties the help text to the list of options below: a new option belongs in this list as well, so
// that its help line is checked for an example.
TEST_F (RendererTest, HelpShowsEveryOptionWithAnExample)
{
    const auto result = runRenderer ({ "--help" });
    ASSERT_EQ (result.exitCode, 0);
    const auto lines = juce::StringArray::fromLines (result.output);
    for (const auto* option : { "--set", "--preset", "--state", "--save-state", "--block", "--bpm", "--play", "--bits",
                                "--no-compensation", "--plugin", "--list-params", "--list-presets", "--quiet", "--help" })
    {
        // Its own line: the option, what it does, then an example of it in use.
        const auto prefix = juce::String ("  ") + option;
        // A line counts when it begins with the option followed by a space or comma, so a longer
        // option sharing the same beginning cannot stand in for it. The text after that first
        // mention must then name the option again, and that second mention is the example.
        bool found = false;
        for (const auto& line : lines)
            found = found || ((line.startsWith (prefix + " ") || line.startsWith (prefix + ","))
                              && line.fromFirstOccurrenceOf (prefix, false, false).contains (option));
        EXPECT_TRUE (found) << option << " has no line with an example in:\n" << result.output;
    }
    EXPECT_TRUE (result.output.contains ("examples:\n  vexotune-render ")) << result.output;

    // The printed bytes hold the one UTF-8 character "…" (E2 80 A6), not it read as three 8-bit ones.
    const std::string bytes (result.output.toRawUTF8());
    EXPECT_NE (bytes.find ("20 \xe2\x80\xa6 999"), std::string::npos) << bytes;
    // C3 A2 is the UTF-8 form of U+00E2, which is what the byte E2 turns into when the ellipsis is
    // taken for 8-bit characters and encoded a second time. Finding it would mean the text was
    // converted twice.
    EXPECT_EQ (bytes.find ("\xc3\xa2"), std::string::npos) << bytes;
}

// Covers settings given as numbers, on/off words and choice names such as RAND and 1/16, together
// with a block size, bit depth and uncompensated output. The pitch expected at the end comes from
// the wheel alone, with `auto` off.
TEST_F (RendererTest, ShiftsWithSettingsByIDAndChoiceNames)
{
    const auto output = folder.getChildFile ("shifted.wav");
    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--set", "wheel=7",
                                       "--set", "mode=RAND", "--set", "auto=off", "--set", "division=1/16",
                                       "--block", "300", "--bits", "24", "--no-compensation" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("not compensated")) << result.output;

    double rate = 0.0;
    const auto rendered = readBack (output, rate);
    // Without compensation the file keeps the input's length; the latency moves the sound later
    // instead of making the file longer.
    ASSERT_EQ (rendered.getNumSamples(), 240000);
    // Measures from 1 s to the end, past the latency and the start-up. Seven semitones up from 220
    // Hz is 220 * 2^(7/12), about 329.63 Hz, and the result may be 5 cents off.
    const double measured = test::measureFrequency (rendered.getReadPointer (0) + 48000, 192000, 48000.0);
    EXPECT_NEAR (test::centsBetween (measured, 220.0 * std::exp2 (7.0 / 12.0)), 0.0, 5.0) << measured;
}

TEST_F (RendererTest, ATwoStepPatternSwitchesPitchOnTheBeat)
{
    // Steps of a quarter note at 120 BPM: 0.5 s at the unshifted pitch, 0.5 s an octave up.
    const auto output = folder.getChildFile ("steps.wav");
    const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--bpm", "120", "--play",
                                       "--set", "steps=2", "--set", "step1=0.5", "--set", "step2=1",
                                       "--set", "division=1/4", "--set", "glideSync=off", "--set", "glide=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0.0;
    const auto rendered = readBack (output, rate);
    // Nine of the ten half-second steps in the 5 s file are measured; the last one is left out.
    // Even steps should sound at 220 Hz and odd ones at 440 Hz.
    for (int step = 0; step < 9; ++step)
    {
        // Skip the first 150 ms of each step: a grain's worth of settling.
        const int start = step * 24000 + 7200;
        // The window is 14400 samples, or 0.3 s. For step 1 it runs from 31200 to 45600, which
        // ends 2400 samples before the next step begins at 48000, so the two pitches never mix in
        // one measurement.
        const double measured = test::measureFrequency (rendered.getReadPointer (0) + start, 14400, 48000.0);
        const double expected = step % 2 == 0 ? 220.0 : 440.0;
        EXPECT_NEAR (test::centsBetween (measured, expected), 0.0, 10.0) << "step " << step << ": " << measured;
    }
}

// Renders the same input through both plug-in formats and compares the results, then checks one
// setting on the LV2 bundle by its pitch.
TEST_F (RendererTest, TheLv2BundleRendersAsTheVst3)
{
    // An LV2 plug-in takes a setting only with a processed block and reports its latency only
    // through one: this fails if the renderer reads either too early.
    const auto renderWith = [this] (const char* bundle, const juce::StringArray& settings, const juce::String& name)
    {
        const auto output = folder.getChildFile (name + ".wav");
        juce::StringArray arguments { input.getFullPathName(), output.getFullPathName(), "--plugin", bundle };
        arguments.addArray (settings);
        const auto result = runRenderer (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        double rate = 0.0;
        return std::make_pair (result.output, readBack (output, rate));
    };

    // A factory preset with a free-running step pattern, latency compensated: the same audio from
    // the first sample, though JUCE's LV2 client prepares the plug-in before the preset loads.
    const juce::StringArray preset { "--preset", "Arp Climber" };
    // Each name gets its own output file. The returned pair holds the printed text, for the
    // latency check, and the samples, for the comparison.
    const auto [vst3Text, vst3] = renderWith (VEXOTUNE_TEST_VST3, preset, "preset-vst3");
    const auto [lv2Text, lv2] = renderWith (VEXOTUNE_TEST_LV2, preset, "preset-lv2");
    for (const auto* text : { &vst3Text, &lv2Text })
        EXPECT_TRUE (text->contains ("latency 1346 samples")) << *text; // its grain, shorter than the default
    // This must be an ASSERT: the loop below reads 240000 samples through raw pointers, and a
    // short buffer would be read past its end.
    ASSERT_EQ (lv2.getNumSamples(), 240000);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (test::maxAbsDifference (vst3.getReadPointer (ch), lv2.getReadPointer (ch), 240000), 1.0e-4f) << ch;

    // A setting on top reaches the LV2 plug-in: the left channel's 220 Hz a fifth up.
    const auto [fifthText, fifth] = renderWith (VEXOTUNE_TEST_LV2, { "--set", "wheel=7" }, "fifth-lv2");
    const double measured = test::measureFrequency (fifth.getReadPointer (0) + 48000, 192000, 48000.0);
    EXPECT_NEAR (test::centsBetween (measured, 220.0 * std::exp2 (7.0 / 12.0)), 0.0, 5.0) << measured << fifthText;
}

TEST_F (RendererTest, MonoFileStaysMono)
{
    juce::AudioBuffer<float> mono (1, 48000);
    const auto sine = test::makeSine (330.0, 44100.0, 48000);
    mono.copyFrom (0, 0, sine.data(), 48000);
    const auto monoInput = folder.getChildFile ("mono.wav");
    juce::String error;
    ASSERT_TRUE (vexotune::host::writeWavFile (monoInput, mono, 44100.0, 16, error));

    const auto output = folder.getChildFile ("mono-out.wav");
    const auto result = runRenderer ({ monoInput.getFullPathName(), output.getFullPathName(), "--set", "wheel=-5" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The latency follows the file's rate: 1678 samples at 44.1 kHz and the 1826 seen at 48 kHz
    // are both about 38 ms. A renderer that prepared the plug-in at a fixed rate would report a
    // different number here.
    EXPECT_TRUE (result.output.contains ("latency 1678 samples")) << result.output;

    double rate = 0.0;
    const auto rendered = readBack (output, rate);
    EXPECT_EQ (rendered.getNumChannels(), 1);
    EXPECT_EQ (rate, 44100.0);
}

TEST_F (RendererTest, ListsTheParameters)
{
    const auto result = runRenderer ({ "--list-params" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("wheel")) << result.output;
    EXPECT_TRUE (result.output.contains ("SEQ, UP, DOWN, PING, RAND")) << result.output;
    EXPECT_TRUE (result.output.contains ("step32")) << result.output;
    // Trimming first keeps a trailing newline from counting as a line. The count is exact, so
    // adding a parameter to the listing or removing one means changing this number.
    EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 53);
    const std::string bytes (result.output.toRawUTF8()); // ranges as "-24 … 24", in UTF-8
    EXPECT_NE (bytes.find (" \xe2\x80\xa6 "), std::string::npos) << bytes;
    EXPECT_EQ (bytes.find ("\xc3\xa2"), std::string::npos) << bytes;
}

// Runs each kind of bad input or argument through the real tool. All cases name the same
// never.wav, and after each run neither it nor a *.partial file may exist, so a failed run leaves
// nothing that could be taken for a result.
TEST_F (RendererTest, ErrorsExitWithTwoAndLeaveNoOutput)
{
    const auto output = folder.getChildFile ("never.wav");
    // Carries an audio extension over plain text, so the refusal has to come from the content and
    // not from the file name.
    const auto textFile = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (textFile.replaceWithText ("not audio"));
    // Found by fuzzing: an AIFF cut off inside its header, whose frame count reads as negative; its
    // COMM chunk now ends past the end of the file, which is checked first.
    const unsigned char truncatedAiff[] = { 'F', 'O', 'R', 'M', 0, 0, 4, 0xde, 'A', 'I', 'F', 'F', 'C', 'O', 'M',
                                            'M', 0, 0, 0, 0x12, 0, 2, 0x80, 0, 0, 0xc8, 0, 0x18, 0x40, 0x0e };
    const auto aiffFile = folder.getChildFile ("cut.aiff");
    ASSERT_TRUE (aiffFile.replaceWithData (truncatedAiff, sizeof (truncatedAiff)));
    // The same header whole (48 kHz): only the frame count is wrong.
    juce::MemoryBlock whole (truncatedAiff, sizeof (truncatedAiff));
    const unsigned char restOfRate[] = { 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
    // Adds the bytes that the cut-off header lacked. The chunk now fits in the file, so the check
    // on its length passes and the one on the frame count is reached.
    whole.append (restOfRate, sizeof (restOfRate));
    const auto negativeAiff = folder.getChildFile ("negative.aiff");
    ASSERT_TRUE (negativeAiff.replaceWithData (whole.getData(), whole.getSize()));
    // Found by fuzzing: a sample size of 0x8118 bits, read as a negative short, whose frames JUCE's
    // AIFF reader never got through.
    const unsigned char hugeSamples[] = { 'F', 'O', 'R', 'M', 0, 0, 4, 0xde, 'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M',
                                          0, 0, 0, 0x12, 0, 2, 0, 0, 0, 0xc8, 0x81, 0x18, 0x40, 0x0e, 0xac, 0x44,
                                          0, 0, 0, 0, 0, 0, 'S', 0, 'k', 0, 'L' };
    const auto hugeSamplesAiff = folder.getChildFile ("huge-samples.aiff");
    ASSERT_TRUE (hugeSamplesAiff.replaceWithData (hugeSamples, sizeof (hugeSamples)));

    struct ErrorCase { juce::StringArray arguments; const char* message; };
    // Several numbers here sit just past 32 bits. 4294967297 is 2^32 + 1 and would wrap to 1,
    // 4294967312 would wrap to 16, and an exponent of 4294967297 would wrap to 1 and give 1e1 =
    // 10, all of them acceptable values. The sample size 0x8118 is -32488 as a signed short, which
    // reads as 4294934808 when taken as unsigned 32-bit.
    const ErrorCase cases[] = {
        { { folder.getChildFile ("missing.wav").getFullPathName(), output.getFullPathName() }, "input file not found" },
        { { textFile.getFullPathName(), output.getFullPathName() }, "unsupported" },
        { { aiffFile.getFullPathName(), output.getFullPathName() }, "\"COMM\" chunk runs past the end" },
        { { negativeAiff.getFullPathName(), output.getFullPathName() }, "negative length" },
        { { hugeSamplesAiff.getFullPathName(), output.getFullPathName() }, "2 channels of 4294934808-bit samples" },
        { { input.getFullPathName(), output.getFullPathName(), "--set", "pitch=3" }, "unknown parameter 'pitch'" },
        { { input.getFullPathName(), output.getFullPathName(), "--set", "wheel=30" }, "outside its range -24 … 24" },
        { { input.getFullPathName(), output.getFullPathName(), "--set", "wheel=1e4294967297" }, "outside its range" }, // not 10
        { { input.getFullPathName(), output.getFullPathName(), "--set", "mode=SIDEWAYS" }, "not allowed for mode" },
        { { input.getFullPathName(), output.getFullPathName(), "--plugin", folder.getChildFile ("none.vst3").getFullPathName() },
          "no plug-in bundle" },
        { { input.getFullPathName(), output.getFullPathName(), "--block", "0" }, "--block takes" },
        { { input.getFullPathName(), output.getFullPathName(), "--block", "4294967297" }, "--block takes" }, // not 1
        { { input.getFullPathName(), output.getFullPathName(), "--bits", "4294967312" }, "--bits takes" },   // not 16
        { { input.getFullPathName(), output.getFullPathName(), "--frobnicate" }, "unknown option" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.message << ": " << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_FALSE (output.exists()) << c.message;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.partial").size(), 0) << c.message;
    }
}
// Found by fuzzing: JUCE's readers allocate and walk a metadata chunk by the length in its header,
// so a "smpl" chunk claiming gigabytes in a small file took minutes. Only the samples may be cut.
// Its AIFF reader also reads as many comments or markers as a chunk counts, past the chunk's end:
// a file of empty "COMT" chunks took seconds each.
TEST_F (RendererTest, AudioFilesWhoseChunksRunPastTheEnd)
{
    // Writes 4800 frames, 0.1 s of the fixture's stereo signal, as a 16-bit AIFF. The writer is
    // local, so it is destroyed on return and the file is finished before the caller opens it.
    const auto writeAiff = [this] (const juce::File& file, const juce::StringPairArray& metadata)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (stream.get(), 48000.0, 2, 16, metadata, 0));
        // On failure the stream was not taken over, so it still belongs to the unique_ptr and is
        // freed there. That is why release() comes only after this check.
        if (writer == nullptr)
            return false;
        stream.release(); // now owned by the writer
        return writer->writeFromAudioSampleBuffer (stereo, 0, 4800);
    };
    const auto aiffInput = folder.getChildFile ("in.aiff");
    ASSERT_TRUE (writeAiff (aiffInput, {}));

    // The file with a chunk appended whose header claims `claimed` bytes, the container's own
    // length grown to match so that JUCE's reader goes on to it.
    const auto withChunk = [this] (const juce::File& source, const char* id, uint32_t claimed, bool bigEndian,
                                   uint8_t fill = 0)
    {
        juce::MemoryBlock bytes;
        source.loadFileAsData (bytes);
        // The second argument appends to the loaded bytes instead of overwriting them from the
        // start.
        juce::MemoryOutputStream out (bytes, true);
        out.write (id, 4);
        // AIFF stores its lengths big-endian and WAV little-endian. Only 40 bytes of content
        // follow whatever length is claimed, so a claim above 40 runs past the end of the file.
        bigEndian ? out.writeIntBigEndian ((int) claimed) : out.writeInt ((int) claimed);
        out.writeRepeatedByte (fill, 40);
        // A MemoryOutputStream may grow its block beyond what was written, and flush trims it
        // back. Without this, getSize() below could count spare bytes and give a wrong container
        // length.
        out.flush();
        auto* container = static_cast<uint8_t*> (bytes.getData()) + 4;
        // The container length sits 4 bytes into the file and leaves out the 8 bytes of the
        // identifier and the length itself. The loop stores it a byte at a time, lowest byte
        // first: that byte goes to container[0] in a WAV and to container[3] in an AIFF.
        const auto length = (uint32_t) bytes.getSize() - 8;
        for (int i = 0; i < 4; ++i)
            container[bigEndian ? 3 - i : i] = (uint8_t) (length >> (8 * i));
        // The claimed length is part of the name because all cases are built before any is opened,
        // and two of them are COMT chunks on the same source; under one name the second would
        // overwrite the first.
        const auto file = folder.getChildFile (juce::String ("damaged-") + id + "-" + juce::String (claimed) + source.getFileExtension());
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };

    struct Case { juce::File file; const char* damage; };
    // The first three claim more bytes than follow them. The other two fit in the file, so they
    // reach the check on entry counts: ten bytes cannot hold 65535 comments, and a chunk of length
    // 0 has no room even for its count.
    const Case refused[] = {
        { withChunk (input, "smpl", 0xffffff00u, false), "\"smpl\" chunk runs past the end" },
        { withChunk (input, "LIST", 6959872u, false), "\"LIST\" chunk runs past the end" },
        { withChunk (aiffInput, "COMT", 0x7fffff00u, true), "\"COMT\" chunk runs past the end" },
        { withChunk (aiffInput, "COMT", 10, true, 0xff), "\"COMT\" chunk counts more entries than it holds" }, // 65535
        { withChunk (aiffInput, "MARK", 0, true), "\"MARK\" chunk counts more entries than it holds" },
    };
    for (const auto& c : refused)
    {
        juce::String error;
        EXPECT_EQ (vexotune::host::openAudioFile (c.file, error), nullptr) << c.damage;
        EXPECT_TRUE (error.contains (c.damage)) << c.damage << ": " << error;
    }

    // Markers and comments as JUCE writes them still open.
    juce::StringPairArray marked;
    // JUCE writes cue points to the MARK chunk and cue notes to COMT, the two chunk types refused
    // above when damaged, so this guards against a check strict enough to reject valid files.
    marked.set ("NumCuePoints", "2");
    marked.set ("Cue0Identifier", "1");
    marked.set ("Cue0Offset", "100");
    marked.set ("Cue1Identifier", "2");
    marked.set ("Cue1Offset", "2000");
    marked.set ("CueLabel0Text", "verse");
    marked.set ("CueLabel1Text", "chorus");
    marked.set ("NumCueNotes", "1");
    marked.set ("CueNote0Text", "take 3");
    const auto markedAiff = folder.getChildFile ("marked.aiff");
    ASSERT_TRUE (writeAiff (markedAiff, marked));
    {
        juce::String error;
        const auto reader = vexotune::host::openAudioFile (markedAiff, error);
        ASSERT_NE (reader, nullptr) << error;
        // Reading the values back shows that the chunks were parsed, not merely skipped on the way
        // to the samples.
        EXPECT_EQ (reader->metadataValues["NumCueNotes"], "1");
        EXPECT_EQ (reader->metadataValues["NumCuePoints"], "2");
    }

    // A recording cut short, its sample data ending early, still opens.
    juce::MemoryBlock bytes;
    input.loadFileAsData (bytes);
    const auto cut = folder.getChildFile ("cut-short.wav");
    // Takes 80000 bytes off the end. At two 32-bit channels a frame is 8 bytes, so 10000 of the
    // 240000 frames are lost while the header still announces all of them.
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() - 80000));
    juce::String error;
    const auto reader = vexotune::host::openAudioFile (cut, error);
    ASSERT_NE (reader, nullptr) << error;
    EXPECT_EQ (reader->numChannels, 2u);
}

// JUCE's WAV and AIFF readers step through whole frames of 8, 16, 24 or 32-bit samples: a frame
// under a byte divided by zero, one over their buffer never finished, other sizes read silence.
TEST_F (RendererTest, SampleSizesTheReadersCannotStepAreRefused)
{
    // Builds an AIFF by hand, since a normal writer would not produce such sample sizes. The
    // pieces are assembled from the inside out because each enclosing length has to be known
    // before it is written.
    const auto aiff = [this] (int channels, int bits, bool withSamples, const juce::String& name)
    {
        juce::MemoryOutputStream comm;
        comm.writeShortBigEndian ((short) channels);
        comm.writeIntBigEndian (200); // frames
        comm.writeShortBigEndian ((short) bits);
        const unsigned char rate48k[] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
        comm.write (rate48k, sizeof (rate48k));
        juce::MemoryOutputStream sound;
        // Eight bytes of offset and block size come before the samples. At 12 bits, 12 / 8 gives 1
        // byte, so two channels need 200 * 2 * 1 + 8 = 408 bytes. AIFF pads odd chunks to an even
        // length; with 200 frames the size is even anyway, and no padding is written.
        sound.writeRepeatedByte (0, 8 + (size_t) (200 * channels * juce::jmax (1, bits / 8)));

        juce::MemoryOutputStream body;
        body.write ("AIFFCOMM", 8);
        body.writeIntBigEndian ((int) comm.getDataSize());
        body << comm.getMemoryBlock();
        if (withSamples)
        {
            body.write ("SSND", 4);
            body.writeIntBigEndian ((int) sound.getDataSize());
            body << sound.getMemoryBlock();
        }
        juce::MemoryOutputStream form;
        form.write ("FORM", 4);
        // The FORM length counts everything after itself, starting with the "AIFF" identifier,
        // which is why that identifier is part of `body`.
        form.writeIntBigEndian ((int) body.getDataSize());
        form << body.getMemoryBlock();
        const auto file = folder.getChildFile (name);
        file.replaceWithData (form.getData(), form.getDataSize());
        return file;
    };
    const auto wav = [this] (int channels, int bits, const juce::String& name)
    {
        // The file holds a single frame, so this is also the size of its data chunk: 2000 channels
        // of 32 bits make 8000 bytes, and 16-bit stereo makes 4.
        const auto frameBytes = channels * bits / 8;
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // 36 is what follows the length field apart from the samples: 4 bytes for "WAVE", 8 + 16
        // for the format chunk and 8 for the data chunk's header.
        out.writeInt (36 + frameBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1); // integer samples
        out.writeShort ((short) channels);
        out.writeInt (48000);
        out.writeInt (48000 * frameBytes);
        out.writeShort ((short) frameBytes);
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt (frameBytes);
        out.writeRepeatedByte (0, (size_t) frameBytes);
        const auto file = folder.getChildFile (name);
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    };

    struct Case { juce::File file; bool opens; };
    // The last three are ordinary files made by the same two builders. Their opening shows that
    // the others are refused for their sample layout and not for a mistake in the hand-written
    // headers.
    const Case cases[] = {
        { aiff (1, 4, false, "four-bit.aiff"), false },  // divided by zero
        { aiff (2, 12, true, "twelve-bit.aiff"), false }, // read as silence
        { wav (2000, 32, "2000-channels.wav"), false },   // an 8000-byte frame, never finished
        { aiff (2, 8, true, "eight-bit.aiff"), true },
        { aiff (1, 24, true, "mono-24-bit.aiff"), true },
        { wav (2, 16, "stereo-16-bit.wav"), true },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        const auto reader = vexotune::host::openAudioFile (c.file, error);
        EXPECT_EQ (reader != nullptr, c.opens) << c.file.getFileName() << ": " << error;
        if (! c.opens)
        {
            // One message serves both reasons for refusal: the 2000-channel file uses a listed
            // size, 32 bits, and is turned away for the width of its frame.
            EXPECT_TRUE (error.contains ("-bit samples (8, 16, 24 and 32 bits are read)")) << error;
        }
    }
}

TEST_F (RendererTest, AnArgumentThatIsNotUtf8IsRefused)
{
    // "caf\xe9.wav" in Latin-1: JUCE's strings read past the end of such bytes.
    const std::string command = std::string ("'") + VEXOTUNE_RENDER_TOOL + "' 'caf\xe9.wav' '"
                              + folder.getChildFile ("never.wav").getFullPathName().toStdString() + "' 2>/dev/null";
    const int status = std::system (command.c_str());
    // system() returns a wait status, not an exit code, and WEXITSTATUS has meaning only once
    // WIFEXITED holds. A tool killed by a signal does not end in 2 either, so a crash cannot pass
    // for a refusal.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 2);
    EXPECT_FALSE (folder.getChildFile ("never.wav").exists());
}

TEST_F (RendererTest, AFolderRendersEachFileAsItRendersAlone)
{
    // A stereo WAV, a mono FLAC at another rate, a damaged file, and things that are not inputs.
    const auto inputs = folder.getChildFile ("takes");
    // createDirectory also makes the missing parent, so this one call creates both takes and
    // takes/sub.
    ASSERT_TRUE (inputs.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (input.copyFileTo (inputs.getChildFile ("a.wav")));
    ASSERT_TRUE (input.copyFileTo (inputs.getChildFile ("sub/c.wav")));
    ASSERT_TRUE (inputs.getChildFile ("notes.txt").replaceWithText ("not audio"));
    {
        const auto mono = test::makeSine (330.0, 44100.0, 88200);
        juce::AudioBuffer<float> buffer (1, 88200);
        buffer.copyFrom (0, 0, mono.data(), 88200);
        auto stream = std::make_unique<juce::FileOutputStream> (inputs.getChildFile ("b.flac"));
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release(); // now owned by the writer
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, 88200));
    }
    ASSERT_TRUE (inputs.getChildFile ("broken.wav").replaceWithText ("RIFF, but not really"));

    // A played pattern (UP: RAND draws new steps on every run) over the wheel.
    const juce::StringArray settings { "--set", "wheel=5", "--set", "mode=UP", "--set", "auto=on" };
    const auto outputs = folder.getChildFile ("rendered");
    auto arguments = juce::StringArray { inputs.getFullPathName(), outputs.getFullPathName() };
    arguments.addArray (settings);
    const auto result = runRenderer (arguments);
    // One damaged file turns the exit code into 2, yet the others are still rendered. The count of
    // 3 covers a.wav, b.flac and broken.wav; notes.txt and the file in the subfolder are not
    // inputs.
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("broken.wav: ") && result.output.contains ("damaged")) << result.output;
    EXPECT_TRUE (result.output.contains ("1 of 3 files were not rendered")) << result.output;

    // Searches recursively and includes folders, so a rendered sub/c.wav or even an empty sub
    // folder would raise the count above 2. The sort is needed because the order of a directory
    // search is not fixed.
    auto written = outputs.findChildFiles (juce::File::findFilesAndDirectories, true, "*");
    written.sort();
    ASSERT_EQ (written.size(), 2) << result.output;
    EXPECT_EQ (written[0].getFileName(), "a.wav");
    EXPECT_EQ (written[1].getFileName(), "b.wav");

    // The plug-in is loaded once, but each file starts from the same settings and a cleared
    // signal path: b, rendered after a, is what b gives on its own.
    for (const auto& name : { "a", "b" })
    {
        // The dot in the pattern matters: "b.*" finds b.flac but not broken.wav, so the first
        // match is the intended source.
        const auto source = inputs.findChildFiles (juce::File::findFiles, false, juce::String (name) + ".*")[0];
        const auto alone = folder.getChildFile (juce::String ("alone-") + name + ".wav");
        auto single = juce::StringArray { source.getFullPathName(), alone.getFullPathName() };
        single.addArray (settings);
        ASSERT_EQ (runRenderer (single).exitCode, 0) << name;

        double rateInFolder = 0.0, rateAlone = 0.0;
        const auto inFolder = readBack (outputs.getChildFile (juce::String (name) + ".wav"), rateInFolder);
        const auto onItsOwn = readBack (alone, rateAlone);
        EXPECT_EQ (rateInFolder, rateAlone) << name;
        ASSERT_EQ (inFolder.getNumChannels(), onItsOwn.getNumChannels()) << name;
        ASSERT_EQ (inFolder.getNumSamples(), onItsOwn.getNumSamples()) << name;
        for (int ch = 0; ch < inFolder.getNumChannels(); ++ch)
            EXPECT_EQ (test::maxAbsDifference (inFolder.getReadPointer (ch), onItsOwn.getReadPointer (ch),
                                               inFolder.getNumSamples()), 0.0f) << name << " ch " << ch;
    }
}

TEST_F (RendererTest, FolderErrors)
{
    const auto inputs = folder.getChildFile ("takes");
    const auto empty = folder.getChildFile ("empty");
    ASSERT_TRUE (inputs.createDirectory() && empty.createDirectory());
    ASSERT_TRUE (input.copyFileTo (inputs.getChildFile ("take.wav")));
    ASSERT_TRUE (input.copyFileTo (inputs.getChildFile ("take.aiff")));

    struct ErrorCase { juce::File in, out; const char* message; };
    // In the second case the output is in.wav, an existing file where a folder is needed. In the
    // last, take.wav and take.aiff would both become take.wav, since outputs take the input's base
    // name with a .wav extension.
    const ErrorCase cases[] = {
        { inputs, inputs, "the output folder is the input folder" },
        { inputs, input, "the output must be one too" },
        { empty, folder.getChildFile ("out"), "no audio files" },
        { inputs, folder.getChildFile ("out"), "two inputs would both be written to take.wav" },
    };
    for (const auto& c : cases)
    {
        const auto result = runRenderer ({ c.in.getFullPathName(), c.out.getFullPathName() });
        EXPECT_EQ (result.exitCode, 2) << c.message;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
    }
    // No case may create the output folder, and the input folder must still hold just its two
    // files, so the refusals come before anything is written.
    EXPECT_FALSE (folder.getChildFile ("out").exists());
    EXPECT_EQ (inputs.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (RendererTest, EveryFactoryPresetRendersSound)
{
    // Presets are chosen by number here, 0 to 25. The bound has to follow the factory list, whose
    // entry 25 the preset listing test looks for.
    for (int program = 0; program < 26; ++program)
    {
        const auto output = folder.getChildFile ("preset" + juce::String (program) + ".wav");
        const auto result = runRenderer ({ input.getFullPathName(), output.getFullPathName(), "--preset",
                                           juce::String (program), "--play", "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << program << ": " << result.output;

        double rate = 0.0;
        const auto rendered = readBack (output, rate);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* samples = rendered.getReadPointer (ch);
            // Checked apart from the level and peak because comparisons with NaN are false, so a
            // maximum taken over the samples can step past one.
            bool finite = true;
            for (int i = 0; i < rendered.getNumSamples(); ++i)
                finite = finite && std::isfinite (samples[i]);
            EXPECT_TRUE (finite) << program;
            EXPECT_GT (rendered.getRMSLevel (ch, 0, rendered.getNumSamples()), 0.05f) << program << " ch " << ch;
            EXPECT_LT (test::peak (samples, rendered.getNumSamples()), 4.0f) << program;
        }
        // Each render is nearly 2 MB at 32 bits, so deleting it at once keeps 26 of them from
        // piling up until TearDown.
        output.deleteFile();
    }
}

TEST_F (RendererTest, PresetsByNameFileAndSavedState)
{
    // A factory preset by name, saved as a state; the state renders the same.
    const auto byName = folder.getChildFile ("byname.wav");
    const auto state = folder.getChildFile ("pogo.state");
    auto result = runRenderer ({ input.getFullPathName(), byName.getFullPathName(), "--preset", "octave pogo",
                                 "--save-state", state.getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (state.existsAsFile());

    const auto fromState = folder.getChildFile ("fromstate.wav");
    result = runRenderer ({ input.getFullPathName(), fromState.getFullPathName(), "--state", state.getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Compares the files byte for byte, so the saved state has to restore every setting that
    // affects the sound, not just come close.
    EXPECT_TRUE (byName.hasIdenticalContentTo (fromState));

    // A user preset file: wheel +12, everything else at its default (automation on, steps at 0).
    const auto presetFile = folder.getChildFile ("Up An Octave.vexotune");
    ASSERT_TRUE (presetFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                             "<Vexotune presetName=\"ignored\"><PARAM id=\"wheel\" value=\"12.0\"/></Vexotune>\n"));
    const auto fromFile = folder.getChildFile ("fromfile.wav");
    result = runRenderer ({ input.getFullPathName(), fromFile.getFullPathName(), "--preset", presetFile.getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0.0;
    const auto rendered = readBack (fromFile, rate);
    // Twelve semitones up from 220 Hz is 440 Hz. The two seconds measured begin 1 s in, after the
    // start has settled.
    const double measured = test::measureFrequency (rendered.getReadPointer (0) + 48000, 96000, 48000.0);
    EXPECT_NEAR (test::centsBetween (measured, 440.0), 0.0, 5.0) << measured;

    // Errors: an unknown preset, a state file that is not one.
    const auto never = folder.getChildFile ("never.wav");
    result = runRenderer ({ input.getFullPathName(), never.getFullPathName(), "--preset", "No Such Thing" });
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.output.contains ("no preset 'No Such Thing'")) << result.output;
    // Passes a valid preset file as a state: it was accepted by --preset above, so the refusal
    // shows that the two formats are told apart by content.
    result = runRenderer ({ input.getFullPathName(), never.getFullPathName(), "--state", presetFile.getFullPathName() });
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_TRUE (result.output.contains ("not a Vexotune state")) << result.output;
    EXPECT_FALSE (never.exists());
}

TEST_F (RendererTest, ListsThePresets)
{
    const auto result = runRenderer ({ "--list-presets" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The number shown is the one --preset accepts, and the index 25 matches the upper end of the
    // loop that renders every factory preset.
    EXPECT_TRUE (result.output.contains ("25  Half-Strength Arp")) << result.output;
    EXPECT_TRUE (result.output.contains ("user presets")) << result.output;
}
} // namespace
