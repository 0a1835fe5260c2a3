// Hosts hold their own locks while they call into a plug-in, so the plug-in must never call back
// into the host from inside such a call (Ardour froze for good when a preset chosen from its menu
// made the plug-in call restartComponent from inside setParamNormalized). What it has to tell the
// host must still arrive, from the run loop, once the call has returned.

#include "tests/host/Vst3InterfaceHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
using Steinberg::Vst::kLatencyChanged;

const juce::File bundle { VEXOTUNE_TEST_VST3 };

std::string describe (const std::vector<test::HandlerCall>& calls)
{
    std::string text;
    for (const auto& call : calls)
        text += call.method + " (id " + std::to_string (call.id) + ", flags " + std::to_string (call.flags) + ") inside "
              + call.insideHostCall + "\n";
    return text;
}

// The plug-in's message thread is this test's thread: the host is created, called and its run
// loop run here, as on a DAW's GUI thread. With run-loop timers offered (as JUCE's VST3 hosting
// does: the plug-in's news follows on them) and without (Ardour 7.3's context: posted messages).
class HostCallbacks : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.isLoaded()) << host.error();
        host.setupProcessing (48000.0, 512);
        host.setActive (true);
        host.runLoop (50);
        host.calls.clear();
    }

    void TearDown() override
    {
        host.setActive (false);
        host.runLoop (20);
    }

    // The one callback a host call may bring: a new latency from inside setActive, where hosts
    // expect it (JUCE's own hosting reads the latency before setActive and learns the new one
    // only from this; Ardour calls setActive without its process lock).
    static bool expectedInside (const test::HandlerCall& call)
    {
        return call.insideHostCall == "setActive" && call.method == "restartComponent" && call.flags == kLatencyChanged;
    }

    void expectNoCallbacksInsideHostCalls()
    {
        auto inside = host.callsInsideHostCalls();
        inside.erase (std::remove_if (inside.begin(), inside.end(), expectedInside), inside.end());
        EXPECT_TRUE (inside.empty()) << "called back from inside the host's call:\n" << describe (inside);
    }

    static test::HostOptions options()
    {
        test::HostOptions chosen;
        chosen.runLoopTimers = GetParam();
        return chosen;
    }

    test::Vst3InterfaceHost host { bundle, options() };
};

TEST_P (HostCallbacks, AProgramChosenByTheHostIsToldAsValuesOnceTheCallHasReturned)
{
    ASSERT_NE (host.programParameter(), Steinberg::Vst::kNoParamId);
    const auto ids = host.parameterIDs();

    // Every program once, as a user stepping through a host's preset menu; the run loop runs
    // between choices as the host's GUI thread does.
    for (int program = 1; program < host.programCount() && ! HasFailure(); ++program)
    {
        host.calls.clear();
        host.setParamNormalized (host.programParameter(), (double) program / (host.programCount() - 1));
        expectNoCallbacksInsideHostCalls();
        host.runLoop (30);

        // The host made the change: no edit of the user's, no gesture (a host records those as
        // automation and marks its preset modified), just one "values changed" to re-read them.
        EXPECT_EQ (host.count ("beginEdit") + host.count ("performEdit") + host.count ("endEdit"), 0)
            << "program " << program << ":\n" << describe (host.calls);
        EXPECT_EQ (host.count ("restartComponent", Steinberg::Vst::kParamValuesChanged), 1)
            << "program " << program << ":\n" << describe (host.calls);

        // What the controller then holds is the plug-in's state: the same as a restore of it gives.
        std::map<Steinberg::Vst::ParamID, double> told;
        for (const auto id : ids)
            told[id] = host.getParamNormalized (id);
        host.setState (host.getState());
        host.runLoop (20);
        for (const auto id : ids)
            EXPECT_NEAR (told[id], host.getParamNormalized (id), 1.0e-6) << "program " << program << ", parameter " << id;
    }
}

TEST_P (HostCallbacks, ARestoredLatencyIsToldAfterTheRestoreAndANewRateOneInsideSetActive)
{
    const auto grain = host.parameterID ("Grain");
    ASSERT_NE (grain, Steinberg::Vst::kNoParamId);
    const auto latencyBefore = host.latency();

    // A state saved with another grain: restoring it changes the latency.
    host.setParamNormalized (grain, 0.9);
    host.runLoop (500); // the plug-in reports a grain change once it has rested
    const auto longGrain = host.getState();
    const auto longLatency = host.latency();
    ASSERT_NE (longLatency, latencyBefore);
    host.setParamNormalized (grain, 0.1);
    host.runLoop (500);
    ASSERT_NE (host.latency(), longLatency);
    host.calls.clear();

    host.setState (longGrain);
    expectNoCallbacksInsideHostCalls();
    EXPECT_EQ (host.latency(), longLatency);
    host.runLoop (50);
    EXPECT_TRUE (host.received ("restartComponent", kLatencyChanged)) << describe (host.calls);
    EXPECT_TRUE (host.received ("restartComponent", Steinberg::Vst::kParamValuesChanged)) << describe (host.calls);

    // Prepared again at another rate: the new latency is told from inside setActive and is right
    // as soon as setActive returns.
    host.calls.clear();
    host.setActive (false);
    host.setupProcessing (96000.0, 512);
    host.setActive (true);
    expectNoCallbacksInsideHostCalls();
    EXPECT_GT (host.latency(), longLatency);
    EXPECT_TRUE (host.received ("restartComponent", kLatencyChanged)) << describe (host.calls);
}
INSTANTIATE_TEST_SUITE_P (WithAndWithoutRunLoopTimers, HostCallbacks, ::testing::Bool());

// Ardour reads the latency itself once it has activated the plug-in, and re-activates the plug-in,
// from inside the call, when told of a new one: told nothing inside setActive, it still finds the
// new rate's latency.
TEST (ArdourCallbacks, ANewRateIsNotToldFromInsideSetActiveToAHostThatReadsTheLatencyAfterwards)
{
    test::HostOptions options;
    options.name = "Ardour";
    test::Vst3InterfaceHost host { bundle, options };
    ASSERT_TRUE (host.isLoaded()) << host.error();
    host.setupProcessing (48000.0, 512);
    host.setActive (true);
    host.runLoop (50);
    const auto latencyAt48k = host.latency();

    host.calls.clear();
    host.setActive (false);
    host.setupProcessing (96000.0, 512);
    host.setActive (true);
    EXPECT_TRUE (host.callsInsideHostCalls().empty()) << describe (host.callsInsideHostCalls());
    EXPECT_GT (host.latency(), latencyAt48k);
    host.runLoop (50);
    EXPECT_FALSE (host.received ("restartComponent", kLatencyChanged)) << describe (host.calls);

    host.setActive (false);
    host.runLoop (20);
}

// A preset chosen in the plug-in's own editor is the user's action: each value an edit inside a
// gesture, and a host that names the current preset learns which one. Whichever order the host
// set its component handler in, before or after connecting the plug-in's two halves.
class EditorPresetCallbacks : public ::testing::TestWithParam<bool>
{
};

TEST_P (EditorPresetCallbacks, APresetChosenInTheEditorIsTheUsersEditAndNamedToTheHost)
{
    test::HostOptions options;
    options.handlerBeforeConnecting = GetParam();
    test::Vst3InterfaceHost host { bundle, options };
    ASSERT_TRUE (host.isLoaded()) << host.error();
    host.setupProcessing (48000.0, 512);
    host.setActive (true);
    ASSERT_TRUE (host.openEditor()) << "no editor on DISPLAY";
    host.calls.clear();

    // The preset bar's "previous" arrow, at (365, 33) of the 1120 x 700 canvas: from "Init" to
    // the last factory preset.
    ASSERT_TRUE (host.clickEditor (365.0 / 1120.0, 33.0 / 700.0));
    host.runLoop (200);

    const auto lastProgram = host.programCount() - 1;
    EXPECT_TRUE (std::any_of (host.calls.begin(), host.calls.end(), [&] (const test::HandlerCall& call)
    {
        return call.method == "notifyProgramListChange" && call.id == 0x70727374 && (int) call.value == lastProgram;
    })) << describe (host.calls);
    EXPECT_GT (host.count ("performEdit"), 10) << describe (host.calls);
    EXPECT_GT (host.count ("beginEdit"), 10);
    EXPECT_EQ (host.count ("beginEdit"), host.count ("endEdit"));
    EXPECT_NEAR (host.getParamNormalized (host.programParameter()), 1.0, 1.0e-9);

    host.closeEditor();
    host.setActive (false);
    host.runLoop (20);
}

INSTANTIATE_TEST_SUITE_P (HandlerSetBeforeOrAfterConnecting, EditorPresetCallbacks, ::testing::Bool());
} // namespace
