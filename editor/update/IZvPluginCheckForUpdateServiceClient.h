#pragma once

#include "editor/update/ZvUpdateCheckInfo.h"

class ZvPluginCheckForUpdateService;

// A requester of the update check (the view header). Message thread, every operation.
class IZvPluginCheckForUpdateServiceClient
{
public:
    virtual ~IZvPluginCheckForUpdateServiceClient() = default;
    // What the request sends; the record lives at least until the request is built.
    virtual const ZvUpdateCheckInfo& getUpdateCheckInfo() = 0;
    // The answer is known (the service's read access now answers it).
    virtual void updateCheckFinished(ZvPluginCheckForUpdateService& service) = 0;
};
