#pragma once

#include "editor/update/ZvUpdateCheckSettings.h"
#include "presets/ZvSettingsFiles.h"
#include "tests/editor/update/LoopbackHttpsServer.h"
#include "tests/support/MessageThreadFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace zvtest
{
// A message thread, a loopback server whose certificate the requests trust, and the endpoint setting
// pointing at it; everything is put back when the test ends.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setEndpoint(server.endpoint());
        ZvUpdateCheckSettings::TestTransport transport;
        transport.certificateFile = server.certificateFile().string();
        transport.readTimeoutMs = 1000;
        ZvUpdateCheckSettings::setTestTransport(transport);
    }

    void TearDown() override
    {
        ZvUpdateCheckSettings::clearTestTransport();
        messages.call([] {
            getShellSettings()->removeValue(ZvUpdateCheckSettings::kEndpointKey);
            getShellSettings()->removeValue(ZvUpdateCheckSettings::kEnabledKey);
        });
    }

    void setEndpoint(const std::string& endpoint)
    {
        messages.call([endpoint] {
            getShellSettings()->setValue(ZvUpdateCheckSettings::kEndpointKey, juce::String(endpoint));
        });
    }

    TempFolder temp;
    LoopbackHttpsServer server{ temp.path() };
    MessageThread messages;
};
}
