/*
 * Plays the host's part for a VST3 module with plain X calls, so that a test can see what the
 * plug-in asks of it. An Instance loads the module, makes and initializes its first effect and
 * hands out editor views. During those calls the plug-in queries the context or the frame for a
 * run loop, and registers handlers that run only when the test calls runOnce(). XHost owns a
 * separate X connection, on which it makes the parent window and reads pixels back from the
 * screen. Teardown runs backwards: views first, then close(), then unload(), since every plug-in
 * object needs the module's code.
 */
#include "tests/shells/hosts/RawVst3Host.h"

#include "tests/shells/hosts/Vst3PlainHost.h"

#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

using namespace Steinberg;

namespace rawhost
{
namespace
{
// A TUID parameter is an array that decays to a pointer, so == would compare addresses instead of
// the identifier's bytes.
bool same(const TUID a, const TUID b) { return FUnknownPrivate::iidEqual(a, b); }
}

// Every call adds an entry with its own reference, even for a handler and descriptor already
// present. Calls made while tearingDown is set still register, but are counted too.
tresult PLUGIN_API CountingRunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    if (tearingDown)
        ++registrationsDuringTeardown;
    handler->addRef();
    entries.emplace_back(fd, handler);
    return kResultTrue;
}

// Takes out the first entry of this handler, whatever its descriptor, so a handler registered
// twice needs two calls. An unknown handler gets kInvalidArgument.
tresult PLUGIN_API CountingRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.second == handler; });
    if (found == entries.end())
        return kInvalidArgument;
    // The entry goes before the release, which may destroy the handler: no entry is left pointing
    // at a dead object.
    entries.erase(found);
    handler->release();
    return kResultTrue;
}

// The interval is ignored: runOnce() fires every timer once per round, so the caller's pace sets
// the rate.
tresult PLUGIN_API CountingRunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval)
{
    if (handler == nullptr)
        return kInvalidArgument;
    if (tearingDown)
        ++registrationsDuringTeardown;
    handler->addRef();
    timers.push_back(handler);
    return kResultTrue;
}

tresult PLUGIN_API CountingRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    const auto found = std::find(timers.begin(), timers.end(), handler);
    if (found == timers.end())
        return kInvalidArgument;
    timers.erase(found);
    handler->release();
    return kResultTrue;
}

tresult PLUGIN_API CountingRunLoop::queryInterface(const TUID iid, void** obj)
{
    if (same(iid, Linux::IRunLoop_iid) || same(iid, FUnknown_iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// One round: waits for the descriptors, calls the handlers of the ready ones, then fires the
// timers. Without descriptors the wait is 0 ms whatever timeoutMs says, so a loop with timers
// alone does not sleep here.
void CountingRunLoop::runOnce(int timeoutMs)
{
    // A snapshot for poll(), since handlers may register or unregister during the calls below. A
    // descriptor whose entry has gone by then matches nothing and is passed over.
    std::vector<pollfd> fds;
    for (const auto& [fd, handler] : entries)
        fds.push_back({fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), fds.empty() ? 0 : timeoutMs);
    for (const pollfd& p : fds)
    {
        // poll() reports POLLHUP and POLLERR unasked; they count as ready so that a handler learns
        // of a closed peer.
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        // A handler may change the entries: each call looks them up again.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].first == p.fd)
                entries[i].second->onFDIsSet(p.fd);
    }
    // An index with the size read anew each time, because a timer that registers another may
    // reallocate the vector and invalidate iterators.
    for (std::size_t i = 0; i < timers.size(); ++i)
        timers[i]->onTimer();
}

std::vector<int> CountingRunLoop::descriptors() const
{
    std::vector<int> fds;
    for (const auto& [fd, handler] : entries)
        fds.push_back(fd);
    return fds;
}

tresult PLUGIN_API HostContext::getName(Vst::String128 name)
{
    const char* text = "Raw Host";
    // Widens one character at a time and stops after copying the terminator: "Raw Host" has 8
    // characters, so the zero lands at index 8, well within the 128.
    for (int i = 0; i < 128; ++i)
        if ((name[i] = Vst::TChar(text[i])) == 0)
            break;
    return kResultOk;
}

// Offers no host-made objects such as messages or attribute lists; the plug-in gets null and
// kNotImplemented.
tresult PLUGIN_API HostContext::createInstance(TUID, TUID, void** obj)
{
    *obj = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API HostContext::queryInterface(const TUID iid, void** obj)
{
    if (same(iid, Vst::IHostApplication_iid) || same(iid, FUnknown_iid))
    {
        *obj = static_cast<Vst::IHostApplication*>(this);
        return kResultOk;
    }
    // The run loop is offered only when the context was given one; otherwise the query fails like
    // that for an unknown interface.
    if (loop != nullptr && same(iid, Linux::IRunLoop_iid))
    {
        *obj = loop;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Only records the requested size: no window is resized and onSize is not called. The plug-in
// still gets kResultTrue, and the test decides what to do with the request.
tresult PLUGIN_API Frame::resizeView(IPlugView*, ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    std::lock_guard<std::mutex> guard(lock);
    asked.push_back({newSize->getWidth(), newSize->getHeight()});
    return kResultTrue;
}

tresult PLUGIN_API Frame::queryInterface(const TUID iid, void** obj)
{
    if (same(iid, IPlugFrame_iid) || same(iid, FUnknown_iid))
    {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (loop != nullptr && same(iid, Linux::IRunLoop_iid))
    {
        *obj = loop;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Returns a copy made under the lock, so the caller can walk it while resizeView() appends more.
std::vector<Frame::Size> Frame::requests() const
{
    std::lock_guard<std::mutex> guard(lock);
    return asked;
}

// Does not throw on failure: it leaves the reason in `failure` and stops, and the destructor
// cleans up whatever had been made by then.
Instance::Instance(const std::string& modulePath, FUnknown* context)
{
    // RTLD_NOW makes an unresolved symbol fail here, with a message from dlerror(), instead of at
    // some later call. RTLD_LOCAL keeps the module's symbols from resolving those of other
    // libraries.
    module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        failure = dlerror();
        return;
    }
    IPluginFactory* factory = plainhost::enterModule(module, failure);
    if (factory == nullptr)
        return;
    component = plainhost::createFirstEffect(factory);
    factory->release();
    if (component == nullptr || component->initialize(context) != kResultOk)
    {
        failure = "no audio effect instance";
        return;
    }
    // This local hides the member of the same name, which activate() fills. Setup has to come
    // before setActive(true), and its 512 samples are the largest block allowed, the size play()
    // uses.
    Vst::IAudioProcessor* processor = nullptr;
    if (component->queryInterface(Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor)) == kResultOk)
    {
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
        processor->setupProcessing(setup);
        processor->release();
    }
    // The controller is asked of the component itself, so an effect with a separate controller
    // class ends here with "no edit controller".
    if (component->queryInterface(Vst::IEditController_iid, reinterpret_cast<void**>(&controller)) != kResultOk)
    {
        controller = nullptr;
        failure = "no edit controller";
    }
}

Instance::~Instance() { unload(); }

// The caller owns the view and must release it before close() or unload().
IPlugView* Instance::createView() { return controller == nullptr ? nullptr : controller->createView("editor"); }

// A non-null processor marks the instance as active, so a repeated call changes nothing and
// returns true. Going off reverses the order of going on: processing stops before the component is
// deactivated.
bool Instance::activate(bool on)
{
    if (component == nullptr)
        return false;
    if (on && processor == nullptr)
    {
        if (component->queryInterface(Vst::IAudioProcessor_iid, reinterpret_cast<void**>(&processor)) != kResultOk)
            return false;
        const bool ok = component->setActive(true) == kResultOk;
        processor->setProcessing(true);
        return ok;
    }
    if (!on && processor != nullptr)
    {
        processor->setProcessing(false);
        component->setActive(false);
        processor->release();
        processor = nullptr;
    }
    return true;
}

// Needs activate(true) first, otherwise returns false. Stops at the first block the plug-in
// refuses.
bool Instance::play(int blocks)
{
    if (processor == nullptr)
        return false;
    constexpr int kFrames = 512;
    std::vector<float> in[2], out[2];
    float* inputs[2];
    float* outputs[2];
    for (int c = 0; c < 2; ++c)
    {
        in[c].resize(kFrames);
        out[c].resize(kFrames);
        inputs[c] = in[c].data();
        outputs[c] = out[c].data();
    }
    Vst::AudioBusBuffers input{}, output{};
    input.numChannels = output.numChannels = 2;
    input.channelBuffers32 = inputs;
    output.channelBuffers32 = outputs;
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = kFrames;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    // `played` outlives the call, so the sine goes on without a jump: with one block played, the
    // next starts at sample 1 * 512 + 0.
    for (int block = 0; block < blocks; ++block, ++played)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kFrames; ++i)
                in[c][std::size_t(i)] = 0.5f * std::sin(0.05f * float(played * kFrames + i));
        if (processor->process(data) != kResultOk)
            return false;
    }
    return true;
}

// Can be called repeatedly, as each pointer is nulled once released. Processing stops first, and
// terminate() comes before the component's last release.
void Instance::close()
{
    activate(false);
    if (controller != nullptr)
    {
        controller->release();
        controller = nullptr;
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
        component = nullptr;
    }
}

// close() must come first: the releases run code inside the module, which dlclose() may unmap.
void Instance::unload()
{
    close();
    if (module == nullptr)
        return;
    if (auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit")))
        moduleExit();
    dlclose(module);
    module = nullptr;
}

namespace
{
// A server that has just lost its last client resets and refuses connections meanwhile (the host before this
// one has just ended): the connection is tried again for up to 5 s.
Display* openDisplay()
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        ::poll(nullptr, 0, 25);
    }
    std::fprintf(stderr, "no connection to the X server %s within 5 s\n", std::getenv("DISPLAY"));
    return nullptr;
}
} // namespace

XHost::XHost() : display(openDisplay()) {}

XHost::~XHost()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

Window XHost::createTopLevel(int width, int height)
{
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                                              unsigned(height), 0, BlackPixel(display, screen),
                                              WhitePixel(display, screen));
    // Selected before mapping; otherwise MapNotify could be missed and the loop below would wait
    // forever.
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    return window;
}

// XQueryTree lists children from bottom to top, so this is the lowest in the stack. 0 means no
// child or a failed query.
Window XHost::firstChild(Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    const Window first = count > 0 ? children[0] : 0;
    if (children != nullptr)
        XFree(children);
    return first;
}

Frame::Size XHost::sizeOf(Window window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {};
    return {attributes.width, attributes.height};
}

// Counts the distinct pixel values in an area given in the window's coordinates. A plain area
// gives 1; 0 means nothing could be read.
int XHost::differentColours(Window window, int x, int y, int width, int height)
{
    // Makes the server process this connection's earlier requests before the picture is taken.
    XSync(display, False);
    const Window root = DefaultRootWindow(display);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, x, y, &rootX, &rootY, &child);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // XGetImage fails if the area leaves the root window, so it is clipped: on a screen 1280 wide,
    // 930 columns from rootX 1000 become 280.
    width = std::min(width, screenWidth - rootX);
    height = std::min(height, screenHeight - rootY);
    if (rootX < 0 || rootY < 0 || width <= 0 || height <= 0)
        return 0;
    XImage* shot = XGetImage(display, root, rootX, rootY, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return 0;
    std::set<unsigned long> seen;
    // Stops collecting at 1000 colours, which is thus the highest result.
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width && seen.size() < 1000; ++px)
            seen.insert(XGetPixel(shot, px, py));
    XDestroyImage(shot);
    return int(seen.size());
}

// Writes a binary PPM of the screen at the window's place. The area is not clipped as in
// differentColours(), so the caller must keep it on the screen.
bool XHost::saveScreenshot(Window window, int width, int height, const std::string& path)
{
    XSync(display, False);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY, &child);
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rootX, rootY, unsigned(width), unsigned(height),
                             AllPlanes, ZPixmap);
    std::FILE* file = shot == nullptr ? nullptr : std::fopen(path.c_str(), "wb");
    if (file != nullptr)
    {
        std::fprintf(file, "P6\n%d %d\n255\n", width, height);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
            {
                const unsigned long pixel = XGetPixel(shot, px, py);
                // Takes the pixel as 0xRRGGBB, as usual on 24-bit TrueColor: 0x206040 becomes 32,
                // 96, 64.
                const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                              static_cast<unsigned char>(pixel >> 8),
                                              static_cast<unsigned char>(pixel)};
                std::fwrite(rgb, 1, 3, file);
            }
        std::fclose(file);
    }
    if (shot != nullptr)
        XDestroyImage(shot);
    return file != nullptr;
}

void XHost::drain()
{
    // XNextEvent blocks on an empty queue, hence the XPending check, which also flushes requests
    // still buffered.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (watcher)
            watcher(event);
    }
}

std::string bundleModule(const std::string& bundle)
{
    const std::filesystem::path path(bundle);
    // The stem drops the bundle's extension: /tmp/Foo.vst3 gives
    // /tmp/Foo.vst3/Contents/x86_64-linux/Foo.so. A trailing slash would leave the stem empty.
    return (path / "Contents" / "x86_64-linux" / path.stem()).string() + ".so";
}
}
