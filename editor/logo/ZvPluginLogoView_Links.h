#pragma once

#include "widgets/decoration/ZvDecorationWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ZvPluginLogoView;

// A label that opens its address in the web browser when clicked (drawn underlined). Addresses open only
// through the link launcher: plain https:// ones; any other does nothing.
class ZvLogoViewLinkLabel final : public ZvLabelWidget
{
public:
    ZvLogoViewLinkLabel(const juce::String& text, const juce::URL& address);
    void mouseDown(const juce::MouseEvent&) override;
    const juce::URL& getAddress() const { return address; }

private:
    juce::URL address;
};

// A call-out page of linked lines, one under the other, each 22 high and centred.
// Threads: message thread, every operation.
class ZvPluginLogoView_Links : public juce::Component
{
public:
    struct Link
    {
        juce::String text;
        juce::URL address;
    };
    // The link "Open <title> in Browser...".
    static Link openInBrowser(const juce::String& title, const juce::URL& address);

    // Sized to the panel's page.
    ZvPluginLogoView_Links(ZvPluginLogoView& panel, const std::vector<Link>& links);

    void resized() override;
    int getNumLinks() const { return labels.size(); }
    ZvLogoViewLinkLabel& getLink(int index) const { return *labels[index]; }

private:
    juce::OwnedArray<ZvLogoViewLinkLabel> labels;
};
