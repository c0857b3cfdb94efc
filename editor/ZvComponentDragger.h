#pragma once

// The drag handle of one widget in the layout edit mode: it lies behind the widget's own children, moves
// and resizes its target (edges within 8 pixels resize; shift keeps the aspect), starts a lasso when
// unselected, and nudges a selected target with the arrow keys (1 pixel, 10 with shift, none with Alt).
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZvEditContainer;

class ZvComponentDragger : public juce::Component, public juce::ComponentListener, public juce::KeyListener
{
public:
    explicit ZvComponentDragger(juce::Component& target);
    ~ZvComponentDragger() override;

    juce::Component* getTarget() const { return target; }
    bool isSelected() const { return selected; }
    // Message thread: repaints when it changed.
    void setSelected(bool on);
    // Message thread: the handle takes the target's drawing bounds again.
    void refit();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component*) override;
    void paint(juce::Graphics& g) override;
    void componentMovedOrResized(juce::Component& c, bool moved, bool resized) override;
    // Message thread: a handle goes with its target.
    void componentBeingDeleted(juce::Component& c) override;

    // The cursor for the edge flags (a move cursor when none is set).
    static juce::MouseCursor::StandardCursorType cursorFor(bool left, bool top, bool right, bool bottom);

private:
    void setEdgeFlags(juce::Point<int> p);
    void updateCursor();
    ZvEditContainer* findContainer();

    juce::Component* target;
    std::unique_ptr<juce::LassoComponent<ZvComponentDragger*>> lasso;
    ZvEditContainer* container = nullptr;
    int dragStartX = 0, dragStartY = 0;
    juce::Rectangle<int> startBounds;
    bool nearLeft = false, nearTop = false, nearRight = false, nearBottom = false;
    bool resizing = false;
    bool hover = false;
    bool directDrag = false;
    bool keepAspect = false;
    bool selected = false;
    bool savedClicksSelf = true, savedClicksChildren = true;
    juce::WeakReference<juce::Component> keyHost;
};
