#pragma once

// The module's count of live data model and direct-data objects (inside the stand-in layer only).

#include <atomic>

std::atomic<int>& aaxLiveObjects();
