// The X headers come through the toolkit's own include, which must see this first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/dialogs/ZvForegroundCheck.h"

namespace
{
// Creates the one shared predicate at its first use. An empty function means that isInFront falls
// back to the X11 test.
std::function<bool(juce::Component*)>& predicate()
{
    static std::function<bool(juce::Component*)> p;
    return p;
}

// The child of the root window that holds `window`, or 0 when the tree cannot be read.
::Window topLevelOf(::Display* display, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    // Climbs one parent per turn until the parent is the root. An editor inside a host window
    // inside a window manager's frame takes three queries and yields the frame. The limit of 64
    // bounds the walk, and reaching it counts as unreadable.
    for (int depth = 0; window != 0 && depth < 64; ++depth)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        // Only the parent is wanted, but Xlib allocates the child list with it, so it is freed on
        // each turn, before either way out of the loop.
        if (children != nullptr)
            x->xFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
    return 0;
}

// The window named by the root's _NET_ACTIVE_WINDOW, 0 when there is none or it cannot be read.
::Window activeWindow(::Display* display)
{
    auto* x = juce::X11Symbols::getInstance();
    // True asks only for an atom that already exists. None then means that nobody on this server
    // has named such a property.
    const auto atom = x->xInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (atom == None)
        return 0;
    ::Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window result = 0;
    // At most one item is requested. Xlib delivers format 32 data as longs, the size of a
    // ::Window, so the cast below is valid only once type, format and count have been checked.
    if (x->xGetWindowProperty(display, x->xDefaultRootWindow(display), atom, 0, 1, False, XA_WINDOW, &type,
                              &format, &items, &after, &data) == Success
        && type == XA_WINDOW && format == 32 && items == 1 && data != nullptr)
        result = *reinterpret_cast<::Window*>(data);
    // Freed apart from the checks above, since a property of the wrong type or format can still
    // return a buffer.
    if (data != nullptr)
        x->xFree(data);
    return result;
}
} // namespace

namespace ZvForegroundCheck
{
bool isInFront(juce::Component* component)
{
    return predicate() ? predicate()(component) : x11IsInFront(component);
}

void setPredicate(std::function<bool(juce::Component*)> p) { predicate() = std::move(p); }

bool x11IsInFront(juce::Component*)
{
    const int peers = juce::ComponentPeer::getNumPeers();
    // A focused peer settles the answer before any window tree is read.
    for (int i = 0; i < peers; ++i)
        if (auto* peer = juce::ComponentPeer::getPeer(i); peer != nullptr && peer->isFocused())
            return true;

    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    // With no display or no peers there is nothing to compare, and doubt counts as in front so
    // that it does not close a box.
    if (display == nullptr || peers == 0)
        return true;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto active = activeWindow(display);
    const auto activeTop = active != 0 ? topLevelOf(display, active) : 0;
    // Zero covers both no active window and a tree that could not be read.
    if (activeTop == 0)
        return true;
    // An embedded editor is not the active window itself, so top-level windows are compared. If
    // the host's window and the editor both climb to the same frame, the module is in front. A
    // peer whose tree cannot be read gives 0, which cannot match because activeTop is not 0 here.
    for (int i = 0; i < peers; ++i)
        if (auto* peer = juce::ComponentPeer::getPeer(i))
            if (topLevelOf(display, reinterpret_cast<::Window>(peer->getNativeHandle())) == activeTop)
                return true;
    return false;
}

bool isFocusOnFrameAround(juce::Component* component)
{
    auto* peer = component != nullptr ? component->getPeer() : nullptr;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    // Doubt answers false here, the opposite of x11IsInFront, so the two results cannot stand in
    // for each other.
    if (peer == nullptr || display == nullptr)
        return false;
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
    ::Window focus = 0;
    int revert = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xGetInputFocus(display, &focus, &revert);
    }
    // None and PointerRoot are special focus values, not windows to search from. The peer's own
    // window is ruled out before the ancestor test, so only a window around it counts.
    return focus != 0 && focus != PointerRoot && focus != window && system->isParentWindowOf(focus, window);
}

bool isFocusInWindowOf(juce::Component* component)
{
    auto* peer = component != nullptr ? component->getPeer() : nullptr;
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr)
        return false;
    // The reverse direction of isFocusOnFrameAround: here the peer's window is the outer one, and
    // focus on it counts.
    return system->isFocused(reinterpret_cast<::Window>(peer->getNativeHandle()));
}

bool takeQueuedFocusFirst()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    // Once the toolkit counts the process as foreground, there is no focus-in left to bring
    // forward.
    if (display == nullptr || juce::Process::isForegroundProcess())
        return false;
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // A round trip: the focus-in of a focus change the server made before it answered is in the queue now.
    ::Window focus = 0;
    int revert = 0;
    x->xGetInputFocus(display, &focus, &revert);
    if (focus == 0 || focus == PointerRoot)
        return false;
    // The focus may sit on a window nested in a peer's window, so each peer is tested as a
    // possible ancestor. The queue is searched only for a peer that passes, because a successful
    // check takes the event out.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer(i);
        const auto window = peer != nullptr ? reinterpret_cast<::Window>(peer->getNativeHandle()) : 0;
        XEvent event;
        if (window != 0 && system->isParentWindowOf(window, focus)
            && x->xCheckTypedWindowEvent(display, window, FocusIn, &event))
        {
            // The check removed the event, and this puts it at the head: a queue of click,
            // focus-in becomes focus-in, click. Leaving it out would lose the focus-in altogether.
            XPutBackEvent(display, &event);
            return true;
        }
    }
    return false;
}
} // namespace ZvForegroundCheck
