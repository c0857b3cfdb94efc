#pragma once

#include "core/framework/IZvPlugInUIHost.h"

// An editor host that answers without acting, for views built in tests and the gallery: they override what
// they follow (the editor's left inset, its parameter notices).
class StubPlugInUIHost : public IZvPlugInUIHost
{
public:
    void setHostViewSize(std::int32_t, std::int32_t) override {}
    ZvUISize getHostViewSize() const override { return { 32767, 32767 }; }
    void setPlugInUI(IZvPlugInUI*, void*, bool) override {}
    void removePlugInUI() override {}
    IZvPlugInUI* getPlugInUI() const override { return nullptr; }
    bool setUIBounds(const ZvUIRect&) override { return true; }
    void notifyUIFlag(bool) override {}
    void parameterChangedByUI(int, double) override {}
    void setLeftInset(std::int32_t) override {}
};
