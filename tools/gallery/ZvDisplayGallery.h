#pragma once

// The display pages of the gallery: meters, histories, knee diagrams, impulse display and blender pane.

#include <juce_core/juce_core.h>

// Writes every display page at `scale` into `folder`; false if a file could not be written.
bool writeDisplayPages(const juce::File& folder, float scale);
