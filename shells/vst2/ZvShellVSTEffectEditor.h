#pragma once

// The VST2 editor: reports the view's size, opens it as a child of the host's X11 window, closes it, and
// carries out the view's size requests through the host (a refused request changes nothing of the host's
// window; the next idle call places the editor's own window). It owns the glue, and the glue the view.
//
// Threads: the host's UI thread, inside the dispatcher (under the module's UI lock); resize requests also
// from the module's message thread, under the same lock.

#include "platform/vst2/ZvVst2Editor.h"

#include <memory>

class ZvShellVSTEffectBase;
class ZvShell_VST_GUI;
class ZvShell_ViewComponent;

class ZvShellVSTEffectEditor final : public Zv::Vst2::ZvVst2Editor
{
public:
    explicit ZvShellVSTEffectEditor(ZvShellVSTEffectBase* shell);
    // Closes when open; the glue goes and with it the view.
    ~ZvShellVSTEffectEditor() override;

    // Creates the view when there is none; {0, 0, height, width}.
    bool getRect(Zv::Vst2::Rect** rect) override;
    // `parent` is the host's X11 window id.
    bool open(void* parent) override;
    void close() override;
    void idle() override;

    // The glue's request for a new window size.
    void placeChildWindow(int width, int height);
    // The host changed a parameter outside the editor.
    void parameterChangedByHost(int index);

    ZvShell_ViewComponent* getView() const;
    bool isResizePending() const { return resizePending; }

private:
    ZvShellVSTEffectBase* shell;
    std::unique_ptr<ZvShell_VST_GUI> glue;
    Zv::Vst2::Rect rectangle{};
    bool resizePending = false;
    int lastWidth = 0;
    int lastHeight = 0;
};
