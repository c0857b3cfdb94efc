/*
 * Feeds the browser's page callbacks to the navigation rule and swaps the page for a blank one
 * while the component is not showing. loadPage records the address to come back to; followShowing
 * uses it together with blankShown to decide whether anything has to be loaded. Every change of
 * visibility or parent first resets the rule, then calls the base class, then followShowing.
 */
#include "mac/web/ZvDelegatingWebBrowserComponent.h"

namespace
{
const char* const kBlank = "about:blank";
}

ZvDelegatingWebBrowserComponent::ZvDelegatingWebBrowserComponent(ZvWebNavigationRule::Opener opener)
    : juce::WebBrowserComponent(juce::WebBrowserComponent::Options {}), rule(std::move(opener))
{
}

std::unique_ptr<ZvDelegatingWebBrowserComponent> ZvDelegatingWebBrowserComponent::create(
    const juce::URL& url, int height, ZvWebNavigationRule::Opener opener)
{
    auto view = std::make_unique<ZvDelegatingWebBrowserComponent>(std::move(opener));
    view->setSize(kWidth, height);
    // Set before loadPage so that the rule is already in force when the first page finishes.
    view->setDelegateAfterFirstPage(true);
    view->loadPage(url.toString(true));
    return view;
}

void ZvDelegatingWebBrowserComponent::loadPage(const juce::String& address)
{
    pageAddress = address;
    blankShown = false;
    goToURL(address);
}

void ZvDelegatingWebBrowserComponent::followShowing()
{
    if (isShowing())
    {
        // Reloads only if the blank page replaced the real one, so moving a visible component
        // keeps its page.
        if (blankShown)
        {
            blankShown = false;
            goToURL(pageAddress);
        }
    }
    else if (!blankShown && pageAddress.isNotEmpty())
    {
        // The flag keeps repeated hide or parent changes from loading the blank page again; with
        // no page address there is nothing to come back to, so nothing is replaced.
        blankShown = true;
        goToURL(kBlank);
    }
}

void ZvDelegatingWebBrowserComponent::visibilityChanged()
{
    // Must come before followShowing: with the first page still marked as loaded, the reload of
    // pageAddress would be sent to the opener instead of loading here.
    rule.viewMovedOrShown();
    juce::WebBrowserComponent::visibilityChanged();
    followShowing();
}

void ZvDelegatingWebBrowserComponent::parentHierarchyChanged()
{
    rule.viewMovedOrShown();
    juce::WebBrowserComponent::parentHierarchyChanged();
    followShowing();
}

bool ZvDelegatingWebBrowserComponent::pageAboutToLoad(const juce::String& newURL)
{
    return rule.pageAboutToLoad(newURL.toStdString(), isShowing());
}

void ZvDelegatingWebBrowserComponent::pageFinishedLoading(const juce::String& url)
{
    rule.pageFinishedLoading(url.toStdString());
}

void ZvDelegatingWebBrowserComponent::newWindowAttemptingToLoad(const juce::String& newURL)
{
    rule.newWindowAttemptingToLoad(newURL.toStdString());
}
