// The pitch wheel's gestures, frame update and value texts (painting: PitchWheelPainting.cpp).

#include "displays/PitchWheel.h"

#include "displays/DisplayHash.h"
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"
#include "editor/PixelAlignedImage.h"
#include "engine/ParameterIDs.h"

#include <cmath>

namespace
{
// Turns mouse gestures and screen-reader edits into parameter changes, and turns the processor's
// pitch into a moving rotor. The handlers write parameters and mostly leave drawing to tick(),
// which reads the values back, advances the rotor and the spring-back, and asks for a repaint when
// a hash of the visible state differs from the last one. Geometry from resized() and the view
// range from tick() are shared by drawing and hit testing, so both must be current before
// positions are converted. A host gesture opened by a press is closed on release or, with the
// spring on, by the frame in which the wheel comes to rest.
constexpr float sweep = 0.75f * juce::MathConstants<float>::pi; // the scale spans ±135°
constexpr float titleHeight = 34.0f;
constexpr float handleGrabDistance = 16.0f;
constexpr float rotorGrabShare = 0.86f;
constexpr float deadZoneRadius = 12.0f;
} // namespace

// The members' order in the header matters: the parameter pointers are set before accessTo()
// copies them, and each button is declared before its attachment, so it also outlives it.
PitchWheel::PitchWheel (VexotuneProcessor& p)
    : processor (p),
      wheel (p.parameters.getParameter (ParameterIDs::wheel)),
      lowLimit (p.parameters.getParameter (ParameterIDs::lowLimit)),
      highLimit (p.parameters.getParameter (ParameterIDs::highLimit)),
      springAttachment (p.parameters, ParameterIDs::spring, springButton),
      fineAttachment (p.parameters, ParameterIDs::fine, fineButton),
      wheelAccess ("Pitch wheel", accessTo (wheel)),
      lowAccess ("Low limit", accessTo (lowLimit)),
      highAccess ("High limit", accessTo (highLimit))
{
    // Opaque tells JUCE not to draw what lies behind, so painting has to cover the whole area.
    setOpaque (true);
    backgroundLayer.setOpaque (true);
    stillLayer.setOpaque (true);
    setAccent (springButton, &palette::accent3);
    setAccent (fineButton, &palette::accent4);
    springButton.setTooltip ("Spring: the wheel snaps back to 0 when you let go");
    fineButton.setTooltip ("Fine: zoom the wheel to +/-100 cents for precision tuning (limits in 1-cent steps)");
    // Only the user's click pulls the limits into the fine view; host automation, presets and the
    // randomiser only zoom it (tick follows the parameter), so their values stay as they set them.
    fineButton.onClick = [this]
    {
        if (fineButton.isUserClick())
            switchFineOn();
    };

    for (auto* button : std::initializer_list<juce::Button*> { &springButton, &fineButton })
    {
        addAndMakeVisible (button);
        PixelAlignedImage::bufferAll ({ button });
    }

    for (auto* access : getAccessibleValues())
        addAndMakeVisible (access);

    setTooltip ("Twist the rotor to bend. Drag the LO / HI handles on the ring to set the limits "
                "(Shift = 0.01 st steps). Double-click resets.");
}

PitchWheel::~PitchWheel() = default;

//==============================================================================
float PitchWheel::angleOf (float semitones) const noexcept
{
    // Clamping comes first, so a value outside the view rests at the end of the scale. In the ±24
    // view, 12 st gives half the sweep, 67.5°; in the fine view it stands at 135°.
    return juce::jlimit (-viewRange, viewRange, semitones) / viewRange * sweep;
}

juce::Point<float> PitchWheel::pointAt (float radius, float angle) const noexcept
{
    // Screen y grows downwards, hence the minus: angle 0 lands above the centre and a quarter turn
    // to its right.
    return { centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius };
}

float PitchWheel::angleAt (juce::Point<float> position) const noexcept
{
    // The arguments are swapped against the usual atan2 (y, x) to put zero at the top. The result
    // jumps between +pi and -pi straight below the centre, which mouseDrag() has to undo.
    return std::atan2 (position.x - centre.x, centre.y - position.y);
}

juce::Point<float> PitchWheel::handlePosition (float limitValue) const noexcept
{
    return pointAt (ringRadius + 2.0f, angleOf (limitValue));
}

float PitchWheel::plainValue (const juce::RangedAudioParameter* parameter) const
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

void PitchWheel::writePlain (juce::RangedAudioParameter* parameter, float value)
{
    // Snapping happens here, so the stored value can differ from the one passed in. The callers
    // keep a change gesture open around this write.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue (value)));
}

AccessibleValue::Binding PitchWheel::accessTo (juce::RangedAudioParameter* parameter)
{
    // Three callbacks: read, write and range. A write is a complete gesture of its own, since no
    // mouse press or release surrounds it; a null parameter reads 0, ignores writes and has an
    // empty range.
    return { [this, parameter] { return (double) plainValue (parameter); },
             [this, parameter] (double semitones)
             {
                 if (parameter == nullptr)
                     return;
                 parameter->beginChangeGesture();
                 writePlain (parameter, (float) semitones);
                 parameter->endChangeGesture();
             },
             [parameter]
             {
                 if (parameter == nullptr)
                     return juce::Range<double>();
                 const auto& range = parameter->getNormalisableRange();
                 return juce::Range<double> (range.start, range.end);
             } };
}

void PitchWheel::placeAccessibleValues()
{
    // Where a screen reader highlights each value: the rotor, and a square round each handle.
    const float rotor = rotorGrabShare * ringRadius;
    wheelAccess.setBounds (juce::Rectangle<float> (2.0f * rotor, 2.0f * rotor).withCentre (centre).toNearestInt());
    const auto handleBox = [this] (const juce::RangedAudioParameter* limit)
    {
        // Twice the grab distance, so the 32 px square encloses the circle in which the mouse
        // catches the handle.
        const float size = 2.0f * handleGrabDistance;
        return juce::Rectangle<float> (size, size).withCentre (handlePosition (plainValue (limit))).toNearestInt();
    };
    lowAccess.setBounds (handleBox (lowLimit));
    highAccess.setBounds (handleBox (highLimit));
}

juce::RangedAudioParameter* PitchWheel::limitParameter (WheelPart handle) const
{
    // Null for the rotor and for None; the mouse handlers use that to tell a limit drag from the
    // rest.
    return handle == WheelPart::LowHandle ? lowLimit : (handle == WheelPart::HighHandle ? highLimit : nullptr);
}

//==============================================================================
void PitchWheel::resized()
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // Centred in the space below the title. At 300 x 334 the centre is (150, 184) and the ring
    // radius 0.4 * 300 = 120.
    centre = { width * 0.5f, titleHeight + (height - titleHeight) * 0.5f };
    ringRadius = 0.4f * juce::jmin (width, height - titleHeight);
    springButton.setBounds (getWidth() - 92, getHeight() - 34, 80, 24);
    fineButton.setBounds (getWidth() - 178, getHeight() - 34, 80, 24);
    // Last, because the boxes are computed from the new centre and radius.
    placeAccessibleValues();
}

PitchWheel::WheelPart PitchWheel::hitTestPart (juce::Point<float> position) const
{
    const float toLow = position.getDistanceFrom (handlePosition (plainValue (lowLimit)));
    const float toHigh = position.getDistanceFrom (handlePosition (plainValue (highLimit)));

    // Handles go before the rotor because their areas can overlap: with a ring of 80 the handle
    // sits at 82 and the rotor ends at 68.8, less than the 16 px grab distance away. On a tie, as
    // with equal limits, the high handle wins.
    if (juce::jmin (toLow, toHigh) < handleGrabDistance)
        return toHigh <= toLow ? WheelPart::HighHandle : WheelPart::LowHandle;

    return position.getDistanceFrom (centre) < rotorGrabShare * ringRadius ? WheelPart::Rotor : WheelPart::None;
}

juce::String PitchWheel::formatPitchValue (float semitones) const
{
    // The view range is either 1 or 24, so 1.5 tells the fine view from the coarse one here and in
    // the handlers.
    if (viewRange < 1.5f)
        return formatCents (semitones);
    const juce::String prefix = semitones > 0.004f ? "+" : "";
    // Close to a whole number the decimals go: 11.998 reads +12, while 0.25 reads +0.25. A minus
    // sign comes with the number itself.
    if (std::abs (semitones - std::round (semitones)) < 0.005f)
        return prefix + juce::String (juce::roundToInt (semitones));
    return prefix + juce::String (semitones, 2);
}

juce::String PitchWheel::handleLabel (WheelPart handle) const
{
    const bool crossed = plainValue (highLimit) < plainValue (lowLimit);
    // The text follows the values, not the parameters: with the low limit at 5 and the high one at
    // -3, the low handle reads HI.
    return (handle == WheelPart::LowHandle) != crossed ? "LO" : "HI";
}

//==============================================================================
void PitchWheel::mouseMove (const juce::MouseEvent& e)
{
    // No repaint call is needed: hoverPart is part of paintKey(), so the next tick sees the
    // change.
    hoverPart = hitTestPart (e.position);
    setMouseCursor (hoverPart == WheelPart::None ? juce::MouseCursor::NormalCursor
                    : hoverPart == WheelPart::Rotor ? juce::MouseCursor::DraggingHandCursor
                                                    : juce::MouseCursor::PointingHandCursor);
}

void PitchWheel::mouseExit (const juce::MouseEvent&)
{
    hoverPart = WheelPart::None;
}

void PitchWheel::mouseDown (const juce::MouseEvent& e)
{
    dragPart = hitTestPart (e.position);

    if (dragPart == WheelPart::Rotor && wheel != nullptr)
    {
        // A press during the spring-back takes the wheel over: that gesture ends, a new one begins.
        if (springActive)
        {
            springActive = false;
            wheel->endChangeGesture();
        }
        wheel->beginChangeGesture();
        // The rotor drag is relative. Recording the angle and value at the press keeps the wheel
        // from jumping to the pointer.
        lastDragAngle = angleAt (e.position);
        dragValue = plainValue (wheel);
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
    else if (auto* limit = limitParameter (dragPart))
    {
        // The value is left alone until the first drag event, which takes it straight from the
        // pointer's angle.
        limit->beginChangeGesture();
    }
}

void PitchWheel::mouseDrag (const juce::MouseEvent& e)
{
    const bool shift = e.mods.isShiftDown();

    if (dragPart == WheelPart::Rotor)
    {
        // Near the centre the angle is meaningless; the drag resumes from the last good angle.
        if (e.position.getDistanceFrom (centre) < deadZoneRadius)
            return;

        const float angle = angleAt (e.position);
        float delta = angle - lastDragAngle;
        // Brings the step across the bottom back to the short way round: from 3.1 to -3.1 the raw
        // difference is -6.2, which becomes about +0.08.
        while (delta > juce::MathConstants<float>::pi)
            delta -= juce::MathConstants<float>::twoPi;
        while (delta <= -juce::MathConstants<float>::pi)
            delta += juce::MathConstants<float>::twoPi;
        lastDragAngle = angle;

        // dragValue adds up unsnapped, so slow movements too small for one parameter step are not
        // lost. In the coarse view a 10° turn adds 10 / 135 * 24, about 1.8 st, or a quarter of
        // that with Shift.
        dragValue = juce::jlimit (-viewRange, viewRange, dragValue + delta / sweep * viewRange * (shift ? 0.25f : 1.0f));
        writePlain (wheel, dragValue);
    }
    else if (auto* limit = limitParameter (dragPart))
    {
        // Absolute, unlike the rotor: the handle goes where the pointer is, and angles past ±135°
        // hold it at the end of the scale.
        float v = juce::jlimit (-viewRange, viewRange, angleAt (e.position) / sweep * viewRange);
        // Steps are 0.01 st in the fine view or with Shift, otherwise 0.05 st below 1 st and whole
        // semitones from there: 0.97 becomes 0.95 and 3.4 becomes 3.
        if (viewRange < 1.5f || shift)
            v = std::round (v * 100.0f) / 100.0f;
        else if (std::abs (v) < 1.0f)
            v = std::round (v * 20.0f) / 20.0f;
        else
            v = std::round (v);
        writePlain (limit, v);
    }
}

void PitchWheel::mouseUp (const juce::MouseEvent&)
{
    if (dragPart == WheelPart::Rotor && wheel != nullptr)
    {
        // With SPRING the gesture stays open until the spring-back in tick() lands on 0.
        if (rawValue (ParameterIDs::spring) > 0.5f && std::abs (plainValue (wheel)) > 0.001f)
        {
            springActive = true;
            // The return starts from rest, without the speed of the hand or of an earlier
            // spring-back.
            springVelocity = 0.0f;
        }
        else
        {
            wheel->endChangeGesture();
        }
    }
    else if (auto* limit = limitParameter (dragPart))
    {
        limit->endChangeGesture();
    }

    // Cleared after limitParameter() has used it. tick() runs the spring-back only once this is
    // None.
    dragPart = WheelPart::None;
}

void PitchWheel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The usual ±12 limits would lie outside the fine view, so there they reset to ±0.5 st.
    const bool fineView = viewRange < 1.5f;
    switch (hitTestPart (e.position))
    {
        case WheelPart::Rotor:      processor.setParameterPlain (ParameterIDs::wheel, 0.0f); break;
        case WheelPart::LowHandle:  processor.setParameterPlain (ParameterIDs::lowLimit, fineView ? -0.5f : -12.0f); break;
        case WheelPart::HighHandle: processor.setParameterPlain (ParameterIDs::highLimit, fineView ? 0.5f : 12.0f); break;
        case WheelPart::None:       break;
    }
}

void PitchWheel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    // Some systems turn Shift plus the wheel into sideways scrolling, so the horizontal delta
    // stands in when the vertical one is zero.
    float delta = ! juce::exactlyEqual (details.deltaY, 0.0f) ? details.deltaY : details.deltaX;
    // Undoes the system's reversed scrolling, so the direction follows the wheel's physical
    // movement.
    if (details.isReversed)
        delta = -delta;
    if (juce::exactlyEqual (delta, 0.0f))
        return;

    // One notch is one step, whatever the delta's size.
    const float direction = delta > 0.0f ? 1.0f : -1.0f;
    const bool fineView = viewRange < 1.5f, shift = e.mods.isShiftDown();
    const auto part = hitTestPart (e.position);

    if (part == WheelPart::Rotor)
    {
        // Shift matters for the rotor in the coarse view only, where it gives 0.1 st; the fine
        // view steps by 0.01 st either way. The limits below use 0.01 st with Shift in both views.
        const float step = fineView ? 0.01f : (shift ? 0.1f : 1.0f);
        processor.setParameterPlain (ParameterIDs::wheel,
                                     juce::jlimit (-viewRange, viewRange, rawValue (ParameterIDs::wheel) + direction * step));
    }
    else if (part != WheelPart::None)
    {
        const auto* id = part == WheelPart::LowHandle ? ParameterIDs::lowLimit : ParameterIDs::highLimit;
        const float step = fineView || shift ? 0.01f : 1.0f;
        processor.setParameterPlain (id, juce::jlimit (-viewRange, viewRange, rawValue (id) + direction * step));
    }
}

void PitchWheel::switchFineOn()
{
    // The click also arrives when FINE is switched off; then the values stay as they are.
    if (! fineButton.getToggleState())
        return;

    // Zooming to ±1 st: everything is pulled into view, and limits squeezed together reopen.
    processor.setParameterPlain (ParameterIDs::lowLimit, juce::jlimit (-1.0f, 1.0f, plainValue (lowLimit)));
    processor.setParameterPlain (ParameterIDs::highLimit, juce::jlimit (-1.0f, 1.0f, plainValue (highLimit)));
    processor.setParameterPlain (ParameterIDs::wheel, juce::jlimit (-1.0f, 1.0f, plainValue (wheel)));

    // Limits at 7 and 12 are both clamped to 1, leaving no range between them, so they are set to
    // ±0.5. The check reads the parameters after the clamping above.
    if (std::abs (plainValue (highLimit) - plainValue (lowLimit)) < 0.02f)
    {
        processor.setParameterPlain (ParameterIDs::lowLimit, -0.5f);
        processor.setParameterPlain (ParameterIDs::highLimit, 0.5f);
    }
}

//==============================================================================
void PitchWheel::tick (float dt, bool idle)
{
    // Set first, because the angles, handle boxes and spring thresholds used later in this frame
    // depend on it.
    viewRange = rawValue (ParameterIDs::fine) > 0.5f ? 1.0f : 24.0f;
    placeAccessibleValues(); // the handles move with the limits and the view; unchanged bounds cost nothing

    const bool live = ! idle || dragPart != WheelPart::None || springActive;
    // follows() stands on the left so that it runs on each tick; behind a true `live` it would be
    // skipped and miss its dt.
    if (editFollower.follows (processor.parameterEdits.load(), dt) || live)
    {
        shownPitch = processor.currentPitch.load();
        shownTarget = processor.targetPitch.load();
    }
    if (live)
    {
        const int step = processor.currentStep.load();
        if (step != lastStep)
        {
            lastStep = step;
            stepFlash = 1.0f;
        }
    }

    // A full flash fades out in 1 / 3.5, about 0.29 s.
    stepFlash = juce::jmax (0.0f, stepFlash - 3.5f * dt);

    // The rotor follows the applied pitch on a stiff, damped spring; with reduced motion it
    // points at it without swinging, and no glow flashes.
    const bool still = reducedMotion();
    if (still)
        stepFlash = 0.0f;
    const float target = angleOf (shownPitch);
    // A late frame counts as at most 1/30 s, and four small steps keep the stiff spring stable. At
    // 60 frames per second each step is about 4 ms.
    const float subStep = juce::jmin (dt, 1.0f / 30.0f) / 4.0f;
    for (int i = 0; i < 4 && ! still; ++i)
    {
        // Velocity is updated before the angle that uses it. Damping of 26 is below the critical 2
        // * sqrt (340), about 37, so the rotor overshoots slightly before settling.
        rotorVelocity += ((target - rotorAngle) * 340.0f - rotorVelocity * 26.0f) * subStep;
        rotorAngle += subStep * rotorVelocity;
    }
    // Landing exactly on the target ends the tiny movements, so liveKey() can settle and the
    // repaints stop.
    if (still || (std::abs (target - rotorAngle) < 0.0005f && std::abs (rotorVelocity) < 0.001f))
    {
        rotorAngle = target;
        rotorVelocity = 0.0f;
    }

    // Holding a limit handle also pauses the spring-back; it resumes after the release.
    if (springActive && dragPart == WheelPart::None)
        updateSpringBack (dt);

    // What moves with the playing (rotor, pointer, target, halo, hub readout) lies within a
    // little more than the ring: only that square repaints, unless something else changed too.
    // With reduced motion only the teeth and the halo's colour stand still, so only the areas the
    // pointer, the needle, the tick and the hub left and entered repaint.
    const auto key = paintKey(), moving = liveKey();
    // Empty while the rotor swings. Switching reduced motion changes paintKey(), so that frame
    // repaints everything and never relies on the empty list.
    const auto movedArea = still ? movingArea() : juce::RectangleList<int>();
    if (key != lastPaintKey)
    {
        ++repaintRequests;
        repaint();
    }
    else if (moving != lastLiveKey)
    {
        ++repaintRequests;
        if (still)
        {
            // The old areas are included to erase the marks from where they were.
            for (const auto& area : { lastMovingArea, movedArea })
                for (const auto& rectangle : area)
                    repaint (rectangle);
        }
        else
        {
            repaint (liveArea());
        }
    }
    lastPaintKey = key;
    lastLiveKey = moving;
    lastMovingArea = movedArea;
}

float PitchWheel::getTeethAngle() const
{
    // The hand-played value is part of paintKey(), so teeth that turn in reduced motion bring a
    // full repaint.
    return reducedMotion() ? angleOf (plainValue (wheel)) : rotorAngle;
}

juce::Rectangle<int> PitchWheel::liveArea() const
{
    // The pointer's glow dot on the ring reaches 13 units beyond it.
    const float reach = ringRadius + 16.0f;
    // 3 units to spare beyond the glow, then rounded outwards to whole pixels: a ring of 100 gives
    // a square of about 232.
    return juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (centre).getSmallestIntegerContainer();
}

juce::uint64 PitchWheel::liveKey() const
{
    // Rounding drops changes too small to see. One rotor step is 0.0005 rad, about 0.05 px on a
    // ring of 100; pitches count in 0.001 st and the flash in fortieths.
    return DisplayHash()
        .add (std::round (rotorAngle * 2000.0f))
        .add (std::round (shownPitch * 1000.0f))
        .add (std::round (shownTarget * 1000.0f))
        .add (std::round (stepFlash * 40.0f))
        .get();
}

void PitchWheel::updateSpringBack (float dt)
{
    const float u = plainValue (wheel);
    const float d = juce::jmin (dt, 1.0f / 30.0f);
    // A damped spring towards 0, with the time step capped as for the rotor. From 12 st at rest, a
    // 1/60 s frame gives a velocity of -52 st/s and a next value of about 11.13.
    springVelocity += (-260.0f * u - 24.0f * springVelocity) * d;
    const float next = u + springVelocity * d;

    // Thresholds scale with the view, so the fine view settles as precisely as the coarse one.
    const float scale = viewRange / 24.0f;
    // Both must be small, since a swing through 0 is near it but still fast. The coarse view needs
    // under 0.0205 st and 0.51 st/s, the fine view about 0.0013 and 0.031.
    if (std::abs (next) < 0.02f * scale + 0.0005f && std::abs (springVelocity) < 0.5f * scale + 0.01f)
    {
        springActive = false;
        // The exact 0 is written before the gesture opened in mouseDown() closes, so the host
        // receives it as part of the same move.
        writePlain (wheel, 0.0f);
        if (wheel != nullptr)
            wheel->endChangeGesture();
        return;
    }

    writePlain (wheel, juce::jlimit (-viewRange, viewRange, next));
}

juce::uint64 PitchWheel::paintKey() const
{
    DisplayHash hash;
    // These change parts outside the live square or its whole look, so a difference here repaints
    // the component. The playing pitch stays out, or each moving frame would repaint it all.
    hash.add ((int) hoverPart)
        .add ((int) dragPart)
        .add (reducedMotion() ? 1 : 0)
        .add (viewRange)
        .add (processor.intensityScale.load());
    // The normalised values are enough to detect a change; a null parameter counts as a constant
    // 0.
    for (const auto* parameter : { wheel, lowLimit, highLimit })
        hash.add (parameter != nullptr ? parameter->getValue() : 0.0f);
    return hash.get();
}
