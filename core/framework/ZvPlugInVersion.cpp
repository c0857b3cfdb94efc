/*
 * Supplies the version text and, separately, the build number that ends it.
 */
#include "core/framework/ZvPlugInVersion.h"

std::string versionText() { return "4.0.2.157"; }

int getBuildNumber() { return 157; }
