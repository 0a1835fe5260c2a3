// What a screen reader finds in the editor: the wheel, both limits and each step of the pattern
// as sliders that say their pitch ("+7.00 st") and take a new one, through JUCE's accessibility API.

#include "displays/AccessibleValue.h"
#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
namespace id = ParameterIDs;

class AccessibilityTest : public test::EditorTest
{
protected:
    void SetUp() override
    {
        test::EditorTest::SetUp();
        if (HasFatalFailure())
            return;
        test::onMessageThread ([this]
        {
            // Handlers exist only for components in a window, as for a real screen reader.
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        });
    }

    // The element a screen reader reaches from the window under this title, or nullptr.
    juce::AccessibilityHandler* find (const juce::String& title)
    {
        auto* root = editor->getAccessibilityHandler();
        if (root == nullptr)
            return nullptr;
        for (auto* handler : root->getChildren())
            if (handler->getTitle() == title)
                return handler;
        return nullptr;
    }

    void frame() { editor->getContent().tick (1.0f / 30.0f); }

    float plain (const char* parameterID) { return test::plain (*processor, parameterID); }
};

TEST (AccessibleValueText, SaysSemitonesWithSignAndTwoDecimals)
{
    const std::pair<double, const char*> cases[] = {
        { 7.0, "+7.00 st" }, { -0.5, "-0.50 st" }, { 0.0, "0.00 st" }, { -0.001, "0.00 st" }, { 23.996, "+24.00 st" },
    };
    for (const auto& [semitones, text] : cases)
        EXPECT_EQ (AccessibleValue::formatSemitones (semitones), text) << semitones;
}

TEST_F (AccessibilityTest, TheWheelAndBothLimitsReadAndSetTheirParametersAsOneGesture)
{
    test::onMessageThread ([this]
    {
        test::GestureCounter gestures (*processor);
        setPlain (id::wheel, 7.0f);
        setPlain (id::lowLimit, -5.0f);

        const std::tuple<const char*, const char*, const char*, double> rows[] = {
            { "Pitch wheel", id::wheel, "+7.00 st", -3.25 },
            { "Low limit", id::lowLimit, "-5.00 st", 2.5 },
            { "High limit", id::highLimit, "+12.00 st", 19.0 },
        };
        for (const auto& [title, parameterID, shown, newValue] : rows)
        {
            auto* handler = find (title);
            ASSERT_NE (handler, nullptr) << title;
            EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider) << title;
            auto* value = handler->getValueInterface();
            ASSERT_NE (value, nullptr) << title;
            EXPECT_EQ (value->getCurrentValueAsString(), shown) << title;
            EXPECT_FALSE (value->isReadOnly());
            EXPECT_EQ (value->getRange().getMinimumValue(), -24.0) << title;
            EXPECT_EQ (value->getRange().getMaximumValue(), 24.0) << title;

            value->setValue (newValue);
            EXPECT_NEAR (plain (parameterID), newValue, 1e-4) << title;
            EXPECT_EQ (gestures.begun (parameterID), 1) << title;
            EXPECT_EQ (gestures.ended (parameterID), 1) << title;

            value->setValueAsString ("+40 st"); // beyond the range: held at its end
            EXPECT_NEAR (plain (parameterID), 24.0, 1e-4) << title;
            value->setValueAsString ("-1e4294967297"); // JUCE's own reader made this -10
            EXPECT_NEAR (plain (parameterID), -24.0, 1e-4) << title;
            value->setValueAsString ("nan");
            EXPECT_NEAR (plain (parameterID), -24.0, 1e-4) << title;
        }
    });
}

TEST_F (AccessibilityTest, EachStepOfThePatternReadsItsPitchAndTakesANewOne)
{
    test::onMessageThread ([this]
    {
        setPlain (id::steps, 8.0f);
        setPlain (id::mode, 0.0f); // SEQ: the drawn steps play
        setPlain (id::lowLimit, -12.0f);
        setPlain (id::highLimit, 12.0f);
        setPlain (id::snap, 1.0f);
        setPlain (VexotuneProcessor::stepParameterID (2).toRawUTF8(), 19.0f / 24.0f); // +7 st
        frame();

        for (int step = 0; step < 8; ++step)
            EXPECT_NE (find ("Step " + juce::String (step + 1)), nullptr) << step;
        EXPECT_EQ (find ("Step 9"), nullptr); // beyond the pattern

        auto* third = find ("Step 3");
        ASSERT_NE (third, nullptr);
        auto* value = third->getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getCurrentValueAsString(), "+7.00 st");
        EXPECT_EQ (value->getRange().getMinimumValue(), -12.0);
        EXPECT_EQ (value->getRange().getMaximumValue(), 12.0);

        value->setValue (-5.0);
        EXPECT_EQ (value->getCurrentValueAsString(), "-5.00 st");
        EXPECT_NEAR (plain (VexotuneProcessor::stepParameterID (2).toRawUTF8()), 7.0f / 24.0f, 1e-4);

        // A shorter pattern hides the steps it no longer plays by the next frame.
        setPlain (id::steps, 4.0f);
        frame();
        EXPECT_NE (find ("Step 4"), nullptr);
        EXPECT_EQ (find ("Step 5"), nullptr);
    });
}

TEST_F (AccessibilityTest, SettingAStepOfAPlayedPatternTurnsItIntoDrawnSteps)
{
    test::onMessageThread ([this]
    {
        setPlain (id::mode, 1.0f); // UP: a generated pattern
        frame();
        auto* first = find ("Step 1");
        ASSERT_NE (first, nullptr);
        first->getValueInterface()->setValue (3.0);
        EXPECT_EQ (juce::roundToInt (plain (id::mode)), 0);
        EXPECT_EQ (first->getValueInterface()->getCurrentValueAsString(), "+3.00 st");
    });
}
} // namespace
