#include "mac/web/ZvLinkLauncher.h"
#include "mac/web/ZvWebNavigationRule.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

TEST(ZvWebNavigationRule, FirstPageInsideThenTheBrowser)
{
    // Steps: 'L' load (address, showing), 'F' finished, 'N' new window, 'M' moved or shown, 'H' load while hidden.
    struct Step
    {
        char what;
        const char* address;
        bool allowed;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"a link after the first page leaves",
         {{'L', "https://a.example/notes", true}, {'F', "", true}, {'L', "https://a.example/link", false}},
         {"https://a.example/link"}},
        {"a redirect before the page finished stays",
         {{'L', "https://a.example/", true}, {'L', "https://a.example/redirected", true}, {'F', "", true}},
         {}},
        {"about:blank is never diverted",
         {{'L', "https://a.example/", true}, {'F', "", true}, {'L', "about:blank", true}},
         {}},
        {"hidden and shown again: the return counts as a first page",
         {{'L', "https://a.example/", true}, {'F', "", true}, {'M', "", true}, {'H', "about:blank", true},
          {'M', "", true}, {'L', "https://a.example/", true}, {'F', "", true}, {'L', "https://a.example/x", false}},
         {"https://a.example/x"}},
        {"a load while hidden is allowed and clears the first page",
         {{'L', "https://a.example/", true}, {'F', "", true}, {'H', "https://a.example/y", true},
          {'L', "https://a.example/z", true}},
         {}},
        {"new windows always leave",
         {{'N', "https://a.example/w1", true}, {'L', "https://a.example/", true}, {'F', "", true},
          {'N', "https://a.example/w2", true}},
         {"https://a.example/w1", "https://a.example/w2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> opened;
        ZvWebNavigationRule rule([&](const std::string& address) { opened.push_back(address); });
        rule.setDelegateAfterFirstPage(true);
        for (const auto& step : c.steps)
        {
            switch (step.what)
            {
            case 'L': EXPECT_EQ(rule.pageAboutToLoad(step.address, true), step.allowed) << step.address; break;
            case 'H': EXPECT_EQ(rule.pageAboutToLoad(step.address, false), step.allowed) << step.address; break;
            case 'F': rule.pageFinishedLoading(); break;
            case 'N': rule.newWindowAttemptingToLoad(step.address); break;
            case 'M': rule.viewMovedOrShown(); break;
            }
        }
        EXPECT_EQ(opened, c.opened);
    }
    // Before the creator sized the view, nothing is diverted.
    std::vector<std::string> opened;
    ZvWebNavigationRule rule([&](const std::string& address) { opened.push_back(address); });
    rule.pageFinishedLoading();
    EXPECT_TRUE(rule.pageAboutToLoad("https://a.example/", true));
    EXPECT_TRUE(opened.empty());
}

TEST(ZvLinkLauncher, OnlyPlainWebAddressesAreOpened)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://www.example.com/notes?v=4.0.2&os=linux#top", true},
        {"HTTP://example.com", true},
        {"https://[::1]:8443/a%20b", true},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"ftp://example.com", false},
        {"file:///bin/sh", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"https://example.com/$(touch x)", false},
        {"https://example.com/`id`", false},
        {"https://example.com/\"x", false},
        {"https://example.com/'x", false},
        {"https://example.com/a b", false},
        {"https://example.com/a\\b", false},
        {"https://example.com/\nx", false},
        {"https://example.com/<x>", false},
        {"-https://example.com", false},
    };
    for (const auto& [address, safe] : cases)
        EXPECT_EQ(ZvLinkLauncher::isSafeWebAddress(address), safe) << address;
    EXPECT_FALSE(ZvLinkLauncher::isSafeWebAddress(std::string("https://a\0b", 11)));
}

TEST(ZvLinkLauncher, TheAddressIsOneArgumentOfXdgOpen)
{
    zvtest::TempFolder folder;
    const std::string fifo = (folder.path() / "answer").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = (folder.path() / "xdg-open").string();
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << fifo << "'\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    zvtest::ScopedEnv path("PATH", (folder.path().string() + ":/usr/bin:/bin").c_str());

    EXPECT_FALSE(ZvLinkLauncher::openInBrowser("https://example.com/$(id)"));
    const std::string address = "https://example.com/a?b=c&d=e;f";
    ASSERT_TRUE(ZvLinkLauncher::openInBrowser(address));
    // Blocks until the opener writes its arguments.
    std::ifstream in(fifo);
    std::string answer;
    std::getline(in, answer);
    EXPECT_EQ(answer, "1|" + address + "|");
}
