#pragma once

#include "tests/editor/header/HeaderTestSupport.h"

#include "tests/support/StubPlugInUIHost.h"
#include "editor/update/ZvPluginCheckForUpdateService.h"
#include "editor/update/ZvUpdateCheckSettings.h"
#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "tests/editor/update/LoopbackHttpsServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace logotest
{
// A product editor that is a component, with a preference tree or none.
class ComponentEditor : public headertest::TestEditor, public juce::Component
{
public:
    explicit ComponentEditor(IVekPlugIn* p) : TestEditor(p)
    {
        tree.addGroup({ "UI Preferences", { ZvPreferenceItem::makeBool("show_bevels", "Show Bevels", true) } });
        setSize(930, 400);
    }
    bool hasPreferences = true;
    ZvPreferenceTree tree;
    ZvPreferenceTree* GetPreferencesPage() override { return hasPreferences ? &tree : nullptr; }
};

// The shell's view as far as the call-out sees it: the header over a holder with the editor; the left inset
// moves the holder right and widens the view.
class TestView : public juce::Component, public StubPlugInUIHost
{
public:
    explicit TestView(ComponentEditor& e) : editor(e)
    {
        addAndMakeVisible(header);
        addAndMakeVisible(holder);
        holder.addAndMakeVisible(editor);
        layout();
    }
    ~TestView() override { header.setPlugInUI(nullptr, nullptr, -1); }

    void layout()
    {
        setSize(inset + editor.getWidth(), 80 + editor.getHeight());
        header.setBounds(0, 0, getWidth(), 80);
        holder.setBounds(inset, 80, editor.getWidth(), editor.getHeight());
    }

    IZvPlugInUI* getPlugInUI() const override { return &editor; }
    void setLeftInset(std::int32_t width) override
    {
        inset = width;
        layout();
    }

    ComponentEditor& editor;
    ZvShellPlugInViewHeader header;
    juce::Component holder;
    int inset = 0;
};

// A product plug-in, its editor in a view with the header attached.
struct Window
{
    Window() : rig(2), editor(rig.plugIn), view(editor)
    {
        editor.header = &view.header;
        view.header.setPlugInUI(&editor, nullptr, 0);
    }
    grolttest::PlugInRig rig;
    ComponentEditor editor;
    TestView view;
};

// The version-check service answering `reply` from a loopback server for every header attached while it
// lives; an empty reply sets no endpoint (no request, no answer).
class AnsweringServer
{
public:
    AnsweringServer(const std::filesystem::path& folder, const std::string& reply) : server(made(folder))
    {
        if (reply.empty())
            return;
        server.setMode(zvtest::LoopbackHttpsServer::Mode::Reply, reply);
        getShellSettings()->setValue(ZvUpdateCheckSettings::kEndpointKey, juce::String(server.endpoint()));
        ZvUpdateCheckSettings::TestTransport transport;
        transport.certificateFile = server.certificateFile().string();
        ZvUpdateCheckSettings::setTestTransport(transport);
    }
    ~AnsweringServer()
    {
        delete ZvPluginCheckForUpdateService::getInstanceWithoutCreating();
        ZvUpdateCheckSettings::clearTestTransport();
        getShellSettings()->removeValue(ZvUpdateCheckSettings::kEndpointKey);
    }
    // Message thread: waits for the request the header started and delivers its answer.
    static void deliver()
    {
        auto* service = ZvPluginCheckForUpdateService::getInstanceWithoutCreating();
        ASSERT_NE(service, nullptr);
        service->waitForRequestToEnd();
        ASSERT_TRUE(service->hasAnswer());
        headertest::pumpUntil([] { return false; }, 50);
    }

private:
    static const std::filesystem::path& made(const std::filesystem::path& folder)
    {
        std::filesystem::create_directories(folder);
        return folder;
    }
    zvtest::LoopbackHttpsServer server;
};

// A stand-in xdg-open first on PATH that writes its argument count and arguments into a pipe the test reads.
class RecordingXdgOpen
{
public:
    explicit RecordingXdgOpen(const std::filesystem::path& folder)
        : bin(folder / "bin"), fifo(folder / "xdg-open.fifo"),
          path("PATH", (bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")).c_str())
    {
        std::filesystem::create_directories(bin);
        ::mkfifo(fifo.c_str(), 0600);
        {
            std::ofstream script(bin / "xdg-open");
            script << "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                   << fifo.string() << "'\n";
        }
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~RecordingXdgOpen()
    {
        if (reader >= 0)
            ::close(reader);
    }

    // The lines one run wrote (argument count first), or nothing when no run came within `ms`. The pipe is
    // opened afresh afterwards, for the next run.
    std::string next(int ms = 20000)
    {
        std::string text;
        pollfd p{ reader, POLLIN, 0 };
        char buffer[512];
        while (::poll(&p, 1, ms) > 0)
        {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n <= 0)
                break; // the script closed its end
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(reader);
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        return text;
    }

private:
    std::filesystem::path bin, fifo;
    zvtest::ScopedEnv path;
    int reader = -1;
};
}
