#pragma once

// The editor that builds itself from static layout tables (control areas, widget descriptors, help texts):
// one widget per area, placed at the area's rectangle times the display scale, bound to its parameters and
// meters; values from the plug-in side update the bound widgets (one redraw per widget per batch, never
// a widget under the user's hand); the shell's 30 Hz tick refreshes the live widgets; the layout can be
// rescaled and printed as table source.
//
// Threads: message thread only.

#include "editor/ZvLayoutRecords.h"
#include "editor/ZvPlugInUI.h"
#include "editor/ZvSelectableLassoSource.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class ZvWidgetPluginUI : public ZvPlugInUI
{
public:
    // Message thread: the tables are the caller's static data and must outlive the editor.
    ZvWidgetPluginUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment, ZvControlAreaTable areas,
                     ZvWidgetDescriptorTable descriptors, ZvHelpTextTable help, ZvSpareTable spare = {});
    ~ZvWidgetPluginUI() override;

    void SetParameterController(IZvParameterController* controller) override;
    bool Initialize() override;
    void SetSampleRate(double rate) override;
    ZvUIRect GetSize() const override { return {0, 0, scaledRight, scaledBottom}; }
    ZvUIRect GetSecondSize() const override { return {0, 0, designRight, designBottom}; }
    void UpdateMeters() override;
    void ParameterChanged(int index, double value) override;
    void ParametersChanged(int count, const std::int32_t* indices, const double* values) override;
    void DumpLayout() override;
    void SetControlHighlightInfo(std::uint32_t parameterId, bool on, int colourCode) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    // Consumes no key: the alignment keys do nothing here (the handles still nudge).
    bool keyPressed(const juce::KeyPress&) override { return false; }

    // Message thread: the widget placed under that id (companions under the flipped id), or null.
    ZvWidget* findWidget(std::uint32_t id) const;
    float getScale() const { return scale; }
    // Message thread: stores the scale only (before Initialize).
    void setScale(float factor) { scale = factor; }
    // Message thread: rescales the built layout, never above what the host view holds.
    void applyScale(float requested);
    // Message thread: the scale applied again to one widget after its design bounds changed.
    void relayoutWidget(ZvWidget* widget);
    void setReadoutTextColour(juce::Colour colour) { readoutTextColour = colour; }
    const std::vector<ZvWidget*>& getLiveWidgets() const { return liveWidgets; }
    const std::vector<ZvWidget*>& getWidgets() const { return widgets; }

protected:
    // Hook: the widget selection changed (empty here).
    virtual void selectionChanged() {}
    // The widget (and companion) of one descriptor: the widget factory's.
    virtual void makeWidget(const ZvWidgetDescriptor& descriptor, ZvWidget*& widget, ZvWidget*& companion);

    bool selectionEnabled = false;
    ZvControlAreaTable areaTable;
    ZvWidgetDescriptorTable descriptorTable;
    ZvHelpTextTable helpTable;
    ZvSpareTable spareTable;
    float scale = 1.0f;
    int rowOffset = 0;
    int labelHeight = 16;
    int scaledRight = 0, scaledBottom = 0;
    int designRight = 0, designBottom = 0;
    juce::Colour readoutTextColour;
    double lastMeterTick = 0.0;

private:
    void createAreaWidget(const TezControlAreaDescriptor& area);
    void bindWidget(ZvWidget* widget, const ZvWidgetDescriptor& descriptor, int top, int left, int width,
                    int height, const ZvControlHelpText* help);
    void placeScaled(ZvWidget* widget);
    void flushDeferred();

    std::vector<ZvWidget*> liveWidgets;
    std::vector<ZvWidget*> widgets;
    std::map<std::uint32_t, ZvWidget*> widgetsById;
    std::map<std::uint32_t, const ZvWidgetDescriptor*> descriptorsById;
    std::map<std::uint32_t, const ZvControlHelpText*> helpById;
    std::set<ZvWidget*> deferredWidgets;
    bool inBatch = false;
    ZvSelectableLassoSource selection;
    std::unique_ptr<juce::LassoComponent<ZvSelectable*>> selectionLasso;
    std::multimap<int, std::pair<ZvWidget*, unsigned int>> bindings;
};
