#pragma once

#include <juce_core/juce_core.h>

// What "Reveal Plug In File..." shows: the bundle folder of a module inside <bundle>/Contents/<arch>/, else the
// module file itself (a bare VST2 .so).
// Threads: any thread.
juce::File bundleFolderOfModule(const juce::File& module);
// The same for the running plug-in's module.
juce::File getPlugInBundleFolder();
