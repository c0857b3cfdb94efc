#pragma once

#include <string>

// The version of every plug-in of this module, as the plug-in types and the about page show it.
// Threads: any thread.
std::string versionText();
int getBuildNumber();
