/*
 * Turns the stored settings, plus an optional override set by tests, into the transport for one
 * request. An empty endpoint is the single sign that no request may be made, so callers need to
 * test nothing else.
 */
#include "editor/update/ZvUpdateCheckSettings.h"

#include "presets/ZvSettingsFiles.h"

#include <optional>

namespace ZvUpdateCheckSettings
{
namespace
{
std::optional<TestTransport>& testTransport()
{
    static std::optional<TestTransport> t;
    return t;
}
}

ZvVersionCheckTransport currentTransport()
{
    ZvVersionCheckTransport transport;
    juce::PropertiesFile* settings = getShellSettings();
    // Returns before the endpoint is read, so opting out wins over a configured address.
    if (!settings->getBoolValue(kEnabledKey, true))
        return transport;
    transport.endpoint = settings->getValue(kEndpointKey).trim().toStdString();
    if (const auto& test = testTransport())
    {
        transport.certificateFile = test->certificateFile;
        transport.allowLoopbackHttp = test->allowLoopbackHttp;
        // Zero or a negative value leaves the transport's own default in place.
        if (test->connectTimeoutMs > 0)
            transport.connectTimeoutMs = test->connectTimeoutMs;
        if (test->readTimeoutMs > 0)
            transport.readTimeoutMs = test->readTimeoutMs;
    }
    if (!isUsableEndpoint(transport))
        transport.endpoint.clear();
    return transport;
}

void setTestTransport(const TestTransport& transport)
{
    testTransport() = transport;
}

void clearTestTransport()
{
    testTransport().reset();
}
}
