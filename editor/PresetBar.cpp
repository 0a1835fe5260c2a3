#include "editor/PresetBar.h"

#include "editor/Drawing.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "presets/FactoryPresets.h"

namespace
{
juce::String twoDigits (int number)
{
    return juce::String (number).paddedLeft ('0', 2);
}
} // namespace

PresetBar::PresetBar (VexotuneProcessor& p)
    : processor (p)
{
    prevButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");
    saveButton.setTooltip ("Save the current sound as a user preset");
    prevButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (+1); };
    saveButton.onClick = [this]
    {
        if (onSave)
            onSave();
    };

    for (auto* button : std::initializer_list<juce::Component*> { &prevButton, &nextButton, &saveButton })
        addAndMakeVisible (button);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetBar::resized()
{
    // Width goes to prev, save, the gap, next, then whatever is left to the name box.
    const int width = getWidth(), height = getHeight();
    const int prevWidth = juce::jmin (width, 34);
    prevButton.setBounds (0, 0, prevWidth, height);
    const int saveWidth = juce::jmin (width - prevWidth, 58);
    saveButton.setBounds (width - saveWidth, 0, saveWidth, height);

    int rest = width - prevWidth - saveWidth;
    rest -= juce::jmin (rest, 6);
    const int nextWidth = juce::jmin (rest, 34);
    nextButton.setBounds (prevWidth + rest - nextWidth, 0, nextWidth, height);
    nameBox = { prevWidth + 6, 0, juce::jmax (0, rest - nextWidth - 12), juce::jmax (0, height) };
}

juce::String PresetBar::kindText() const
{
    if (processor.isUserPreset())
        return "USER";

    // Factory presets come first in the list, so no folder scan is needed for the number.
    return "FACTORY " + twoDigits (processor.getCurrentProgram() + 1) + "/" + juce::String ((int) getFactoryPresets().size());
}

juce::String PresetBar::nameText() const
{
    return processor.getPresetName() + (processor.dirty.load() ? " *" : "");
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto box = nameBox.toFloat();
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    if (nameBox.isEmpty())
        return; // a bar this narrow has only its buttons: no outline sliver, no clipped text

    const bool hot = nameBoxHot;

    g.setColour (palette::background);
    g.fillRoundedRectangle (box, 8.0f);
    if (flash > 0.0f)
    {
        g.setColour (palette::accent.withAlpha (juce::jlimit (0.0f, 1.0f, flash * 0.15f)));
        g.fillRoundedRectangle (box, 8.0f);
    }
    g.setColour (hot ? palette::accent.withAlpha ((juce::uint8) 0xCC) : palette::rim);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 8.0f, 1.2f);

    const bool user = processor.isUserPreset();
    g.setFont (uiFont (9.5f, juce::Font::bold, 0.3f));
    g.setColour (user ? palette::accent2 : palette::accent.withAlpha ((juce::uint8) 0xCC));
    g.drawText (kindText(), juce::Rectangle<float> (x + 12.0f, y + 5.0f, juce::jmax (0.0f, w - 24.0f), 12.0f),
                juce::Justification::centredLeft, true);

    g.setFont (uiFont (17.0f, juce::Font::bold, 0.06f));
    g.setColour (palette::text);
    g.drawText (nameText(), juce::Rectangle<float> (x + 12.0f, y + 12.0f, juce::jmax (0.0f, w - 40.0f), juce::jmax (0.0f, h - 12.0f)),
                juce::Justification::centredLeft, true);

    juce::Path arrow;
    arrow.startNewSubPath (x + w - 18.0f, y + h / 2.0f - 2.0f);
    arrow.lineTo (x + w - 14.0f, y + h / 2.0f + 2.5f);
    arrow.lineTo (x + w - 10.0f, y + h / 2.0f - 2.0f);
    strokeGlowPath (g, arrow, palette::accent, 1.5f, hot ? 1.0f : 0.4f);
}

void PresetBar::updateHover()
{
    const bool hot = isMouseOver (false) && nameBox.contains (getMouseXYRelative());
    if (hot != nameBoxHot)
    {
        nameBoxHot = hot;
        repaint (nameBox);
    }
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    if (nameBox.contains (e.getPosition()))
        showMenu();
}

juce::String PresetBar::getTooltip()
{
    const int programIndex = processor.getCurrentProgram();
    const auto& factory = getFactoryPresets();
    if (! processor.isUserPreset() && programIndex >= 0 && programIndex < (int) factory.size())
        return juce::String (factory[(size_t) programIndex].description) + "  (click for the preset list)";
    return "Click for the preset list";
}

void PresetBar::applyEntry (const PresetEntry& entry)
{
    // A user file that cannot be read leaves the current preset in place.
    if (entry.isUser)
        processor.loadUserPreset (entry.file);
    else
        processor.applyFactoryPreset (entry.factoryIndex);
    repaint();
}

void PresetBar::step (int delta)
{
    const auto entries = buildPresetEntries();
    const int count = (int) entries.size();
    if (count == 0)
        return;

    // A current preset that is not in the list (its file was deleted) starts again at "Init".
    const int current = processor.currentEntryIndex (entries);
    const int target = current < 0 ? 0 : ((current + delta) % count + count) % count;
    applyEntry (entries[(size_t) target]);
}

juce::PopupMenu PresetBar::buildMenu (const std::vector<PresetEntry>& entries, int current)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("FACTORY");
    for (int i = 0; i < (int) entries.size(); ++i)
        if (! entries[(size_t) i].isUser)
            menu.addItem (i + 1, twoDigits (i + 1) + "   " + entries[(size_t) i].name, true, i == current);

    bool userHeaderAdded = false;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        if (! entries[(size_t) i].isUser)
            continue;
        if (! userHeaderAdded)
            menu.addSectionHeader ("USER");
        userHeaderAdded = true;
        menu.addItem (i + 1, entries[(size_t) i].name, true, i == current);
    }

    menu.addSeparator();
    menu.addItem (saveAsItem, "Save preset as...");
    menu.addItem (openFolderItem, "Open user preset folder");
    return menu;
}

void PresetBar::handleMenuResult (int result, const std::vector<PresetEntry>& entries)
{
    if (result == saveAsItem)
    {
        if (onSave)
            onSave();
    }
    else if (result == openFolderItem)
    {
        openUserPresetFolder();
    }
    else if (result >= 1 && result <= (int) entries.size())
    {
        applyEntry (entries[(size_t) result - 1]);
    }
}

void PresetBar::showMenu()
{
    auto entries = buildPresetEntries();
    auto menu = buildMenu (entries, processor.currentEntryIndex (entries));
    menu.setLookAndFeel (&getLookAndFeel()); // a menu window does not inherit the editor's look
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth());

    // The menu is answered later: the callback keeps its own list and forgets a closed editor.
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<PresetBar> (this), entries] (int result)
    {
        if (safeThis != nullptr)
        {
            safeThis->updateHover(); // the pointer may have left the box while the menu was open
            safeThis->handleMenuResult (result, entries);
        }
    });
}

void PresetBar::tick (float elapsedSeconds)
{
    const int generation = processor.presetGeneration.load();
    if (generation != presetGenerationSeen)
    {
        presetGenerationSeen = generation;
        flash = 1.0f;
    }

    const bool dirty = processor.dirty.load();
    if (dirty != dirtyShown)
    {
        dirtyShown = dirty;
        repaint();
    }

    if (flash > 0.0f)
    {
        flash = juce::jmax (0.0f, flash - 2.0f * elapsedSeconds);
        repaint (nameBox);
    }
}
