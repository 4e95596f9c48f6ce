#include "editor/ShowMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
std::function<void()> whileAlive (juce::Component& owner, std::function<void()> action)
{
    return [safeOwner = juce::Component::SafePointer (&owner), action]
    {
        if (safeOwner != nullptr)
            action();
    };
}
} // namespace

void showMenu (juce::PopupMenu menu, juce::Component& control, std::function<void()> onClose)
{
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (auto& action = items.getItem().action; action != nullptr)
            action = whileAlive (control, action);

    // In some hosts a menu in a window of its own loses the focus, and with it its life, as soon as it opens.
    auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>();

    menu.setLookAndFeel (&control.getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (control).withParentComponent (editor),
                        [closed = whileAlive (control, onClose)] (int) { closed(); });
}

void closeMenusIn (juce::Component& window)
{
    // JUCE deletes a menu a message after it has closed, so one that was just chosen from may still be here. Like
    // JUCE's own dismissal of every menu, each lets go of the look and feel first, which may go with the window.
    constexpr auto nameOfJucesMenus = "menu";

    for (auto* child : window.getChildren())
        if (child->getName() == nameOfJucesMenus)
            child->setLookAndFeel (nullptr);

    // From the back, so that a menu that closes leaves the places of those in front of it as they were.
    for (auto index = juce::Component::getNumCurrentlyModalComponents(); --index >= 0;)
        if (auto* modal = juce::Component::getCurrentlyModalComponent (index); window.isParentOf (modal))
            modal->exitModalState (0);
}
