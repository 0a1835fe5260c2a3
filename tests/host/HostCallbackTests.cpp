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
// loop run here, as on a DAW's GUI thread.
class HostCallbacks : public ::testing::Test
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

    test::Vst3InterfaceHost host { bundle };
};

TEST_F (HostCallbacks, AProgramChosenByTheHostCallsNothingBackUntilTheCallHasReturned)
{
    ASSERT_NE (host.programParameter(), Steinberg::Vst::kNoParamId);

    // Every program once, as a user stepping through a host's preset menu; the run loop runs
    // between choices as the host's GUI thread does.
    for (int program = 1; program < host.programCount(); ++program)
    {
        host.setParamNormalized (host.programParameter(), (double) program / (host.programCount() - 1));
        expectNoCallbacksInsideHostCalls();
        host.runLoop (30);
        if (HasFailure())
            break;
    }

    // The host learns the new values afterwards, each edit as the controller now reports it; it
    // is not told of the program it chose itself.
    EXPECT_TRUE (host.received ("performEdit")) << describe (host.calls);
    std::map<Steinberg::Vst::ParamID, double> lastEdits;
    for (const auto& call : host.calls)
    {
        EXPECT_NE (call.id, host.programParameter()) << "the host was told of its own program change";
        if (call.method == "performEdit")
            lastEdits[call.id] = call.value;
    }
    for (const auto& [id, value] : lastEdits)
        EXPECT_DOUBLE_EQ (host.getParamNormalized (id), value) << "parameter " << id;
}

TEST_F (HostCallbacks, ARestoredLatencyIsToldAfterTheRestoreAndANewRateOneInsideSetActive)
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
} // namespace
