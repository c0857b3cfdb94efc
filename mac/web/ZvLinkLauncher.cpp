/*
 * Checks a web address against a fixed character set and hands it to xdg-open through two forks.
 * The caller waits only for the short-lived first child, while the second one becomes the opener.
 * A true result means that the first fork worked, not that a browser opened.
 */
#include "mac/web/ZvLinkLauncher.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool startsWithScheme(const std::string& address, const char* scheme)
{
    // The address must be longer than the prefix, which lets the caller read the character just
    // after it. The prefix itself must be given in lower case.
    const std::size_t n = std::strlen(scheme);
    if (address.size() <= n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
            return false;
    return true;
}

bool isAddressCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Unreserved, reserved (gen-delims and sub-delims less the apostrophe) and '%'.
    return std::strchr("-._~:/?#[]@!&()*+,;=%", c) != nullptr;
}
}

bool ZvLinkLauncher::isSafeWebAddress(const std::string& address)
{
    std::size_t schemeLength = 0;
    if (startsWithScheme(address, "https://"))
        schemeLength = 8;
    else if (startsWithScheme(address, "http://"))
        schemeLength = 7;
    else
        return false;
    if (address.size() > 8192 || address[schemeLength] == '/' || address[schemeLength] == '?'
        || address[schemeLength] == '#')
        return false;
    // The NUL test is needed because strchr also matches the terminator of its set and would
    // accept '\0'.
    for (char c : address)
        if (c == '\0' || !isAddressCharacter(c))
            return false;
    return true;
}

bool ZvLinkLauncher::openInBrowser(const std::string& address)
{
    if (!isSafeWebAddress(address))
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The intermediate child starts the opener and leaves at once, so nothing waits on the opener.
        if (fork() == 0)
        {
            char program[] = "xdg-open";
            char* const arguments[] = {program, const_cast<char*>(address.c_str()), nullptr};
            execvp(program, arguments);
        }
        // Reached by the first child, and by the second only if execvp fails. _exit skips the exit
        // handlers and stream buffers copied from the parent process.
        _exit(0);
    }
    int status = 0;
    // Reaps the first child so that it does not stay a zombie; a wait interrupted by a signal is
    // repeated.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}
