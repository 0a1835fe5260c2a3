// What an LV2 host learns of the plug-in's parameters. They are LV2 parameters, not control ports:
// a host knows a value only from a patch:Set the plug-in sends on its output port. A host of our
// own, on lilv as real LV2 hosts are, runs the built bundle and reads those messages after
// instantiation and after a state restore.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
const std::string pluginUri = "https://kestrowe.com/plugins/vexotune";

// The host's URID map: one number per URI.
struct UridMap
{
    std::vector<std::string> uris;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (handle);
        for (size_t i = 0; i < self.uris.size(); ++i)
            if (self.uris[i] == uri)
                return (LV2_URID) i + 1;
        self.uris.emplace_back (uri);
        return (LV2_URID) self.uris.size();
    }

    static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto& self = *static_cast<UridMap*> (handle);
        return urid >= 1 && urid <= self.uris.size() ? self.uris[urid - 1].c_str() : nullptr;
    }
};

class Lv2Host
{
public:
    static constexpr uint32_t blockSize = 512;
    static constexpr uint32_t atomCapacity = 65536;

    Lv2Host()
    {
        world = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, VEXOTUNE_TEST_LV2 "/");
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        LilvNode* uri = lilv_new_uri (world, pluginUri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        const int32_t block = (int32_t) blockSize;
        options = { { LV2_OPTIONS_INSTANCE, 0, map ("http://lv2plug.in/ns/ext/buf-size#maxBlockLength"), sizeof (int32_t),
                      map (LV2_ATOM__Int), &block },
                    { LV2_OPTIONS_INSTANCE, 0, map ("http://lv2plug.in/ns/ext/buf-size#minBlockLength"), sizeof (int32_t),
                      map (LV2_ATOM__Int), &block },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        features = { LV2_Feature { LV2_URID__map, &mapFeature }, LV2_Feature { LV2_URID__unmap, &unmapFeature },
                     LV2_Feature { LV2_OPTIONS__options, options.data() },
                     LV2_Feature { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        for (auto& feature : features)
            featureList.push_back (&feature);
        featureList.push_back (nullptr);

        instance = lilv_plugin_instantiate (plugin, 48000.0, featureList.data());
        if (instance == nullptr)
            return;

        for (uint32_t port = 0; port < 4; ++port)
            lilv_instance_connect_port (instance, port, audio[port].data());
        lilv_instance_connect_port (instance, 4, atomIn.data());
        lilv_instance_connect_port (instance, 5, atomOut.data());
        lilv_instance_connect_port (instance, 6, &latency);
        lilv_instance_connect_port (instance, 7, &freeWheeling);
        lilv_instance_connect_port (instance, 8, &enabled);
        lilv_instance_activate (instance);
    }

    ~Lv2Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    bool isLoaded() const { return instance != nullptr; }

    LV2_URID map (const char* uri) { return UridMap::map (&uridMap, uri); }

    // One block of silence; returns the parameters the plug-in announced, by URI, with values.
    std::map<std::string, float> run()
    {
        auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
        in->atom.type = map (LV2_ATOM__Sequence);
        in->atom.size = sizeof (LV2_Atom_Sequence_Body);
        in->body.unit = 0;
        in->body.pad = 0;
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        out->atom.type = map (LV2_ATOM__Chunk);
        out->atom.size = atomCapacity - sizeof (LV2_Atom);

        lilv_instance_run (instance, blockSize);

        std::map<std::string, float> announced;
        const auto set = map (LV2_PATCH__Set), property = map (LV2_PATCH__property), value = map (LV2_PATCH__value);
        const auto floatType = map (LV2_ATOM__Float);
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != map (LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != set)
                continue;
            const LV2_Atom* key = nullptr;
            const LV2_Atom* number = nullptr;
            lv2_atom_object_get (object, property, &key, value, &number, 0);
            if (key != nullptr && number != nullptr && number->type == floatType)
                announced[UridMap::unmap (&uridMap, reinterpret_cast<const LV2_Atom_URID*> (key)->body)] =
                    reinterpret_cast<const LV2_Atom_Float*> (number)->body;
        }
        return announced;
    }

    LilvState* saveState()
    {
        return lilv_state_new_from_instance (plugin, instance, &mapFeature, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, 0, featureList.data());
    }

    void restoreState (LilvState* state)
    {
        lilv_state_restore (state, instance, nullptr, nullptr, 0, featureList.data());
    }

    // Restores the factory preset labelled `label`, as a host's preset menu does; false if none is.
    bool loadPreset (const std::string& label)
    {
        LilvNode* presetClass = lilv_new_uri (world, "http://lv2plug.in/ns/ext/presets#Preset");
        LilvNode* labelProperty = lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label");
        LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
        bool loaded = false;
        LILV_FOREACH (nodes, i, presets)
        {
            const LilvNode* preset = lilv_nodes_get (presets, i);
            lilv_world_load_resource (world, preset);
            LilvNode* name = lilv_world_get (world, preset, labelProperty, nullptr);
            if (name != nullptr && label == lilv_node_as_string (name) && ! loaded)
                if (LilvState* state = lilv_state_new_from_world (world, &mapFeature, preset))
                {
                    restoreState (state);
                    lilv_state_free (state);
                    loaded = true;
                }
            lilv_node_free (name);
        }
        lilv_nodes_free (presets);
        lilv_node_free (labelProperty);
        lilv_node_free (presetClass);
        return loaded;
    }

    // The parameters the bundle declares: what a host lists as the plug-in's controls.
    std::vector<std::string> declaredParameters()
    {
        std::vector<std::string> result;
        LilvNode* writable = lilv_new_uri (world, LV2_PATCH__writable);
        LilvNodes* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
        LILV_FOREACH (nodes, i, nodes)
            result.emplace_back (lilv_node_as_uri (lilv_nodes_get (nodes, i)));
        lilv_nodes_free (nodes);
        lilv_node_free (writable);
        return result;
    }

    UridMap uridMap;
    LV2_URID_Map mapFeature { &uridMap, UridMap::map };
    LV2_URID_Unmap unmapFeature { &uridMap, UridMap::unmap };

private:
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    std::array<std::array<float, blockSize>, 4> audio {};
    std::vector<uint64_t> atomIn = std::vector<uint64_t> (atomCapacity / 8);
    std::vector<uint64_t> atomOut = std::vector<uint64_t> (atomCapacity / 8);
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

TEST (Lv2ParameterNews, EveryValueIsAnnouncedAfterInstantiationAndAfterARestore)
{
    Lv2Host host;
    ASSERT_TRUE (host.isLoaded());
    const auto declared = host.declaredParameters();
    ASSERT_GE (declared.size(), 50u);

    const auto expectEveryValue = [&] (const std::map<std::string, float>& announced, const char* when)
    {
        for (const auto& parameter : declared)
            EXPECT_EQ (announced.count (parameter), 1u) << parameter << " not announced " << when;
        // Values the host would otherwise show as 0.
        EXPECT_FLOAT_EQ (announced.count (pluginUri + ":mix") ? announced.at (pluginUri + ":mix") : 0.0f, 100.0f) << when;
        EXPECT_FLOAT_EQ (announced.count (pluginUri + ":intensity") ? announced.at (pluginUri + ":intensity") : 0.0f, 100.0f)
            << when;
    };

    expectEveryValue (host.run(), "after instantiation");
    EXPECT_TRUE (host.run().empty()) << "announced again with nothing changed";

    // A restore of the state the plug-in already has changes no value: every value is told again,
    // so a host that reopens a session shows them all.
    LilvState* state = host.saveState();
    ASSERT_NE (state, nullptr);
    host.restoreState (state);
    expectEveryValue (host.run(), "after a restore");
    lilv_state_free (state);
}

// How often every thread of this process but the calling one has been switched in and out: the
// plug-in's own threads, since this host has no other.
long long otherThreadsSwitches()
{
    const auto self = std::to_string ((long) syscall (SYS_gettid));
    long long total = 0;
    if (DIR* tasks = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (tasks))
        {
            const std::string id = entry->d_name;
            if (id == "." || id == ".." || id == self)
                continue;
            std::ifstream status ("/proc/self/task/" + id + "/status");
            std::string line;
            while (std::getline (status, line))
                if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                    total += std::stoll (line.substr (line.find (':') + 1));
        }
        closedir (tasks);
    }
    return total;
}

// With no editor open, the plug-in costs what its audio thread costs: its own threads (the
// message thread JUCE's wrapper starts, JUCE's timer thread) sleep until something is due.
TEST (QuietWithoutEditor, TheLv2sThreadsSleepWhileItPlays)
{
    Lv2Host host;
    ASSERT_TRUE (host.isLoaded());
    ASSERT_TRUE (host.loadPreset ("Arp Climber"));

    // Blocks about as often as a host's 512-sample period at 48 kHz.
    const auto playFor = [&host] (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end)
        {
            host.run();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    };
    playFor (std::chrono::milliseconds (300));
    const auto before = otherThreadsSwitches();
    playFor (std::chrono::milliseconds (1000));

    // A thread that polls every millisecond switches about a thousand times a second; one that
    // waits for its next event, a few dozen times at most.
    EXPECT_LT (otherThreadsSwitches() - before, 100) << "context switches of the plug-in's threads in one second";
}
} // namespace
