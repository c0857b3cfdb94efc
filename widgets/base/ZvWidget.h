#pragma once

// The base of every widget: a toolkit component with parameter slots bound by four-character id, the route
// of gestures and values to the editor or the parameter controller, MIDI-learn targets, its own notification
// center, text colour and alignment, selection, a cached background and keyboard focus traversal.
//
// Threads: every operation runs on the toolkit's message thread.

#include "widgets/base/ZvGenericParameterTargetHolder.h"
#include "widgets/base/ZvSelectable.h"
#include "widgets/base/ZvWidgetNotificationTarget.h"
#include "widgets/style/ZvColorSource.h"

#include "core/messaging/ZvNotificationCenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IZvParameterController;
class IZvPlugInUI;
class ZvGenericParameterTarget;
class ZvPopupTextWidget;
struct ZvPopupMenuItem;

class ZvWidget : public juce::Component,
                 public juce::SettableTooltipClient,
                 public ZvColorSource,
                 public ZvGenericParameterTargetHolder,
                 public ZvSelectable
{
public:
    static constexpr std::uint32_t kUnbound = 0xFFFFFFFFu;

    using TouchHandler = std::function<void(ZvWidget*, bool touched, unsigned int slot)>;
    using ValueChangedHandler = std::function<void(ZvWidget*)>;

    ZvWidget();
    ~ZvWidget() override;

    // --- Toolkit overrides ------------------------------------------------------------------------------
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    // Message thread: stores a different name and repaints.
    void setName(const juce::String& newName) override;
    void lookAndFeelChanged() override;
    // Message thread: a one-pixel outline of the drawing bounds in the context's colour.
    void paint(juce::Graphics& g) override;

    // --- Widget operations (message thread) -------------------------------------------------------------
    virtual void SetSampleRate(double) {}
    virtual int GetNumParameters() { return slotCount; }
    virtual void FlushDeferredUpdate() {}
    // Sends a value through the editor or controller, or to the widget's observers; notify false does nothing.
    virtual void SetParameterValue(unsigned int slot, double value, bool notify);
    virtual double GetParameterValue(unsigned int slot);
    virtual void SetQuantize(bool on) { quantize = on; }
    virtual void SetDataSource(unsigned int, const void*) {}
    virtual void SetParameterState(unsigned int slot, bool flag, int value);
    virtual void ParameterStateChanged() { repaint(); }
    virtual void ParameterChanged() {}
    virtual void SetWidgetEnabled(bool enabled);
    virtual void SetValueFromText(const juce::String&) {}
    virtual int GetNumTextFields() { return 0; }
    // Opens the popup text editor on the next (or previous) editable widget.
    virtual void MoveFocus(bool forward);
    // Scrolls an enclosing viewport so that the widget shows, then opens the popup text editor.
    virtual void ShowTextEditor(unsigned int slot);
    virtual juce::String GetValueText(unsigned int) { return "0"; }
    virtual juce::Rectangle<int> GetDrawingBounds(unsigned int = 0) { return getLocalBounds(); }
    // Nested gestures per slot; the first begin and the last end reach the host.
    virtual void BeginTouch(unsigned int slot);
    virtual void EndTouch(unsigned int slot);
    virtual bool IsTouched(unsigned int slot);
    virtual void SetDisplayScale(double) {}
    virtual void SetDisplayOffset(double) {}
    virtual void SetDisplayStep(double) {}
    virtual void SetIncrement(double) {}
    virtual void Increment(bool) {}
    virtual void Decrement(bool) {}
    virtual void SetDefaultValue(double value, unsigned int slot = 0);
    virtual void SetMinValue(double value, unsigned int slot = 0);
    virtual void SetMaxValue(double value, unsigned int slot = 0);
    virtual void SetValue(double value, unsigned int slot = 0, bool notify = true);
    virtual double GetDefaultValue(unsigned int slot = 0);
    virtual double GetMinValue(unsigned int slot = 0);
    virtual double GetMaxValue(unsigned int slot = 0);
    virtual double GetDisplayedValue(unsigned int) { return 0.0; }
    virtual double GetCurrentValue(unsigned int slot = 0) { return GetParameterValue(slot); }
    virtual void SetMenuItems(const std::vector<ZvPopupMenuItem>&) {}
    virtual void SetMenuItems(const juce::StringArray&) {}
    virtual void SetMenuItems(const char* const* items, int count) {}
    virtual void SetLabels(const juce::StringArray&) {}
    virtual double GetSelectedItemValue() { return 0.0; }
    virtual void SetWidgetBounds(int x, int y, int w, int h) { setBounds(x, y, w, h); }
    virtual void ResetDisplay() {}
    virtual void SetBufferedToImage(bool on) { setBufferedToImage(on); }
    virtual void SizeToContent(int) {}

    // --- Binding and routing -----------------------------------------------------------------------------
    void SetParameterID(unsigned int slot, std::uint32_t id);
    std::uint32_t GetParameterID(unsigned int slot);
    bool HasBoundIds() const { return !parameterIds.empty(); }
    void SetParameterController(IZvParameterController* controller);
    IZvParameterController* GetParameterController() const { return controller; }
    void AddNotificationTarget(ZvWidgetNotificationTarget* target);
    void SetGenericParameterTarget(ZvGenericParameterTarget* target);
    std::vector<ZvGenericParameterTarget*> getParameterTargets() override { return parameterTargets; }
    void SetWidgetID(std::uint32_t id) { widgetId = id; }
    std::uint32_t GetWidgetID() const { return widgetId; }
    void SetTouchHandler(TouchHandler handler) { touchHandler = std::move(handler); }
    void AddValueChangedHandler(ValueChangedHandler handler) { valueChangedHandlers.push_back(std::move(handler)); }
    // Gestures go through the editor when one is found (on by default).
    void SetGesturesThroughEditor(bool on) { gesturesThroughEditor = on; }
    // The editor among the ancestors, looked up once and kept.
    IZvPlugInUI* FindEditor();
    bool HandleParameterMouseDown(std::uint32_t id, const juce::MouseEvent& event);
    double ClampToRange(unsigned int slot, double value);
    int GetTouchCount(unsigned int slot) const;
    int GetWidgetTouchCount() const { return widgetTouchCount; }
    bool GetParameterStateFlag(unsigned int slot) const;
    int GetParameterStateValue(unsigned int slot) const;

    // --- Text, colours, alignment ------------------------------------------------------------------------
    void SetTextEditable(bool on) { textEditable = on; }
    bool CanEditText() { return textEditable && isEnabled(); }
    void SetTextAlignment(int horizontal, int vertical);
    void SetHorizontalAlignment(int horizontal);
    int GetHorizontalAlignment() const { return horizontalAlignment; }
    int GetVerticalAlignment() const { return verticalAlignment; }
    juce::Justification GetJustification() const;
    void SetTextColor(juce::Colour colour);
    void SetUseTextColor(bool on);
    bool GetUseTextColor() const { return useTextColor; }
    juce::Colour GetTextColor() override;
    juce::Colour GetBaseColor() override;
    juce::Font* GetFont() { return customFont.get(); }
    void SetFont(const juce::Font& font) { customFont = std::make_unique<juce::Font>(font); repaint(); }
    // The custom font or the default widget font.
    juce::Font GetWidgetFont() const;
    void SetReadoutBounds(juce::Rectangle<int> bounds);
    juce::Rectangle<int> GetReadoutBounds() const;
    void SetReadoutMode(int mode) { readoutMode = mode; }
    int GetReadoutMode() const { return readoutMode; }
    void SetDeferUpdates(bool on);
    bool AreUpdatesDeferred() const { return deferUpdates; }
    bool GetQuantize() const { return quantize; }

    // --- Cached painting ---------------------------------------------------------------------------------
    void ClearPaintCache();
    void UpdatePaintCache(float scale);
    bool IsRenderingCache() const { return renderingCache; }
    bool IsPaintCacheValid() const { return cacheValid; }
    const juce::Image& GetPaintCache() const { return paintCache; }
    float GetPaintCacheScale() const { return cacheScale; }
    // The display contract: rebuilds the cache when needed; false while rendering into the cache (draw only
    // the static layers then), true when the cache was drawn and the live content may follow.
    bool DrawPaintCache(juce::Graphics& g);

    // --- Wheel --------------------------------------------------------------------------------------------
    bool ShouldUseWheel(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);

    // --- Popup text editor bookkeeping -------------------------------------------------------------------
    void SetOpenTextEditor(ZvPopupTextWidget* editor) { openTextEditor = editor; }
    ZvPopupTextWidget* GetOpenTextEditor() const { return openTextEditor; }

    // --- Selection ---------------------------------------------------------------------------------------
    bool IsSelectable() override { return selectable; }
    bool IsSelected() override { return selected; }
    void SetSelected(bool on) override;
    void ToggleSelected() override { SetSelected(!IsSelected()); }
    juce::Rectangle<int> GetBounds() override { return getBounds(); }
    void SetSelectable(bool on) { selectable = on; }

    // Message thread: the focus list of a tab container (visible, enabled, in focus order).
    static std::vector<ZvWidget*> collectFocusList(juce::Component& container);

protected:
    // Message thread: widget classes set their slot count in their constructors.
    void SetSlotCount(int count) { slotCount = count; }
    void resizeRangeLists();

    std::vector<double> defaultValues;
    std::vector<double> minValues;
    std::vector<double> maxValues;
    bool textEditable = true;
    bool quantize = false;
    bool renderingCache = false;

private:
    bool hasRoute();

    TouchHandler touchHandler;
    std::vector<ZvGenericParameterTarget*> parameterTargets;
    int widgetTouchCount = 0;
    std::vector<bool> stateFlags;
    std::vector<int> stateValues;
    std::vector<std::uint32_t> parameterIds;
    std::vector<int> touchCounts;
    std::uint32_t widgetId = 0;
    int slotCount = 0;
    float readoutBounds[4] = {0, 0, 0, 0};
    IZvParameterController* controller = nullptr;
    bool cacheValid = false;
    juce::Image paintCache;
    float cacheScale = 1.0f;
    bool gesturesThroughEditor = true;
    ZvNotificationCenter notificationCenter;
    std::unique_ptr<juce::Font> customFont;
    int horizontalAlignment = 1;
    int verticalAlignment = 1;
    juce::Colour textColor{0x00000000};
    bool useTextColor = false;
    int readoutMode = 0;
    bool textColorSet = false;
    bool deferUpdates = false;
    bool selected = false;
    bool selectable = false;
    ZvPopupTextWidget* openTextEditor = nullptr;
    std::vector<ValueChangedHandler> valueChangedHandlers;
    IZvPlugInUI* editor = nullptr;
};
