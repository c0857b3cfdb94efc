#pragma once

// A VST3 host as small as the hosts that embed editors with plain X calls: it loads a module with dlopen,
// makes one instance over the interface headers only, and offers a frame and a run loop that keep one entry
// per registration and remove one per call. No toolkit in it.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <X11/Xlib.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace rawhost
{
// A run loop as the hosts keep one: an entry per registration (each holds a reference), one entry less per
// unregister call.
class CountingRunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    // Waits up to `timeoutMs` for a registered descriptor and calls the handlers of those that are ready;
    // every timer fires once per call.
    void runOnce(int timeoutMs);
    // Entries left: descriptors (one per entry) and timers.
    std::vector<int> descriptors() const;
    std::size_t timerCount() const { return timers.size(); }

    // From now on registrations are counted as made during teardown.
    bool tearingDown = false;
    int registrationsDuringTeardown = 0;

private:
    std::vector<std::pair<int, Steinberg::Linux::IEventHandler*>> entries;
    std::vector<Steinberg::Linux::ITimerHandler*> timers;
};

// The host's context: its name, and its run loop when given one.
class HostContext final : public Steinberg::Vst::IHostApplication
{
public:
    explicit HostContext(Steinberg::Linux::IRunLoop* loop = nullptr) : loop(loop) {}
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

private:
    Steinberg::Linux::IRunLoop* loop;
};

// The editor's frame: records every size asked (from any thread); offers `loop` when given one.
class Frame final : public Steinberg::IPlugFrame
{
public:
    explicit Frame(Steinberg::Linux::IRunLoop* loop = nullptr) : loop(loop) {}
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1000; }
    Steinberg::uint32 PLUGIN_API release() override { return 1000; }

    struct Size
    {
        int width = 0, height = 0;
        bool operator==(const Size&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << "x" << s.height; }
    };
    std::vector<Size> requests() const;

private:
    Steinberg::Linux::IRunLoop* loop;
    mutable std::mutex lock;
    std::vector<Size> asked;
};

// A loaded module and one instance of its first audio effect: component, controller, processing set up.
class Instance
{
public:
    // Loads `modulePath` (the .so inside a bundle) and initialises an instance with `context`; check ok().
    Instance(const std::string& modulePath, Steinberg::FUnknown* context);
    ~Instance();
    bool ok() const { return controller != nullptr; }
    const std::string& error() const { return failure; }

    // The controller's editor view (a reference for the caller), or null.
    Steinberg::IPlugView* createView();
    // Message thread: activates the component and starts processing, or stops and deactivates it.
    bool activate(bool on);
    // Audio thread, while active: processes `blocks` blocks of 512 stereo samples of a sine; false when a call
    // fails.
    bool play(int blocks);
    // Terminates and releases the instance; idempotent.
    void close();
    // close, then the module's exit and dlclose; idempotent.
    void unload();

private:
    void* module = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    long long played = 0;
    std::string failure;
};

// The X side of such a host: a connection, mapped top-level windows, what the screen shows.
class XHost
{
public:
    XHost();
    ~XHost();
    bool isOpen() const { return display != nullptr; }
    Display* get() const { return display; }
    // A mapped top-level window of that size, once the server has mapped it.
    Window createTopLevel(int width, int height);
    // The first child window of `window` (an embedded editor), or 0.
    Window firstChild(Window window);
    // The size of `window`, empty when it is gone.
    Frame::Size sizeOf(Window window);
    // The number of distinct pixel values the screen shows in that area of `window` (0 when unreadable).
    int differentColours(Window window, int x, int y, int width, int height);
    // Writes what the screen shows of that area of `window` as a binary PPM; false when it cannot.
    bool saveScreenshot(Window window, int width, int height, const std::string& path);
    // Handles the host's own queued events, each shown to `watcher` first when one is set.
    void drain();
    std::function<void(const XEvent&)> watcher;

private:
    Display* display = nullptr;
};

// The module file inside a bundle folder.
std::string bundleModule(const std::string& bundle);
}
