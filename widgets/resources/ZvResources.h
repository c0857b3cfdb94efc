#pragma once

// Images from the plug-in bundle's resource folder (PNG and WebP only, ZvImageDecoding), decoded once per
// process and kept by the file's full path (ZvImageStore); the box-filter down-scaler.
//
// Threads: message thread only, but where an operation names the image store's worker too.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// Message thread: the module's resource folder (core/ZvModuleResources.h: a bundle's "Contents/Resources/", a
// bare module's "<name>.resources/"); an empty file when the module has none.
juce::File getResourceFolder();
// Message thread: replaces the resource folder (tests and the tools); an empty file restores the module's.
void setResourceFolderOverride(const juce::File& folder);
// Message thread: the folder that belongs to a module file at `modulePath`; an empty file when none does.
juce::File resourceFolderForModule(const juce::File& moduleFile);
// Message thread: a child of the resource folder; an empty file when there is no folder.
juce::File getResourceFile(const juce::String& name);
// Message thread: the decoded image, kept for the module's life by full path; a missing or undecodable file
// gives a null image (noted, as loadImageFile says).
juce::Image loadResourceImage(const juce::String& name);
// Message thread or the image store's worker: decodes a PNG or WebP file; null for a missing file, anything
// but a regular file (opened without blocking), a file over zvimage::kMaxFileBytes, another format or damaged
// data. A missing or refused file of the resource folder is noted (noteDamagedResource), with the cause
// ("missing", the open's error, "not a regular file", ...). Every call reads and decodes:
// use loadResourceImage or ZvImageStore to decode once.
juce::Image loadImageFile(const juce::File& file);
// Message thread or the image store's worker: the same for a stream that reads from its start (at most
// kMaxFileBytes of it).
juce::Image decodeImageStream(juce::InputStream& stream);
// Message thread: compiled-in resources by name; null and size 0 when not found.
const void* getEmbeddedResource(const char* name, std::size_t& size);
// Message thread: a new image scaled by the factors: stretched when either is 1 or more, else box-filtered.
juce::Image scaleImageDown(const juce::Image& image, float sx, float sy);
