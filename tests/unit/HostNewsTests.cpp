// What the processor tells a host's wrapper, and when: inside a call the host makes only parameter
// values pass (the wrappers keep them to themselves there; the host holds its own locks); what else
// the host must learn arrives afterwards from the message thread, as flags, never as old values. A factory preset chosen in the editor is also announced to a VST3 host's unit
// handler, so that a host showing the current preset by name follows it.

#include "tests/support/ProcessorFixture.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow") // the VST3 SDK's own headers
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;

// A host's component handler that also takes unit news, recording the program announcements.
class UnitHandler final : public Vst::IComponentHandler, public Vst::IUnitHandler
{
public:
    std::vector<std::pair<Vst::ProgramListID, int32>> announced;

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        static const TUID unitHandlerID = INLINE_UID (0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
        if (std::memcmp (queried, unitHandlerID, sizeof (TUID)) == 0)
        {
            *obj = static_cast<Vst::IUnitHandler*> (this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return (uint32) ++references; }
    uint32 PLUGIN_API release() override { return (uint32) --references; }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID list, int32 program) override
    {
        announced.emplace_back (list, program);
        return kResultOk;
    }

    int references = 0;
};

// A host wrapper's listener: what it was told, and whether inside the host's call.
struct WrapperListener final : juce::AudioProcessorListener
{
    int parameterNews = 0, gestures = 0, programNews = 0, latencyNews = 0;
    int parameterNewsDuringCall = 0, otherNewsDuringCall = 0;
    const bool* insideCall = nullptr;

    void reset() { parameterNews = gestures = programNews = latencyNews = parameterNewsDuringCall = otherNewsDuringCall = 0; }
    bool during() const { return insideCall != nullptr && *insideCall; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        parameterNewsDuringCall += during() ? 1 : 0;
        ++parameterNews;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        otherNewsDuringCall += during() ? 1 : 0;
        ++gestures;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        otherNewsDuringCall += during() ? 1 : 0;
        programNews += details.programChanged ? 1 : 0;
        latencyNews += details.latencyChanged ? 1 : 0;
    }
};

class HostNewsTest : public test::ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        listener.insideCall = &insideCall;
        test::onMessageThread ([this]
        {
            processor->prepareToPlay (48000.0, 512);
            processor->addListener (&listener);
            processor->getVST3ClientExtensions()->setIComponentHandler (static_cast<Vst::IComponentHandler*> (&handler));
        });
    }

    void TearDown() override
    {
        test::onMessageThread ([this]
        {
            processor->getVST3ClientExtensions()->setIComponentHandler (nullptr);
            processor->removeListener (&listener);
        });
        ProcessorTest::TearDown();
    }

    // A call the host makes, on the message thread; what was held back follows afterwards.
    void hostCall (const std::function<void()>& call)
    {
        test::onMessageThread ([&]
        {
            insideCall = true;
            call();
            insideCall = false;
        });
        test::letMessagesRun (0);
    }

    WrapperListener listener;
    UnitHandler handler;
    bool insideCall = false;
};

TEST_F (HostNewsTest, AProgramTheHostChoosesPassesItsValuesAndTellsTheRestAfterTheCall)
{
    hostCall ([&] { processor->setCurrentProgram (8); }); // "Arp Climber": another grain, so another latency

    // The values pass at once: JUCE's VST3 wrapper (as patched) keeps them inside the host's
    // program change and has the host re-read them afterwards. Nothing else comes inside the call,
    // and no gesture at all: the host made the change, not the user.
    EXPECT_GT (listener.parameterNewsDuringCall, 10);
    EXPECT_EQ (listener.otherNewsDuringCall, 0);
    EXPECT_EQ (listener.gestures, 0);
    EXPECT_EQ (listener.programNews, 0); // the host made the change itself
    EXPECT_EQ (listener.latencyNews, 1);
    EXPECT_TRUE (handler.announced.empty());
}

TEST_F (HostNewsTest, NewsHeldFromAHostCallCarriesNoValuesAndFollowsOnce)
{
    // A program change, then a restore of another state, before the message loop runs: what
    // follows names only what changed; the wrapper reads the latency as it is then.
    juce::MemoryBlock state;
    test::onMessageThread ([&]
    {
        processor->applyFactoryPreset (3);
        processor->getStateInformation (state);
        processor->applyFactoryPreset (0);
    });
    test::letMessagesRun (0);
    listener.reset();

    bool heldAfterTheCalls = false;
    test::onMessageThread ([&]
    {
        insideCall = true;
        processor->setCurrentProgram (8);
        processor->setStateInformation (state.getData(), (int) state.getSize());
        insideCall = false;
        heldAfterTheCalls = processor->hostCallbackGate.isHoldingNews();
        listener.parameterNews = 0;
    });
    EXPECT_TRUE (heldAfterTheCalls);
    test::letMessagesRun (0);

    EXPECT_FALSE (processor->hostCallbackGate.isHoldingNews());
    EXPECT_EQ (listener.latencyNews, 1);
    EXPECT_EQ (listener.parameterNews, 0);
    EXPECT_EQ (listener.gestures, 0);
    EXPECT_EQ (listener.otherNewsDuringCall, 0);
}

TEST_F (HostNewsTest, AHostCallOffTheMessageThreadIsToldFromTheMessageThread)
{
    // An LV2 host restoring on a thread of its own; a VST3 host whose GUI thread is not JUCE's.
    std::atomic<bool> toldOnMessageThread { false };
    struct ThreadCheck final : juce::AudioProcessorListener
    {
        std::atomic<bool>& onMessageThread;
        explicit ThreadCheck (std::atomic<bool>& flag) : onMessageThread (flag) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                onMessageThread.store (juce::MessageManager::existsAndIsCurrentThread());
        }
    } check { toldOnMessageThread };
    test::onMessageThread ([&] { processor->addListener (&check); });

    std::thread host ([&] { processor->setCurrentProgram (8); });
    host.join();
    test::letMessagesRun (0);

    EXPECT_TRUE (toldOnMessageThread.load());
    test::onMessageThread ([&] { processor->removeListener (&check); });
}

TEST_F (HostNewsTest, AStateRestoreIsToldAfterTheCallAndNotAnnouncedAsAProgram)
{
    juce::MemoryBlock state;
    test::onMessageThread ([&]
    {
        processor->applyFactoryPreset (8);
        processor->getStateInformation (state);
        processor->applyFactoryPreset (0);
    });
    test::letMessagesRun (0);
    handler.announced.clear();
    listener.reset();

    hostCall ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });

    // Parameter news inside a restore is what every JUCE wrapper expects (and ignores or queues);
    // nothing else comes until the call has returned.
    EXPECT_EQ (listener.otherNewsDuringCall, 0);
    EXPECT_GT (listener.parameterNews, 0);
    EXPECT_EQ (listener.latencyNews, 1);
    EXPECT_TRUE (handler.announced.empty());
}

TEST_F (HostNewsTest, APresetChosenInTheEditorIsToldAtOnceAndAnnouncedToTheUnitHandler)
{
    for (const int index : { 8, 3, 25 })
    {
        listener.reset();
        test::onMessageThread ([&] { processor->applyFactoryPreset (index); });

        EXPECT_GT (listener.parameterNews, 0) << index;
        EXPECT_EQ (listener.programNews, 1) << index;
        ASSERT_FALSE (handler.announced.empty());
        EXPECT_EQ (handler.announced.back(), std::make_pair ((Vst::ProgramListID) 0x70727374, (int32) index));
    }
    EXPECT_EQ (handler.announced.size(), 3u);
    EXPECT_EQ (handler.references, 1); // the link keeps the handler while it has it
}
} // namespace
