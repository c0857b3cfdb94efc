// The X headers come through the toolkit's own include, which must see this first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "shells/gui/ZvX11Connection.h"

#include "core/log/ZvDebugLog.h"
#include "shells/common/ZvModuleMessageThread.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xlibint.h>

#include <atomic>

namespace
{
// Looked up by the toolkit only when they exist already; a window manager makes them.
constexpr const char* kWindowManagerAtoms[] = {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                                               "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                                               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"};

std::atomic<int> loggedErrors{0};

// Called by Xlib with the connection locked: no X call here.
Bool swallowError(::Display*, XErrorEvent* error, xError*)
{
    if (loggedErrors.fetch_add(1, std::memory_order_relaxed) < 16)
        logMessage(1, "ZvX11Connection: X error %d of request %d.%d on resource 0x%lx ignored\n",
                   int(error->error_code), int(error->request_code), int(error->minor_code),
                   static_cast<unsigned long>(error->resourceid));
    return False;
}

void makeAtoms(::Display* display)
{
    for (const char* name : kWindowManagerAtoms)
        XInternAtom(display, name, False);
}
}

void ZvX11Connection::trapErrors(::_XDisplay* display)
{
    if (display == nullptr)
        return;
    // Every error code, the extensions' too; an error the connection's own trap turns down goes no further.
    for (int code = 1; code < 256; ++code)
        XESetWireToError(display, code, swallowError);
}

bool ZvX11Connection::dispatchQueuedEvents()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = system == nullptr ? nullptr : system->getDisplay();
    if (display == nullptr || XEventsQueued(display, QueuedAlready) == 0)
        return false;
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
    return true;
}

bool ZvX11Connection::prepareToolkitDisplay()
{
    Zv::ZvModuleMessageThread::setQueuedEventsHandler(&ZvX11Connection::dispatchQueuedEvents);
    auto* existing = juce::XWindowSystem::getInstanceWithoutCreating();
    if (existing == nullptr)
    {
        // A short connection of our own makes the atoms; it stays until the toolkit's is open, so that the
        // server (which forgets its atoms when its last client leaves) keeps them.
        ::Display* maker = XOpenDisplay(nullptr);
        if (maker == nullptr)
            return false;
        trapErrors(maker);
        makeAtoms(maker);
        XSync(maker, False);
        ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
        XCloseDisplay(maker);
        trapErrors(display);
        return display != nullptr;
    }
    ::Display* display = existing->getDisplay();
    if (display == nullptr)
        return false;
    trapErrors(display);
    const auto& atoms = existing->getAtoms();
    if (atoms.protocols == None || atoms.windowType == None || atoms.state == None)
    {
        // The connection was opened before the atoms existed: its table is read again.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        makeAtoms(display);
        const_cast<juce::XWindowSystemUtilities::Atoms&>(atoms) = juce::XWindowSystemUtilities::Atoms(display);
    }
    return true;
}
