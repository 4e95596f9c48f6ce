#pragma once

#include "editor/CustomLookAndFeel.h"
#include "menu/VersionChecker.h"

#include <future>

/** The About window's news: a row about updates and, if the server has one, a row with a notice. Each is a text and a
    link. Message thread only.
*/
class GUIAboutPageUpdateBox final : public juce::Component, private juce::Timer
{
public:
    /** One message of the update server. */
    struct HTMLData
    {
        std::string text, url, linkText;

        bool isEmpty() const { return text.empty() && linkText.empty(); }
    };

    /** Splits "text [url] link text", in which the brackets may be angled and "<VER>" stands for the version. */
    static HTMLData parseHTML (int version, std::string message);

    explicit GUIAboutPageUpdateBox (const CustomLookAndFeel&);

    /** Shows a check's result once it is there. The check knows nothing of the box, and may outlast it. */
    void showWhenReady (std::future<NewestVersionInfo>);

    void resized() override;

private:
    struct Row
    {
        Row();
        void show (const HTMLData&);
        void place (juce::Rectangle<float> area, const juce::Font&);

        juce::Label label;
        juce::HyperlinkButton link;
        juce::String url;
    };

    void timerCallback() override;

    const CustomLookAndFeel& look;
    std::future<NewestVersionInfo> check;
    Row updateRow, noticeRow;
    bool hasNotice = false;
};
