#pragma once

// Base of a VST2 editor: the effect it belongs to and the host's parent window while open (an X11 Window
// id on Linux). The effect's dispatcher routes the editor opcodes here.
// Threads: the host's UI thread.

#include "platform/vst2/ZvVst2Abi.h"

namespace Zv::Vst2
{
class ZvVst2Effect;

class ZvVst2Editor
{
public:
    explicit ZvVst2Editor(ZvVst2Effect* effect) : effect(effect) {}
    virtual ~ZvVst2Editor() = default;

    // The editor's size; false when it has none.
    virtual bool getRect(Rect** rect)
    {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* parent)
    {
        systemWindow = parent;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(std::int32_t, std::intptr_t, float) { return false; }
    virtual bool onKeyUp(std::int32_t, std::intptr_t, float) { return false; }
    virtual bool setKnobMode(std::intptr_t) { return false; }

    ZvVst2Effect* getEffect() const { return effect; }

protected:
    ZvVst2Effect* effect;
    void* systemWindow = nullptr;
};
}
