/*
 * Tests the gate an address passes before it reaches the browser, and the launch itself. The first
 * test runs two tables through checkedWebAddress, which hands back an accepted text and nothing
 * for a refused one. The second puts its own xdg-open script first in PATH, starts an address and
 * reads from a log file what the script was given.
 */
#include "editor/update/ZvLinkLauncher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
TEST(ZvLinkLauncher, AcceptsOnlyPlainHttpsAddresses)
{
    // Several rows hold &, ;, ( or *, which a shell would act on. Passing the check therefore does
    // not make an address fit for a command line; the launch has to pass it as an argument.
    const char* accepted[] = {
        "https://x.example/",
        "HTTPS://x.example/notes?v=4.1&os=linux#top",
        "https://x.example:8443/a/b%20c;p=1,2(3)*+~@!",
        "https://[::1]/x",
        "https://user:pw@x.example:443?q",
        "https://x.example#a",
    };
    const char* refused[] = {
        "",
        "https://",
        "https:///etc/passwd",
        "http://x.example/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "x.example/update",
        "https://x.example/$(touch pwned)",
        "https://x.example/`id`",
        "https://x.example/a\"b",
        "https://x.example/a'b",
        "https://x.example/a b",
        "https://x.example/a\\b",
        "https://x.example/a\nb",
        "https://x.example/\xc3\xa9",
        " https://x.example/",
        // No host.
        "https://@",
        "https://@/x",
        "https://:443/x",
        "https://:@",
        "https://[",
        "https://[]/x",
        "https://a@@x.example/",
        "https://x.example:44a/",
        "https://[::1]x/",
    };
    // An accepted address comes back unchanged: the upper-case HTTPS row is not folded to lower
    // case.
    for (const char* a : accepted)
        EXPECT_EQ(ZvLinkLauncher::checkedWebAddress(a), std::optional<std::string>(a)) << a;
    for (const char* r : refused)
        EXPECT_FALSE(ZvLinkLauncher::checkedWebAddress(r)) << r;
    // The length is spelled out because a string built from the bare literal would end at the NUL:
    // 18 characters of address, the NUL and the b make 20.
    EXPECT_FALSE(ZvLinkLauncher::checkedWebAddress(std::string("https://x.example/\0b", 20)));
}

TEST(ZvLinkLauncher, StartsXdgOpenWithTheAddressAsItsOneArgumentAndNoShell)
{
    zvtest::TempFolder temp;
    const fs::path bin = temp.path() / "bin";
    fs::create_directories(bin);
    const fs::path log = temp.path() / "args.txt";
    {
        // The inner scope closes the script before it is started: until then its text may still
        // sit in the buffer, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" >> '" << log.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    zvtest::ScopedEnv path("PATH", (bin.string() + ":" + (oldPath ? oldPath : "/usr/bin:/bin")).c_str());

    // The script appends to its log, so a run caused by one of these would show up as extra lines
    // in the reads below.
    for (const char* hostile : { "https://x.example/$(touch pwned)", "https://x.example/\";touch pwned;\"",
                                 "javascript:alert(1)", "file:///bin/sh", "https://x.example/a b" })
        EXPECT_EQ(ZvLinkLauncher::startWebAddress(hostile), -1) << hostile;

    const std::string address = "https://x.example/notes?a=1&b=2;c#d";
    const pid_t pid = ZvLinkLauncher::startWebAddress(address);
    // Stops the test on failure, since waitpid with -1 or 0 would wait for some other child.
    ASSERT_GT(pid, 0);
    int status = 0;
    // The script has written its two lines once it has ended, so the log is read only after this.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::ifstream in(log);
    std::string count, argument, rest;
    std::getline(in, count);
    std::getline(in, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, address);
    EXPECT_FALSE(std::getline(in, rest)); // nothing else was started
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}
}
