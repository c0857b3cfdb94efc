/*
 * Lets a test drive a widget by calling its mouse handlers directly and then inspect what it sent,
 * which menu it opened and what it painted. Nothing here waits for a message loop: the menu
 * answers inside show, and painting goes straight into an image.
 */
#pragma once

// Fakes for the widget-based display tests: a parameter controller that records values and gestures, a
// menu presenter that answers a scripted id, and constructed mouse events.

#include "DisplayTestSupport.h"

#include "core/framework/IZvParameterController.h"
#include "widgets/base/ZvMenuPresenter.h"
#include "widgets/base/ZvWidget.h"

#include <string>
#include <vector>

namespace displaytest
{
class RecordingController : public IZvParameterController
{
public:
    void updateCoefficients() override {}
    void addWidget(ZvWidget*) override {}
    void removeWidget(ZvWidget*) override {}
    void setMode(int m) override { mode = m; }
    int getMode() const override { return mode; }
    bool handleParameterMouseDown(std::uint32_t, const juce::MouseEvent&) override { return false; }
    // Values and gestures go to separate lists, so their order relative to each other is not kept.
    // Nothing is stored for reading back: getParameterValue returns 0.0 whatever was set.
    void setParameterValue(std::uint32_t id, double value) override { values.push_back({ id, value }); }
    double getParameterValue(std::uint32_t) override { return 0.0; }
    void beginParameterGesture(std::uint32_t id) override { events.push_back("begin " + std::to_string(id)); }
    void endParameterGesture(std::uint32_t id) override { events.push_back("end " + std::to_string(id)); }
    void restorePreset(const ZvGenericPreset&) override {}
    void loadPreset(const ZvGenericPreset&, bool) override {}
    ZvGenericPreset* capturePreset() override { return nullptr; }
    ZvGenericPreset* getFactoryDefaultPreset() override { return nullptr; }
    ZvGenericPreset* adaptPreset(const ZvGenericPreset&) override { return nullptr; }
    void setFactoryDefault() override {}
    const std::set<std::uint32_t>* getCompareExcludedIds() const override { return nullptr; }
    void reservedPresetOperation() override {}

    int mode = 0;
    std::vector<std::pair<std::uint32_t, double>> values;
    std::vector<std::string> events;
};

// Installed for the life of the object: answers every menu with `answer` at once and keeps the last menu.
class ScriptedMenu : public ZvMenuPresenter
{
public:
    // The destructor clears the presenter instead of restoring an earlier one, so two of these
    // must not overlap.
    explicit ScriptedMenu(int result) : answer(result) { ZvMenuPresenter::set(this); }
    ~ScriptedMenu() override { ZvMenuPresenter::set(nullptr); }
    void show(const juce::PopupMenu& menu, juce::Component*, int initial, std::function<void(int)> done) override
    {
        ++shown;
        initialId = initial;
        items.clear();
        // The iterator does not enter submenus by default, so only top-level items are kept.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.push_back(it.getItem());
        // Runs before show returns, with the item list already filled for the callback to inspect.
        done(answer);
    }
    // The pointer refers into items and is valid only until the next show.
    const juce::PopupMenu::Item* item(int id) const
    {
        for (const auto& i : items)
            if (i.itemID == id)
                return &i;
        return nullptr;
    }

    int answer;
    int shown = 0;
    int initialId = -1;
    std::vector<juce::PopupMenu::Item> items;
};

// Coordinates are relative to the component. A negative down.x means the press was at the current
// point; a drag must pass its press point. The event counts as a single click and reports no
// dragging.
inline juce::MouseEvent mouseAt(juce::Component& c, float x, float y, juce::ModifierKeys mods = {},
                                juce::Point<float> down = { -1.0f, -1.0f })
{
    const juce::Point<float> p(x, y);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &c, &c, juce::Time::getCurrentTime(), down.x < 0 ? p : down,
                            juce::Time::getCurrentTime(), 1, false);
}

inline juce::Image paintWidget(juce::Component& c)
{
    // An image needs at least one pixel each way. It starts transparent, so alpha 0 marks pixels
    // the widget left untouched.
    juce::Image image(juce::Image::ARGB, std::max(1, c.getWidth()), std::max(1, c.getHeight()), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    return image;
}
}
