/*
 * Checks when a page load stays inside the web view and when it is handed to the outside browser,
 * without any real view. The first test plays scripted steps against the rule and collects the
 * addresses it passes to a callback. The second gives the rule no callback, so diverted addresses
 * go through the link launcher, whose opener is replaced for the duration of the test.
 */
#include "editor/update/ZvLinkLauncher.h"
#include "mac/web/ZvWebNavigationRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ZvWebNavigationRule, FirstPageInsideThenTheBrowser)
{
    // Steps: 'L' load (address, showing), 'F' finished, 'N' new window, 'M' moved or shown, 'H' load while hidden.
    struct Step
    {
        char what;
        const char* address;
        // The answer expected from 'L' and 'H' steps; the other steps return nothing to compare
        // and ignore it.
        bool allowed;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // The exact addresses handed out, in order; empty means that none may leave.
        std::vector<std::string> opened;
    };
    // Traced for the first case: /notes may load because no page has finished yet; 'F' then counts
    // as the first page although its address differs from the one loaded; /link is therefore
    // answered false and is the single address opened.
    const Case cases[] = {
        {"a link after the first page leaves",
         {{'L', "https://a.example/notes", true}, {'F', "https://a.example/", true}, {'L', "https://a.example/link", false}},
         {"https://a.example/link"}},
        {"a redirect before the page finished stays",
         {{'L', "https://a.example/", true}, {'L', "https://a.example/redirected", true}, {'F', "https://a.example/", true}},
         {}},
        {"about:blank is never diverted",
         {{'L', "https://a.example/", true}, {'F', "https://a.example/", true}, {'L', "about:blank", true}},
         {}},
        {"hidden and shown again: the return counts as a first page",
         {{'L', "https://a.example/", true}, {'F', "https://a.example/", true}, {'M', "", true}, {'H', "about:blank", true},
          {'M', "", true}, {'L', "https://a.example/", true}, {'F', "https://a.example/", true}, {'L', "https://a.example/x", false}},
         {"https://a.example/x"}},
        {"a load while hidden is allowed and clears the first page",
         {{'L', "https://a.example/", true}, {'F', "https://a.example/", true}, {'H', "https://a.example/y", true},
          {'L', "https://a.example/z", true}},
         {}},
        {"a blank page that finishes is no first page",
         {{'L', "about:blank", true}, {'F', "about:blank", true}, {'L', "https://a.example/", true},
          {'F', "https://a.example/", true}, {'L', "about:blank", true}, {'F', "about:blank", true},
          {'L', "https://a.example/x", false}},
         {"https://a.example/x"}},
        {"new windows always leave",
         {{'N', "https://a.example/w1", true}, {'L', "https://a.example/", true}, {'F', "https://a.example/", true},
          {'N', "https://a.example/w2", true}},
         {"https://a.example/w1", "https://a.example/w2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> opened;
        // A new rule and list for each case, so that a first page seen in one case cannot divert
        // loads in the next.
        ZvWebNavigationRule rule([&](const std::string& address) { opened.push_back(address); });
        rule.setDelegateAfterFirstPage(true);
        for (const auto& step : c.steps)
        {
            switch (step.what)
            {
            case 'L': EXPECT_EQ(rule.pageAboutToLoad(step.address, true), step.allowed) << step.address; break;
            // Differs from 'L' just in saying that the view is not showing.
            case 'H': EXPECT_EQ(rule.pageAboutToLoad(step.address, false), step.allowed) << step.address; break;
            case 'F': rule.pageFinishedLoading(step.address); break;
            case 'N': rule.newWindowAttemptingToLoad(step.address); break;
            case 'M': rule.viewMovedOrShown(); break;
            }
        }
        EXPECT_EQ(opened, c.opened);
    }
    // Before the creator sized the view, nothing is diverted.
    std::vector<std::string> opened;
    ZvWebNavigationRule rule([&](const std::string& address) { opened.push_back(address); });
    rule.pageFinishedLoading("https://a.example/");
    // A page has finished, as in the cases above, but setDelegateAfterFirstPage was not called on
    // this rule, so the load stays inside.
    EXPECT_TRUE(rule.pageAboutToLoad("https://a.example/", true));
    EXPECT_TRUE(opened.empty());
}

TEST(ZvWebNavigationRule, LinksLeaveThroughTheLinkLauncher)
{
    std::vector<std::string> opened;
    // The comma expression records the address and then returns true, so the launcher is told that
    // opening succeeded.
    ZvLinkLauncher::setOpenerForTests([&](const std::string& address) { return opened.push_back(address), true; });
    ZvWebNavigationRule rule;
    rule.setDelegateAfterFirstPage(true);
    rule.pageAboutToLoad("https://a.example/", true);
    // From here the rule diverts: delegation is on and a first page has finished.
    rule.pageFinishedLoading("https://a.example/");
    // Diverted either way; the launcher opens only plain https:// addresses.
    for (const char* address : {"https://a.example/next", "javascript:alert(1)", "https://a.example/$(id)",
                                "file:///bin/sh", "http://a.example/plain"})
        EXPECT_FALSE(rule.pageAboutToLoad(address, true)) << address;
    rule.newWindowAttemptingToLoad("https://a.example/window");
    // The opener is held statically and captures the local `opened` by reference, so it has to be
    // removed before this test returns.
    ZvLinkLauncher::setOpenerForTests({});
    // Five loads were refused, but a single one of them reached the opener. The new window makes
    // the second entry; an https address alone is not enough, as the one with $(id) is dropped
    // too.
    EXPECT_EQ(opened, (std::vector<std::string> {"https://a.example/next", "https://a.example/window"}));
}
