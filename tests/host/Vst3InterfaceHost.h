#pragma once

// A small VST3 host that talks to the built plug-in at its VST3 interfaces, as a DAW does: its
// own run loop (the plug-in's message thread is the thread that uses this host), its own
// component handler, and a record of which host call each callback arrived in. JUCE's own VST3
// hosting cannot show that: it hides the component handler.

#include <juce_core/juce_core.h>
#include <juce_audio_processors/juce_audio_processors.h>

// The SDK's own headers, as JUCE's hosting includes them (which also defines their IDs).
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <memory>
#include <string>
#include <vector>

namespace test
{
// One call the plug-in made to the host's component handler.
struct HandlerCall
{
    std::string method;          // "beginEdit", "performEdit", "endEdit", "restartComponent",
                                 // "notifyProgramListChange" (id: the list, value: the program)
    Steinberg::Vst::ParamID id = 0;
    double value = 0.0;
    Steinberg::int32 flags = 0;  // restartComponent's
    std::string insideHostCall;  // the host call it arrived in, empty when outside any
};

struct HostOptions
{
    std::string name = "Vexotune test host";  // what the host calls itself (IHostApplication)
    bool handlerBeforeConnecting = false;      // most hosts set the component handler after
    bool runLoopTimers = true;                 // JUCE's hosting offers them, Ardour 7.3's context not
};

class Vst3InterfaceHost
{
public:
    // Loads the bundle's module and creates, initialises and connects component and controller.
    explicit Vst3InterfaceHost (const juce::File& bundle, HostOptions options = {});
    ~Vst3InterfaceHost();

    bool isLoaded() const noexcept { return component != nullptr && controller != nullptr; }
    juce::String error() const { return loadError; }

    // Host calls, each marked so that callbacks arriving inside it are recorded as such.
    void setParamNormalized (Steinberg::Vst::ParamID id, double value);
    void setState (const juce::MemoryBlock& state); // setState, then setComponentState
    juce::MemoryBlock getState();
    void setupProcessing (double sampleRate, int maxBlock);
    void setActive (bool active);

    // Runs the host's run loop for a while, as a DAW's GUI thread does between calls.
    void runLoop (int milliseconds);

    // The plug-in's editor in a window of the host's own on the X server (DISPLAY); false when it
    // could not be opened. Clicks go through the X server, as a person's do.
    bool openEditor();
    void closeEditor();
    bool clickEditor (double xFraction, double yFraction); // a point of the editor, in fractions of its size

    Steinberg::Vst::ParamID programParameter() const noexcept { return programID; }
    int programCount() const noexcept { return programSteps + 1; }
    Steinberg::Vst::ParamID parameterID (const juce::String& title) const;
    std::vector<Steinberg::Vst::ParamID> parameterIDs() const;
    double getParamNormalized (Steinberg::Vst::ParamID id) const;
    Steinberg::uint32 latency() const;

    std::vector<HandlerCall> calls;
    std::vector<HandlerCall> callsInsideHostCalls() const;
    bool received (const std::string& method, Steinberg::int32 flag = 0) const;
    int count (const std::string& method, Steinberg::int32 flag = 0) const;

private:
    class Context;
    class Handler;
    class HostCallMark;
    class EditorWindow;

    juce::String loadError;
    void* module = nullptr;
    std::unique_ptr<Context> context;
    std::unique_ptr<Handler> handler;
    std::unique_ptr<EditorWindow> editor;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::ParamID programID = Steinberg::Vst::kNoParamId;
    int programSteps = 0;
    std::string currentHostCall;
};
} // namespace test
