#pragma once

#include "editor/update/ZvUpdateCheckInfo.h"
#include "editor/update/ZvVersionCheckRequest.h"

#include <string>

// The two version-check forms and the host text they carry. Any thread (they read system values only).
namespace ZvUpdateCheckForm
{
// The text sent for a host of the toolkit's host-type enumerator `kind` ("AbletonLive9", "Reaper", ...);
// "Unknown" for any kind without a text.
std::string hostTextForKind(const std::string& kind);
// The enumerator name of the host that loaded this process, detected from the host program's file name as the
// toolkit does on Linux, "VekConsole3d" when its path holds that name, "UnknownHost" otherwise.
std::string detectHostKind(const juce::String& hostPath);
// hostTextForKind(detectHostKind(the host program's path)).
std::string currentHostText();

// The service's 22 fields in order; "comp" and "un" are sent empty, "os_platform" is "linux", "model",
// "os_prod_vers" and "cpu_type" are empty.
ZvFormFields serviceFields(const ZvUpdateCheckInfo& info, const std::string& hostText,
                           const std::string& pluginPlatform);
// The widget's 11 fields in order.
ZvFormFields widgetFields(const std::string& productText, const std::string& familyName);
}
