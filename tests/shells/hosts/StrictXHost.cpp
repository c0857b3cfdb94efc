// A host as strict about X errors as Xlib's default: it sets no error handler, so any X error on any
// connection of the process ends it with status 1. It opens and closes a module's editor in a window of
// its own, checks the editor's pixels each time, moves the keyboard focus into the editor and out, and
// either closes politely or destroys its window before it closes the editor, or embeds as a socket does.
// Usage: zv_strict_x_host vst2|vst3 <module .so> <cycles> polite|destroy-first|socket [wm-atoms] [play]; with
// socket the editor goes into a socket window that watches what it embeds (SocketHost); with wm-atoms
// the host first makes the atoms a window manager makes, as in a desktop session; with play it processes audio
// before each open and, on a thread of its own at the pace of a device, while the editor is open. Status 0 when
// all went.
// ZV_HOST_SCREENSHOT=<file.ppm> keeps a picture of the first cycle's editor (for a look by hand).
#include "platform/vst2/ZvVst2Abi.h"
#include "tests/shells/hosts/RawVst3Host.h"

#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
// One editor, whatever the format.
class Editor
{
public:
    virtual ~Editor() = default;
    virtual bool ok() const = 0;
    virtual rawhost::Frame::Size size() = 0;
    virtual bool open(Window parent) = 0;
    virtual void idle() {}
    virtual void close() = 0;
    // Processes `blocks` blocks of a sine (the instance resumed on the first call, on the host's thread); false
    // when it cannot.
    virtual bool play(int blocks) = 0;
};

std::intptr_t vst2HostCallback(Zv::Vst2::Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    using namespace Zv::Vst2::HostOpcode;
    if (opcode == version)
        return Zv::Vst2::kVstVersion;
    return opcode == sizeWindow ? 1 : 0;
}

class Vst2Editor final : public Editor
{
public:
    explicit Vst2Editor(const char* path) : module(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        using Entry = Zv::Vst2::Effect* (*)(Zv::Vst2::HostCallback);
        auto entry = module == nullptr ? nullptr : reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
        fx = entry == nullptr ? nullptr : entry(&vst2HostCallback);
        if (fx == nullptr)
            return;
        using namespace Zv::Vst2::EffectOpcode;
        call(Zv::Vst2::EffectOpcode::open);
        call(setSampleRate, 0, 0, nullptr, 48000.0f);
        call(setBlockSize, 0, 512);
        call(mainsChanged, 0, 1);
    }
    ~Vst2Editor() override
    {
        if (fx != nullptr)
        {
            call(Zv::Vst2::EffectOpcode::mainsChanged, 0, 0);
            call(Zv::Vst2::EffectOpcode::close);
        }
        if (module != nullptr)
            dlclose(module);
    }
    bool ok() const override { return fx != nullptr; }
    rawhost::Frame::Size size() override
    {
        Zv::Vst2::Rect* rect = nullptr;
        if (call(Zv::Vst2::EffectOpcode::editGetRect, 0, 0, &rect) != 1 || rect == nullptr)
            return {};
        return {rect->right - rect->left, rect->bottom - rect->top};
    }
    bool open(Window parent) override
    {
        return call(Zv::Vst2::EffectOpcode::editOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1;
    }
    void idle() override { call(Zv::Vst2::EffectOpcode::editIdle); }
    void close() override { call(Zv::Vst2::EffectOpcode::editClose); }
    bool play(int blocks) override
    {
        if (fx->processReplacing == nullptr)
            return false;
        constexpr int kFrames = 512;
        std::vector<float> in(2 * kFrames), out(2 * kFrames);
        float* inputs[2] = {in.data(), in.data() + kFrames};
        float* outputs[2] = {out.data(), out.data() + kFrames};
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < kFrames; ++i)
                in[std::size_t(i)] = in[std::size_t(i + kFrames)] = 0.5f * std::sin(0.05f * float(block * kFrames + i));
            fx->processReplacing(fx, inputs, outputs, kFrames);
        }
        return true;
    }

private:
    std::intptr_t call(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                       float opt = 0.0f)
    {
        return fx->dispatcher(fx, opcode, index, value, ptr, opt);
    }
    void* module;
    Zv::Vst2::Effect* fx = nullptr;
};

class Vst3Editor final : public Editor
{
public:
    explicit Vst3Editor(const char* path) : instance(path, &context) {}
    ~Vst3Editor() override
    {
        close();
        instance.unload();
    }
    bool ok() const override { return instance.ok(); }
    rawhost::Frame::Size size() override
    {
        if (!makeView())
            return {};
        ViewRect rect;
        if (view->getSize(&rect) != kResultOk)
            return {};
        return {rect.getWidth(), rect.getHeight()};
    }
    bool open(Window parent) override
    {
        return makeView()
               && view->attached(reinterpret_cast<void*>(parent), kPlatformTypeX11EmbedWindowID) == kResultOk;
    }
    void close() override
    {
        if (view == nullptr)
            return;
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }
    bool play(int blocks) override { return (active || (active = instance.activate(true))) && instance.play(blocks); }

private:
    bool makeView()
    {
        if (view == nullptr && (view = instance.createView()) != nullptr)
            view->setFrame(&frame);
        return view != nullptr;
    }
    rawhost::HostContext context;
    rawhost::Frame frame;
    rawhost::Instance instance;
    IPlugView* view = nullptr;
    bool active = false;
};

// An embedder as a GTK host's socket: a window inside the host's window that watches the window the plug-in
// puts into it (structure and properties, never deselected) and holds a record of it until it reads that
// window's DestroyNotify. The host drops its window, socket and all, at once after the editor's close. Events
// for a window whose socket has gone are ignored, but a window met again in a new socket while the host still
// holds its record from a freed one is taken over in a broken state (GTK's warnings): each such embed counts.
class SocketHost
{
public:
    explicit SocketHost(rawhost::XHost& x) : x(x)
    {
        x.watcher = [this](const XEvent& event) { seen(event); };
    }
    ~SocketHost() { x.watcher = nullptr; }

    // A socket filling `parent`, mapped.
    Window socketIn(Window parent, rawhost::Frame::Size size)
    {
        socket = XCreateSimpleWindow(x.get(), parent, 0, 0, unsigned(size.width), unsigned(size.height), 0, 0, 0);
        XSelectInput(x.get(), socket, SubstructureNotifyMask);
        XMapWindow(x.get(), socket);
        XSync(x.get(), False);
        return socket;
    }
    // After the editor's open: the socket's child is the plug window, watched from now on.
    void embed()
    {
        const Window plug = x.firstChild(socket);
        if (plug == 0)
            return;
        if (const auto held = plugs.find(plug); held != plugs.end() && !held->second && count++ == 0)
            std::fprintf(stderr, "the plug-in's window 0x%lx met again in a new socket\n", plug);
        plugs[plug] = true;
        XSelectInput(x.get(), plug, StructureNotifyMask | PropertyChangeMask);
    }
    // The host's window has gone with the socket.
    void socketGone()
    {
        for (auto& [plug, alive] : plugs)
            alive = false;
        socket = 0;
    }
    int faults() const { return count; }

private:
    void seen(const XEvent& event)
    {
        if (event.type == DestroyNotify)
            plugs.erase(event.xdestroywindow.window);
    }

    rawhost::XHost& x;
    Window socket = 0;
    std::map<Window, bool> plugs;
    int count = 0;
};

// One round of the host's loop: the editor's idle, the host's own events, a wait of at most 10 ms.
void round(rawhost::XHost& x, Editor& editor)
{
    editor.idle();
    x.drain();
    pollfd p{ConnectionNumber(x.get()), POLLIN, 0};
    ::poll(&p, 1, 10);
}

// At most 30 s: a round ends early on every event of the host's connection.
bool pumpUntil(rawhost::XHost& x, Editor& editor, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (done())
            return true;
        round(x, editor);
    }
    return done();
}
}

// Blocks on a thread of its own, one every 10 ms as a device would ask for them, until the object goes.
class AudioThread
{
public:
    explicit AudioThread(Editor& editor)
        : thread([this, &editor] {
              while (!stop.load())
              {
                  failed = failed || !editor.play(1);
                  ++blocks;
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~AudioThread() { finish(); }
    int played() const { return blocks.load(); }
    // Stops and joins the thread; false when a block failed.
    bool finish()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
        return !failed;
    }

private:
    bool failed = false;
    std::atomic<int> blocks{0};
    std::atomic<bool> stop{false};
    std::thread thread;
};

bool hasOption(int argc, char** argv, const char* option)
{
    for (int i = 5; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 7)
        return 64;
    const bool destroyFirst = std::strcmp(argv[4], "destroy-first") == 0;
    const bool playing = hasOption(argc, argv, "play");
    const int cycles = std::atoi(argv[3]);
    // As the toolkits of real hosts do, before any connection.
    XInitThreads();
    rawhost::XHost x;
    if (!x.isOpen())
        return 2;
    if (hasOption(argc, argv, "wm-atoms"))
        for (const char* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                 "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
            XInternAtom(x.get(), name, False);
    std::unique_ptr<Editor> editor;
    if (std::strcmp(argv[1], "vst3") == 0)
        editor = std::make_unique<Vst3Editor>(argv[2]);
    else
        editor = std::make_unique<Vst2Editor>(argv[2]);
    if (!editor->ok())
    {
        std::fprintf(stderr, "cannot load %s\n", argv[2]);
        return 2;
    }
    const rawhost::Frame::Size size = editor->size();
    if (size.width < 200 || size.height < 200)
    {
        std::fprintf(stderr, "the editor's size is %dx%d\n", size.width, size.height);
        return 3;
    }
    std::unique_ptr<SocketHost> sockets;
    if (std::strcmp(argv[4], "socket") == 0)
        sockets = std::make_unique<SocketHost>(x);
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        if (playing && !editor->play(20))
        {
            std::fprintf(stderr, "cycle %d: the instance did not play\n", cycle);
            return 5;
        }
        std::unique_ptr<AudioThread> audio;
        const Window parent = x.createTopLevel(size.width, size.height);
        if (!editor->open(sockets != nullptr ? sockets->socketIn(parent, size) : parent))
        {
            std::fprintf(stderr, "cycle %d: the editor did not open\n", cycle);
            return 3;
        }
        if (sockets != nullptr)
            sockets->embed();
        const bool shown = pumpUntil(x, *editor, [&] {
            return x.differentColours(parent, 0, 0, size.width, size.height) > 16
                   && x.differentColours(parent, size.width - 200, size.height - 200, 200, 200) > 2;
        });
        if (!shown)
        {
            std::fprintf(stderr, "cycle %d: the editor's pixels did not arrive\n", cycle);
            return 4;
        }
        if (playing)
        {
            audio = std::make_unique<AudioThread>(*editor);
            if (!pumpUntil(x, *editor, [&] { return audio->played() >= 20; }))
            {
                std::fprintf(stderr, "cycle %d: the audio thread did not play 20 blocks\n", cycle);
                return 5;
            }
        }
        if (const char* shot = std::getenv("ZV_HOST_SCREENSHOT"); shot != nullptr && cycle == 0)
            x.saveScreenshot(parent, size.width, size.height, shot);
        // The keyboard focus into the editor's window and out again, then into it once more.
        if (const Window plugIn = x.firstChild(sockets != nullptr ? x.firstChild(parent) : parent); plugIn != 0)
        {
            XSetInputFocus(x.get(), plugIn, RevertToParent, CurrentTime);
            round(x, *editor);
            XSetInputFocus(x.get(), PointerRoot, RevertToPointerRoot, CurrentTime);
            round(x, *editor);
            XSetInputFocus(x.get(), plugIn, RevertToParent, CurrentTime);
            round(x, *editor);
        }
        if (destroyFirst)
        {
            // The host's window goes first, with the focus in the editor; the host's loop goes on a little.
            XDestroyWindow(x.get(), parent);
            XSync(x.get(), False);
            for (int i = 0; i < 3; ++i)
                round(x, *editor);
            editor->close();
        }
        else
        {
            editor->close();
            XDestroyWindow(x.get(), parent);
            XSync(x.get(), False);
            if (sockets != nullptr)
                sockets->socketGone();
        }
        for (int i = 0; i < 3; ++i)
            round(x, *editor);
        if (audio != nullptr && !audio->finish())
        {
            std::fprintf(stderr, "cycle %d: the instance did not play while its editor was open\n", cycle);
            return 5;
        }
    }
    editor.reset();
    if (sockets != nullptr && sockets->faults() > 0)
    {
        std::fprintf(stderr, "windows met again after their socket had gone: %d\n", sockets->faults());
        return 6;
    }
    return 0;
}
