#pragma once

// The one way modal panels are shown: a call-out box pointing at an area of a parent (or of the screen),
// modal without a modal loop. A click outside either closes it or only brings the modal components to the
// front; every 200 ms (on ZvClock) the box closes when no window of this module is in front. The callback
// object owns the box (and, when asked, the content) and is owned by the toolkit's modal manager, so the
// whole group goes when the modal state ends.
//
// Threads: message thread only.

#include "widgets/style/ZvColorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZvCallOutBoxCallback;

class ZvCallOutBox : public juce::CallOutBox, public ZvColorSource, private juce::ComponentListener
{
public:
    ZvCallOutBox(juce::Component& content, juce::Rectangle<int> area, juce::Component* parent,
                 bool dismissOnOutsideClick);
    ~ZvCallOutBox() override;

    // Message thread: the box ends (hidden, its modal state over, no result) when `owner` is deleted; for
    // boxes at screen coordinates, whose parent cannot tell them that the editor went away. Null: none.
    void closeWithOwner(juce::Component* owner);

    // Message thread: shows `content` (owned by the box's callback from now on) pointing at `area` of
    // `parent` (screen coordinates without a parent); returns the box, which lives until its modal state ends.
    static ZvCallOutBox& launchAsynchronously(std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                              juce::Component* parent, bool dismissOnOutsideClick);
    // Message thread: the same without taking ownership; the content sits in a holder of the box's own, so it
    // may be deleted (or shown in another box) while this one is still open.
    static ZvCallOutBox& launchAsynchronously(juce::Component& content, juce::Rectangle<int> area,
                                              juce::Component* parent, bool dismissOnOutsideClick);
    // Message thread: the nearest ancestor of `component` that is a call-out box, or null.
    static juce::CallOutBox* findEnclosing(juce::Component* component);
    // Message thread: hides the box enclosing `component`, which ends its modal state now.
    static void hideEnclosing(juce::Component* component);

    bool getDismissOnOutsideClick() const { return dismissOnOutsideClick; }
    juce::Component* getContentComponent() const { return content.getComponent(); }
    // Message thread: the callback that owns the box, null for a box made by hand.
    ZvCallOutBoxCallback* getCallback() const { return callback; }

    // Message thread: style colour 2.
    juce::Colour GetBaseColor() override;
    // Message thread: labels inside read in the base colour's contrasting text colour.
    void paint(juce::Graphics& g) override;
    // Message thread: a click outside while modal.
    void inputAttemptWhenModal() override;
    // Message thread: gives the content's own labels the box's text colour (labels do not inherit it).
    void applyLabelColours();
    // Message thread: a box of its own window hands the X focus back to its owner's window as it hides.
    void visibilityChanged() override;

private:
    friend class ZvCallOutBoxCallback;
    void componentBeingDeleted(juce::Component& component) override;
    void returnFocusToOwner();

    juce::Component* owner = nullptr; // raw: a component being deleted has already cleared its safe pointers
    bool dismissOnOutsideClick;
    juce::Component::SafePointer<juce::Component> content;
    ZvCallOutBoxCallback* callback = nullptr;
};

class ZvCallOutBoxCallback : public juce::ModalComponentManager::Callback, public juce::Timer
{
public:
    static constexpr double kForegroundCheckMs = 200.0;

    // `owned` is the content when the box owns it; null puts `content` into a holder owned here.
    ZvCallOutBoxCallback(std::unique_ptr<juce::Component> owned, juce::Component& content,
                         juce::Rectangle<int> area, juce::Component* parent, bool dismissOnOutsideClick);

    ZvCallOutBox& getBox() { return box; }
    void modalStateFinished(int) override {}
    // Message thread: every 200 ms of ZvClock, dismisses the box when no window of this module is in front.
    void timerCallback() override;

private:
    std::unique_ptr<juce::Component> ownedContent;
    ZvCallOutBox box;
    double lastCheckMs;
};
