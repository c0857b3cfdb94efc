#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// File operations behind the preset commands. Message thread (file system calls); no exceptions escape.
namespace ZvPresetFileOperations
{
// The name trimmed of surrounding white space, or nothing when it cannot name one entry of a folder:
// empty, ".", "..", or holding '/', '\', NUL or another control character.
std::optional<std::string> checkedEntryName(const std::string& name);
// folder / (name + suffix) when the checked name gives a direct child of folder; nothing otherwise.
std::optional<std::filesystem::path> childPath(const std::filesystem::path& folder, const std::string& name,
                                               const std::string& suffix = {});

// True only when the folder did not exist and was created (with its missing parents).
bool createDirectory(const std::filesystem::path& path);
// Moves a file or folder into the user's trash ($XDG_DATA_HOME/Trash, files/ and info/ with a
// .trashinfo entry, created when missing). False when the entry does not exist or cannot be moved.
bool moveFileToTrash(const std::filesystem::path& path);
// The trash folder moveFileToTrash uses.
std::filesystem::path trashFolder();
// Renames folder/oldName to folder/newName. False when the folder or the old entry is missing, or when
// newName already names another entry (nothing is replaced).
bool renameFileInFolder(const std::filesystem::path& folder, const std::string& oldName, const std::string& newName);

// Starts argv[0] (looked up on PATH) with the arguments as they stand, in a child process, without a
// shell. The child's id, or -1 when it could not be started. The caller reaps it.
pid_t startProcess(const std::vector<std::string>& argv);
// The argument vector that shows path in the file browser: {"xdg-open", the folder to show}. A folder is
// shown itself, anything else through the folder that holds it.
std::vector<std::string> revealCommand(const std::filesystem::path& path);
// `path`, links resolved, lies in `root` (links resolved) or is it; false when either cannot be resolved.
bool isWithinFolder(const std::filesystem::path& root, const std::filesystem::path& path);
// Both paths name the same file (links resolved); false when either cannot be resolved.
bool isSameEntry(const std::filesystem::path& a, const std::filesystem::path& b);
// A thread of its own waits for the child `pid` to end, so that it leaves no zombie.
void reapInBackground(pid_t pid);
// Runs revealCommand(path) and reaps the child in the background. False when it could not be started.
bool revealInFileBrowser(const std::filesystem::path& path);
// The one check of every link: true for an absolute https:// address with a host (a name or a bracketed
// IPv6 address, an optional user part and numeric port), made of RFC 3986 characters other than '$' and '\''.
bool isOpenableWebAddress(const std::string& address);
// Message thread: starts {"xdg-open", address} without a shell and reaps it in the background. False for an
// address isOpenableWebAddress refuses, or when it could not be started.
bool openWebAddress(const std::string& address);
}
