#pragma once

// The toolkit's web browser with one rule (ZvWebNavigationRule): the first page loads inside; once it has
// finished loading, further navigation and new-window requests go to the user's browser through the link
// launcher. While hidden it shows "about:blank" and returns to its page when shown again (the toolkit's own
// unload-when-hidden does nothing on Linux, so the component does it).
//
// Threads: the message thread only; the toolkit delivers the page callbacks there.

#include "mac/web/ZvWebNavigationRule.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class ZvDelegatingWebBrowserComponent : public juce::WebBrowserComponent
{
public:
    // Message thread: `opener` receives the addresses that leave (the link launcher by default).
    explicit ZvDelegatingWebBrowserComponent(ZvWebNavigationRule::Opener opener = ZvWebNavigationRule::browserOpener());

    // Message thread: a new component 492 wide and `height` high, diverting after its first page, that has
    // started loading `url` (with its parameters, no headers, no post data).
    static std::unique_ptr<ZvDelegatingWebBrowserComponent> create(const juce::URL& url, int height,
                                                                   ZvWebNavigationRule::Opener opener
                                                                   = ZvWebNavigationRule::browserOpener());

    // Message thread: loads `address` as the component's page (the one it returns to when shown again).
    void loadPage(const juce::String& address);
    // Message thread: navigation after the first page leaves (create turns it on).
    void setDelegateAfterFirstPage(bool on) { rule.setDelegateAfterFirstPage(on); }
    const ZvWebNavigationRule& getRule() const { return rule; }

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    bool pageAboutToLoad(const juce::String& newURL) override;
    void pageFinishedLoading(const juce::String& url) override;
    void newWindowAttemptingToLoad(const juce::String& newURL) override;

    static constexpr int kWidth = 492;

private:
    void followShowing();

    ZvWebNavigationRule rule;
    juce::String pageAddress;
    bool blankShown = false;
};
