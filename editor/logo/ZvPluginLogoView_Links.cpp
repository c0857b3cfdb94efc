/*
 * Stacks clickable address labels down a page of the panel's size and leaves the decision whether
 * an address may open to ZvLinkLauncher, both when a label is styled and when it is pressed.
 */
#include "editor/logo/ZvPluginLogoView_Links.h"

#include "editor/logo/ZvPluginLogoView.h"
#include "editor/update/ZvLinkLauncher.h"

ZvLogoViewLinkLabel::ZvLogoViewLinkLabel(const juce::String& text, const juce::URL& url) : address(url)
{
    setName(text);
    SetTextAlignment(1, 1);
    // Underlined only when it can open.
    if (ZvLinkLauncher::checkedWebAddress(url.toString(true).toStdString()))
        SetURL(url.toString(true));
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void ZvLogoViewLinkLabel::mouseDown(const juce::MouseEvent&)
{
    const std::string text = address.toString(true).toStdString();
    // The address is passed on even when the label was not underlined; the launcher does the
    // checking.
    if (!text.empty())
        ZvLinkLauncher::openWebAddress(text);
}

ZvPluginLogoView_Links::Link ZvPluginLogoView_Links::openInBrowser(const juce::String& title, const juce::URL& address)
{
    return { "Open " + title + " in Browser...", address };
}

ZvPluginLogoView_Links::ZvPluginLogoView_Links(ZvPluginLogoView& panel, const std::vector<Link>& links)
{
    const auto size = panel.getPageSize();
    // Tops run 8, 38, 68 and so on: 22 for the line and 8 between lines.
    int y = 8;
    for (const Link& link : links)
    {
        auto* label = labels.add(new ZvLogoViewLinkLabel(link.text, link.address));
        label->setBounds(0, y, size.x, 22);
        addAndMakeVisible(label);
        y += 22 + 8;
    }
    setSize(size.x, size.y);
}

void ZvPluginLogoView_Links::resized()
{
    // Only widths follow the page; positions and heights stay as the constructor set them.
    for (auto* label : labels)
        label->setSize(getWidth(), label->getHeight());
}
