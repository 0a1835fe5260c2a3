// User preset files: <Documents>/Vexotune/Presets/<name>.vexotune, the parameter tree as XML.

#include "presets/UserPresets.h"

#include "engine/VexotuneProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/XmlText.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#endif

namespace
{
juce::File documentsFolder()
{
   #if JUCE_WINDOWS
    WCHAR path[MAX_PATH + 256] = {};
    if (SHGetSpecialFolderPathW (nullptr, path, CSIDL_PERSONAL, FALSE))
        return juce::File (juce::String (path));
   #endif
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

constexpr size_t maxPresetNameBytes = 224;
constexpr int maxPresetNameCharacters = 128;

bool isWindowsDeviceName (const juce::String& name)
{
    // Reserved whatever the extension: "CON.vexotune" still names the console on Windows.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    if (devices.contains (stem))
        return true;
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && juce::CharacterFunctions::isDigit (stem.getLastCharacter());
}
} // namespace

juce::File getUserPresetFolder()
{
    return documentsFolder().getChildFile ("Vexotune").getChildFile ("Presets");
}

juce::Array<juce::File> listUserPresets()
{
    const auto folder = getUserPresetFolder();
    if (! folder.isDirectory())
        return {};

    // The extension matches regardless of case, and names sort as a user reads them
    // (alpha before Beta), on every system.
    juce::Array<juce::File> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        if (file.hasFileExtension (userPresetExtension))
            files.add (file);

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareIgnoreCase (b.getFileName()) < 0;
    });
    return files;
}

juce::String legalPresetFileName (const juce::String& typed)
{
    // A leading "~" would make the name a path into a home folder; trimming one may bare another.
    auto name = juce::File::createLegalFileName (typed.trim()).trim();
    while (name.startsWithChar ('~'))
        name = name.substring (1).trim();
    if (name.isNotEmpty() && isWindowsDeviceName (name))
        name = "_" + name;
    // File systems hold 255 bytes per name, and 128 characters of most scripts take more in UTF-8.
    // The save first writes "<name>_temp<8 hex digits>.vexotune": keep room for that too. The
    // character cap is createLegalFileName's own: a device name's "_" must not push the name past
    // it, or saving again under the name shown would cut it once more and write another file.
    while (name.getNumBytesAsUTF8() > maxPresetNameBytes || name.length() > maxPresetNameCharacters)
        name = name.dropLastCharacters (1).trimEnd();
    return name;
}

std::vector<PresetEntry> buildPresetEntries()
{
    std::vector<PresetEntry> entries;
    const auto& factory = getFactoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        entries.push_back ({ false, (int) i, {}, factory[i].name });

    for (const auto& file : listUserPresets())
        entries.push_back ({ true, -1, file, file.getFileNameWithoutExtension() });
    return entries;
}

void openUserPresetFolder()
{
    const auto folder = getUserPresetFolder();
    folder.createDirectory();
    if (folder.isDirectory())
        folder.startAsProcess();
}

//==============================================================================
bool VexotuneProcessor::saveUserPreset (const juce::File& file)
{
    auto state = parameters.copyState();
    const auto name = file.getFileNameWithoutExtension();
    state.setProperty ("presetName", name, nullptr);

    const auto xml = state.createXml();
    if (xml == nullptr || ! file.getParentDirectory().createDirectory())
        return false;

    if (! xml->writeTo (file))
        return false;

    setPresetIdentity (name, true, -1);
    return true;
}

bool VexotuneProcessor::loadUserPreset (const juce::File& file)
{
    // Parsed from its text: given the file, JUCE's parser follows a DOCTYPE to any file it names
    // (even /dev/zero, which never ends).
    const auto xml = parseXmlText (file.loadFileAsString());
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return false;

    // The name shown is the file's own; a "presetName" inside is ignored.
    replaceStateQuietly (juce::ValueTree::fromXml (*xml));
    setPresetIdentity (file.getFileNameWithoutExtension(), true, -1);
    return true;
}

int VexotuneProcessor::currentEntryIndex (const std::vector<PresetEntry>& entries) const
{
    if (! presetUser.load())
        return program.load(); // factory entries come first

    const auto name = getPresetName();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].isUser && entries[i].name == name)
            return (int) i;
    return -1;
}
