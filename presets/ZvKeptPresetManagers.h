#pragma once

// Preset managers kept for the process, one per product folder and pair of roots: an editor that opens takes
// the list the previous one left and brings it up to date off the message thread (startRescan), instead of
// reading the whole library again.
//
// Threads: message thread; release at module exit (under the module's UI lock).

#include "presets/ZvGenericPresetManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZvKeptPresetManagers
{
// The manager of the product folder at its current roots, made on first use with a filter of its own that
// accepts every preset record (of any maker, product and type); no scan started.
std::shared_ptr<ZvGenericPresetManager> get(const std::string& productFolderName, std::uint32_t manufacturer,
                                            std::uint32_t type);
// Ends every scan and drops the kept managers; a manager still held elsewhere stays with its holder.
void release();
}
