#include "engine/Vst3HostLink.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow") // the VST3 SDK's own header
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cstring>
#include <utility>

namespace
{
// Only the interface's layout is used here: its ID is spelt out, so that the formats built without
// the VST3 SDK's sources still link.
const Steinberg::TUID unitHandlerID = INLINE_UID (0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
const Steinberg::TUID hostApplicationID = INLINE_UID (0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
#if JUCE_LINUX || JUCE_BSD
const Steinberg::TUID runLoopID = INLINE_UID (0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
const Steinberg::TUID timerHandlerID = INLINE_UID (0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
const Steinberg::TUID unknownID = INLINE_UID (0x00000000, 0x00000000, 0xC0000000, 0x00000046);

bool sameID (const Steinberg::TUID a, const Steinberg::TUID b)
{
    return std::memcmp (a, b, sizeof (Steinberg::TUID)) == 0;
}
#endif

// JUCE's wrapper gives its program list the ID of its program parameter, 'prst'.
constexpr Steinberg::Vst::ProgramListID programListID = 0x70727374;
} // namespace

//==============================================================================
#if JUCE_LINUX || JUCE_BSD
// A one-shot timer registered with the host's run loop: the host calls it from its own event loop.
class Vst3HostLink::RunLoopTimer final : public Steinberg::Linux::ITimerHandler
{
public:
    explicit RunLoopTimer (Steinberg::Linux::IRunLoop* loopToUse) : loop (loopToUse) {} // takes its reference
    ~RunLoopTimer()
    {
        stop();
        loop->release();
    }

    bool start (std::function<void()> callback)
    {
        onFire = std::move (callback);
        if (! running)
            running = loop->registerTimer (this, 1) == Steinberg::kResultTrue;
        return running;
    }

    void stop()
    {
        if (std::exchange (running, false))
            loop->unregisterTimer (this);
    }

    void PLUGIN_API onTimer() override
    {
        stop();
        if (auto fire = std::exchange (onFire, nullptr))
            fire();
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried, void** obj) override
    {
        *obj = sameID (queried, timerHandlerID) || sameID (queried, unknownID) ? this : nullptr;
        return *obj != nullptr ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }

    // Owned by the link: the host's references do not decide its life.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::Linux::IRunLoop* loop;
    std::function<void()> onFire;
    bool running = false;
};
#else
class Vst3HostLink::RunLoopTimer
{
public:
    bool start (std::function<void()>) { return false; }
    void stop() {}
};
#endif

//==============================================================================
Vst3HostLink::Vst3HostLink() = default;

Vst3HostLink::~Vst3HostLink()
{
    runLoopTimer.reset();
    setIComponentHandler (nullptr);
}

bool Vst3HostLink::startOnce (std::function<void()> onFire)
{
    return runLoopTimer != nullptr && runLoopTimer->start (std::move (onFire));
}

void Vst3HostLink::stop()
{
    if (runLoopTimer != nullptr)
        runLoopTimer->stop();
}

void Vst3HostLink::setIComponentHandler (Steinberg::FUnknown* handler)
{
    if (handler != nullptr)
        handler->addRef();
    if (componentHandler != nullptr)
        componentHandler->release();
    componentHandler = handler;
}

void Vst3HostLink::setIHostApplication (Steinberg::FUnknown* host)
{
   #if JUCE_LINUX || JUCE_BSD
    runLoopTimer.reset();
    Steinberg::Linux::IRunLoop* loop = nullptr;
    if (host != nullptr && host->queryInterface (runLoopID, (void**) &loop) == Steinberg::kResultOk && loop != nullptr)
        runLoopTimer = std::make_unique<RunLoopTimer> (loop);
   #endif

    Steinberg::Vst::IHostApplication* application = nullptr;
    if (host == nullptr || host->queryInterface (hostApplicationID, (void**) &application) != Steinberg::kResultOk
        || application == nullptr)
        return;

    Steinberg::Vst::String128 text {};
    if (application->getName (text) == Steinberg::kResultOk)
    {
        text[std::size (text) - 1] = 0;
        const juce::ScopedLock lock (nameLock);
        name = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }
    application->release();
}

juce::String Vst3HostLink::hostName() const
{
    const juce::ScopedLock lock (nameLock);
    return name;
}

void Vst3HostLink::announceProgram (int programIndex)
{
    if (componentHandler == nullptr)
        return;

    Steinberg::Vst::IUnitHandler* unitHandler = nullptr;
    if (componentHandler->queryInterface (unitHandlerID, (void**) &unitHandler) != Steinberg::kResultOk || unitHandler == nullptr)
        return;

    unitHandler->notifyProgramListChange (programListID, programIndex);
    unitHandler->release();
}
