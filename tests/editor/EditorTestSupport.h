/*
 * Lets editor tests read what an editor and its plug-in report as plain text lines. RecordingHost
 * notes calls made on the editor's host, and RecordingParameterHandler notes parameter touches,
 * releases and changes. Each keeps its own list, so the order of calls is known within a list but
 * not between the two. countOf then tells how often a given line occurs.
 */
#pragma once

// Shared pieces of the editor tests: the product plug-in with its environment, a recording editor host and
// a recording parameter handler beside the editor's.

#include "tests/core/product/GroltPlugInRig.h"
#include "tests/widgets/WidgetTestSupport.h"

#include "core/framework/IZvPlugInUIHost.h"
#include "core/framework/VekParameterHandler.h"

#include <string>
#include <vector>

namespace zveditortest
{
using grolttest::PlugInRig;
using zvwidgettest::RecordingController;

class RecordingHost : public IZvPlugInUIHost
{
public:
    std::vector<std::string> calls;
    ZvUISize viewSize{32767, 32767};
    IZvPlugInUI* editor = nullptr;

    void setHostViewSize(std::int32_t w, std::int32_t h) override { viewSize = {w, h}; }
    ZvUISize getHostViewSize() const override { return viewSize; }
    void setPlugInUI(IZvPlugInUI* ui, void*, bool) override { editor = ui; }
    // The pointer is cleared before the editor is told, so anything that asks for the editor
    // during SetHost already gets null. The call is noted even when no editor is set.
    void removePlugInUI() override
    {
        calls.push_back("remove");
        if (auto* ui = editor)
        {
            editor = nullptr;
            ui->SetHost(nullptr);
        }
    }
    IZvPlugInUI* getPlugInUI() const override { return editor; }
    bool setUIBounds(const ZvUIRect& r) override
    {
        calls.push_back("bounds " + std::to_string(r.getWidth()) + "x" + std::to_string(r.getHeight()));
        return true;
    }
    void notifyUIFlag(bool on) override { calls.push_back(std::string("flag ") + (on ? "on" : "off")); }
    void parameterChangedByUI(int index, double value) override
    {
        // The value has three decimals, so 0.5 on index 2 reads "changed 2 0.500".
        calls.push_back("changed " + std::to_string(index) + " " + juce::String(value, 3).toStdString());
    }
    void setLeftInset(std::int32_t) override {}
};

// What the plug-in tells its environment: touches, releases and changes, one line each.
class RecordingParameterHandler : public VekParameterHandler
{
public:
    using VekParameterHandler::VekParameterHandler;
    std::vector<std::string> calls;
    void parameterTouched(int index) override { calls.push_back("touched " + std::to_string(index)); }
    void parameterReleased(int index) override { calls.push_back("released " + std::to_string(index)); }
    // Only the index is kept, so changes to different values give the same line.
    void parameterChanged(int index, double, std::uint8_t) override { calls.push_back("changed " + std::to_string(index)); }
};

// Whole lines have to match: looking for "touched 1" does not count "touched 10".
inline int countOf(const std::vector<std::string>& calls, const std::string& line)
{
    int n = 0;
    for (const auto& c : calls)
        n += c == line ? 1 : 0;
    return n;
}
} // namespace zveditortest
