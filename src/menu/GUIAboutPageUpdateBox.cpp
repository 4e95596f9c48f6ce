/*
 * Shows one or two centred rows, each a text with a link, filled from an answer that arrives as a
 * future. A timer polls that future; once it is ready, parseHTML() splits each message into text,
 * address and link text, and the rows are filled and laid out again. Until then, or if no newer
 * version is announced, the update row keeps the link to the site that the constructor gave it.
 */
#include "menu/GUIAboutPageUpdateBox.h"

#include "editor/Layout.h"
#include "menu/Links.h"

namespace
{
/** The server's bytes are meant to be UTF-8, but may be anything. */
juce::String decode (const std::string& bytes)
{
    return juce::String::createStringFromData (bytes.data(), (int) bytes.size());
}

/** Cuts off and returns what comes before the first of the brackets, which is dropped. */
std::string takeUpTo (const char* brackets, std::string& text)
{
    // Without a bracket the whole text is the head, and erase() stops at the end, which leaves the
    // rest empty.
    const auto head = text.substr (0, text.find_first_of (brackets));
    text.erase (0, head.size() + 1);
    return head;
}
} // namespace

GUIAboutPageUpdateBox::HTMLData GUIAboutPageUpdateBox::parseHTML (int version, std::string message)
{
    constexpr std::string_view marker = "<VER>";

    // This has to come before the split, which would take the marker's own bracket for the start
    // of the address. Only the first marker is replaced.
    if (const auto position = message.find (marker); position != std::string::npos)
        message.replace (position, marker.size(), VersionChecker::toVersionString (version));

    // Braced initialisers run from left to right, and each call shortens the message for the next.
    // "News <address>Read" gives "News ", "address" and "Read".
    return { .text = takeUpTo ("<[", message), .url = takeUpTo (">]", message), .linkText = message };
}

GUIAboutPageUpdateBox::GUIAboutPageUpdateBox (const CustomLookAndFeel& lookToUse) : look (lookToUse)
{
    const auto webHost = getWebHost().toStdString();
    updateRow.show ({ "Check for updates:", "https://" + webHost, webHost });

    addChildren (*this, updateRow.label, updateRow.link, noticeRow.label, noticeRow.link);
}

void GUIAboutPageUpdateBox::showWhenReady (std::future<NewestVersionInfo> result)
{
    constexpr auto pollPeriodMs = 100;

    // Set before the timer starts, because each tick asks this future.
    check = std::move (result);
    startTimer (pollPeriodMs);
}

void GUIAboutPageUpdateBox::timerCallback()
{
    // A wait of zero only asks for the state, so the message thread is never held up.
    if (check.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        return;

    // Stopped before get(), which leaves the future without a state, so that a further tick could
    // not ask it again.
    stopTimer();

    const auto info = check.get();
    const auto updateData = parseHTML (info.versionNumber, info.updateText);
    const auto noticeData = parseHTML (info.versionNumber, info.noticeText);

    if (VersionChecker::isNewer (info.versionNumber) && ! updateData.isEmpty())
        updateRow.show (updateData);

    // Unlike the update, the notice is shown whatever the version. The flag must be set before
    // resized(), which reads it.
    hasNotice = ! noticeData.isEmpty();
    noticeRow.show (noticeData);
    // Called directly, since new texts and a second row change the layout without changing the
    // box's size.
    resized();
}

void GUIAboutPageUpdateBox::resized()
{
    constexpr auto rowHeight = 32;
    constexpr auto fontHeight = 22.0f;

    const auto numRows = hasNotice ? 2 : 1;
    const auto font = look.regularFont.withHeight (hasNotice ? 0.9f * fontHeight : fontHeight);
    // Two rows make a block 64 high, one row 32, centred in the box either way.
    auto block = getLocalBounds().withSizeKeepingCentre (getWidth(), numRows * rowHeight).toFloat();

    updateRow.place (block.removeFromTop (rowHeight), font);

    if (hasNotice)
        noticeRow.place (block, font);
}

//======================================================================================================================
GUIAboutPageUpdateBox::Row::Row()
{
    // The link has no address of its own, because it would open that unchecked.
    link.onClick = [this] { openWebLink (url); };
}

// Fills the row without laying it out. place() measures these texts, so a layout has to follow.
void GUIAboutPageUpdateBox::Row::show (const HTMLData& data)
{
    label.setText (decode (data.text), juce::dontSendNotification);
    link.setButtonText (decode (data.linkText));
    url = decode (data.url);
}

/** Side by side where there is room, or else the text over the link. */
void GUIAboutPageUpdateBox::Row::place (juce::Rectangle<float> area, const juce::Font& font)
{
    // The extra letter gives each part some room beyond its bare text.
    const auto labelWidth = (float) getTextWidth (font, label.getText() + "M");
    const auto linkWidth = (float) getTextWidth (font, link.getButtonText() + "M");
    const auto height = area.getHeight();

    // In a row 495 wide the limit is 396: parts of 200 and 150 go side by side, while 250 and 180
    // are stacked.
    if (labelWidth + linkWidth < 0.8f * area.getWidth())
    {
        area = area.withSizeKeepingCentre (labelWidth + linkWidth, height);

        label.setFont (font);
        label.setJustificationType (juce::Justification::left);
        label.setBounds (area.removeFromLeft (labelWidth).toNearestInt());
        // The false keeps the given font height instead of fitting it to the button's, so that
        // link and label match.
        link.setFont (font, false, juce::Justification::left);
        link.setBounds (area.toNearestInt());
        return;
    }

    area.reduce (height / 30.0f, height / 30.0f);
    // In a row 32 high the label comes out 14 high, so a font of 22 is cut to 14 below.
    label.setBounds (area.removeFromTop (height / 2.0f).reduced (height / 40.0f).toNearestInt());
    link.setBounds (area.reduced (height / 40.0f).toNearestInt());

    // Half a row is lower than the font, which would lose its tops and tails.
    const auto fitted = font.withHeight (std::min (font.getHeight(), (float) label.getHeight()));

    label.setFont (fitted);
    label.setJustificationType (juce::Justification::centredBottom);
    link.setFont (fitted, false, juce::Justification::centredTop);
}
