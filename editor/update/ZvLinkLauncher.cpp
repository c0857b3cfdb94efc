/*
 * Passes web addresses through one check before they reach a browser process or the replacement
 * opener, and hands the file operations themselves to ZvPresetFileOperations.
 */
#include "editor/update/ZvLinkLauncher.h"

#include "core/log/ZvDebugLog.h"
#include "presets/ZvPresetFileOperations.h"

namespace ZvLinkLauncher
{
namespace
{
// An empty function means no replacement is set. Being a local static, it is constructed on first
// use.
std::function<bool(const std::string&)>& opener()
{
    static std::function<bool(const std::string&)> f;
    return f;
}
}

std::optional<std::string> checkedWebAddress(const std::string& address)
{
    if (!ZvPresetFileOperations::isOpenableWebAddress(address))
        return std::nullopt;
    return address;
}

pid_t startWebAddress(const std::string& address)
{
    const auto checked = checkedWebAddress(address);
    if (!checked)
        return -1;
    return ZvPresetFileOperations::startProcess({ "xdg-open", *checked });
}

bool openWebAddress(const std::string& address)
{
    const auto checked = checkedWebAddress(address);
    if (!checked)
    {
        // An empty address is refused without a log line; other refusals are logged without the
        // address itself.
        if (!address.empty())
            logMessage(1, "Link: refused an address that is not a plain https:// address\n");
        return false;
    }
    if (opener())
        return opener()(*checked);
    return ZvPresetFileOperations::openWebAddress(*checked);
}

bool revealFile(const std::filesystem::path& path)
{
    return ZvPresetFileOperations::revealInFileBrowser(path);
}

void setOpenerForTests(std::function<bool(const std::string&)> f)
{
    opener() = std::move(f);
}
}
