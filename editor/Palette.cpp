#include "editor/Palette.h"

#if JucePlugin_Build_Standalone
 #include <juce_audio_utils/juce_audio_utils.h>
 #include <juce_audio_plugin_client/juce_audio_plugin_client.h>
 #include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#endif

#include <cmath>

namespace palette
{
// Neon, until a theme is applied.
juce::Colour background { 0xFF05060A }, panel { 0xFF0A0D16 }, panelBottom { 0xFF0C1019 }, panelTop { 0xFF131A28 },
             rimLow { 0xFF1D2638 }, rim { 0xFF2C3A56 }, grid { 0xFF141B2A };
juce::Colour accent { 0xFF00F0FF }, accent2 { 0xFFFF2BD6 }, accent3 { 0xFF3DFFB5 }, accent4 { 0xFFFFB020 },
             accent5 { 0xFFFF2B6A };
juce::Colour text { 0xFFD9E4FF }, textDim { 0xFF66789A }, textFaint { 0xFF34405A };
juce::Colour pitchStops[5] { juce::Colour (0xFF6A4DFF), juce::Colour (0xFF0096FF), juce::Colour (0xFF00FFD0),
                             juce::Colour (0xFFFFB000), juce::Colour (0xFFFF2B8A) };
} // namespace palette

int currentTheme = 0;
std::atomic<int> themeGeneration { 0 };

namespace
{
// The palette entries in theme-table order.
std::array<juce::Colour*, 20> paletteEntries()
{
    using namespace palette;
    return { &background, &panel, &panelBottom, &panelTop, &rimLow, &rim, &grid, &accent, &accent2, &accent3,
             &accent4, &accent5, &text, &textDim, &textFaint, &pitchStops[0], &pitchStops[1], &pitchStops[2],
             &pitchStops[3], &pitchStops[4] };
}

constexpr const char* themeKey = "theme";
} // namespace

const std::vector<Theme>& getThemes()
{
    // Columns: background, panel, panelBottom, panelTop, rimLow, rim, grid, accent … accent5,
    // text, textDim, textFaint, pitch stops at -24, -12, 0, +12, +24 semitones.
    static const std::vector<Theme> themes {
        { "Neon", { 0xFF05060A, 0xFF0A0D16, 0xFF0C1019, 0xFF131A28, 0xFF1D2638, 0xFF2C3A56, 0xFF141B2A,
                    0xFF00F0FF, 0xFFFF2BD6, 0xFF3DFFB5, 0xFFFFB020, 0xFFFF2B6A,
                    0xFFD9E4FF, 0xFF66789A, 0xFF34405A,
                    0xFF6A4DFF, 0xFF0096FF, 0xFF00FFD0, 0xFFFFB000, 0xFFFF2B8A } },
        { "Mono Cyan", { 0xFF04080B, 0xFF081016, 0xFF0A1319, 0xFF102029, 0xFF17303B, 0xFF21485A, 0xFF0F1F27,
                         0xFF4FD8E8, 0xFF2AA7B8, 0xFF7FE9F2, 0xFF3CC3D4, 0xFFBFF6FB,
                         0xFFD6F4F8, 0xFF5D8A95, 0xFF2C4A53,
                         0xFF0E4450, 0xFF17798A, 0xFF2BC4D6, 0xFF86E8F3, 0xFFEAFDFF } },
        { "Amber CRT", { 0xFF080502, 0xFF0F0A04, 0xFF120C05, 0xFF1C1408, 0xFF2C1F0D, 0xFF453016, 0xFF1A1207,
                         0xFFFFB020, 0xFFD98B14, 0xFFFFCF66, 0xFFFFA000, 0xFFFF6A1A,
                         0xFFFFDCAA, 0xFF9A7444, 0xFF4E3A20,
                         0xFF5A2D00, 0xFFA35A00, 0xFFFF9D00, 0xFFFFC766, 0xFFFFF1D6 } },
        { "Graphite", { 0xFF0A0B0D, 0xFF111215, 0xFF14161A, 0xFF1C1F24, 0xFF272B31, 0xFF3A3F47, 0xFF1A1C20,
                        0xFF8FB3FF, 0xFF9AA1AC, 0xFFC9CED6, 0xFFB3B8C1, 0xFFFF6B6B,
                        0xFFE7E9ED, 0xFF7A808A, 0xFF3F444C,
                        0xFF3A4250, 0xFF5D6B85, 0xFF8FB3FF, 0xFFC4D6FF, 0xFFFFFFFF } },
        { "Mint Night", { 0xFF040906, 0xFF08100C, 0xFF0A140F, 0xFF102019, 0xFF183025, 0xFF234836, 0xFF0F1E17,
                          0xFF3DFFB5, 0xFF22C48A, 0xFF9CFFD8, 0xFF5FE8B0, 0xFFD8FF6A,
                          0xFFDCFFF0, 0xFF5F9A82, 0xFF2E4D40,
                          0xFF0B3B2A, 0xFF138A5E, 0xFF3DFFB5, 0xFF9CFFD8, 0xFFEAFFF7 } },
        { "Rose", { 0xFF0A0508, 0xFF12090E, 0xFF160B11, 0xFF22111A, 0xFF351A28, 0xFF52273D, 0xFF1D0F17,
                    0xFFFF5FA2, 0xFFD13F80, 0xFFFFA3C8, 0xFFFF7EB3, 0xFFFFD166,
                    0xFFFFE3EF, 0xFF9A6A80, 0xFF4D3341,
                    0xFF4A1030, 0xFFA02060, 0xFFFF5FA2, 0xFFFFA3C8, 0xFFFFE9F2 } },
    };
    return themes;
}

void applyTheme (int index)
{
    const int clamped = juce::jlimit (0, (int) getThemes().size() - 1, index);
    const auto& theme = getThemes()[(size_t) clamped];
    const auto entries = paletteEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        *entries[i] = juce::Colour (theme.colours[i]);

    currentTheme = clamped;
    themeGeneration.fetch_add (1); // after the colours: a window that sees it paints the new ones
}

juce::PropertiesFile::Options sharedSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vexotune";
    options.folderName = "Vexotune";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

namespace
{
// JUCE's Standalone keeps its own settings (audio device, last state) in a file that on Windows is
// this very one. Two copies in one process would each write back the other's older values when
// they save (a theme chosen, then lost when the Standalone quits): there, share the Standalone's.
juce::PropertiesFile* standaloneSettingsInTheSameFile()
{
   #if JucePlugin_Build_Standalone
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        if (auto* file = dynamic_cast<juce::PropertiesFile*> (holder->settings.get()))
            if (file->getFile() == sharedSettingsOptions().getDefaultFile())
                return file;
   #endif
    return nullptr;
}
} // namespace

juce::PropertiesFile& getSharedSettings()
{
    static juce::PropertiesFile* const settings = []
    {
        if (auto* standalones = standaloneSettingsInTheSameFile())
            return standalones;
        static juce::PropertiesFile own (sharedSettingsOptions());
        return &own;
    }();
    return *settings;
}

void selectTheme (int index)
{
    applyTheme (index);
    auto& settings = getSharedSettings();
    settings.setValue (themeKey, juce::String (getThemes()[(size_t) currentTheme].name));

    const juce::ScopedLock lock (settings.getLock());
    settings.saveIfNeeded();
}

void loadThemeFromSettings()
{
    static bool loaded = false; // later editors in the same process keep the live palette
    if (loaded)
        return;
    loaded = true;

    const auto name = getSharedSettings().getValue (themeKey, "Neon");
    const auto& themes = getThemes();
    for (size_t i = 0; i < themes.size(); ++i)
    {
        if (name == themes[i].name) // exact, case-sensitive
        {
            applyTheme ((int) i);
            return;
        }
    }
}

juce::Colour pitchColour (float semitones)
{
    const float p = (juce::jlimit (-24.0f, 24.0f, semitones) + 24.0f) / 12.0f;
    const int k = juce::jmin (3, (int) p);
    return palette::pitchStops[k].interpolatedWith (palette::pitchStops[k + 1], p - (float) k);
}

namespace
{
float relativeLuminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const float v = (float) channel / 255.0f;
        return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear (c.getRed()) + 0.7152f * linear (c.getGreen()) + 0.0722f * linear (c.getBlue());
}
} // namespace

float contrastRatio (juce::Colour a, juce::Colour b)
{
    const float la = relativeLuminance (a), lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

juce::Colour readableOn (juce::Colour colour, juce::Colour behind, float minContrast)
{
    for (int step = 0; step < 10; ++step)
    {
        const auto blended = colour.interpolatedWith (palette::text, (float) step / 10.0f);
        if (contrastRatio (blended, behind) >= minContrast)
            return blended;
    }
    return palette::text;
}

void setAccent (juce::Component& component, const juce::Colour* paletteEntry)
{
    component.getProperties().set ("accentPtr", (juce::int64) reinterpret_cast<juce::pointer_sized_int> (paletteEntry));
}

juce::Colour getAccent (juce::Component& component, juce::Colour fallback)
{
    const auto* stored = component.getProperties().getVarPointer ("accentPtr");
    if (stored == nullptr)
        return fallback;
    return *reinterpret_cast<const juce::Colour*> ((juce::pointer_sized_int) (juce::int64) *stored);
}
