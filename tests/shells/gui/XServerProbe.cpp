/*
 * Inspects and drives an X display over a connection separate from the toolkit's, so it sees the
 * editor's windows as another client does. Window ids are plain numbers that pass freely between
 * the methods, with 0 for no window. Xlib buffers requests, so methods that change something
 * finish with XSync, and those that read the screen or count resources call it before they read.
 * The calls use the connection without testing it, so isOpen must be true before they are made.
 */
#include "tests/shells/gui/XServerProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>
#include <set>

namespace shellgui
{
XServerProbe::XServerProbe() : display(XOpenDisplay(nullptr)) {}

XServerProbe::~XServerProbe()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

unsigned long XServerProbe::createTopLevel(int width, int height)
{
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                                              unsigned(height), 0, BlackPixel(display, screen),
                                              WhitePixel(display, screen));
    XMapWindow(display, window);
    // The id may go straight to another connection, which can use the window only once the server
    // has created it.
    XSync(display, False);
    return window;
}

void XServerProbe::destroy(unsigned long window)
{
    if (window != 0)
        XDestroyWindow(display, window);
    XSync(display, False);
}

unsigned long XServerProbe::windowOf(juce::Component& component)
{
    auto* peer = component.getPeer();
    // A component inside another has no window of its own here: getPeer climbs to the one on the
    // desktop and gives that one's peer.
    return peer == nullptr ? 0 : reinterpret_cast<unsigned long>(peer->getNativeHandle());
}

unsigned long XServerProbe::parentOf(unsigned long window)
{
    if (window == 0)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The root window has parent 0, which is what ends the loops that climb with this method. The
    // child list comes along unasked and has to be freed.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return parent;
}

bool XServerProbe::announcesXEmbedMapped(unsigned long window)
{
    const Atom info = XInternAtom(display, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, info, 0, 2, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success
        || data == nullptr)
        return false;
    // The property holds a version and then flags, and bit 0 of the flags is the mapped bit. Xlib
    // returns items of format 32 as an array of longs, even where a long has 64 bits, hence the
    // cast.
    const bool mapped = format == 32 && items == 2 && (reinterpret_cast<unsigned long*>(data)[1] & 1u) != 0;
    XFree(data);
    return mapped;
}

juce::Image XServerProbe::grab(unsigned long window, juce::Rectangle<int> area)
{
    XSync(display, False);
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window child = 0;
    // The pixels are taken from the root window, so child windows of other clients and anything
    // lying on top are in the picture. The area is first moved to root coordinates: with the
    // window at (100, 50), an area at (10, 20) is read from (110, 70).
    XTranslateCoordinates(display, window, root, area.getX(), area.getY(), &x, &y, &child);
    XImage* shot = XGetImage(display, root, x, y, unsigned(area.getWidth()), unsigned(area.getHeight()), AllPlanes,
                             ZPixmap);
    if (shot == nullptr)
        return {};
    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    // Takes each pixel as 0xRRGGBB, the usual layout of a 24-bit visual, and sets the alpha
    // itself: 0x203040 becomes 0xFF203040.
    for (int py = 0; py < area.getHeight(); ++py)
        for (int px = 0; px < area.getWidth(); ++px)
            image.setPixelAt(px, py, juce::Colour(juce::uint32(0xFF000000u | XGetPixel(shot, px, py))));
    XDestroyImage(shot);
    return image;
}

int XServerProbe::differentColours(unsigned long window, juce::Rectangle<int> area)
{
    const juce::Image image = grab(window, area);
    std::set<juce::uint32> seen;
    // Counting stops at 1000, so that result means "1000 or more". A failed grab has no pixels and
    // gives 0.
    for (int py = 0; py < image.getHeight(); ++py)
        for (int px = 0; px < image.getWidth() && seen.size() < 1000; ++px)
            seen.insert(image.getPixelAt(px, py).getARGB());
    return int(seen.size());
}

juce::Colour XServerProbe::pixelAt(unsigned long window, int x, int y)
{
    const juce::Image image = grab(window, {x, y, 1, 1});
    // A failed grab gives transparent black, which differs from a black pixel on screen because
    // grabbed pixels are opaque.
    return image.isValid() ? image.getPixelAt(0, 0) : juce::Colour();
}

bool XServerProbe::saveScreenshot(unsigned long window, const std::string& fileName)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return false;
    return saveScreenshot(window, fileName, {0, 0, attributes.width, attributes.height});
}

bool XServerProbe::saveScreenshot(unsigned long window, const std::string& fileName, juce::Rectangle<int> area)
{
    const juce::Image image = grab(window, area);
    if (!image.isValid())
        return false;
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(fileName);
    // FileOutputStream appends to an existing file, so an older picture of that name would stay in
    // front of the new one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(image, out);
}

void XServerProbe::movePointer(int screenX, int screenY)
{
    // XTest feeds the event in as if it came from the real device, so the server itself picks the
    // window that receives it.
    XTestFakeMotionEvent(display, DefaultScreen(display), screenX, screenY, CurrentTime);
    XSync(display, False);
}

void XServerProbe::pressButton(int button, bool down)
{
    XTestFakeButtonEvent(display, unsigned(button), down ? True : False, CurrentTime);
    XSync(display, False);
}

void XServerProbe::click(int screenX, int screenY)
{
    // A button event carries no position and lands where the pointer is, so the move has to come
    // first.
    movePointer(screenX, screenY);
    pressButton(1, true);
    pressButton(1, false);
}

namespace
{
// Presses and releases one key, with Shift held around it on request. A symbol that the keyboard
// layout has on no key gives code 0 and sends nothing, not even the Shift.
void fakeKey(::Display* display, KeySym symbol, bool shifted)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (code == 0)
        return;
    if (shifted)
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
}
}

void XServerProbe::typeText(const std::string& text)
{
    for (const char c : text)
    {
        // A Latin-1 character has the same number as its keysym, so letters and digits are cast
        // directly: 'A' is 0x41 in both.
        const KeySym symbol = c == ' ' ? XK_space : c == '-' ? XK_minus : c == '.' ? XK_period : c == ',' ? XK_comma
                              : c == '%' ? XK_percent : c == '+' ? XK_plus : KeySym(static_cast<unsigned char>(c));
        // 'a' and 'A' give the same key code. The unshifted symbol of that key is 'a', so 'a' is
        // typed plainly and 'A' with Shift.
        const KeyCode code = XKeysymToKeycode(display, symbol);
        // A symbol that is not the first on its key comes with Shift (upper case, %, +).
        const bool shifted = code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
        fakeKey(display, symbol, shifted);
    }
}

void XServerProbe::pressKey(const char* keysymName)
{
    // Shift is never added, so the name should be one the key gives unshifted. An unknown name
    // finds no key and sends nothing.
    fakeKey(display, XStringToKeysym(keysymName), false);
}

void XServerProbe::holdKey(const char* keysymName, bool down)
{
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysymName));
    // The server keeps the key down until it is told otherwise, so each press needs a matching
    // release or it alters later clicks and keys.
    if (code != 0)
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

unsigned long XServerProbe::focusWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

std::string XServerProbe::describeFocus()
{
    const unsigned long focus = focusWindow();
    // The values 0 and 1 are not windows, so they are answered here and never reach the queries
    // below.
    if (focus <= 1)
        return focus == 0 ? "the X focus is on no window" : "the X focus is on the pointer root";
    std::string out = "the X focus is on";
    // Climbs from the focus window through its ancestors, each adding its id, the details it has
    // and " <", so the text reads from the innermost window outwards.
    for (unsigned long w = focus; w != 0; w = parentOf(w))
    {
        char text[32];
        std::snprintf(text, sizeof(text), " 0x%lx", w);
        out += text;
        char* name = nullptr;
        if (XFetchName(display, w, &name) != 0 && name != nullptr)
        {
            out += std::string(" \"") + name + "\"";
            XFree(name);
        }
        // Xlib allocates the name and the class separately, and either may be null, so each is
        // tested and freed by itself.
        XClassHint hint{};
        if (XGetClassHint(display, w, &hint) != 0)
        {
            out += std::string(" (") + (hint.res_class != nullptr ? hint.res_class : "") + ")";
            if (hint.res_name != nullptr)
                XFree(hint.res_name);
            if (hint.res_class != nullptr)
                XFree(hint.res_class);
        }
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, w, &a) != 0)
            out += std::string(a.map_state == IsViewable ? " viewable" : " unmapped")
                   + (a.override_redirect ? " override-redirect" : "");
        out += " <";
    }
    return out + " root";
}

bool XServerProbe::isWithin(unsigned long window, unsigned long ancestor)
{
    // Each step asks the server for one parent. A window of 0 skips the loop and is within
    // nothing.
    for (unsigned long w = window; w != 0; w = parentOf(w))
        if (w == ancestor)
            return true;
    return false;
}

juce::Point<int> XServerProbe::screenOrigin(unsigned long window)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

std::vector<unsigned long> XServerProbe::viewableTopLevels()
{
    XSync(display, False);
    std::vector<unsigned long> shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return shown;
    // XQueryTree lists children from the bottom of the stack to the top, so the last window
    // returned is the topmost one.
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            shown.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

unsigned long XServerProbe::ownerOf(unsigned long window)
{
    int clientCount = 0;
    XResClient* clients = nullptr;
    if (window == 0 || XResQueryClients(display, &clientCount, &clients) == 0)
        return 0;
    unsigned long owner = 0;
    // The server gives each client a range of ids: the base marks the client and the mask covers
    // the bits it may number freely. With mask 0x1FFFFF, window 0x400003 reduces to 0x400000 and
    // belongs to the client with that base.
    for (int c = 0; c < clientCount; ++c)
        if ((window & ~clients[c].resource_mask) == clients[c].resource_base)
            owner = clients[c].resource_base;
    XFree(clients);
    return owner;
}

juce::Rectangle<int> XServerProbe::embeddedWindowSize(unsigned long window)
{
    // An embedded window is told apart by its owner: what the host made shares this resource base,
    // and what a plug-in made over its own connection does not.
    const unsigned long host = ownerOf(window);
    std::vector<Window> pending{window};
    while (!pending.empty())
    {
        // The newest entry is taken first, so the search goes deep before wide and tries the
        // topmost child before its siblings. A window that has vanished meanwhile fails the query
        // and is passed over.
        const Window at = pending.back();
        pending.pop_back();
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, at, &root, &parent, &children, &count) == 0)
            continue;
        for (unsigned i = 0; i < count; ++i)
            pending.push_back(children[i]);
        if (children != nullptr)
            XFree(children);
        XWindowAttributes attributes{};
        if (at != window && ownerOf(at) != host && XGetWindowAttributes(display, at, &attributes) != 0)
            return {attributes.width, attributes.height};
    }
    return {};
}

XServerProbe::Resources XServerProbe::serverResources(unsigned long exceptOwnerOf)
{
    Resources total;
    // Without a window this is 0 and no client is left out. The probe is a client too, so windows
    // from createTopLevel are in the sum unless one of them is passed here.
    const unsigned long excluded = ownerOf(exceptOwnerOf);
    XSync(display, False);
    // The extension names resource types by atom, so the two wanted types are looked up once and
    // compared by number.
    const Atom windowAtom = XInternAtom(display, "WINDOW", False);
    const Atom colormapAtom = XInternAtom(display, "COLORMAP", False);
    int clientCount = 0;
    XResClient* clients = nullptr;
    if (XResQueryClients(display, &clientCount, &clients) == 0)
        return total;
    for (int c = 0; c < clientCount; ++c)
    {
        if (excluded != 0 && clients[c].resource_base == excluded)
            continue;
        int typeCount = 0;
        XResType* types = nullptr;
        // A client may disconnect after the list was made; it is then skipped and the others still
        // count.
        if (XResQueryClientResources(display, clients[c].resource_base, &typeCount, &types) == 0)
            continue;
        for (int t = 0; t < typeCount; ++t)
        {
            if (types[t].resource_type == windowAtom)
                total.windows += types[t].count;
            else if (types[t].resource_type == colormapAtom)
                total.colormaps += types[t].count;
        }
        XFree(types);
    }
    XFree(clients);
    return total;
}

long residentKiB()
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory in quarantine: resident memory says nothing there.
    return 0;
#endif
    // The first two numbers are the total and resident sizes in pages. With pages of 4096 bytes,
    // 2500 resident pages give 2500 * 4 = 10000 KiB. If the file cannot be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
}
