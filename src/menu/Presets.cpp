#include "menu/Presets.h"

#include "menu/Links.h"
#include "processor/Enums.h"
#include "processor/ReplaceFile.h"

#include <optional>

#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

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

juce::Array<juce::File> subFoldersOf (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findDirectories, false);
}

/** As many as Linux follows in one path. A chain that is longer leads round in a circle, or as good as. */
constexpr auto longestChainOfLinks = 40;

/** Why a link leads to no file, if it does. Step by step: juce::File::getLinkedTarget() would follow a circle of
    links for ever.
*/
std::optional<juce::String> whyALinkLeadsNowhere (const juce::File& file)
{
    auto followed = file;

    for (auto numLinks = 0; followed.isSymbolicLink(); ++numLinks)
    {
        if (numLinks == longestChainOfLinks)
            return "it is a link, and its links lead round in a circle";

        followed = followed.getSiblingFile (followed.getNativeLinkedTarget());
    }

    if (followed != file && ! followed.exists())
        return "it is a link to \"" + followed.getFullPathName() + "\", which does not exist";

    return std::nullopt;
}
} // namespace

void Presets::addItemsTo (juce::PopupMenu& menu)
{
    const auto presetFolder = Enums::getPresetFolder();
    ListedFolders listed;
    claim (listed, presetFolder);
    claimRealFolders (presetFolder, listed);

    juce::PopupMenu listing;
    buildPresetMenu (presetFolder, listing, listed);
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

/** Follows links, as a listing does. The index alone would confuse two folders on different devices. */
std::optional<Presets::FolderIdentity> Presets::identityOf (const juce::File& folder)
{
#if JUCE_WINDOWS
    if (const auto index = folder.getFileIdentifier(); index != 0)
        return FolderIdentity (0, index);
#else
    if (struct stat info; ::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
        return FolderIdentity (info.st_dev, info.st_ino);
#endif

    return std::nullopt;
}

/** Whether the folder is listed at this place: where it was claimed, or anywhere if no place has claimed it yet. */
bool Presets::claim (ListedFolders& listed, const juce::File& folder)
{
    const auto identity = identityOf (folder);

    if (! identity)
        return false;

    const auto [place, isNew] = listed.try_emplace (*identity, folder);
    return isNew || place->second == folder;
}

/** However links and mounts join the folders, each is listed in one place only, so that the menu grows with the
    number of folders and not with the number of paths through them. The folders that really lie in the tree take their
    own places first; a link then takes a folder that none of them holds.
*/
void Presets::claimRealFolders (const juce::File& folder, ListedFolders& listed)
{
    for (const auto& subFolder : subFoldersOf (folder))
        if (! subFolder.isSymbolicLink() && claim (listed, subFolder) && ! presetsIn (subFolder).isEmpty())
            claimRealFolders (subFolder, listed);
}

/** Lists in the file system's own order. A sub-folder without a preset of its own is skipped with all that it holds,
    and so is a folder that is listed elsewhere. A menu claims its own sub-folders before it fills any of them.
*/
void Presets::buildPresetMenu (const juce::File& folder, juce::PopupMenu& menu, ListedFolders& listed)
{
    std::vector<juce::File> shown;

    for (const auto& subFolder : subFoldersOf (folder))
        if (claim (listed, subFolder) && ! presetsIn (subFolder).isEmpty())
            shown.push_back (subFolder);

    for (const auto& subFolder : shown)
    {
        juce::PopupMenu subMenu;
        buildPresetMenu (subFolder, subMenu, listed);
        menu.addSubMenu (subFolder.getFileNameWithoutExtension(), subMenu);
    }

    // A menu takes no separator as its first item.
    menu.addSeparator();

    // A file that has gone since the menu was built is passed over. A link that leads nowhere is listed, as the file
    // system lists it, and says so when it is chosen.
    for (const auto& file : presetsIn (folder))
        menu.addItem (file.getFileNameWithoutExtension(),
                      [this, file]
                      {
                          if (file.existsAsFile() || file.isSymbolicLink())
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

    if (const auto why = whyALinkLeadsNowhere (file))
        return dialogs.tell (loadTitle, "Could not load \"" + file.getFileName() + "\": " + *why + ".");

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

    // A preset that is a link stays one, and a link to nothing is refused: replaceFile writes through links.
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
