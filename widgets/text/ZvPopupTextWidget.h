#pragma once

// The one-line text editor that opens over a text-editable widget. It is shown without a modal loop: open
// places it in the widget's top-level component and returns; Return (or Tab) commits through the widget's
// SetValueFromText, Escape or Ctrl+"." cancels, and then the editor closes itself. A widget destroyed while
// its editor is open cancels it, and so does any move or resize of the widget or of the top-level component.
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZvWidget;

class ZvPopupTextWidget : public juce::TextEditor, private juce::ComponentListener, private juce::Timer
{
public:
    ZvPopupTextWidget(const juce::String& text, ZvWidget* widget, int slot);
    ~ZvPopupTextWidget() override;

    // Message thread: creates, places and shows an editor over `widget`; returns it (owned by the library,
    // deleted after it closed).
    static ZvPopupTextWidget* open(const juce::String& text, ZvWidget* widget, int slot);
    // Message thread: deletes closed editors now (they are otherwise deleted from the message queue).
    static void deleteClosedEditors();
    // Message thread: the size the editor takes over a widget of that size.
    static juce::Rectangle<int> sizeFor(juce::Rectangle<int> widgetBounds);

    // Message thread: places the editor in the top-level component and focuses it (the body of open).
    void RunModal();
    // Message thread: 1 committed, 0 cancelled, -1 still open.
    int getResult() const { return result; }
    ZvWidget* getWidget() const { return widget; }
    // Message thread: called once the editor closed, with the result.
    std::function<void(int)> onClosed;

    void returnPressed() override;
    void escapePressed() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusLost(FocusChangeType cause) override;

    // Message thread: the edited widget is being destroyed: cancel and forget it.
    void widgetGoingAway();

private:
    void finish(int newResult);
    void takeFocus();
    bool pointerOverHost() const;
    void timerCallback() override;
    void componentMovedOrResized(juce::Component& component, bool moved, bool resized) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;
    void watch(bool on);

    ZvWidget* widget;
    juce::Component* host = nullptr;
    int result = -1;
    int slot;
    juce::String initialText;
    bool settingPeerFocus = false;
};
