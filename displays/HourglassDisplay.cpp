// The time glass's frame update, gestures and texts (the audio analysis: BandAnalyser;
// painting: HourglassDisplayPainting.cpp and GlassBody.cpp).

#include "displays/HourglassDisplay.h"

#include "displays/DisplayHash.h"
#include "displays/DisplayHelpers.h"
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"
#include "engine/ParameterIDs.h"
#include "engine/Parameters.h"

#include <cmath>
#include <utility>

namespace id = ParameterIDs;

HourglassDisplay::HourglassDisplay (VexotuneProcessor& p)
    : processor (p),
      lastCycle (p.patternCycle.load())
{
    particles.reserve (256);
    rng.setSeedRandomly();
    setOpaque (true);
    backgroundLayer.setOpaque (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

HourglassDisplay::~HourglassDisplay() = default;

bool HourglassDisplay::fineView() const
{
    return raw (id::fine) > 0.5f;
}

// The pitch as the readout rounds it: to a cent in the fine view, else to a tenth.
float HourglassDisplay::shownValue() const
{
    return fineView() ? std::round (shownPitch * 100.0f) * 0.01f : std::round (shownPitch * 10.0f) * 0.1f;
}

// In the fine view one semitone spans the whole gradient.
juce::Colour HourglassDisplay::glassColour() const
{
    return pitchColour ((fineView() ? 24.0f : 1.0f) * shownValue());
}

juce::Colour HourglassDisplay::bodyColour() const
{
    return reducedMotion() ? pitchColour (0.0f) : glassColour();
}

juce::Point<float> HourglassDisplay::glassCentre() const noexcept
{
    return { (float) getWidth() * 0.5f, (float) getHeight() * 0.5f + 10.0f };
}

//==============================================================================
void HourglassDisplay::tick (float frameDt, bool idle, bool evenFrame)
{
    analyser.read();
    // This display is the only reader of the peaks.
    pendingInputPeak = juce::jmax (pendingInputPeak, processor.inputPeak.exchange (0.0f));
    pendingOutputPeak = juce::jmax (pendingOutputPeak, processor.outputPeak.exchange (0.0f));

    // The readouts show an edit at the next frame, odd or even; playing moves them on even
    // frames, with the rest of the picture.
    const bool following = editFollower.follows (processor.parameterEdits.load(), frameDt);
    const bool edited = editFollower.sawEditNow();
    if ((following || ! idle) && (evenFrame || edited))
    {
        shownPitch = processor.currentPitch.load();
        shownStep = processor.currentStep.load();
        shownStepCount = juce::jmax (processor.stepCount.load(), 1);
    }

    // Everything else moves on even frames only, by the time of both, so that what a paint
    // draws is always the picture of the last even frame, however much of it is painted.
    pendingSeconds += frameDt;
    ++pendingFrames;
    if (! evenFrame)
    {
        // What the playing changes waits for the next even frame; an edit shows now.
        if (const auto readouts = readoutKey(); edited && readouts != readoutsSeen)
        {
            readoutsSeen = readouts;
            ++repaintRequests;
            repaint();
        }
        return;
    }

    const float dt = pendingSeconds;
    const int frames = pendingFrames;
    pendingSeconds = 0.0f;
    pendingFrames = 0;
    clock += dt;

    if (analyser.hasNewAudio() && ! idle)
    {
        analyser.analyse (frames);
        bandsLive = true;
    }
    else
    {
        bandsLive = analyser.fade (frames);
    }

    if (! idle)
    {
        const int steps = juce::jmax (processor.stepCount.load(), 1);
        const int step = processor.currentStep.load();
        cycleFraction = juce::jlimit (0.0f, 1.0f, ((float) step + processor.stepPhase.load()) / (float) steps);
        if (step != lastStep)
        {
            lastStep = step;
            stepFlash = 1.0f;
            spinSpeed = juce::jmin (spinSpeed + 0.35f, 5.0f);
        }

        // A new pattern cycle: a long one turns the glass over, a short one only flashes.
        if (const int cycle = processor.patternCycle.load(); cycle != lastCycle)
        {
            lastCycle = cycle;
            const float cycleSeconds = processor.stepLengthMs.load() * (float) steps * 0.001f;
            if (cycleSeconds > 1.2f && flipProgress < 0.0f && ! reducedMotion())
            {
                flipProgress = 0.0f;
                flipDuration = juce::jmin (0.18f * cycleSeconds, 0.6f);
                particles.clear();
            }
            else
            {
                stepFlash = 1.0f;
            }
        }
    }

    stepFlash = juce::jmax (0.0f, stepFlash - 3.0f * dt);

    // Reduced motion: the glass stands still (a drag still turns it, without running on), no
    // glow flashes, and the sand is a level without grains.
    const bool still = reducedMotion();
    if (still)
        stepFlash = 0.0f;

    // Peak-hold meters.
    const float decay = std::exp (-7.0f * dt);
    inputLevel = juce::jmax (inputLevel * decay, std::exchange (pendingInputPeak, 0.0f));
    outputLevel = juce::jmax (outputLevel * decay, std::exchange (pendingOutputPeak, 0.0f));
    for (auto* level : { &inputLevel, &outputLevel })
        if (*level < 0.0005f)
            *level = 0.0f;

    if (flipProgress >= 0.0f)
    {
        flipProgress += dt / flipDuration;
        if (flipProgress >= 1.0f)
            flipProgress = -1.0f;
    }

    if (! dragging)
    {
        if (still)
            spinSpeed = 0.0f;
        else if (! idle)
            spinSpeed += (0.55f - spinSpeed) * juce::jmin (0.9f * dt, 1.0f);
        else
        {
            spinSpeed *= std::exp (-3.0f * dt); // winds down while idle
            if (std::abs (spinSpeed) < 0.002f)
                spinSpeed = 0.0f;
        }
        spinAngle += spinSpeed * dt;
    }

    updateGrains (dt, frames, idle || still);
    if (still)
        particles.clear();

    // Nothing moves any more: stop repainting until something does.
    const auto readouts = readoutKey();
    if (idle && juce::exactlyEqual (spinSpeed, 0.0f) && ! dragging && flipProgress < 0.0f && stepFlash <= 0.0f
        && particles.empty() && ! bandsLive && juce::exactlyEqual (inputLevel, 0.0f)
        && juce::exactlyEqual (outputLevel, 0.0f) && readouts == readoutsSeen)
    {
        return;
    }
    repaintWhatMoved (still);
}

// The rim never moves, so the canvas under its edge stays. When the body moved, everything
// inside repaints in one piece (one rectangle costs less to draw into than several); otherwise,
// standing still, the sand, the readouts and the meters each repaint when they changed.
void HourglassDisplay::repaintWhatMoved (bool still)
{
    const auto frame = still ? stillFrameKey() : 0;
    if (! still || frame != frameSeen || flipProgress >= 0.0f)
    {
        frameSeen = frame;
        sandSeen = still ? stillSandKey() : 0;
        bodyCycleFraction = cycleFraction;
        readoutsSeen = readoutKey();
        meterPixelsSeen[0] = meterPixels (inputLevel);
        meterPixelsSeen[1] = meterPixels (outputLevel);
        meterColourSeen = glassColour().getARGB();
        ++repaintRequests;
        repaint (getLocalBounds().reduced (2));
        return;
    }

    bool repainted = false;

    // Standing still, the glass moves only its sand: that repaints over the kept pictures of what
    // lies behind it and in front of it.
    if (const auto sand = stillSandKey(); sand != sandSeen)
    {
        sandSeen = sand;
        repaint (sandArea (bodyCycleFraction).getUnion (sandArea (cycleFraction)));
        bodyCycleFraction = cycleFraction;
        repainted = true;
    }

    if (const auto readouts = readoutKey(); readouts != readoutsSeen)
    {
        readoutsSeen = readouts;
        for (const auto& area : readoutAreas())
            repaint (area);
        repainted = true;
    }

    const auto colour = glassColour().getARGB();
    const float meterXs[] = { 7.0f, (float) getWidth() - 11.0f };
    const float levels[] = { inputLevel, outputLevel };
    for (int i = 0; i < 2; ++i)
    {
        const int pixels = meterPixels (levels[i]);
        if (pixels != meterPixelsSeen[i] || (i == 1 && colour != meterColourSeen))
        {
            meterPixelsSeen[i] = pixels;
            repaint (meterArea (meterXs[i]));
            repainted = true;
        }
    }
    meterColourSeen = colour;
    repaintRequests += repainted ? 1 : 0;
}

juce::uint64 HourglassDisplay::stillFrameKey() const
{
    return DisplayHash().add (std::round (spinAngle * maxRadius * 2.0f)).add (halfHeight).add (maxRadius).get();
}

juce::uint64 HourglassDisplay::stillSandKey() const
{
    // The sand's surfaces move by 0.85 glass heights over a cycle: a key step is half a unit.
    return DisplayHash().add (std::round (cycleFraction * 0.85f * halfHeight * 2.0f)).get();
}

juce::Rectangle<int> HourglassDisplay::sandArea (float cycle) const
{
    auto frame = bodyFrame();
    frame.cycleFraction = cycle;
    return GlassBody (frame).sandBounds().getSmallestIntegerContainer().getIntersection (getLocalBounds().reduced (2));
}

juce::Rectangle<int> HourglassDisplay::bodyArea() const
{
    // From the floor glow's width and the labels beside the bulbs, over the caps to the glow.
    const auto c = glassCentre();
    const float m = maxRadius, reach = halfHeight + 7.0f;
    const float left = c.x - 2.0f * m - 2.0f, right = juce::jmax (c.x + 2.0f * m + 2.0f, c.x + 1.42f * m + 32.0f);
    const float top = c.y - reach - 1.4f * m * 0.25f - 4.0f;
    const float bottom = juce::jmax (c.y + halfHeight + 14.0f + 0.45f * m, c.y + reach + 7.0f + 2.24f * m * 0.25f) + 4.0f;
    return juce::Rectangle<float> (left, top, right - left, bottom - top).getSmallestIntegerContainer()
        .getIntersection (getLocalBounds().reduced (2));
}

std::array<juce::Rectangle<int>, 5> HourglassDisplay::readoutAreas() const
{
    // The boxes they are drawn in, with room for the seven-segment digits' slant and glow.
    const int w = getWidth(), h = getHeight();
    const int cx = juce::roundToInt (glassCentre().x);
    const auto around = [this] (juce::Rectangle<int> box) { return box.expanded (7).getIntersection (getLocalBounds().reduced (2)); };
    return { around ({ 16, 49, 90, 22 }),          // pitch
             around ({ w - 112, 49, 96, 22 }),     // ratio
             around ({ 16, h - 37, 80, 22 }),      // step and count
             around ({ w - 126, h - 39, 110, 34 }), // rate and tempo
             around ({ cx - 60, h - 22, 120, 14 }) }; // loudest note
}

juce::Rectangle<int> HourglassDisplay::meterArea (float x) const
{
    // The bar with the 1 px well around it.
    return juce::Rectangle<float> (x - 1.0f, meterTop - 1.0f, 6.0f,
                                   juce::jmax (0.0f, (float) getHeight() - meterFloorGap - meterTop + 2.0f))
        .getSmallestIntegerContainer();
}

void HourglassDisplay::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    halfHeight = (h - 150.0f) * 0.5f;
    maxRadius = juce::jmin (0.64f * halfHeight, 0.2f * w);
}

void HourglassDisplay::updateGrains (float dt, int frames, bool idle)
{
    const float surface = 1.0f - juce::jmax (cycleFraction, 0.02f) * 0.85f;

    if (! idle && flipProgress < 0.0f && cycleFraction < 0.995f)
    {
        spawnAccumulator += (2000.0f / juce::jmax (processor.stepLengthMs.load(), 20.0f) + 40.0f) * dt;
        while (spawnAccumulator >= 1.0f && particles.size() < (size_t) maxGrains)
        {
            spawnAccumulator -= 1.0f;
            const float r1 = rng.nextFloat(), r2 = rng.nextFloat(), r3 = rng.nextFloat();
            particles.push_back ({ (r1 - 0.5f) * 0.05f, r2 * 0.02f, r3 * 0.3f + 0.2f });
        }
    }

    const float narrowing = std::pow (0.995f, (float) frames); // per frame
    for (auto& grain : particles)
    {
        grain.velocity += 6.0f * dt;
        grain.y += grain.velocity * dt;
        grain.x *= narrowing;
    }
    particles.erase (std::remove_if (particles.begin(), particles.end(), [surface] (const SandGrain& grain) { return grain.y >= surface; }),
                     particles.end());
}

//==============================================================================
void HourglassDisplay::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    lastDragX = e.position.x;
}

void HourglassDisplay::mouseDrag (const juce::MouseEvent& e)
{
    // The glass follows the hand and keeps the speed of the last move when let go.
    const float dx = e.position.x - lastDragX;
    lastDragX = e.position.x;
    spinAngle += 0.02f * dx;
    spinSpeed = juce::jlimit (-12.0f, 12.0f, 1.2f * dx);
}

void HourglassDisplay::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void HourglassDisplay::mouseDoubleClick (const juce::MouseEvent&)
{
    if (flipProgress < 0.0f)
    {
        flipProgress = 0.0f;
        flipDuration = 0.7f;
    }
}

//==============================================================================
juce::uint64 HourglassDisplay::readoutKey() const
{
    return DisplayHash()
        .add (fineView() ? 1.0 : 0.0)
        .add (shownValue())
        .add (shownStep)
        .add (shownStepCount)
        .add (raw (id::sync))
        .add (raw (id::division))
        .add (raw (id::rateMs))
        .add (processor.hostBpm.load())
        .add (analyser.peakText().hashCode())
        .get();
}

juce::String HourglassDisplay::pitchText() const
{
    return fineView() ? formatSigned (shownValue() * 100.0f, 0) : formatSigned (shownValue(), 1);
}

juce::String HourglassDisplay::ratioText() const
{
    return "x" + juce::String (std::pow (2.0f, shownValue() / 12.0f), 2);
}

juce::String HourglassDisplay::stepText() const
{
    return juce::String (shownStep + 1).paddedLeft ('0', 2);
}

juce::String HourglassDisplay::rateText() const
{
    if (raw (id::sync) > 0.5f)
    {
        const auto& names = divisionNames();
        const int index = (int) raw (id::division);
        return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
    }
    return juce::String (juce::roundToInt (raw (id::rateMs))) + " MS";
}
