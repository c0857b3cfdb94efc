#pragma once

#include <cstddef>
#include <string>

// The resource folder of the loaded module, found once from the path of its own code: a VST3 bundle's
// <bundle>/Contents/Resources (module <bundle>/Contents/<arch>-linux/<name>.so), or <name>.resources/ beside a
// bare <name>.so (the VST2 module). The plug-in types and the widget library both look resources up here.

// The answer of GetPathForResource when a resource cannot be found.
inline constexpr const char* kResourcePathFailed = "GetPathForResourceFailed";

// Any thread: the resource folder of a module at `modulePath`, "" for a relative path or a module that is
// neither in a bundle's Contents nor a bare ".so".
std::string resourceFolderOfModule(const std::string& modulePath);
// Any thread but the audio thread: the resource folder of this module (or the folder set for testing), ""
// when the module has none. The module's own path is looked up once.
std::string moduleResourceFolder();
// Any thread but the audio thread: the path of a named resource when it exists inside the resource folder;
// kResourcePathFailed otherwise (logged), and for an empty or absolute name or one with a ".." component.
std::string GetPathForResource(const char* name);
// Any thread but the audio thread: GetPathForResource copied into buffer (capacity `length` bytes), the rest
// padded with NULs. A failed lookup, or a path that does not fit with its terminator, leaves an empty text:
// a cut path names another file.
void copyResourcePath(const char* name, char* buffer, std::size_t length);
// Any thread but the audio thread: resources come from `folder` instead of the module's (tests and tools);
// nullptr or "" restores the module's. Forgets the damaged resources noted (and logged).
void setResourceFolderForTesting(const char* folder);
// Any thread but the audio thread: a file at `path` that the module needs is missing or was refused (`why`:
// missing, cannot be opened, not a regular file, too large, not an image the module decodes); remembered when
// it lies in the resource folder and that folder is there, and logged once per path.
void noteDamagedResource(const std::string& path, const char* why);
// Any thread: whether a damaged file of the resource folder was noted since the module loaded.
bool resourcesDamaged();
