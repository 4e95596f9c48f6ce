/*
 * Builds a window around a content component held as a member, with the close button and the drag
 * strip side by side along its top edge.
 */
#include "menu/RegWindow.h"

#include "editor/Layout.h"

RegWindow::RegWindow (std::shared_ptr<CustomLookAndFeel> look, const juce::String& title)
    : DialogWindow (title, Palette::darkColour, true), customLookAndFeel (std::move (look))
{
    setLookAndFeel (customLookAndFeel.get());
    setAlwaysOnTop (true);
    setTitleBarHeight (0);

    contentComponent.setSize (1, 1);
    contentComponent.addComponentListener (this);
    // The window fits itself to the content's size.
    setContentNonOwned (&contentComponent, true);
    addChildren (contentComponent, closeButton, dragger);
}

RegWindow::~RegWindow()
{
    // The base class is destroyed after these members, so it must let go of them here.
    contentComponent.removeComponentListener (this);
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void RegWindow::resized()
{
    DialogWindow::resized();

    closeButton.setTopLeftPosition (0, 0);
    dragger.setBounds (getLocalBounds().withLeft (closeButton.getRight()).withHeight (closeButton.getHeight()));
}
