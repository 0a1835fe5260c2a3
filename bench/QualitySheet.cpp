// vexotune-quality: renders fixed test signals through Vexotune and the anchors, measures
// pitch accuracy, purity, warble, latency and transients, and writes a table and plots.

#include "bench/Engines.h"
#include "bench/Measures.h"
#include "bench/Plots.h"
#include "bench/Report.h"
#include "engine/ParameterIDs.h"
#include "engine/VexotuneProcessor.h"
#include "tools/demo/DemoSignal.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int tailPadding = 16384; // room for the longest latency
// The order is shared: the four-element arrays in Quality, the list in writeJson and the bar
// labels in main all follow it, and measureEngine looks for exactly 7.0.
const double shifts[] = { 0.5, 7.0, 12.0, -12.0 };

// The test inputs, built once and passed to every engine so that the results compare. All vectors
// have the same length; positions and the period are in samples, so 4800 is 100 ms.
struct Signals
{
    double seconds = 3.0;
    std::vector<float> sine, saw, phrase, click, clickTrain;
    int clickAt = 0, trainFirst = 0, trainPeriod = 4800, trainCount = 0;
};

Signals makeSignals (double seconds)
{
    Signals s;
    s.seconds = seconds;
    const auto n = (size_t) (seconds * rate);
    s.sine.resize (n);
    s.saw.resize (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / rate;
        s.sine[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t);
        double saw = 0.0;
        // Summing harmonics only below 20 kHz (h up to 90, 19800 Hz) keeps the sawtooth free of
        // aliasing, which a naive ramp would add to the measured signal.
        for (int h = 1; h * 220.0 < 20000.0; ++h)
            saw += std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * h * t) / h;
        s.saw[i] = (float) (0.3 * saw);
    }
    s.phrase = makeDemoPhrase (rate, seconds);

    // A click: 1 ms of decaying noise, the kind a drum hit starts with.
    const auto clickShape = [] (std::vector<float>& out, int at)
    {
        // Seeding with the position makes each run produce the same clicks, while the clicks of
        // the train differ from each other.
        juce::Random random (at);
        for (int i = 0; i < 48; ++i)
            out[(size_t) (at + i)] = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) i / 10.0f);
    };
    s.click.assign (n, 0.0f);
    s.clickAt = (int) (0.5 * rate);
    clickShape (s.click, s.clickAt);

    s.clickTrain.assign (n, 0.0f);
    s.trainFirst = (int) (0.3 * rate);
    // The half second held back covers the 0.3 s before the first click and 0.2 s after the last
    // period. For 3 s that is 120000 / 4800 = 25 clicks, for 1.5 s it is 10.
    s.trainCount = (int) ((seconds - 0.5) * rate) / s.trainPeriod;
    for (int k = 0; k < s.trainCount; ++k)
        clickShape (s.clickTrain, s.trainFirst + k * s.trainPeriod);
    return s;
}

// Runs a mono signal (padded for the latency) through an engine in 512-sample blocks.
std::vector<float> render (ShiftEngine& engine, const std::vector<float>& input)
{
    // The engine works in place: the buffer starts as a copy of the input and each block is
    // overwritten with its output.
    std::vector<float> out (input);
    out.resize (input.size() + tailPadding, 0.0f);
    // Only whole blocks are processed, so up to 511 samples of the padding are cut: 144000 + 16384
    // becomes 160256, which is 313 blocks.
    out.resize ((out.size() / blockSize) * blockSize);
    for (size_t start = 0; start < out.size(); start += blockSize)
    {
        float* channel = out.data() + start;
        engine.process (&channel, 1, blockSize);
    }
    return out;
}

// One engine's results. The cents arrays are indexed like `shifts`; purity, warble and spectrum
// come from the sine at +7 alone. Latencies and delays are in samples.
struct Quality
{
    std::string name;
    double sineCents[4] {}, sawCents[4] {};
    double purity = 0.0, warble = 0.0;
    int reported = 0, measured = 0, clickDelay = 0;
    measure::ClickFocus focus;
    std::vector<float> spectrum;
};

// Makes and prepares a new engine for each render, so that nothing left in its buffers from one
// signal can sound in the next.
Quality measureEngine (EngineKind kind, const Signals& s)
{
    Quality q;
    // Skips the first second, well beyond the 16384 samples allowed for latency, so the start-up
    // is not measured. The length ends where the input ends: at 3 s, samples 48000 to 144000.
    const int steadyStart = (int) (1.0 * rate);
    const int steadyLength = (int) ((s.seconds - 1.0) * rate);

    for (int i = 0; i < 4; ++i)
    {
        // Twelve semitones double the frequency; +7 gives about 1.498, which puts the 440 Hz sine
        // at 659.3 Hz.
        const double ratio = std::exp2 (shifts[i] / 12.0);
        auto engine = makeEngine (kind);
        engine->prepare (rate, 1, blockSize, shifts[i]);
        q.name = engine->name();
        const auto sine = render (*engine, s.sine);
        q.sineCents[i] = measure::cents (measure::fundamentalHz (sine.data() + steadyStart, steadyLength, rate, 440.0 * ratio), 440.0 * ratio);

        // An exact comparison works here because the value comes straight from the same literal in
        // `shifts`.
        if (juce::exactlyEqual (shifts[i], 7.0))
        {
            q.purity = measure::purityDb (sine.data() + steadyStart, steadyLength, rate, 440.0 * ratio);
            q.warble = measure::warblePercent (sine.data() + steadyStart, steadyLength, rate);
            // A 1.5 s run has just 24000 steady samples, but the FFT size stays the same, so the
            // bins keep their spacing between run lengths.
            q.spectrum = measure::spectrumDb (sine.data() + steadyStart, std::min (steadyLength, 65536), 65536);
        }

        auto sawEngine = makeEngine (kind);
        sawEngine->prepare (rate, 1, blockSize, shifts[i]);
        const auto saw = render (*sawEngine, s.saw);
        q.sawCents[i] = measure::cents (measure::fundamentalHz (saw.data() + steadyStart, steadyLength, rate, 220.0 * ratio), 220.0 * ratio);
    }

    // Latency: the phrase at 0 semitones against itself, and a click at +7.
    auto still = makeEngine (kind);
    still->prepare (rate, 1, blockSize, 0.0);
    const auto passed = render (*still, s.phrase);
    q.reported = still->reportedLatency();
    // render() may cut up to 511 samples of the padding. Stopping a block short of it keeps the
    // input, moved by the largest lag, inside the output.
    q.measured = measure::bestLag (s.phrase, passed, tailPadding - blockSize);

    auto shifted = makeEngine (kind);
    shifted->prepare (rate, 1, blockSize, 7.0);
    const auto clicked = render (*shifted, s.click);
    int peak = 0;
    for (int i = 0; i < (int) clicked.size(); ++i)
        if (std::abs (clicked[(size_t) i]) > std::abs (clicked[(size_t) peak]))
            peak = i;
    // Counted from the click's first sample, not from its own loudest one, so the figure can
    // include a few samples of the click's shape. On equal peaks the earliest wins.
    q.clickDelay = peak - s.clickAt;

    auto train = makeEngine (kind);
    train->prepare (rate, 1, blockSize, 7.0);
    // The expected delay is the lag measured at 0 semitones, so bestLag must have run before this.
    q.focus = measure::clickFocus (render (*train, s.clickTrain), s.trainFirst, s.trainPeriod, s.trainCount, q.measured, rate);
    return q;
}

// Ours only: the input back after latency compensation at wheel 0, and click delays while the
// wheel sweeps ±7 semitones.
struct OwnChecks
{
    float nullDifference = 0.0f;
    int reportedLatency = 0;
    int clickDelayMin = 0, clickDelayMax = 0;
    bool latencyConstant = true;
};

// The first part goes through the same engine interface as the comparison; the second drives the
// processor directly, because the wheel has to move between blocks.
OwnChecks measureOwn (const Signals& s)
{
    OwnChecks checks;
    {
        auto engine = makeEngine (EngineKind::vexotune);
        engine->prepare (rate, 1, blockSize, 0.0);
        const auto out = render (*engine, s.phrase);
        checks.reportedLatency = engine->reportedLatency();
        // Compares each input sample with the output sample `reportedLatency` later; 0 means the
        // input comes back exactly. The index stays in range as long as the latency fits the
        // padding that render() leaves.
        for (size_t i = 0; i < s.phrase.size(); ++i)
            checks.nullDifference = std::max (checks.nullDifference, std::abs (out[i + (size_t) checks.reportedLatency] - s.phrase[i]));
    }

    VexotuneProcessor processor;
    processor.setParameterPlain (ParameterIDs::automation, 0.0f);
    processor.setParameterPlain (ParameterIDs::snap, 0.0f);
    processor.prepareToPlay (rate, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> out (s.clickTrain);
    out.resize (((out.size() + tailPadding) / blockSize) * blockSize, 0.0f);
    for (size_t start = 0; start < out.size(); start += blockSize)
    {
        // The wheel moves once per block along a sine with a 2 s period: +7 at 0.5 s, back through
        // 0 at 1 s, -7 at 1.5 s.
        const double t = (double) start / rate;
        processor.setParameterPlain (ParameterIDs::wheel, (float) (7.0 * std::sin (2.0 * juce::MathConstants<double>::pi * t / 2.0)));
        float* channel = out.data() + start;
        // The buffer refers to the samples in `out` without copying them, so processBlock writes
        // its result there.
        juce::AudioBuffer<float> view (&channel, 1, blockSize);
        processor.processBlock (view, midi);
        // One differing block makes this false for good. The reference is the latency stored by
        // the first part, which must therefore run first.
        checks.latencyConstant = checks.latencyConstant && processor.getLatencySamples() == checks.reportedLatency;
    }

    // Opposite extremes, so that the first click sets both. They would stay in the report if the
    // train had no clicks.
    checks.clickDelayMin = std::numeric_limits<int>::max();
    checks.clickDelayMax = std::numeric_limits<int>::min();
    for (int k = 0; k < s.trainCount; ++k)
    {
        const int from = s.trainFirst + k * s.trainPeriod;
        // Each click is searched for in its own period only, so a delay comes out between 0 and
        // 4799 samples; the train's spacing must stay longer than the real delay.
        int peak = from;
        for (int i = from; i < from + s.trainPeriod && i < (int) out.size(); ++i)
            if (std::abs (out[(size_t) i]) > std::abs (out[(size_t) peak]))
                peak = i;
        checks.clickDelayMin = std::min (checks.clickDelayMin, peak - from);
        checks.clickDelayMax = std::max (checks.clickDelayMax, peak - from);
    }
    return checks;
}

// Builds the text that main both saves and prints. Numbers are rounded for reading; writeJson
// keeps them unrounded.
juce::String markdown (const std::vector<Quality>& engines, const OwnChecks& own)
{
    juce::String md;
    md << "### Pitch error (cents; sine 440 Hz / sawtooth 220 Hz)\n\n| engine |";
    // Only the plus is added by hand, as the number brings its own minus: 0.5 becomes "+0.5", -12
    // becomes "-12.0".
    for (const double shift : shifts)
        md << " " << (shift > 0 ? "+" : "") << juce::String (shift, 1) << " st |";
    // One left-aligned column for the engine and four for the shifts; a Markdown table breaks if
    // this count differs from the header's.
    md << "\n|---|---:|---:|---:|---:|\n";
    for (const auto& q : engines)
    {
        md << "| " << q.name << " |";
        for (int i = 0; i < 4; ++i)
            md << " " << juce::String (q.sineCents[i], 3) << " / " << juce::String (q.sawCents[i], 3) << " |";
        md << "\n";
    }

    md << "\n### Sound and timing at +7 semitones\n\n"
       << "| engine | sine purity | warble | latency reported | measured (0 st) | click delay (+7) | click focus | doubled clicks |\n"
       << "|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& q : engines)
        md << "| " << q.name << " | " << juce::String (q.purity, 1) << " dB | " << juce::String (q.warble, 2) << " % | "
           << q.reported << " | " << q.measured << " | " << q.clickDelay << " | " << juce::String (q.focus.focusDb, 1)
           << " dB | " << q.focus.doubled << " / " << q.focus.clicks << " |\n";

    md << "\nVexotune alone: null test at wheel 0 with latency compensation, max |difference| = "
       << juce::String (own.nullDifference, 9) << "; reported latency " << own.reportedLatency << " samples, "
       << (own.latencyConstant ? "constant" : "NOT constant") << " while the wheel sweeps ±7 st; click peaks then at "
       << own.clickDelayMin << " … " << own.clickDelayMax << " samples (the taps sweep the grain window).\n"
       << "\nMachine: " << machineDescription() << ".\n";
    return md;
}

void writeJson (const juce::File& file, const std::vector<Quality>& engines, const OwnChecks& own)
{
    juce::Array<juce::var> list;
    for (const auto& q : engines)
    {
        // DynamicObject is reference counted: the `var` made from it below takes it over, so it is
        // not deleted here.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("engine", juce::String (q.name));
        juce::Array<juce::var> sine, saw;
        for (int i = 0; i < 4; ++i)
        {
            sine.add (q.sineCents[i]);
            saw.add (q.sawCents[i]);
        }
        // Written out again rather than taken from `shifts`, so a change there must be repeated
        // here.
        entry->setProperty ("shifts", juce::Array<juce::var> { 0.5, 7.0, 12.0, -12.0 });
        entry->setProperty ("sinePitchErrorCents", sine);
        entry->setProperty ("sawPitchErrorCents", saw);
        entry->setProperty ("sinePurityDb", q.purity);
        entry->setProperty ("warblePercent", q.warble);
        entry->setProperty ("reportedLatency", q.reported);
        entry->setProperty ("measuredLatency", q.measured);
        entry->setProperty ("clickDelay", q.clickDelay);
        entry->setProperty ("clickFocusDb", q.focus.focusDb);
        entry->setProperty ("doubledClicks", q.focus.doubled);
        entry->setProperty ("clicks", q.focus.clicks);
        list.add (juce::var (entry));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("machine", machineDescription());
    root->setProperty ("engines", list);
    root->setProperty ("nullDifference", own.nullDifference);
    root->setProperty ("latencyConstantUnderMovingWheel", own.latencyConstant);
    file.replaceWithText (juce::JSON::toString (juce::var (root)));
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the processor's parameter tree and the plots' fonts

    double seconds = 3.0;
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("bench/results");
    // `--out` takes the next argument and steps past it; as the last argument it is ignored. A
    // relative path starts at the working directory, an absolute one is used as it is.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--smoke")
            seconds = 1.5;
        else if (argument == "--out" && i + 1 < argc)
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
    }

    const auto signals = makeSignals (seconds);
    std::vector<Quality> engines;
    for (const auto kind : comparedEngines())
        engines.push_back (measureEngine (kind, signals));
    const auto own = measureOwn (signals);

    // An existing folder counts as success. On failure the program ends with code 2 before any
    // result is written or printed.
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "vexotune-quality: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 2;
    }

    const auto md = markdown (engines, own);
    folder.getChildFile ("quality.md").replaceWithText (md);
    writeJson (folder.getChildFile ("quality.json"), engines, own);

    std::vector<SpectrumPlot> spectra;
    for (const auto& q : engines)
        spectra.push_back ({ q.name, q.spectrum });
    writePng (plotSpectra (spectra, rate, 440.0 * std::exp2 (7.0 / 12.0), "440 Hz sine shifted +7 semitones (target 659.3 Hz)"),
              folder.getChildFile ("shifted-sine-plus7.png"));

    std::vector<std::string> names;
    std::vector<std::vector<double>> errors;
    // Builds one row per engine with one value per shift, the series-then-group layout plotBars
    // reads. The labels passed below must follow the order of `shifts`.
    for (const auto& q : engines)
    {
        names.push_back (q.name);
        errors.push_back ({});
        for (int i = 0; i < 4; ++i)
            errors.back().push_back (std::abs (q.sineCents[i]));
    }
    writePng (plotBars ({ "+0.5 st", "+7 st", "+12 st", "-12 st" }, names, errors,
                        "Pitch error of a shifted 440 Hz sine (absolute, cents)", "ct"),
              folder.getChildFile ("pitch-error.png"));

    std::printf ("%s", md.toRawUTF8());
    return 0;
}
