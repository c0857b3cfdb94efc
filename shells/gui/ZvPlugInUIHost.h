#pragma once

// The default editor host: keeps the attached editor (not owned) and the host window's size; attaching runs
// the editor's first initialisation. The shell's view derives from it.
//
// Threads: message thread only.

#include "core/framework/IZvPlugInUIHost.h"

class ZvPlugInUIHost : public IZvPlugInUIHost
{
public:
    ZvPlugInUIHost() = default;
    ZvPlugInUIHost(const ZvPlugInUIHost&) = delete;
    ZvPlugInUIHost& operator=(const ZvPlugInUIHost&) = delete;
    // Message thread: detaches a still attached editor.
    ~ZvPlugInUIHost() override;

    void setHostViewSize(std::int32_t width, std::int32_t height) override;
    ZvUISize getHostViewSize() const override { return hostViewSize; }
    // Message thread: SetHost(this); the first time Initialize, the stored preferences, RefreshAllParameters.
    void setPlugInUI(IZvPlugInUI* editor, void* context, bool flag) override;
    void removePlugInUI() override;
    IZvPlugInUI* getPlugInUI() const override { return attached; }
    bool setUIBounds(const ZvUIRect&) override { return false; }
    void parameterChangedByUI(int, double) override {}
    void setLeftInset(std::int32_t) override {}

private:
    IZvPlugInUI* attached = nullptr;
    ZvUISize hostViewSize{32767, 32767};
};
