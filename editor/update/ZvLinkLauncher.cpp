#include "editor/update/ZvLinkLauncher.h"

#include "core/log/ZvDebugLog.h"
#include "presets/ZvPresetFileOperations.h"

#include <cstring>

namespace ZvLinkLauncher
{
namespace
{
std::function<bool(const std::string&)>& opener()
{
    static std::function<bool(const std::string&)> f;
    return f;
}

bool isAddressCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Unreserved, reserved and '%' of RFC 3986, without the two that a shell would read.
    static const char allowed[] = "-._~:/?#[]@!&()*+,;=%";
    return c != '\0' && std::strchr(allowed, c) != nullptr;
}
}

std::optional<std::string> checkedWebAddress(const std::string& address)
{
    static const char scheme[] = "https://";
    const std::size_t n = sizeof(scheme) - 1;
    if (address.size() <= n)
        return std::nullopt;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
            return std::nullopt;
    // An authority must follow: not "https:///path" or "https://?x".
    const char first = address[n];
    if (first == '/' || first == '?' || first == '#')
        return std::nullopt;
    for (const char c : address)
        if (!isAddressCharacter(c))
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
