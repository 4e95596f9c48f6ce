#include "editor/FocusRest.h"

namespace
{
/** A box is open for typing while it shows and takes keys. Our boxes hide, or are disabled, once they are closed. */
juce::TextEditor* findOpenBox (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* box = dynamic_cast<juce::TextEditor*> (child);
            box != nullptr && box->isEnabled() && ! box->isReadOnly() && box->getWantsKeyboardFocus())
            return box;

        if (auto* box = findOpenBox (*child))
            return box;
    }

    return nullptr;
}
} // namespace

FocusRest::FocusRest()
{
    setWantsKeyboardFocus (true);
    setExplicitFocusOrder (1);
}

void FocusRest::passToOpenBox (juce::Component& holder, FocusChangeType cause)
{
    if (cause != focusChangedDirectly)
        return;

    if (auto* box = findOpenBox (*holder.getTopLevelComponent()); box != nullptr && box->isShowing())
        box->grabKeyboardFocus();
}
