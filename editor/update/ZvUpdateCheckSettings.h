#pragma once

#include "editor/update/ZvVersionCheckRequest.h"

// The version-check settings, in the shell settings file ("Zv Plugin Preferences/ZvShell.settings"):
//   "updateCheckEndpoint"  the https:// address of the version-check service; empty (the default): no request
//   "updateCheckEnabled"   false turns every update check off (default true)
// Message thread: every operation.
namespace ZvUpdateCheckSettings
{
inline constexpr const char* kEndpointKey = "updateCheckEndpoint";
inline constexpr const char* kEnabledKey = "updateCheckEnabled";

// The transport for a request, or an empty endpoint when no request may be made (opted out, unset, or not an
// https:// address).
ZvVersionCheckTransport currentTransport();

// Tests only: extra trusted certificates, plain http to 127.0.0.1, and shorter timeouts for every later request.
struct TestTransport
{
    std::string certificateFile;
    bool allowLoopbackHttp = false;
    long connectTimeoutMs = 0; // 0 keeps the default
    long readTimeoutMs = 0;
};
void setTestTransport(const TestTransport& transport);
void clearTestTransport();
}
