#pragma once

// Where an embedded web page's navigation goes: the first page loads inside the view; once it has finished
// loading, later navigation and every new-window request go to the user's browser, and "about:blank" never
// does. The view drives it from its page callbacks; addresses leave through the editor's link launcher
// (plain https:// only, no shell) unless another opener is given.
//
// Threads: the message thread only.

#include <functional>
#include <string>

class ZvWebNavigationRule
{
public:
    using Opener = std::function<void(const std::string& address)>;

    // Any thread: the default opener, ZvLinkLauncher::openWebAddress.
    static Opener browserOpener();

    // `opener` receives the addresses that leave for the browser.
    explicit ZvWebNavigationRule(Opener opener = browserOpener());

    // Main thread: true when the view itself may load `address`.
    bool pageAboutToLoad(const std::string& address, bool isShowing);
    // Main thread: a page finished loading; "about:blank" (the blank page a browser starts with and shows
    // while hidden) is no first page.
    void pageFinishedLoading(const std::string& address);
    // Main thread: a request for a new window; always handed to the browser.
    void newWindowAttemptingToLoad(const std::string& address);
    // Main thread: the view was shown, hidden or moved in the component tree.
    void viewMovedOrShown() { firstPageLoaded = false; }

    // Main thread: on once the creator has sized the view.
    void setDelegateAfterFirstPage(bool on) { delegateAfterFirstPage = on; }
    bool hasFirstPageLoaded() const { return firstPageLoaded; }

private:
    Opener opener;
    bool delegateAfterFirstPage = false;
    bool firstPageLoaded = false;
};
