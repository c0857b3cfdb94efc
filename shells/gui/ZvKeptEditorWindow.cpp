// The X headers come through the toolkit's own include, which must see this first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "shells/gui/ZvKeptEditorWindow.h"

#include "shells/gui/ZvX11WindowResources.h"

#include <X11/extensions/Xcomposite.h>

#include <algorithm>

namespace
{
constexpr int kTouchMs = 2000;
// The toolkit ticks a hidden window's repaints at the display's rate too (about half a percent of a core): a
// window no open took within a minute goes.
constexpr int kTouchesKept = 30;

const juce::Identifier& parkedFlag()
{
    static const juce::Identifier flag("zvParkedInHolder");
    return flag;
}

::Display* toolkitDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system == nullptr ? nullptr : system->getDisplay();
}

::Window windowOf(const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer == nullptr ? 0 : reinterpret_cast<::Window>(peer->getNativeHandle());
}

::Window parentOf(::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return parent;
}

// Whether a client other than the toolkit's connection has selected events on `window`: an embedder that
// keeps its watch on the window it embedded (a GTK socket never takes it back) holds a record of the window
// until it is destroyed, and runs handlers of its freed socket for whatever the window does later. Our own
// selection is taken off for the question (the X server tells only all clients' masks together).
bool watchedByOthers(::Display* display, ::Window window)
{
    XWindowAttributes ours{}, others{};
    if (XGetWindowAttributes(display, window, &ours) == 0)
        return true;
    XSelectInput(display, window, NoEventMask);
    const bool read = XGetWindowAttributes(display, window, &others) != 0;
    XSelectInput(display, window, ours.your_event_mask);
    return !read || others.all_event_masks != NoEventMask;
}

// The holder and the kept window; goes with the toolkit's helpers, before the desktop and the connection,
// which were made before it.
class Kept final : public juce::DeletedAtShutdown, private juce::Timer
{
public:
    ~Kept() override
    {
        stopTimer();
        if (window != nullptr)
            removeFromDesktopFreeingColormap(*window);
        window.reset();
        if (holder != 0)
            if (::Display* display = toolkitDisplay())
            {
                juce::XWindowSystemUtilities::ScopedXLock lock;
                XDestroyWindow(display, holder);
                XFlush(display);
            }
        slot() = nullptr;
    }

    static Kept*& slot()
    {
        static Kept* kept = nullptr;
        return kept;
    }
    static Kept& get()
    {
        if (slot() == nullptr)
            slot() = new Kept();
        return *slot();
    }

    ::Window holderWindow(::Display* display)
    {
        if (holder == 0)
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            holder = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
            // Drawn off the screen only: mapped, it shows nothing, and what its windows get is drawn.
            int event = 0, error = 0, major = 0, minor = 2;
            offScreen = XCompositeQueryExtension(display, &event, &error) != 0
                        && XCompositeQueryVersion(display, &major, &minor) != 0 && (major > 0 || minor >= 2);
            if (offScreen)
                XCompositeRedirectWindow(display, holder, CompositeRedirectManual);
        }
        return holder;
    }

    // While the holder is mapped at `size` (beyond the screen's top-left corner, also for a compositing manager
    // that redirects it), what its windows get is drawn, and the X server reads (and maps) their pictures' pages.
    bool showHolder(::Display* display, juce::Rectangle<int> size)
    {
        if (!offScreen || holder == 0)
            return false;
        const int w = std::max(1, size.getWidth()), h = std::max(1, size.getHeight());
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XMoveResizeWindow(display, holder, -w - 64, -h - 64, unsigned(w), unsigned(h));
        XMapWindow(display, holder);
        return true;
    }
    void hideHolder(::Display* display)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XUnmapWindow(display, holder);
        XMoveResizeWindow(display, holder, -10, -10, 1, 1);
        XFlush(display);
    }

    bool keep(std::unique_ptr<juce::Component>& taken)
    {
        if (window != nullptr)
            return false;
        window = std::move(taken);
        touches = 0;
        startTimer(kTouchMs);
        return true;
    }

    bool has() const { return window != nullptr; }

    std::unique_ptr<juce::Component> take()
    {
        stopTimer();
        return std::move(window);
    }

private:
    // A one-pixel paint counts as a use of the peer's picture.
    void timerCallback() override
    {
        if (window != nullptr && ++touches > kTouchesKept)
        {
            stopTimer();
            removeFromDesktopFreeingColormap(*window);
            window.reset();
            return;
        }
        if (window != nullptr)
            if (auto* peer = window->getPeer())
            {
                peer->repaint({0, 0, 1, 1});
                peer->performAnyPendingRepaintsNow();
            }
    }

    ::Window holder = 0;
    bool offScreen = false;
    int touches = 0;
    std::unique_ptr<juce::Component> window;
};
}

bool ZvKeptEditorWindow::park(juce::Component& window)
{
    ::Display* display = toolkitDisplay();
    const ::Window own = windowOf(window);
    if (display == nullptr || own == 0)
        return false;
    {
        // Such a window goes with the editor, as every window of ours it watched did.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (watchedByOthers(display, own))
            return false;
    }
    const ::Window holder = Kept::get().holderWindow(display);
    if (holder == 0)
        return false;
    window.setVisible(false);
    bool parked = false;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XReparentWindow(display, own, holder, 0, 0);
        // Done before the host, on its own connection, destroys its window.
        XSync(display, False);
        parked = parentOf(display, own) == holder;
    }
    if (parked)
        window.getProperties().set(parkedFlag(), true);
    return parked;
}

bool ZvKeptEditorWindow::isParked(const juce::Component& window)
{
    return window.getPeer() != nullptr && window.getProperties().contains(parkedFlag());
}

void ZvKeptEditorWindow::showIn(juce::Component& window, unsigned long parent)
{
    ::Display* display = toolkitDisplay();
    const ::Window own = windowOf(window);
    window.getProperties().remove(parkedFlag());
    if (display == nullptr || own == 0)
        return;
    {
        const auto at = window.getPosition() * window.getPeer()->getPlatformScaleFactor();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XReparentWindow(display, own, static_cast<::Window>(parent), at.x, at.y);
        XFlush(display);
    }
    window.setVisible(true);
}

bool ZvKeptEditorWindow::keep(std::unique_ptr<juce::Component>& window)
{
    return window != nullptr && isParked(*window) && Kept::get().keep(window);
}

bool ZvKeptEditorWindow::keepAhead(std::unique_ptr<juce::Component>& window)
{
    ::Display* display = toolkitDisplay();
    if (window == nullptr || window->isOnDesktop() || display == nullptr || hasKept())
        return false;
    const ::Window holder = Kept::get().holderWindow(display);
    if (holder == 0)
        return false;
    Kept& kept = Kept::get();
    const bool drawn = kept.showHolder(display, window->getLocalBounds());
    window->setVisible(drawn);
    window->addToDesktop(0, reinterpret_cast<void*>(holder));
    auto* peer = window->getPeer();
    if (peer == nullptr)
    {
        if (drawn)
            kept.hideHolder(display);
        return false;
    }
    // The picture, at the window's size, and its pages, ours and the X server's.
    peer->repaint(window->getLocalBounds());
    peer->performAnyPendingRepaintsNow();
    if (drawn)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            XSync(display, False);
        }
        window->setVisible(false);
        kept.hideHolder(display);
    }
    window->getProperties().set(parkedFlag(), true);
    return kept.keep(window);
}

bool ZvKeptEditorWindow::hasKept() { return Kept::slot() != nullptr && Kept::slot()->has(); }

std::unique_ptr<juce::Component> ZvKeptEditorWindow::take()
{
    return Kept::slot() == nullptr ? nullptr : Kept::slot()->take();
}

void ZvKeptEditorWindow::release() { delete Kept::slot(); }

bool ZvKeptEditorWindow::paintsUnscaled(const juce::Component& window)
{
    const auto* peer = window.getPeer();
    return peer == nullptr
           || (peer->getPlatformScaleFactor() == 1.0 && juce::Desktop::getInstance().getGlobalScaleFactor() == 1.0f);
}

bool ZvKeptEditorWindow::paintFirstFrame(juce::Component& window, juce::Image& picture)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (system == nullptr || !paintsUnscaled(window) || window.getWidth() <= 0 || window.getHeight() <= 0)
    {
        picture = {};
        return false;
    }
    if (!picture.isValid() || picture.getFormat() != juce::Image::RGB
        || picture.getBounds() != window.getLocalBounds())
        picture = juce::Image(juce::Image::RGB, window.getWidth(), window.getHeight(), false);
    juce::Graphics into(picture);
    if (system->canUseARGBImages())
    {
        // The peer paints into a cleared ARGB picture: painted the same way, then kept opaque (an opaque window
        // has no other alpha), which the next paint copies without blending.
        juce::Image painted(juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g(painted);
            window.paintEntireComponent(g, true);
        }
        into.drawImageAt(painted, 0, 0);
    }
    else
        window.paintEntireComponent(into, true);
    return true;
}

bool ZvKeptEditorWindow::paintPending(const juce::Component& window)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    const ::Window own = windowOf(window);
    if (system == nullptr || own == 0)
        return false;
    system->processPendingPaintsForWindow(own);
    return system->getNumPaintsPendingForWindow(own) > 0;
}

bool ZvKeptEditorWindow::isViewable(const juce::Component& window)
{
    ::Display* display = toolkitDisplay();
    const ::Window own = windowOf(window);
    if (display == nullptr || own == 0)
        return false;
    XWindowAttributes attributes{};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return XGetWindowAttributes(display, own, &attributes) != 0 && attributes.map_state == IsViewable;
}
