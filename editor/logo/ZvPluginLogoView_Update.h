#pragma once

#include "editor/logo/ZvPluginLogoView_Links.h"

class ZvPluginCheckForUpdateService;

// The update offer: the installer of the newer version and its release notes, from the update check's answer.
// Threads: message thread, every operation.
class ZvPluginLogoView_Update final : public ZvPluginLogoView_Links
{
public:
    ZvPluginLogoView_Update(ZvPluginLogoView& panel, const ZvPluginCheckForUpdateService& service);

private:
    static std::vector<Link> linksOf(const ZvPluginCheckForUpdateService& service);
};
