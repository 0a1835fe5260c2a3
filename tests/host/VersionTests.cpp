// One version, set in the CMake project, in every place a user or a host reads it.

#include "tools/host/PluginLoader.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

namespace
{
const juce::String projectVersion { VEXOTUNE_PROJECT_VERSION };

juce::String runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { VEXOTUNE_RENDER_TOOL };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "(did not start)";
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return output;
}

// "lv2:minorVersion 1 ;" in any of the bundle's .ttl files: the number, or -1 when none says.
int lv2VersionPart (const juce::String& name)
{
    for (const auto& ttl : juce::File (VEXOTUNE_TEST_LV2).findChildFiles (juce::File::findFiles, false, "*.ttl"))
    {
        const auto text = ttl.loadFileAsString();
        if (const auto at = text.indexOf ("lv2:" + name); at >= 0)
            return text.substring (at + 4 + name.length()).trim().getIntValue();
    }
    return -1;
}

TEST (Version, EveryPlaceSaysTheProjectsVersion)
{
    const auto parts = juce::StringArray::fromTokens (projectVersion, ".", "");
    ASSERT_EQ (parts.size(), 3) << projectVersion;

    juce::String hosted;
    test::onMessageThread ([&]
    {
        juce::String error;
        const auto plugin = vexotune::host::loadPlugin (juce::File (VEXOTUNE_TEST_VST3), 48000.0, 512, error);
        hosted = plugin != nullptr ? plugin->getPluginDescription().version : "(no plug-in: " + error + ")";
    });
    const auto moduleInfo = juce::JSON::parse (juce::File (VEXOTUNE_TEST_VST3).getChildFile ("Contents/Resources/moduleinfo.json"));

    struct Place { const char* what; juce::String says, expected; };
    const Place places[] = {
        { "the VST3 as a host reads it", hosted, projectVersion },
        { "the VST3's moduleinfo.json", moduleInfo.getProperty ("Version", {}).toString(), projectVersion },
        { "vexotune-render --version", runRenderer ({ "--version" }), "vexotune-render " + projectVersion + "\n" },
        // LV2 versions have no major part.
        { "the LV2's lv2:minorVersion", juce::String (lv2VersionPart ("minorVersion")), parts[1] },
        { "the LV2's lv2:microVersion", juce::String (lv2VersionPart ("microVersion")), parts[2] },
    };
    for (const auto& place : places)
        EXPECT_EQ (place.says, place.expected) << place.what;
}
} // namespace
