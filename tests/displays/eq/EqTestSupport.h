#pragma once

// A bound EQ display with a recording controller, scripted key state and modifiers, and event helpers.

#include "../WidgetTestSupport.h"

#include "displays/eq/ZvTransferFunctionWidget.h"

#include <map>
#include <memory>
#include <vector>
#include <set>

namespace eqtest
{
inline const int32_t kColours[8][4] = {{255, 80, 80, 255},  {80, 255, 80, 255},  {80, 160, 255, 255},
                                       {255, 220, 60, 255}, {220, 90, 255, 255}, {60, 230, 230, 255},
                                       {255, 150, 40, 255}, {200, 200, 200, 255}};

// Letters held for the display's modifier words; restored at destruction.
struct Keys
{
    std::set<int> down;
    juce::ModifierKeys realtime;
    Keys()
    {
        ZvTransferFunctionWidget::setKeyStateSource([this](int code) { return down.count(code) != 0; });
        ZvTransferFunctionWidget::setModifierSource([this] { return realtime; });
    }
    ~Keys()
    {
        ZvTransferFunctionWidget::setKeyStateSource({});
        ZvTransferFunctionWidget::setModifierSource({});
    }
};

// Id of slot s: 1000 + s.
inline uint32_t idOf(unsigned slot) { return 1000u + slot; }

class EqFixture : public displaytest::GuiTest
{
protected:
    void SetUp() override
    {
        ZvTransferFunctionWidget::autoEnableBands() = true;
        ZvTransferFunctionWidget::trainingWheels() = true;
        ZvTransferFunctionWidget::requireModForBandwidthWheel() = true;
    }

    // n bands bound to ids 1000 + slot; every band enabled, bell, 1 kHz apart in octaves, 0 dB, 1 octave.
    std::unique_ptr<ZvTransferFunctionWidget> make(int n, uint32_t extraBits = 0, bool bindAll = true)
    {
        // One colour row per band (the display reads n rows).
        std::unique_ptr<int32_t[][4]> rows(new int32_t[static_cast<size_t>(std::max(n, 1))][4]);
        for (int b = 0; b < n; ++b)
            for (int k = 0; k < 4; ++k)
                rows[b][k] = kColours[b % 8][k];
        auto w = std::make_unique<ZvTransferFunctionWidget>(static_cast<uint32_t>(n) | extraBits, rows.get());
        w->setBounds(0, 0, 600, 300);
        if (bindAll)
        {
            for (int s = 0; s < w->getSlotCount(); ++s)
                w->SetParameterID(static_cast<unsigned>(s), idOf(static_cast<unsigned>(s)));
            w->SetParameterController(&controller);
            for (int s = 0; s < w->getSlotCount(); ++s)
                w->SetDefaultValue(0.0, static_cast<unsigned>(s));
        }
        return w;
    }

    // Host values (notify false) for band b.
    static void setBand(ZvTransferFunctionWidget& w, int b, double enable, double db, double hz, double bw, double type)
    {
        const auto s = static_cast<unsigned>(5 * b);
        w.SetParameterValue(s + 0, enable, false);
        w.SetParameterValue(s + 1, db, false);
        w.SetParameterValue(s + 2, hz, false);
        w.SetParameterValue(s + 3, bw, false);
        w.SetParameterValue(s + 4, type, false);
    }

    // Last value the controller received for a slot, or NaN.
    double sent(unsigned slot) const
    {
        for (auto it = controller.values.rbegin(); it != controller.values.rend(); ++it)
            if (it->first == idOf(slot))
                return it->second;
        return std::nan("");
    }
    int sentCount(unsigned slot) const
    {
        int n = 0;
        for (const auto& v : controller.values)
            n += v.first == idOf(slot) ? 1 : 0;
        return n;
    }
    // Begin minus end events per id must be zero and never negative.
    bool gesturesBalanced() const
    {
        std::map<std::string, int> open;
        for (const auto& e : controller.events)
        {
            const auto space = e.find(' ');
            auto& count = open[e.substr(space + 1)];
            count += e.rfind("begin", 0) == 0 ? 1 : -1;
            if (count < 0)
                return false;
        }
        for (const auto& [id, count] : open)
            if (count != 0)
                return false;
        return true;
    }
    int begins(unsigned slot) const
    {
        int n = 0;
        for (const auto& e : controller.events)
            n += e == "begin " + std::to_string(idOf(slot)) ? 1 : 0;
        return n;
    }

    displaytest::RecordingController controller;
    Keys keys;
};

inline juce::MouseEvent at(juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = {},
                           juce::Point<int> down = {-1, -1}, int clicks = 1)
{
    const juce::Point<float> pf = p.toFloat();
    const juce::Point<float> df = down.x < 0 ? pf : down.toFloat();
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pf, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, t, df, t, clicks, pf != df);
}

inline juce::Point<int> handleOf(const ZvTransferFunctionWidget& w, int b)
{
    return {w.getBand(b).x, w.getBand(b).y};
}
} // namespace eqtest
