/*
 * Drives a PitchWheel directly, with made-up mouse events and hand-called ticks instead of a
 * window, and checks the parameter values, host gestures and repaint requests that come out. A
 * mouse event changes parameters at once, while the rotor's motion, the spring and the view's zoom
 * move on with tick(), so tests that depend on those tick before they check. Parameters set
 * through the test helpers stand for changes from the host. The last test leaves the wheel aside
 * and compares RotorShapes' kept pictures with teeth drawn afresh, pixel by pixel.
 */
#include "displays/PitchWheel.h"
#include "displays/RotorShapes.h"
#include "editor/Palette.h"
#include "editor/VexoLookAndFeel.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
namespace id = ParameterIDs;
using Part = PitchWheel::WheelPart;
// Multiply by this to turn degrees into the radians that pointAt() and the rotor angles use: 135 *
// degrees is about 2.356.
constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

// Gives each test a fresh processor and wheel, so parameters start at their defaults: wheel 0,
// limits -12 and 12, fine off.
class PitchWheelTest : public ::testing::Test
{
protected:
    // The processor comes first because the wheel and the gesture counter are both built on it.
    void SetUp() override
    {
        test::onMessageThread ([this]
        {
            processor = std::make_unique<VexotuneProcessor>();
            processor->prepareToPlay (48000.0, 480);
            wheel = std::make_unique<PitchWheel> (*processor);
            wheel->setLookAndFeel (&look);
            // The fixed radii of 40 to 60 px in the tests count on this size: they have to land on
            // the rotor, outside the 12 px dead zone and inside its edge at about 0.86 of the ring
            // radius.
            wheel->setBounds (0, 0, 360, 360);
            gestures = std::make_unique<test::GestureCounter> (*processor);
        });
    }

    // Takes down in reverse order: the counter and the wheel refer to the processor, so it goes
    // last, and the look is detached while the wheel still exists.
    void TearDown() override
    {
        test::onMessageThread ([this]
        {
            gestures.reset();
            wheel->setLookAndFeel (nullptr);
            wheel.reset();
            processor.reset();
        });
    }

    // A point on the wheel at `radius` from the centre, in the direction of `angle` (radians).
    juce::Point<float> at (float radius, float angle) const { return wheel->pointAt (radius, angle); }

    // Presses on the rotor at `fromDegrees`, drags in small moves to `toDegrees` and releases.
    void dragRotor (float fromDegrees, float toDegrees, int extraModifiers = 0)
    {
        const auto mods = test::leftWith (extraModifiers);
        wheel->mouseDown (test::mouseAt (*wheel, at (60.0f, fromDegrees * degrees), mods));
        // Twenty equal moves, the last one exactly at `toDegrees`. From -67.5 to 67.5 each move
        // turns 6.75 degrees, far less than half a turn, so its direction is never in doubt.
        for (int i = 1; i <= 20; ++i)
        {
            const float angle = (fromDegrees + (toDegrees - fromDegrees) * (float) i / 20.0f) * degrees;
            wheel->mouseDrag (test::mouseAt (*wheel, at (60.0f, angle), mods));
        }
        wheel->mouseUp (test::mouseAt (*wheel, at (60.0f, toDegrees * degrees), mods));
    }

    // Switches the view as the host would, by the parameter and not the button, so limits and
    // wheel keep their values. The tick lets the wheel take up the new view before a test asks it
    // for angles or handle positions.
    void setFine (bool on)
    {
        test::setPlain (*processor, id::fine, on ? 1.0f : 0.0f);
        wheel->tick (0.03f, false);
    }

    // The value in the parameter's own units, such as -12 for a limit, not the normalised 0 to 1
    // that a host sees.
    float value (const char* parameterID) const { return test::plain (*processor, parameterID); }

    // Declared before the wheel, so it is destroyed after it: a component must not outlive the
    // look it uses.
    VexoLookAndFeel look;
    std::unique_ptr<VexotuneProcessor> processor;
    std::unique_ptr<PitchWheel> wheel;
    // Counts over the whole test, so tests with several cases expect the sum of their gestures.
    std::unique_ptr<test::GestureCounter> gestures;
};

TEST_F (PitchWheelTest, HitTestingPrefersTheHighHandleOnATieAndGrabsTheRotorInsideItsRing)
{
    test::onMessageThread ([this]
    {
        const float ring = wheel->getRingRadius();
        // 15 px below the handle's centre still counts as the handle: the area that can be grabbed
        // is wider than the point itself.
        EXPECT_EQ (wheel->hitTestPart (wheel->handlePosition (12.0f).translated (0.0f, 15.0f)), Part::HighHandle);
        EXPECT_EQ (wheel->hitTestPart (wheel->handlePosition (-12.0f)), Part::LowHandle);
        // The two radii close in on the rotor's edge from both sides: 0.85 of the ring still grabs
        // it, 0.87 no longer does.
        EXPECT_EQ (wheel->hitTestPart (at (0.85f * ring, 0.0f)), Part::Rotor);
        EXPECT_EQ (wheel->hitTestPart (at (0.87f * ring, 0.0f)), Part::None);

        // Both limits at the same value: the high handle wins.
        test::setPlain (*processor, id::lowLimit, 5.0f);
        // With both limits at 5 the handles lie on the same point, so distance cannot decide
        // between them.
        test::setPlain (*processor, id::highLimit, 5.0f);
        EXPECT_EQ (wheel->hitTestPart (wheel->handlePosition (5.0f)), Part::HighHandle);
    });
}

// 135 degrees are worth 24 in the normal view and 1 in the fine view. From -12 the drag therefore
// ends at 12, or with shift at -12 + 24 / 4 = -6; in the fine view -0.5 goes to 0.5, or with shift
// to -0.25.
TEST_F (PitchWheelTest, ARotorDragOf135DegreesMovesTheFullViewRangeAndAQuarterWithShift)
{
    struct Case { bool fine; int mods; float start, expected; };
    for (const auto& c : { Case { false, 0, -12.0f, 12.0f }, Case { false, juce::ModifierKeys::shiftModifier, -12.0f, -6.0f },
                           Case { true, 0, -0.5f, 0.5f }, Case { true, juce::ModifierKeys::shiftModifier, -0.5f, -0.25f } })
    {
        test::onMessageThread ([&]
        {
            setFine (c.fine);
            // The drag adds to this value; where on the rotor the press lands does not set it.
            test::setPlain (*processor, id::wheel, c.start);
            dragRotor (-67.5f, 67.5f, c.mods);
            EXPECT_NEAR (value (id::wheel), c.expected, 0.011f) << c.fine << " " << c.mods;
        });
    }

    // Each drag was one host gesture, from press to release.
    EXPECT_EQ (gestures->begun (id::wheel), 4);
    EXPECT_EQ (gestures->ended (id::wheel), 4);
}

TEST_F (PitchWheelTest, CrossingTheBottomOfTheWheelDoesNotJump)
{
    test::onMessageThread ([this]
    {
        // Starts at -20 so that the result stays clear of the range's ends, where clamping could
        // hide a jump. The turn of 20 degrees adds 20 / 135 * 24 = 3.56, giving -16.44; taken
        // without unwrapping, the flip would count as about a full turn backwards.
        test::setPlain (*processor, id::wheel, -20.0f);
        dragRotor (170.0f, 190.0f); // through the bottom, where atan2 flips from +π to -π
        EXPECT_NEAR (value (id::wheel), -20.0f + 20.0f / 135.0f * 24.0f, 0.02f);
    });
}

TEST_F (PitchWheelTest, TheDeadZoneAroundTheCentreIgnoresTheMouseAndKeepsTheLastAngle)
{
    test::onMessageThread ([this]
    {
        const auto c = wheel->getCentre();
        wheel->mouseDown (test::mouseAt (*wheel, c.translated (0.0f, -5.0f)));      // angle 0
        wheel->mouseDrag (test::mouseAt (*wheel, c.translated (8.0f, 0.0f)));       // 90°, inside 12 px
        EXPECT_FLOAT_EQ (value (id::wheel), 0.0f);
        wheel->mouseDrag (test::mouseAt (*wheel, at (50.0f, 45.0f * degrees)));     // counted from 0°, not 90°
        wheel->mouseUp (test::mouseAt (*wheel, at (50.0f, 45.0f * degrees)));
        // 45 degrees from angle 0 give 45 / 135 * 24 = 8. Had the ignored move replaced the last
        // angle with 90 degrees, the turn would be -45 degrees and the value -8.
        EXPECT_NEAR (value (id::wheel), 8.0f, 0.011f);
    });
}

// In the normal view a handle snaps to whole numbers (7.3 to 7), but close to zero to steps of
// 0.05 (0.63 to 0.65, -0.52 to -0.5). Shift or the fine view gives steps of 0.01 (7.337 to 7.34,
// 0.377 to 0.38).
TEST_F (PitchWheelTest, HandleDragsAreQuantisedInThreeRegimes)
{
    struct Case { bool fine; int mods; float mouseValue, expected; };
    const int shift = juce::ModifierKeys::shiftModifier;
    for (const auto& c : { Case { false, 0, 7.3f, 7.0f }, Case { false, 0, 0.63f, 0.65f }, Case { false, 0, -0.52f, -0.5f },
                           Case { false, shift, 7.337f, 7.34f }, Case { true, 0, 0.377f, 0.38f } })
    {
        test::onMessageThread ([&]
        {
            // The fine view reaches only to 1, so its case starts the handle at 0.9, where it can
            // be grabbed.
            test::setPlain (*processor, id::highLimit, c.fine ? 0.9f : 12.0f);
            setFine (c.fine);
            const float ring = wheel->getRingRadius();
            const auto mods = test::leftWith (c.mods);
            wheel->mouseDown (test::mouseAt (*wheel, wheel->handlePosition (value (id::highLimit)), mods));
            // The mouse goes to the angle that stands for `mouseValue`, so the snapping is what
            // separates that value from the expected one.
            wheel->mouseDrag (test::mouseAt (*wheel, at (ring, wheel->angleOf (c.mouseValue)), mods));
            wheel->mouseUp (test::mouseAt (*wheel, at (ring, wheel->angleOf (c.mouseValue)), mods));
            EXPECT_NEAR (value (id::highLimit), c.expected, 1.0e-4f) << c.mouseValue;
            setFine (false);
        });
    }
    EXPECT_EQ (gestures->begun (id::highLimit), 5);
    EXPECT_EQ (gestures->ended (id::highLimit), 5);
}

TEST_F (PitchWheelTest, SpringSettlesOnExactlyZeroInsideOneGesture)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::spring, 1.0f);
        // 24 units take 135 degrees, so this angle, 39.375 degrees, pulls the wheel to 7.
        dragRotor (0.0f, 7.0f / 24.0f * 135.0f);
        EXPECT_NEAR (value (id::wheel), 7.0f, 0.011f);
        EXPECT_TRUE (wheel->isSpringActive());
        // The way back belongs to the same gesture, so the host sees pull and return as one
        // movement.
        EXPECT_EQ (gestures->ended (id::wheel), 0); // still open after mouseUp

        // The cap of 300 ends the loop if the spring never settles; the real demand is fewer than
        // 90 frames, three seconds at this rate.
        int frames = 0;
        for (; frames < 300 && wheel->isSpringActive(); ++frames)
            wheel->tick (1.0f / 30.0f, true);

        EXPECT_FALSE (wheel->isSpringActive());
        EXPECT_LT (frames, 90);
        // Compared exactly: a spring that only came close to zero would leave the pitch slightly
        // off.
        EXPECT_EQ (value (id::wheel), 0.0f);
        EXPECT_EQ (gestures->begun (id::wheel), 1);
        EXPECT_EQ (gestures->ended (id::wheel), 1);

        // Released next to zero: the gesture ends at once and the value stays.
        test::setPlain (*processor, id::wheel, 0.0005f);
        // Press and release at the same point with no tick between, so mouseUp itself has to close
        // the gesture.
        wheel->mouseDown (test::mouseAt (*wheel, at (60.0f, 0.0f)));
        wheel->mouseUp (test::mouseAt (*wheel, at (60.0f, 0.0f)));
        EXPECT_FALSE (wheel->isSpringActive());
        EXPECT_EQ (gestures->ended (id::wheel), 2);
    });
}

TEST_F (PitchWheelTest, APressDuringTheSpringBackEndsThatGestureAndBeginsANewOne)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::spring, 1.0f);
        dragRotor (0.0f, 50.0f);
        // One tick leaves the spring on its way back from about 8.9, so the press interrupts it
        // with its gesture still open.
        wheel->tick (1.0f / 30.0f, false);
        wheel->mouseDown (test::mouseAt (*wheel, at (60.0f, 0.0f)));
        EXPECT_FALSE (wheel->isSpringActive());
        // Two begun and one ended: the spring's gesture is closed, and the new one stays open
        // because no mouseUp follows.
        EXPECT_EQ (gestures->begun (id::wheel), 2);
        EXPECT_EQ (gestures->ended (id::wheel), 1);
    });
}

// The first case clamps -12, 12 and 5 to -1, 1 and 1. In the second, limits of 3 and 7 would both
// clamp to 1 and leave no range, so they reopen to -0.5 and 0.5.
TEST_F (PitchWheelTest, ClickingFineClampsTheLimitsAndTheWheelAndReopensSqueezedLimits)
{
    struct Case { float low, high, wheelValue, expectedLow, expectedHigh, expectedWheel; };
    for (const auto& c : { Case { -12.0f, 12.0f, 5.0f, -1.0f, 1.0f, 1.0f }, Case { 3.0f, 7.0f, 0.0f, -0.5f, 0.5f, 0.0f } })
    {
        test::onMessageThread ([&]
        {
            test::setPlain (*processor, id::fine, 0.0f);
            test::setPlain (*processor, id::lowLimit, c.low);
            test::setPlain (*processor, id::highLimit, c.high);
            test::setPlain (*processor, id::wheel, c.wheelValue);
            wheel->getFineButton().triggerClick(); // as a click or a key press does: delivered as a message
        });
        // A new block, because the click is a queued message: inside the block that posted it, it
        // would not have been handled yet.
        test::onMessageThread ([&]
        {
            EXPECT_FLOAT_EQ (value (id::fine), 1.0f);
            EXPECT_FLOAT_EQ (value (id::lowLimit), c.expectedLow);
            EXPECT_FLOAT_EQ (value (id::highLimit), c.expectedHigh);
            EXPECT_FLOAT_EQ (value (id::wheel), c.expectedWheel);
            wheel->getFineButton().triggerClick(); // switching off changes no value
        });
        test::onMessageThread ([&]
        {
            EXPECT_FLOAT_EQ (value (id::fine), 0.0f);
            // Leaving the fine view does not bring back the limits from before the click.
            EXPECT_FLOAT_EQ (value (id::lowLimit), c.expectedLow);
        });
    }
}

// The counterpart of the click test: a wheel value of 5 and limits of 12 lie outside the fine
// view's range of 1, yet stay as they are, so host automation of this parameter cannot overwrite
// others.
TEST_F (PitchWheelTest, FineFromTheHostOnlyZoomsTheView)
{
    test::onMessageThread ([this]
    {
        test::setPlain (*processor, id::wheel, 5.0f);
        setFine (true);
        EXPECT_TRUE (wheel->getFineButton().getToggleState());
        EXPECT_FLOAT_EQ (wheel->getViewRange(), 1.0f);
        EXPECT_FLOAT_EQ (value (id::lowLimit), -12.0f);
        EXPECT_FLOAT_EQ (value (id::wheel), 5.0f);
        setFine (false);
        EXPECT_FLOAT_EQ (wheel->getViewRange(), 24.0f);
    });
}

// The limits go back to a default that depends on the view, 12 either way in the normal view and
// 0.5 in the fine one; the rotor goes to 0.
TEST_F (PitchWheelTest, DoubleClicksResetTheRotorAndTheLimitsOfTheView)
{
    struct Case { bool fine; const char* parameterID; float start, expected; };
    for (const auto& c : { Case { false, id::wheel, 5.0f, 0.0f }, Case { false, id::lowLimit, -3.0f, -12.0f },
                           Case { false, id::highLimit, 3.0f, 12.0f }, Case { true, id::lowLimit, -0.2f, -0.5f },
                           Case { true, id::highLimit, 0.2f, 0.5f } })
    {
        test::onMessageThread ([&]
        {
            setFine (c.fine);
            test::setPlain (*processor, c.parameterID, c.start);
            // As a juce::String the comparison below is of the characters; two plain pointers
            // would compare addresses.
            const juce::String parameter (c.parameterID);
            const auto where = parameter == id::wheel ? at (40.0f, 1.0f)
                                                      : wheel->handlePosition (c.start);
            wheel->mouseDoubleClick (test::mouseAt (*wheel, where, test::leftWith (0), 2));
            EXPECT_FLOAT_EQ (value (c.parameterID), c.expected) << c.parameterID << " fine " << c.fine;
            setFine (false);
        });
    }
}

// Only the sign of the delta counts: 0.7 adds a full 1, and -0.05 with shift takes off a tenth,
// from 1 to 0.9.
TEST_F (PitchWheelTest, MouseWheelStepsByOneNotchWhateverTheDelta)
{
    test::onMessageThread ([this]
    {
        // The braces zero the fields, so deltaX and isReversed stay out of the first two steps.
        juce::MouseWheelDetails details {};
        details.deltaY = 0.7f;
        const auto onRotor = test::mouseAt (*wheel, at (40.0f, 0.0f), juce::ModifierKeys());
        wheel->mouseWheelMove (onRotor, details);
        EXPECT_FLOAT_EQ (value (id::wheel), 1.0f);

        details.deltaY = -0.05f;
        wheel->mouseWheelMove (test::mouseAt (*wheel, at (40.0f, 0.0f), juce::ModifierKeys (juce::ModifierKeys::shiftModifier)),
                               details);
        EXPECT_NEAR (value (id::wheel), 0.9f, 1.0e-4f);

        // With no vertical delta the horizontal one is used, and isReversed turns its sign: 0.3
        // becomes a step down, from 12 to 11.
        details.deltaY = 0.0f;
        details.deltaX = 0.3f;
        details.isReversed = true;
        wheel->mouseWheelMove (test::mouseAt (*wheel, wheel->handlePosition (12.0f), juce::ModifierKeys()), details);
        EXPECT_FLOAT_EQ (value (id::highLimit), 11.0f);
        EXPECT_EQ (gestures->begun (id::highLimit), 1);
        EXPECT_EQ (gestures->ended (id::highLimit), 1);
    });
}

TEST_F (PitchWheelTest, LabelsSwapWhenTheLimitsCrossAndValueTextsFollowTheView)
{
    test::onMessageThread ([this]
    {
        EXPECT_EQ (wheel->handleLabel (Part::LowHandle), "LO");
        EXPECT_EQ (wheel->handleLabel (Part::HighHandle), "HI");
        // Puts the high limit below the low one, which is still at -12. The names follow the
        // values, not the handles.
        test::setPlain (*processor, id::highLimit, -15.0f);
        EXPECT_EQ (wheel->handleLabel (Part::LowHandle), "HI");
        EXPECT_EQ (wheel->handleLabel (Part::HighHandle), "LO");

        // The sign is not ASCII, so its bytes have to be passed to juce::String explicitly as
        // UTF-8.
        const juce::String cent (juce::CharPointer_UTF8 ("\xc2\xa2"));
        EXPECT_EQ (wheel->formatPitchValue (12.0f), "+12");
        EXPECT_EQ (wheel->formatPitchValue (-24.0f), "-24");
        EXPECT_EQ (wheel->formatPitchValue (0.0f), "0");
        EXPECT_EQ (wheel->formatPitchValue (0.25f), "+0.25");
        // From here the same kind of value is written in hundredths: 0.37 reads as +37 and not
        // +0.37.
        setFine (true);
        EXPECT_EQ (wheel->formatPitchValue (0.37f), "+37" + cent);
        EXPECT_EQ (wheel->formatPitchValue (-0.5f), "-50" + cent);
    });
}

TEST_F (PitchWheelTest, RepaintsOnlyWhenTheShownStateChanges)
{
    test::onMessageThread ([this]
    {
        for (int i = 0; i < 60; ++i) // let the rotor come to rest
            wheel->tick (1.0f / 30.0f, false);
        // The count so far is the base; the checks below look at what is added to it.
        const int settled = wheel->getRepaintRequests();
        wheel->tick (1.0f / 30.0f, false);
        wheel->tick (1.0f / 30.0f, false);
        EXPECT_EQ (wheel->getRepaintRequests(), settled);

        test::setPlain (*processor, id::lowLimit, -5.0f);
        wheel->tick (1.0f / 30.0f, false);
        EXPECT_EQ (wheel->getRepaintRequests(), settled + 1);

        // The hover is state that shows too: moving onto a handle adds one request, just as the
        // moved limit did.
        wheel->mouseMove (test::mouseAt (*wheel, wheel->handlePosition (12.0f), juce::ModifierKeys()));
        EXPECT_EQ (wheel->getHoverPart(), Part::HighHandle);
        wheel->tick (1.0f / 30.0f, false);
        EXPECT_EQ (wheel->getRepaintRequests(), settled + 2);
    });
}

TEST_F (PitchWheelTest, TheNeedleFollowsTheAudioThroughTheFeeds)
{
    test::onMessageThread ([this]
    {
        // With this at 0 the audio thread reports the wheel's own value, so the angle to expect is
        // that of 6.
        test::setPlain (*processor, id::automation, 0.0f);
        test::setPlain (*processor, id::wheel, 6.0f);
        // Audio has to run before the ticks: the rotor follows the pitch reported from there, not
        // the parameter.
        test::runAudio (*processor, 40);
        // Two seconds of frames, enough for the rotor to come to rest on its target.
        for (int i = 0; i < 60; ++i)
            wheel->tick (1.0f / 30.0f, false);
        EXPECT_NEAR (wheel->getRotorAngle(), wheel->angleOf (6.0f), 0.001f);

        // Idle (a stopped host playing silence) is no reason to show an old pitch: the wheel
        // still follows what the audio thread reports.
        test::setPlain (*processor, id::wheel, -6.0f);
        test::runAudio (*processor, 40);
        for (int i = 0; i < 60; ++i)
            wheel->tick (1.0f / 30.0f, true);
        EXPECT_NEAR (wheel->getRotorAngle(), wheel->angleOf (-6.0f), 0.001f);
    });
}
// The teeth come from pictures kept at 36 angles within a tooth's period. At any angle, negative
// or many turns on, they must look like the teeth drawn at that very angle, within the eighth of a
// degree the pictures are apart.
TEST (RotorShapes, TeethFromKeptPicturesMatchTheTeethDrawnAtTheirAngle)
{
    test::onMessageThread ([]
    {
        juce::Component owner;
        owner.setSize (240, 240);
        const float r = 100.0f;
        const juce::Point<float> centre (120.0f, 120.0f);
        // Two objects, so the reference drawings share no kept picture with the shapes under test.
        RotorShapes shapes, reference;

        const auto render = [] (const std::function<void (juce::Graphics&)>& draw)
        {
            juce::Image image (juce::Image::ARGB, 240, 240, true);
            juce::Graphics g (image);
            // An opaque ground makes the teeth's soft edges show up as colour differences, since
            // alpha is not compared.
            g.fillAll (palette::background);
            draw (g);
            return image;
        };
        const auto drawn = [&] (float angle)
        {
            return render ([&] (juce::Graphics& g) { reference.drawTeethAndRim (g, owner, r, centre, angle); });
        };
        // The largest channel difference over the teeth's ring; the grips lie well inside it.
        const auto difference = [&] (const juce::Image& a, const juce::Image& b)
        {
            int largest = 0;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 240; ++x)
                {
                    // Measured from the pixel's middle. The ring from 97 to 109 px fits inside the
                    // image, whose centre is 120 px from each side.
                    const float d = centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
                    if (d < r - 3.0f || d > r + 9.0f)
                        continue;
                    const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                    largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                          std::abs (p.getBlue() - q.getBlue()) });
                }
            return largest;
        };

        // 40 teeth make a tooth's period 9 degrees, and 36 pictures of it lie a quarter of a
        // degree apart.
        const float tooth = juce::MathConstants<float>::twoPi / 40.0f, step = tooth / 36.0f;
        // Half a tooth off shows the teeth's full contrast: what a wrong picture would show.
        const int contrast = difference (drawn (0.0f), drawn (0.5f * tooth));
        // Half of this contrast is the limit further down, so if the teeth hardly showed, that
        // check would mean nothing.
        ASSERT_GT (contrast, 60);

        // Covers an angle that has its own picture, two just short of the switch to the next
        // picture, one between pictures, a negative one, and two beyond a full turn, 100.3 being
        // nearly 16 turns.
        for (const float angle : { 0.0f, 5.0f * step, 0.49f * step, -0.49f * step, 0.3f * tooth, -2.2f, 7.0f, 100.3f })
        {
            const auto fromPictures = render ([&] (juce::Graphics& g) { shapes.draw (g, nullptr, owner, r, centre, angle); });
            // The same as drawn at the nearest of those angles, to a few levels of float rounding
            // (a tooth's turn of 40 is not exact in float), and never more than a small shift
            // from the angle itself: a picture one angle off differs by twice as much.
            const float nearest = step * std::round (angle / step);
            EXPECT_LE (difference (fromPictures, drawn (nearest)), 6) << angle;
            EXPECT_LE (difference (fromPictures, drawn (angle)), contrast / 2) << angle;
        }
    });
}
} // namespace
