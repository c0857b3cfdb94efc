/*
 * File operations for presets: checking entry names, making and renaming entries, moving them to
 * the desktop trash, testing whether a path lies in a folder, and opening folders or web addresses
 * with xdg-open. Names typed by a user go through checkedEntryName, directly or by childPath,
 * before they become paths. File system errors come back as false or an empty result, not as
 * exceptions from the error_code calls. Programs are started without a shell, and a detached
 * thread collects their exit status so that the caller does not wait.
 */
#include "presets/ZvPresetFileOperations.h"

#include "core/log/ZvDebugLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>

#include <cctype>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <climits>
#include <string>
#include <string_view>

extern char** environ;

namespace fs = std::filesystem;

namespace ZvPresetFileOperations
{
namespace
{
// A fixed ASCII set, so the locale has no say and bytes of UTF-8 characters are never trimmed.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Works byte by byte and keeps '/', as the Path line of a trash info file needs: "/a/My é" becomes
// "/a/My%20%C3%A9". The loop variable is unsigned so that c >> 4 stays within 0 to 15 as an index.
std::string percentEncoded(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += { '%', hex[c >> 4], hex[c & 15] };
    }
    return out;
}

fs::path xdgDataHome()
{
    // A relative value is ignored, as the XDG base directory rules ask; the same test is applied
    // to HOME below.
    if (const char* value = std::getenv("XDG_DATA_HOME"); value != nullptr && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr && home[0] == '/' ? home : "/") / ".local/share";
}
}

// Gives the name without outer white space, or nothing when it cannot stand for a single folder
// entry: "  Warm Pad " gives "Warm Pad", while "..", "a/b" and a name of blanks give nothing.
// White space inside stays, except control characters such as a tab.
std::optional<std::string> checkedEntryName(const std::string& name)
{
    std::size_t begin = 0, end = name.size();
    while (begin < end && isSpace(name[begin]))
        ++begin;
    while (end > begin && isSpace(name[end - 1]))
        --end;
    std::string trimmed = name.substr(begin, end - begin);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return std::nullopt;
    for (std::size_t i = 0; i < trimmed.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(trimmed[i]);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return std::nullopt;
        // Past the end these are 0, which matches none of the ranges below, so a cut-off sequence
        // at the end is not mistaken for one of them. U+202E, for example, is E2 80 AE: next is
        // 0x80 and last lies in AA to AE.
        const unsigned char next = i + 1 < trimmed.size() ? static_cast<unsigned char>(trimmed[i + 1]) : 0;
        const unsigned char last = i + 2 < trimmed.size() ? static_cast<unsigned char>(trimmed[i + 2]) : 0;
        // C1 controls U+0080..U+009F; bidirectional embeddings and overrides U+202A..U+202E, isolates U+2066..U+2069.
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F)
            return std::nullopt;
        if (c == 0xE2 && ((next == 0x80 && last >= 0xAA && last <= 0xAE) || (next == 0x81 && last >= 0xA6 && last <= 0xA9)))
            return std::nullopt;
    }
    return trimmed;
}

std::optional<fs::path> childPath(const fs::path& folder, const std::string& name, const std::string& suffix)
{
    const auto checked = checkedEntryName(name);
    if (!checked || folder.empty())
        return std::nullopt;
    const std::string entry = *checked + suffix;
    fs::path child = folder / entry;
    // The suffix is not checked by itself; a '/' in it makes the filename differ from entry and is
    // caught here. The folder must come without a trailing slash, because parent_path drops it and
    // the comparison then fails.
    if (child.parent_path() != folder || child.filename() != entry)
        return std::nullopt;
    return child;
}

bool createDirectory(const fs::path& path)
{
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link that leads nowhere counts as a taken
    // name. Missing parent folders are made too.
    if (fs::exists(fs::symlink_status(path, ec)))
        return false;
    return fs::create_directories(path, ec) && !ec;
}

fs::path trashFolder()
{
    return xdgDataHome() / "Trash";
}

// Moves a file, folder or link (not its target) into the trash of the user's data folder: the info
// file is written first, then the entry is renamed into files/. rename does not cross file
// systems, so an entry on another one stays where it is and the answer is false.
bool moveFileToTrash(const fs::path& path)
{
    std::error_code ec;
    if (path.empty() || !fs::exists(fs::symlink_status(path, ec)))
        return false;
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    const fs::path trash = trashFolder();
    const fs::path files = trash / "files";
    const fs::path info = trash / "info";
    fs::create_directories(files, ec);
    fs::create_directories(info, ec);
    if (!fs::is_directory(files, ec) || !fs::is_directory(info, ec))
    {
        logMessage(1, "Trash: cannot make \"%s\"\n", trash.c_str());
        return false;
    }
    ::chmod(trash.c_str(), 0700);

    // Empty when the path ended in a slash, which lexically_normal keeps.
    std::string base = absolute.filename().string();
    if (base.empty())
        return false;
    // The entry in files/ may differ from the original name (the info file keeps that): cut it, on a
    // character boundary, so that "<name>.<n>.trashinfo" fits one folder entry.
    constexpr std::size_t kLongestTrashName = NAME_MAX - std::char_traits<char>::length(".9999.trashinfo");
    // With a NAME_MAX of 255 and 15 bytes for ".9999.trashinfo", 240 bytes remain. Bytes of the
    // form 10xxxxxx continue a character, so the cut moves back to its first byte: if bytes 239
    // and 240 form one character, 239 bytes are kept.
    if (base.size() > kLongestTrashName)
    {
        std::size_t cut = kLongestTrashName;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        base.resize(cut);
    }
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string entry = "[Trash Info]\nPath=" + percentEncoded(absolute.string()) + "\nDeletionDate=" + date + "\n";

    // Tries "Pad.zvpreset", then "Pad.zvpreset.2" and so on up to ".9999", the longest number the
    // cut above leaves room for.
    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
        const fs::path infoFile = info / (name + ".trashinfo");
        const fs::path target = files / name;
        // rename would replace a file left in files/ without an info file, so that name is passed
        // over.
        if (fs::exists(fs::symlink_status(target, ec)))
            continue;
        // The info file reserves the name.
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
        {
            // Another process may have taken the name since the check; any other error would meet
            // the next name too, so the loop ends.
            if (errno == EEXIST)
                continue;
            logMessage(1, "Trash: cannot write \"%s\"\n", infoFile.c_str());
            return false;
        }
        // The entry moves only after its info is written in full; if either step fails, the info
        // file is removed so that it does not describe something that was never trashed.
        const bool written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
        ::close(fd);
        if (written && ::rename(absolute.c_str(), target.c_str()) == 0)
            return true;
        logMessage(1, "Trash: cannot move \"%s\" to the trash\n", absolute.c_str());
        ::unlink(infoFile.c_str());
        return false;
    }
    return false;
}

// Both names are joined to the folder as given, so pass single entry names, already checked.
bool renameFileInFolder(const fs::path& folder, const std::string& oldName, const std::string& newName)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    const fs::path from = folder / oldName;
    const fs::path to = folder / newName;
    if (!fs::exists(fs::symlink_status(from, ec)))
        return false;
    // Comes after the existence test, so a rename to the same name succeeds only for an entry that
    // is there.
    if (from == to)
        return true;
    // The system refuses to replace an existing entry; file systems without that flag get a check first.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean that the flag or the call is not supported. Anything else, such as
    // EEXIST for a taken name, is the final answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (fs::exists(fs::symlink_status(to, ec)))
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Gives the process id, or -1 when nothing was started. The arguments reach the program unchanged,
// with no shell to split or expand them, and the program is looked up in PATH. The caller has to
// see that the process is waited for.
pid_t startProcess(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the call; the cast only meets the
    // signature, as posix_spawnp does not write to them.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    return pid;
}

std::vector<std::string> revealCommand(const fs::path& path)
{
    std::error_code ec;
    // "/a/b/Pad.zvpreset" shows "/a/b", and so does a path that no longer exists; a folder shows
    // itself.
    const fs::path shown = fs::is_directory(path, ec) ? path : path.parent_path();
    return { "xdg-open", shown.string() };
}

// Compares the files behind the paths, links followed, so a link and its target count as the same;
// false when either cannot be found.
bool isSameEntry(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Links are resolved on both sides before comparing, and weakly_canonical accepts a path whose
// last parts do not exist yet. The root itself counts as inside.
bool isWithinFolder(const fs::path& root, const fs::path& path)
{
    std::error_code ec;
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    if (ec || realRoot.empty())
        return false;
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    // Compared part by part, not as text: "/lib/User2/x" is not within "/lib/User", although the
    // string begins alike.
    auto r = realRoot.begin(), p = realPath.begin();
    for (; r != realRoot.end(); ++r, ++p)
        if (p == realPath.end() || *r != *p)
            return false;
    return true;
}

// A finished child stays in the process table until someone waits for it. The wait is repeated
// when a signal interrupts it.
void reapInBackground(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
}

// True says only that xdg-open was started, not that a window appeared.
bool revealInFileBrowser(const fs::path& path)
{
    const pid_t pid = startProcess(revealCommand(path));
    if (pid < 0)
    {
        logMessage(1, "Reveal: cannot start xdg-open for \"%s\"\n", path.c_str());
        return false;
    }
    reapInBackground(pid);
    return true;
}

namespace
{
// RFC 3986 unreserved characters, '%' and the sub-delimiters without the two a shell would read ('$', '\'').
bool isWebNameCharacter(char c)
{
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // strchr also finds the terminating zero, so '\0' has to be ruled out first.
    return alnum || (c != '\0' && std::strchr("-._~%!&()*+,;=", c) != nullptr);
}
bool isWebUserCharacter(char c) { return c == ':' || isWebNameCharacter(c); }
bool isWebPathCharacter(char c) { return isWebNameCharacter(c) || (c != '\0' && std::strchr(":/?#[]@", c) != nullptr); }
bool isIPv6Character(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.'; }
bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool allWebCharacters(std::string_view text, bool (*accepted)(char))
{
    // Empty text passes, so callers test for emptiness where a part is required.
    for (const char c : text)
        if (!accepted(c))
            return false;
    return true;
}

// [user "@"] host [":" port]; the host is a name or a bracketed IPv6 address, never empty.
bool isWebAuthority(std::string_view authority)
{
    // Split at the first '@'; a second one stays in the host and is refused there.
    if (const std::size_t at = authority.find('@'); at != std::string_view::npos)
    {
        if (!allWebCharacters(authority.substr(0, at), isWebUserCharacter))
            return false;
        authority.remove_prefix(at + 1);
    }
    std::size_t portAt = 0;
    if (!authority.empty() && authority[0] == '[')
    {
        const std::size_t close = authority.find(']');
        // close == 1 is the empty "[]". For "[::1]:8080" close is 4 and the port text starts at 5.
        if (close == std::string_view::npos || close == 1 ||
            !allWebCharacters(authority.substr(1, close - 1), isIPv6Character))
            return false;
        portAt = close + 1;
    }
    else
    {
        // npos is the largest value, so without a colon the minimum is the whole length.
        // "example.org:443" gives 11.
        portAt = std::min(authority.find(':'), authority.size());
        if (portAt == 0 || !allWebCharacters(authority.substr(0, portAt), isWebNameCharacter))
            return false;
    }
    const std::string_view port = authority.substr(portAt);
    // At most a colon and five digits; a colon alone passes. After a bracketed address, anything
    // but a colon is refused.
    return port.empty() || (port[0] == ':' && port.size() <= 6 && allWebCharacters(port.substr(1), isDecimalDigit));
}
}

// Accepts https addresses made of ASCII URL characters; blanks, quotes, control characters and
// bytes above 0x7F must already be percent-encoded. The length test guarantees that the scheme
// loop stays inside the string.
bool isOpenableWebAddress(const std::string& address)
{
    static constexpr std::string_view scheme = "https://";
    if (address.size() <= scheme.size())
        return false;
    // The scheme is case-insensitive.
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
            return false;
    const std::string_view rest = std::string_view(address).substr(scheme.size());
    const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    return isWebAuthority(rest.substr(0, end)) && allWebCharacters(rest.substr(end), isWebPathCharacter);
}

bool openWebAddress(const std::string& address)
{
    // Since an accepted address starts with the https scheme, xdg-open cannot take it for an
    // option or a local file.
    if (!isOpenableWebAddress(address))
        return false;
    const pid_t pid = startProcess({ "xdg-open", address });
    if (pid < 0)
    {
        logMessage(1, "Link: cannot start xdg-open\n");
        return false;
    }
    reapInBackground(pid);
    return true;
}
}
