#include "menu/Presets.h"

#include "menu/Links.h"
#include "processor/Enums.h"
#include "processor/ReplaceFile.h"

namespace
{
constexpr auto saveTitle = "Save Preset";
constexpr auto loadTitle = "Load Preset";

juce::String presetPattern()
{
    return "*." + Enums::presetFileExtension;
}

juce::Array<juce::File> presetsIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, presetPattern());
}
} // namespace

void Presets::addItemsTo (juce::PopupMenu& menu)
{
    juce::PopupMenu listing;
    buildPresetMenu (Enums::getPresetFolder(), listing, {});
    listing.addSeparator();
    listing.addItem ("Open Preset Folder", [] { openFolder (Enums::getPresetFolder()); });
    menu.addSubMenu ("Presets", listing);

    if (const auto current = findCurrentPreset())
        menu.addItem ("Update '" + current->getFileNameWithoutExtension() + "'",
                      [this, file = *current] { save (file); });
    else
        processor.setPresetPath ({});

    menu.addItem ("Save Preset As...", [this] { chooseAndSave(); });
    menu.addItem ("Load Preset...", [this] { chooseAndLoad(); });
    menu.addItem ("Default Preset", [this] { resetToDefaults(); });
}

/** Lists in the file system's own order. A sub-folder without a preset of its own is skipped with all that it holds,
   and so is a link back to one of the folders that are being listed.
*/
void Presets::buildPresetMenu (const juce::File& folder, juce::PopupMenu& menu, std::vector<juce::uint64> openFolders)
{
    openFolders.push_back (folder.getFileIdentifier());

    for (const auto& subFolder : folder.findChildFiles (juce::File::findDirectories, false))
    {
        if (std::ranges::count (openFolders, subFolder.getFileIdentifier()) > 0 || presetsIn (subFolder).isEmpty())
            continue;

        juce::PopupMenu subMenu;
        buildPresetMenu (subFolder, subMenu, openFolders);
        menu.addSubMenu (subFolder.getFileNameWithoutExtension(), subMenu);
    }

    // A menu takes no separator as its first item.
    menu.addSeparator();

    for (const auto& file : presetsIn (folder))
        menu.addItem (file.getFileNameWithoutExtension(),
                      [this, file]
                      {
                          if (file.existsAsFile())
                              load (file);
                      });
}

/** The path comes with a project or a preset, which anyone may have written: it must never aim "Update" at another
 * file. */
std::optional<juce::File> Presets::findCurrentPreset() const
{
    const auto path = processor.getPresetPath();

    if (! juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return std::nullopt;

    const juce::File file (path);
    return file.existsAsFile() && file.hasFileExtension (Enums::presetFileExtension) ? std::optional (file)
                                                                                     : std::nullopt;
}

void Presets::chooseAndLoad()
{
    dialogs.chooseFile (loadTitle, Enums::getPresetFolder(), presetPattern(), juce::FileBrowserComponent::openMode,
                        [this] (const juce::File& file) { load (file); });
}

void Presets::load (const juce::File& file)
{
    // A preset is some hundred bytes. This only keeps a recording that was picked by mistake out of memory.
    constexpr auto largestPreset = 16 << 20;

    juce::MemoryBlock bytes;
    const auto size = file.getSize();

    if (size == 0 || size > largestPreset || ! file.loadFileAsData (bytes) || ! processor.recallState (bytes))
        return dialogs.tell (loadTitle, "Could not load \"" + file.getFileName() + "\": it is not a Zibilo preset.");

    // The bytes brought along the path that was current when they were saved.
    processor.setPresetPath (file.getFullPathName());
    requestRecording();
}

void Presets::chooseAndSave()
{
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
    dialogs.chooseFile (saveTitle, Enums::getPresetFolder(), presetPattern(), flags,
                        [this] (const juce::File& file) { saveAs (file); });
}

void Presets::saveAs (const juce::File& chosen)
{
    if (chosen.hasFileExtension (Enums::presetFileExtension))
        return save (chosen);

    // The chooser's warning was for the name as typed, not for this one.
    const juce::File file (chosen.getFullPathName() + "." + Enums::presetFileExtension);

    if (file.exists())
        dialogs.ask (saveTitle, "\"" + file.getFileName() + "\" already exists. Overwrite it?", "Overwrite",
                     [this, file] { save (file); });
    else
        save (file);
}

void Presets::save (const juce::File& file)
{
    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);

    if (! replaceFile (file, bytes))
        return dialogs.tell (saveTitle, "Could not write \"" + file.getFileName() + "\".");

    processor.setPresetPath (file.getFullPathName());
    requestRecording();
}

void Presets::resetToDefaults()
{
    for (auto* parameter : processor.parameterList)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    requestRecording();
    processor.refreshEditor();
}
