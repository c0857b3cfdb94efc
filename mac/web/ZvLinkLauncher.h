#pragma once

// Opens web addresses in the user's browser without a shell: only absolute https:// or http:// addresses made
// of RFC 3986 characters, handed as one argument to xdg-open in a child process.
//
// Threads: the message thread (fork and exec are system calls).

#include <string>

namespace ZvLinkLauncher
{
// Any thread: whether the address may be opened: "https://" or "http://" (any case), a host, and nothing
// but unreserved, reserved and percent characters; no quote, backtick, dollar, backslash, space or control.
bool isSafeWebAddress(const std::string& address);
// Message thread: starts `xdg-open <address>` (found on PATH) in a detached child; false for an unsafe
// address or when no child could be started.
bool openInBrowser(const std::string& address);
}
