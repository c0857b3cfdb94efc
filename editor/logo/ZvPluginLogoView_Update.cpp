/*
 * Fills a links page with two lines whose version and addresses are read from the service once, at
 * construction; linksOf is static because it runs before the base class is built.
 */
#include "editor/logo/ZvPluginLogoView_Update.h"

#include "editor/update/ZvPluginCheckForUpdateService.h"

ZvPluginLogoView_Update::ZvPluginLogoView_Update(ZvPluginLogoView& panel, const ZvPluginCheckForUpdateService& service)
    : ZvPluginLogoView_Links(panel, linksOf(service))
{
}

std::vector<ZvPluginLogoView_Links::Link> ZvPluginLogoView_Update::linksOf(const ZvPluginCheckForUpdateService& service)
{
    return { { "Download Update Installer for v." + service.getUpdateVersion(), service.getUpdateURL() },
             { "Open Release Notes in Browser", service.getUpdateReleaseNotesURL() } };
}
