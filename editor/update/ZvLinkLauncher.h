#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

// Opens web addresses and reveals files for the editor (links of the update answer, the about page, the
// update-check widget). Nothing goes through a shell: the file browser or web browser is started as
// {"xdg-open", argument} in a child process.
namespace ZvLinkLauncher
{
// Any thread: the address when ZvPresetFileOperations::isOpenableWebAddress accepts it (the one check of every
// link: https:// with a host, RFC 3986 characters other than '$' and '\''); nothing otherwise.
std::optional<std::string> checkedWebAddress(const std::string& address);

// Message thread: opens a checked address in the browser and reaps the child in the background. False for an
// address checkedWebAddress refuses or when xdg-open could not be started.
bool openWebAddress(const std::string& address);
// Message thread: shows a file (through its folder) or a folder in the file browser. False when it could not
// be started.
bool revealFile(const std::filesystem::path& path);

// Message thread: replaces how a checked address is opened (tests); an empty function restores xdg-open.
void setOpenerForTests(std::function<bool(const std::string&)> opener);
// Any thread: starts {"xdg-open", checked address} and answers the child's id for the caller to reap, or -1
// for a refused address or a failed start. openWebAddress is this plus the background reap.
pid_t startWebAddress(const std::string& address);
}
