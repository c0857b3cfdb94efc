/*
 * Turns a component into something that can be selected, moved and resized with the mouse. The
 * handle becomes a child of its target and listens to it, while key presses come from the target's
 * top-level component. Pointer moves set the edge flags that the cursor, the painting and the
 * resize share. mouseDown fixes the mode for the whole gesture, direct drag or lasso, and saves
 * the start geometry; mouseDrag works from both, and mouseUp sets the selection.
 */
#include "editor/ZvComponentDragger.h"

#include "editor/ZvEditAlignment.h"
#include "editor/ZvEditContainer.h"

#include "widgets/base/ZvWidget.h"

namespace
{
constexpr int kEdge = 8;
}

ZvComponentDragger::ZvComponentDragger(juce::Component& t) : target(&t)
{
    target->addAndMakeVisible(this, 0);
    target->addComponentListener(this);
    if (auto* top = target->getTopLevelComponent())
    {
        top->addKeyListener(this);
        keyHost = top;
    }
    refit();
    // The click settings must be read before they are overwritten, since the destructor puts them
    // back. With both on, the target lets the mouse through to this handle even if it ignored
    // clicks before.
    target->getInterceptsMouseClicks(savedClicksSelf, savedClicksChildren);
    target->setInterceptsMouseClicks(true, true);
}

ZvComponentDragger::~ZvComponentDragger()
{
    // The reference is weak because the top-level component may be destroyed before the handle.
    if (auto* host = keyHost.get())
        host->removeKeyListener(this);
    if (target != nullptr)
    {
        target->removeComponentListener(this);
        target->setInterceptsMouseClicks(savedClicksSelf, savedClicksChildren);
    }
    lasso.reset();
}

void ZvComponentDragger::refit()
{
    if (auto* widget = dynamic_cast<ZvWidget*>(target))
        setBounds(widget->GetDrawingBounds(0));
    else
        setBounds(target->getLocalBounds());
}

void ZvComponentDragger::setSelected(bool on)
{
    if (on == selected)
        return;
    selected = on;
    repaint();
}

void ZvComponentDragger::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // As a child the handle moves along with its target, so only a new size calls for a refit.
    if (wasResized)
        refit();
}

void ZvComponentDragger::componentBeingDeleted(juce::Component&)
{
    target->removeComponentListener(this);
    // With the target null the destructor leaves the dying component alone. The delete stays last,
    // as no member may be used after it.
    target = nullptr;
    delete this;
}

// At width 100, x 0..7 counts as left and 93..99 as right. On a handle narrower than 16 pixels
// both can be set at once: at width 12, x = 6 is below 8 and above 4.
void ZvComponentDragger::setEdgeFlags(juce::Point<int> p)
{
    nearLeft = p.x < kEdge;
    nearTop = p.y < kEdge;
    nearRight = p.x > getWidth() - kEdge;
    nearBottom = p.y > getHeight() - kEdge;
}

juce::MouseCursor::StandardCursorType ZvComponentDragger::cursorFor(bool left, bool top, bool right, bool bottom)
{
    using C = juce::MouseCursor;
    // Left is tested before right and top before bottom, which settles the cursor when opposite
    // flags are both set.
    if (left)
        return top ? C::TopLeftCornerResizeCursor : bottom ? C::BottomLeftCornerResizeCursor : C::LeftRightResizeCursor;
    if (right)
        return top ? C::TopRightCornerResizeCursor
                   : bottom ? C::BottomRightCornerResizeCursor : C::LeftRightResizeCursor;
    if (top)
        return C::TopEdgeResizeCursor;
    if (bottom)
        return C::BottomEdgeResizeCursor;
    return C::UpDownLeftRightResizeCursor;
}

void ZvComponentDragger::updateCursor()
{
    if (selected || resizing)
        setMouseCursor(cursorFor(nearLeft, nearTop, nearRight, nearBottom));
}

void ZvComponentDragger::mouseMove(const juce::MouseEvent& e)
{
    setEdgeFlags(e.getPosition());
    repaint();
    updateCursor();
}

void ZvComponentDragger::mouseEnter(const juce::MouseEvent&) { hover = true; }

void ZvComponentDragger::mouseExit(const juce::MouseEvent&)
{
    nearLeft = nearTop = nearRight = nearBottom = false;
    hover = false;
    repaint();
    updateCursor();
}

ZvEditContainer* ZvComponentDragger::findContainer()
{
    if (container == nullptr)
        container = findParentComponentOfClass<ZvEditContainer>();
    return container;
}

// A selected handle, or one gripped at an edge, is dragged directly; otherwise the drag feeds a
// lasso.
void ZvComponentDragger::mouseDown(const juce::MouseEvent& e)
{
    dragStartX = target->getX();
    dragStartY = target->getY();
    startBounds = target->getBounds();
    setEdgeFlags(e.getPosition());
    resizing = nearLeft || nearTop || nearRight || nearBottom;
    directDrag = selected || resizing;
    if (!selected)
    {
        auto* box = findContainer();
        auto* parent = target->getParentComponent();
        if (box != nullptr && parent != nullptr)
        {
            if (!e.mods.isShiftDown())
                box->selectAllDraggers(false);
            lasso = std::make_unique<juce::LassoComponent<ZvComponentDragger*>>();
            // The lasso sits in the target's parent, with the event converted to match, so its
            // area is in the same coordinates as the target's bounds.
            parent->addChildComponent(*lasso);
            lasso->toFront(false);
            lasso->beginLasso(e.getEventRelativeTo(parent), box);
        }
    }
    updateCursor();
}

void ZvComponentDragger::mouseDrag(const juce::MouseEvent& e)
{
    if (!directDrag)
    {
        if (lasso != nullptr && target->getParentComponent() != nullptr)
            lasso->dragLasso(e.getEventRelativeTo(target->getParentComponent()));
        return;
    }
    // The offset counts from the press, not from the last event, so it is added to the saved
    // start: with x = 100, offsets 5 and then 8 give 105 and 108, not 113.
    const auto offset = e.getOffsetFromDragStart();
    if (resizing)
    {
        keepAspect = e.mods.isShiftDown();
        target->setBounds(ZvEditAlignment::resize(startBounds, offset.x, offset.y, nearLeft, nearTop, nearRight,
                                                  nearBottom, keepAspect));
        refit();
        return;
    }
    target->setTopLeftPosition(dragStartX + offset.x, dragStartY + offset.y);
}

void ZvComponentDragger::mouseUp(const juce::MouseEvent& e)
{
    setSelected(e.mods.isShiftDown() ? !selected : true);
    if (lasso != nullptr)
    {
        lasso->endLasso();
        lasso.reset();
    }
}

bool ZvComponentDragger::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (!selected)
        return false;
    const auto mods = key.getModifiers();
    // Alt with an arrow is an alignment key of ZvEditContainer, so here it moves nothing.
    const int step = mods.isAltDown() ? 0 : mods.isShiftDown() ? 10 : 1;
    auto p = target->getPosition();
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey)
        p.y -= step;
    else if (code == juce::KeyPress::downKey)
        p.y += step;
    else if (code == juce::KeyPress::leftKey)
        p.x -= step;
    else if (code == juce::KeyPress::rightKey)
        p.x += step;
    target->setTopLeftPosition(p);
    // Even a used key is passed on: each handle under this top-level component listens separately,
    // and returning true would stop the others from moving their targets.
    return false;
}

void ZvComponentDragger::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (hover)
        g.fillAll(juce::Colours::white.withAlpha(0.2f));
    if (selected)
    {
        g.setColour(juce::Colour(0, 255, 0));
        g.drawRect(getLocalBounds(), 1);
    }
    g.setColour(juce::Colour(255, 0, 0));
    if (nearLeft)
        g.drawLine(0.0f, 0.0f, 0.0f, static_cast<float>(h), 3.0f);
    if (nearTop)
        g.drawLine(0.0f, 0.0f, static_cast<float>(w), 0.0f, 3.0f);
    if (nearRight)
        g.drawLine(static_cast<float>(w), 0.0f, static_cast<float>(w), static_cast<float>(h), 3.0f);
    if (nearBottom)
        g.drawLine(0.0f, static_cast<float>(h), static_cast<float>(w), static_cast<float>(h), 3.0f);
}
