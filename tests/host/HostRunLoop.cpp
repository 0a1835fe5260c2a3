// One VST3 instance stays open while the host tests run, as a DAW's run loop lives as long as
// the DAW. JUCE's VST3 hosting frees its run loop with the last instance, and its Linux event loop
// may still call that run loop's callback for the plug-in's descriptor in the same dispatch round
// (it collects the ready callbacks before calling any): a crash in the host's own code, about once
// in 3,000 deletions of a last instance, that nothing in a plug-in can prevent (JUCE's own timers
// post to it). This instance goes after the message loop has stopped, when nothing is pending.

#include "tests/support/AfterMessageLoop.h"
#include "tests/support/MessageThread.h"
#include "tools/host/PluginLoader.h"

#include <gtest/gtest.h>

namespace
{
class OpenInstanceThroughout : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce::String error;
        test::onMessageThread ([&] { instance = vexotune::host::loadPlugin (juce::File { VEXOTUNE_TEST_VST3 }, 48000.0, 512, error); });
        ASSERT_NE (instance, nullptr) << error;
        test::afterMessageLoop().push_back ([this] { instance.reset(); });
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

[[maybe_unused]] const auto* const openInstance = ::testing::AddGlobalTestEnvironment (new OpenInstanceThroughout);
} // namespace
