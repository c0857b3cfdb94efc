#pragma once

// How a plug-in module starts and ends, in order. The files named here point to this comment instead of telling
// their part again.
//
// Load (dlopen, static initialisers)
//   1. The log's lock, the module resources' folder lock and refused-file list (core/log/ZvDebugLog.cpp,
//      core/framework/ZvModuleResources.cpp) are made as the module loads, so a thread of ours still running
//      at exit, and a line from any static initialiser or destructor, finds them whole. They go last: the
//      log closes its file as the module's static objects are destroyed.
//
// First instance (any format; the VST3 module's GetPluginFactory and ModuleEntry before it)
//   2. The loop thread (ZvModuleMessageThread): the first user starts it, unless a host run loop serves the
//      toolkit (shells/vst3/ZvVst3HostRunLoop.h: one attachment per host loop, one host timer, however many
//      instances and editors). Its exit handler is registered at the first two starts of a load, after the
//      toolkit's statics it uses are made. Every instance's periodic work runs from one toolkit timer
//      (ZvModuleTicker.h), made with the first instance that joins and freed with the last.
//   3. The font warm-up (widgets/text/ZvFontWarmUp.cpp) and the image store (widgets/resources/ZvImageStore.cpp)
//      start on first use; each registers its exit handler at its first two starts of a load, after the
//      toolkit's statics its threads use, and its release with the module's releases (registerModuleRelease).
//
// Last instance
//   4. The loop thread stops and the toolkit's process-wide helpers go (the warm-up is stopped first,
//      setBeforeToolkitHelpersGo). The VST2 shell (when no VST3 host entered the module) and the AAX shell
//      release the module's objects (releaseModuleObjects) here; the VST3 module keeps them until ModuleExit.
//      What it keeps with no instance left is the editor's pictures, decoded ahead by the first instance for
//      the first open (about 27 MB of heap: the backgrounds and logos, and a scaled-down copy), and the pages
//      of the module's code and data it touched: about 40 MB resident in all, whatever the number of
//      instances it had.
//
// Module exit (VST3 ModuleExit, AAX ACFShutdown)
//   5. The module's objects are released under the UI lock while the toolkit still runs, then the loop stops
//      whatever its count of users says (ZvModuleMessageThread::shutdown). Nothing of ours runs after it.
//
// Unload (dlclose) or process exit
//   6. The finaliser at dlclose (stopAtUnload in ZvModuleMessageThread.cpp) runs before the module's exit
//      handlers and static destructors. A module unloaded with users left (no close, no module exit) ends
//      there: the loop stops, the unload release (setUnloadRelease: releaseModuleObjects) frees the module's
//      objects on the unloading thread under the UI lock, then the toolkit's helpers and the message manager
//      go.
//   7. The exit handlers, in the reverse order of their registration, each before the toolkit's statics it
//      needs: the image store's workers and the warm-up's thread are joined, the loop thread stops (an exit
//      called on the loop thread itself lets it go). A process that exits without a module exit (a host
//      quitting with instances open) stops our threads here, and only here.
//   8. The static destructors, the log's release among the last.
