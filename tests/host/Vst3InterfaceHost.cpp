#include "tests/host/Vst3InterfaceHost.h"

#include "tests/host/X11HostWindow.h"
#include "tests/support/XdoTool.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Steinberg;

namespace test
{
namespace
{
// The host's objects live as long as the host; COM reference counts are not needed for them.
#define VEXOTUNE_TEST_NO_REFCOUNT                          \
    uint32 PLUGIN_API addRef() override { return 1000; }  \
    uint32 PLUGIN_API release() override { return 1000; }

template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    Interface* result = nullptr;
    if (object != nullptr && object->queryInterface (Interface::iid, (void**) &result) != kResultOk)
        result = nullptr;
    return result;
}
} // namespace

//==============================================================================
// The host context: the application, and the run loop a Linux plug-in registers its timers and
// descriptors with.
class Vst3InterfaceHost::Context final : public Vst::IHostApplication, public Linux::IRunLoop
{
public:
    Context (std::string hostName, bool offerTimers) : name (std::move (hostName)), timersOffered (offerTimers) {}

    VEXOTUNE_TEST_NO_REFCOUNT

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual (queried, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getName (Vst::String128 text) override
    {
        for (size_t i = 0; i <= name.size() && i < 128; ++i)
            text[i] = (Vst::TChar) name.c_str()[i];
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID cid, TUID interfaceID, void** obj) override
    {
        return application->createInstance (cid, interfaceID, obj);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (auto& h) { return h.first == handler; }),
                        handlers.end());
        return kResultOk;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        if (! timersOffered)
            return kNotImplemented;
        if (handler == nullptr || milliseconds == 0)
            return kInvalidArgument;
        timers.push_back ({ handler, milliseconds, juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (auto& t) { return t.handler == handler; }), timers.end());
        return kResultOk;
    }

    // One round: waits up to `timeoutMs` for a descriptor, calls the handlers of the ready ones,
    // then the timers that are due (a handler may unregister itself or another).
    void runOnce (int timeoutMs)
    {
        std::vector<pollfd> fds;
        for (auto& h : handlers)
            fds.push_back ({ h.second, POLLIN, 0 });
        if (poll (fds.data(), (nfds_t) fds.size(), timeoutMs) > 0)
        {
            const auto ready = handlers;
            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0)
                    ready[i].first->onFDIsSet (ready[i].second);
        }

        const auto now = juce::Time::getMillisecondCounter();
        for (const auto& timer : std::vector<Timer> (timers))
        {
            auto registered = std::find_if (timers.begin(), timers.end(), [&] (auto& t) { return t.handler == timer.handler; });
            if (registered != timers.end() && now >= registered->due)
            {
                registered->due = now + registered->interval;
                timer.handler->onTimer();
            }
        }
    }

private:
    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        juce::uint32 due;
    };

    std::string name;
    bool timersOffered;
    IPtr<Vst::HostApplication> application { owned (new Vst::HostApplication()) };
    std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
    std::vector<Timer> timers;
};

//==============================================================================
class Vst3InterfaceHost::Handler final : public Vst::IComponentHandler, public Vst::IUnitHandler
{
public:
    explicit Handler (Vst3InterfaceHost& hostToRecordIn) : host (hostToRecordIn) {}

    VEXOTUNE_TEST_NO_REFCOUNT

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual (queried, Vst::IUnitHandler::iid))
        {
            *obj = static_cast<Vst::IUnitHandler*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID list, int32 program) override
    {
        return record ("notifyProgramListChange", (Vst::ParamID) list, program);
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return record ("beginEdit", id); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override { return record ("performEdit", id, value); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return record ("endEdit", id); }
    tresult PLUGIN_API restartComponent (int32 flags) override { return record ("restartComponent", 0, 0.0, flags); }

private:
    tresult record (std::string method, Vst::ParamID id, double value = 0.0, int32 flags = 0)
    {
        host.calls.push_back ({ std::move (method), id, value, flags, host.currentHostCall });
        return kResultOk;
    }

    Vst3InterfaceHost& host;
};

// Marks the host as inside one of its calls for the scope's lifetime.
class Vst3InterfaceHost::HostCallMark
{
public:
    HostCallMark (Vst3InterfaceHost& hostToMark, std::string call) : host (hostToMark)
    {
        host.currentHostCall = std::move (call);
    }
    ~HostCallMark() { host.currentHostCall.clear(); }

private:
    Vst3InterfaceHost& host;
};

//==============================================================================
// The plug-in's editor embedded in a window of ours; its frame hands the plug-in our run loop.
class Vst3InterfaceHost::EditorWindow final : public IPlugFrame
{
public:
    EditorWindow (IPlugView* viewToShow, Context& contextToOffer) : view (viewToShow), context (contextToOffer)
    {
        ViewRect rect;
        if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue || view->getSize (&rect) != kResultOk)
            return;
        size = rect;
        window = std::make_unique<X11HostWindow> (rect.getWidth(), rect.getHeight());
        if (! window->isOpen())
            return;
        view->setFrame (this);
        attached = view->attached ((void*) window->id(), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }

    ~EditorWindow()
    {
        if (attached)
            view->removed();
        view->setFrame (nullptr);
        view->release();
    }

    VEXOTUNE_TEST_NO_REFCOUNT

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        return context.queryInterface (queried, obj); // the run loop
    }

    tresult PLUGIN_API resizeView (IPlugView* resized, ViewRect* newSize) override
    {
        if (resized == nullptr || newSize == nullptr)
            return kInvalidArgument;
        size = *newSize;
        return resized->onSize (newSize);
    }

    IPlugView* view;
    Context& context;
    ViewRect size;
    std::unique_ptr<X11HostWindow> window;
    bool attached = false;
};

//==============================================================================
Vst3InterfaceHost::Vst3InterfaceHost (const juce::File& bundle, HostOptions options)
    : context (std::make_unique<Context> (options.name, options.runLoopTimers)), handler (std::make_unique<Handler> (*this))
{
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    module = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        loadError = "cannot open " + binary.getFullPathName() + ": " + juce::String (dlerror());
        return;
    }

    using ModuleEntry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*) ();
    const auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr || ! entry (module))
    {
        loadError = "the module exports no VST3 entry points";
        return;
    }

    auto* factory = getFactory();
    if (auto* factory3 = queryFrom<IPluginFactory3> (factory))
    {
        factory3->setHostContext (static_cast<Vst::IHostApplication*> (context.get()));
        factory3->release();
    }

    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
    }
    if (component == nullptr)
    {
        loadError = "no audio effect class in the factory";
        factory->release();
        return;
    }
    component->initialize (static_cast<Vst::IHostApplication*> (context.get()));

    TUID controllerClass;
    if (component->getControllerClassId (controllerClass) == kResultOk)
        factory->createInstance (controllerClass, Vst::IEditController::iid, (void**) &controller);
    factory->release();
    if (controller == nullptr)
    {
        loadError = "no edit controller";
        return;
    }
    controller->initialize (static_cast<Vst::IHostApplication*> (context.get()));
    processor = queryFrom<Vst::IAudioProcessor> (component);
    if (options.handlerBeforeConnecting)
        controller->setComponentHandler (handler.get());

    auto* componentPoint = queryFrom<Vst::IConnectionPoint> (component);
    auto* controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }
    if (componentPoint != nullptr)
        componentPoint->release();
    if (controllerPoint != nullptr)
        controllerPoint->release();

    // As hosts do after creating both halves: the controller learns the component's state.
    const auto initial = getState();
    MemoryStream stream (const_cast<void*> (initial.getData()), (TSize) initial.getSize());
    controller->setComponentState (&stream);
    if (! options.handlerBeforeConnecting)
        controller->setComponentHandler (handler.get());

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            programID = info.id;
            programSteps = info.stepCount;
        }
    }
}

Vst3InterfaceHost::~Vst3InterfaceHost()
{
    closeEditor();
    if (controller != nullptr)
    {
        controller->setComponentHandler (nullptr);
        if (auto* controllerPoint = queryFrom<Vst::IConnectionPoint> (controller))
        {
            if (auto* componentPoint = queryFrom<Vst::IConnectionPoint> (component))
            {
                controllerPoint->disconnect (componentPoint);
                componentPoint->disconnect (controllerPoint);
                componentPoint->release();
            }
            controllerPoint->release();
        }
        controller->terminate();
        controller->release();
    }
    if (processor != nullptr)
        processor->release();
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    // The module stays loaded, as hosts keep modules for the process's life.
}

void Vst3InterfaceHost::setParamNormalized (Vst::ParamID id, double value)
{
    const HostCallMark mark (*this, "setParamNormalized");
    controller->setParamNormalized (id, value);
}

void Vst3InterfaceHost::setState (const juce::MemoryBlock& state)
{
    {
        const HostCallMark mark (*this, "setState");
        MemoryStream stream (const_cast<void*> (state.getData()), (TSize) state.getSize());
        component->setState (&stream);
    }
    // The controller re-reads every value here; Ardour 7.3 holds its lock around this call too.
    const HostCallMark mark (*this, "setComponentState");
    MemoryStream stream (const_cast<void*> (state.getData()), (TSize) state.getSize());
    controller->setComponentState (&stream);
}

juce::MemoryBlock Vst3InterfaceHost::getState()
{
    MemoryStream stream;
    component->getState (&stream);
    return { stream.getData(), (size_t) stream.getSize() };
}

void Vst3InterfaceHost::setupProcessing (double sampleRate, int maxBlock)
{
    const HostCallMark mark (*this, "setupProcessing");
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
    processor->setupProcessing (setup);
}

void Vst3InterfaceHost::setActive (bool active)
{
    const HostCallMark mark (*this, "setActive");
    component->setActive (active);
}

void Vst3InterfaceHost::runLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
        context->runOnce (10);
    while (juce::Time::getMillisecondCounter() < end);
}

bool Vst3InterfaceHost::openEditor()
{
    closeEditor();
    auto* view = controller->createView (Vst::ViewType::kEditor);
    if (view == nullptr)
        return false;
    editor = std::make_unique<EditorWindow> (view, *context);
    if (! editor->attached)
    {
        closeEditor();
        return false;
    }
    runLoop (300); // the editor's first paint
    return true;
}

void Vst3InterfaceHost::closeEditor()
{
    editor.reset();
}

bool Vst3InterfaceHost::clickEditor (double xFraction, double yFraction)
{
    if (editor == nullptr)
        return false;
    const auto x = juce::roundToInt (editor->size.getWidth() * xFraction);
    const auto y = juce::roundToInt (editor->size.getHeight() * yFraction);
    const auto clicked = test::xdotool ({ "mousemove", "--window", juce::String ((juce::int64) editor->window->id()), juce::String (x),
                                          juce::String (y), "sleep", "0.2", "click", "1" });
    runLoop (300);
    return clicked;
}

Vst::ParamID Vst3InterfaceHost::parameterID (const juce::String& title) const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk
            && juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) == title)
            return info.id;
    }
    return Vst::kNoParamId;
}

std::vector<Vst::ParamID> Vst3InterfaceHost::parameterIDs() const
{
    std::vector<Vst::ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk)
            ids.push_back (info.id);
    }
    return ids;
}

double Vst3InterfaceHost::getParamNormalized (Vst::ParamID id) const
{
    return controller->getParamNormalized (id);
}

uint32 Vst3InterfaceHost::latency() const
{
    return processor->getLatencySamples();
}

std::vector<HandlerCall> Vst3InterfaceHost::callsInsideHostCalls() const
{
    std::vector<HandlerCall> inside;
    for (const auto& call : calls)
        if (! call.insideHostCall.empty())
            inside.push_back (call);
    return inside;
}

bool Vst3InterfaceHost::received (const std::string& method, int32 flag) const
{
    return count (method, flag) > 0;
}

int Vst3InterfaceHost::count (const std::string& method, int32 flag) const
{
    return (int) std::count_if (calls.begin(), calls.end(), [&] (const HandlerCall& call)
    {
        return call.method == method && (flag == 0 || (call.flags & flag) != 0);
    });
}
} // namespace test
