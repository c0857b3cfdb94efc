/*
 * Decides for each navigation whether the view loads it or the opener gets it. A page load that
 * finishes sets firstPageLoaded, and loads while hidden or a move of the view clear it.
 */
#include "mac/web/ZvWebNavigationRule.h"

#include "editor/update/ZvLinkLauncher.h"

ZvWebNavigationRule::Opener ZvWebNavigationRule::browserOpener()
{
    return [](const std::string& address) { ZvLinkLauncher::openWebAddress(address); };
}

ZvWebNavigationRule::ZvWebNavigationRule(Opener open) : opener(std::move(open)) {}

bool ZvWebNavigationRule::pageAboutToLoad(const std::string& address, bool isShowing)
{
    // Tested first, so the blank page leaves firstPageLoaded as it is even while hidden.
    if (address == "about:blank")
        return true;
    if (!isShowing)
    {
        firstPageLoaded = false;
        return true;
    }
    // Navigation that starts before the first page has finished, such as a redirect, still loads
    // inside. Without an opener, later navigation is simply refused.
    if (delegateAfterFirstPage && firstPageLoaded)
    {
        if (opener)
            opener(address);
        return false;
    }
    return true;
}

void ZvWebNavigationRule::pageFinishedLoading(const std::string& address)
{
    if (address != "about:blank")
        firstPageLoaded = true;
}

void ZvWebNavigationRule::newWindowAttemptingToLoad(const std::string& address)
{
    if (opener)
        opener(address);
}
