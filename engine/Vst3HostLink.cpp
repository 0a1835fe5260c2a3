#include "engine/Vst3HostLink.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow") // the VST3 SDK's own header
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
// Only the interface's layout is used here: its ID is spelt out, so that the formats built without
// the VST3 SDK's sources still link.
const Steinberg::TUID unitHandlerID = INLINE_UID (0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
const Steinberg::TUID hostApplicationID = INLINE_UID (0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

// JUCE's wrapper gives its program list the ID of its program parameter, 'prst'.
constexpr Steinberg::Vst::ProgramListID programListID = 0x70727374;
} // namespace

Vst3HostLink::~Vst3HostLink()
{
    setIComponentHandler (nullptr);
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
