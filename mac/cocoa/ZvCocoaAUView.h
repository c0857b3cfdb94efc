#pragma once

// The Audio Unit's editor for Cocoa hosts: two classes registered once per process with the object runtime,
// the view factory "ZvCocoaViewFactory_<hex>" (the Cocoa UI protocol: interfaceVersion 0, description
// "ZvShell UI", uiViewForAudioUnit:withSize:) and the view "ZvCocoaView_<hex>", an NSView that owns the
// unit's editor glue (ZvCocoaAUViewGlue) and the editor's top component. Objects cross this header as opaque
// pointers so that C++ callers need no Objective-C.
//
// Threads: the host's main thread; class registration is a one-time initialisation safe from any thread.

#include "mac/cocoa/ZvCocoaHostedShellView.h"
#include "platform/au/ZvAuPlatform.h"

#include <functional>
#include <string>

class IZvCocoaHostedComponent;
class ZvShell_AU_GUI;

namespace ZvCocoaAUView
{
// Main thread: makes the editor's top component for a view's glue; nullptr for none.
using ComponentMaker = std::function<IZvCocoaHostedComponent*(ZvShell_AU_GUI& glue)>;
void setComponentMaker(ComponentMaker maker);

// Any thread: the registered classes' names (registering them on the first call) and the classes.
std::string factoryClassName();
std::string viewClassName();
void* factoryClass();
void* viewClass();

// Main thread: where the factory lives, for the effect base's CocoaUI property: its bundle's path and its
// class name; false when the class has no bundle.
bool locateFactory(std::string& bundlePath, std::string& className);
// Main thread: the effect base answers the CocoaUI property through locateFactory from now on, and every view
// the factory makes carries the shell's view (ZvCocoaHostedShellView).
void installCocoaUI();
// Main thread: where the toolkit's peer goes for an NSView: the X11 window of its window, none outside a window.
ZvCocoaHostedShellView::NativeParent x11ParentOf(void* nsView);

// Main thread: the view a Cocoa host receives from the factory for `unit` at `width` x `height` (autoreleased).
void* makeViewForAudioUnit(AudioUnit unit, double width, double height);
}
