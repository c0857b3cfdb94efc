#pragma once

// The temporary files that record writers of ended processes left in the library (".zvsave-<pid>[-<n>]").
// Any thread; the scan calls it for each such name it lists in a folder reached without a link.

#include <string>

namespace ZvStaleTemporaryFiles
{
// The pid in a writer's temporary file name, else 0.
long ownerOf(const std::string& name);
// Removes folder/name when it is a writer's plain temporary file whose process has ended and that nothing
// wrote for a while (a writer in another pid namespace names a pid that means nothing here).
void removeIfLeftByEndedWriter(const std::string& folder, const std::string& name);
}
