/*
 * Turns the button's states into menu items and lets the user pick one by menu or by wheel. A
 * press either opens the menu at once or, with press and hold, runs the base button's press until
 * a long hold replaces it with the menu. The flag menuShown links the mouse handlers: mouseDown
 * clears it, showMenu sets it, and mouseUp uses it to decide whether the base button finishes the
 * press. Menu ids are item positions plus one, and the result comes back later through choose.
 */
#include "widgets/menus/ZvPopupMenuWidget.h"

#include "widgets/base/ZvClock.h"
#include "widgets/menus/ZvNativePopupMenu.h"
#include "widgets/resources/ZvResources.h"

#include <cmath>

namespace
{
constexpr double kHoldMs = 1000.0;
constexpr double kWheelGapMs = 200.0;
const juce::Colour kSelectionColour(0xff257fc1);
} // namespace

// Starting the wheel clock here means that wheel steps in the first 200 ms of the widget's life
// are ignored.
ZvPopupMenuWidget::ZvPopupMenuWidget() : lastWheelTime(ZvClock::nowMs()) { SetStateCount(1); }

ZvPopupMenuWidget::~ZvPopupMenuWidget() = default;

// Taking the list by value lets a caller pass this widget's own items, since the copy exists
// before the member is replaced.
void ZvPopupMenuWidget::replaceItems(std::vector<ZvPopupMenuItem> newItems)
{
    items = std::move(newItems);
    // The selection stays where it was, also beyond a shorter list.
    const int keep = state;
    SetStateCount(static_cast<int>(items.size()));
    state = keep;
    repaint();
}

void ZvPopupMenuWidget::SetMenuItems(const std::vector<ZvPopupMenuItem>& newItems) { replaceItems(newItems); }

void ZvPopupMenuWidget::SetMenuItems(const juce::StringArray& labels)
{
    std::vector<ZvPopupMenuItem> list;
    for (int i = 0; i < labels.size(); ++i)
        list.push_back({labels[i], static_cast<double>(i), {}});
    replaceItems(std::move(list));
}

void ZvPopupMenuWidget::SetMenuItems(const char* const* labels, int count)
{
    std::vector<ZvPopupMenuItem> list;
    // A null array gives an empty list. For "A", null, "B" a count of 3 gives three items, the
    // middle one with an empty label, while a negative count stops after "A".
    for (int i = 0; labels != nullptr && (count < 0 ? labels[i] != nullptr : i < count); ++i)
        list.push_back({juce::String::fromUTF8(labels[i] != nullptr ? labels[i] : ""), static_cast<double>(i), {}});
    replaceItems(std::move(list));
}

void ZvPopupMenuWidget::AddItem(double value, const juce::String& label, const juce::String& description)
{
    auto list = items;
    list.push_back({label, value, description});
    replaceItems(std::move(list));
}

double ZvPopupMenuWidget::GetSelectedItemValue()
{
    return state >= 0 && state < GetNumItems() ? items[static_cast<size_t>(state)].value : 0.0;
}

void ZvPopupMenuWidget::SelectNearestValue(double value, bool notify)
{
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < GetNumItems(); ++i)
    {
        const double d = std::abs(items[static_cast<size_t>(i)].value - value);
        // The strict comparison keeps the earlier item on a tie: for values 0, 1, 2 a request of
        // 0.5 selects item 0.
        if (best < 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    if (best >= 0)
        SetValue(best, 0, notify);
}

juce::String ZvPopupMenuWidget::getItemText(int index) const
{
    return index >= 0 && index < GetNumItems() ? items[static_cast<size_t>(index)].label : juce::String("UNKNOWN");
}

void ZvPopupMenuWidget::fillMenu(ZvNativePopupMenu& menu, bool plain) const
{
    for (int i = 0; i < GetNumItems(); ++i)
    {
        const auto& item = items[static_cast<size_t>(i)];
        // A separator is skipped but keeps its position, so A, "-", B get ids 1 and 3. In a plain
        // menu "-" is an ordinary item that can be chosen.
        if (!plain && item.label == "-")
        {
            menu.addSeparator();
            continue;
        }
        menu.addItem(i + 1, item.label, true, i == state);
        // A description belongs to its own item, never to a separator's neighbour.
        if (!plain && item.description.isNotEmpty())
            menu.setLastItemDescription(item.description);
    }
}

void ZvPopupMenuWidget::choose(int position)
{
    SetValue(position, 0, true);
    notifyStateChanged(true);
}

void ZvPopupMenuWidget::showMenu(bool plain)
{
    ZvNativePopupMenu menu(this);
    fillMenu(menu, plain);
    // Stays set after the menu closes, until the next accepted press; this stops further drag
    // events of the same press from opening a second menu.
    menuShown = true;
    juce::Component::SafePointer<ZvPopupMenuWidget> self(this);
    // State 2 asks for id 3 under the mouse, and picking id 3 leads to choose(2). A result of 0
    // leaves the selection alone.
    menu.showAtCursor(state + 1, [self](int result) {
        if (self != nullptr && result > 0)
            self->choose(result - 1);
    });
}

bool ZvPopupMenuWidget::acceptsMenuClick(const juce::MouseEvent& e)
{
    // A bound parameter's click is offered to the host first, even when the widget is disabled or
    // has too few items for a menu.
    if (HasBoundIds() && HandleParameterMouseDown(GetParameterID(0), e))
        return false;
    return isEnabled() && GetNumItems() >= 2;
}

void ZvPopupMenuWidget::mouseDown(const juce::MouseEvent& e)
{
    if (!acceptsMenuClick(e))
        return;
    menuShown = false;
    if (pressAndHold && !e.mods.isRightButtonDown())
    {
        // Must be saved before the base handles the press, which may already step the state.
        stateBeforePress = state;
        // Repeats mouseDrag every 30 ms while the button is down, so a hold is noticed even if the
        // mouse does not move.
        beginDragAutoRepeat(30);
        ZvTrackedMultistateButtonWidget::mouseDown(e);
        return;
    }
    showMenu(false);
}

void ZvPopupMenuWidget::mouseDrag(const juce::MouseEvent& e)
{
    if (!pressAndHold)
        return;
    if (e.getLengthOfMousePress() <= kHoldMs)
    {
        ZvTrackedMultistateButtonWidget::mouseDrag(e);
        return;
    }
    // One menu per press, and none for a press that never began here, such as one mouseDown turned
    // away.
    if (menuShown || !IsPressed())
        return;
    // An interval of 0 ends the repeated drag events, which have done their work.
    beginDragAutoRepeat(0);
    // The press's step is dropped: the menu shows and ticks the state from before the press.
    state = stateBeforePress;
    repaint();
    showMenu(true);
}

void ZvPopupMenuWidget::mouseUp(const juce::MouseEvent& e)
{
    if (!menuShown)
    {
        ZvTrackedMultistateButtonWidget::mouseUp(e);
        return;
    }
    // A menu opened by holding still closes the gesture its press began, without committing.
    if (IsPressed())
        finishPress(false, false);
}

void ZvPopupMenuWidget::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!ShouldUseWheel(e, wheel))
        return;
    if (!usesWheel)
    {
        juce::Component::mouseWheelMove(e, wheel);
        return;
    }
    // Undoes the system's reversed scrolling, so the direction follows the wheel itself.
    const float step = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    // A horizontal-only event has no vertical step and moves nothing.
    if (step == 0.0f || GetNumItems() == 0)
        return;
    // Opens a gesture only when none is running, and closes only the one it opened, so that an
    // outer gesture stays intact.
    const bool began = GetWidgetTouchCount() == 0;
    if (began)
        BeginTouch(0);
    // Wheel up goes to the earlier item: state 2 becomes 1, and 0 stays 0. The empty list has to
    // be ruled out before this, as std::clamp needs an upper bound no lower than the first.
    const int target = std::clamp(step > 0.0f ? state - 1 : state + 1, 0, GetNumItems() - 1);
    const double now = ZvClock::nowMs();
    // At most one step per 200 ms gap: after a step at 0 ms, an event at 150 is dropped and one at
    // 250 steps again. The time is renewed only by a real step, so scrolling against either end
    // does not delay the way back.
    if (now - lastWheelTime > kWheelGapMs && target != state)
    {
        SetValue(target, 0, true);
        lastWheelTime = now;
    }
    if (began)
        EndTouch(0);
}

void ZvPopupMenuWidget::loadGlossySlices()
{
    if (slicesLoaded)
        return;
    // Set before loading, so an image that fails to load is not tried again at each paint.
    slicesLoaded = true;
    glossyLeft = loadResourceImage("oglossywindowleft.png");
    glossyMiddle = loadResourceImage("oglossywindowmiddle.png");
    glossyRight = loadResourceImage("oglossywindowright.png");
}

void ZvPopupMenuWidget::drawGlossyFace(juce::Graphics& g, float alpha)
{
    loadGlossySlices();
    const auto b = GetDrawingBounds(0).toFloat();
    g.setColour(juce::Colours::black.withAlpha(alpha));
    g.fillRoundedRectangle(b.getX() + 1.0f, b.getY() + 1.0f, std::max(0.0f, b.getWidth() - 2.0f),
                           std::max(0.0f, b.getHeight() - 2.0f), 3.0f);
    g.setOpacity(0.7f * alpha);
    const float h = b.getHeight();
    // Keeps the image's proportions at the face's height: a 10 x 40 slice at height 20 is 5 wide.
    // A missing image counts as 0, and the middle slice then reaches to that edge.
    auto sliceWidth = [h](const juce::Image& image) {
        return image.isValid() && image.getHeight() > 0 ? h * image.getWidth() / image.getHeight() : 0.0f;
    };
    const float lw = sliceWidth(glossyLeft);
    const float rw = sliceWidth(glossyRight);
    if (glossyLeft.isValid())
        g.drawImage(glossyLeft, {b.getX(), b.getY(), lw, h});
    if (glossyRight.isValid())
        g.drawImage(glossyRight, {b.getRight() - rw, b.getY(), rw, h});
    if (glossyMiddle.isValid() && b.getWidth() > lw + rw)
        g.drawImage(glossyMiddle, {b.getX() + lw, b.getY(), b.getWidth() - lw - rw, h});
    g.setOpacity(1.0f);
}

void ZvPopupMenuWidget::drawSelectionFrame(juce::Graphics& g)
{
    if (!IsSelected())
        return;
    g.setColour(kSelectionColour.withAlpha(0.25f));
    g.drawRect(getLocalBounds(), 2);
}

void ZvPopupMenuWidget::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    drawGlossyFace(g, enabled ? 1.0f : 0.25f);
    if (enabled)
    {
        const auto b = GetDrawingBounds(0);
        g.setColour(GetUseTextColor() ? GetTextColor() : juce::Colour(0, 255, 0));
        // The font grows with the widget: a height of 24 gives 15, and 48 gives 30.
        g.setFont(15.0f * static_cast<float>(b.getHeight()) / 24.0f);
        g.drawFittedText(getItemText(state), b.getX() + 4, b.getY(), b.getWidth() - 8, b.getHeight(),
                         juce::Justification::centred, 1, 1.0f);
    }
    drawSelectionFrame(g);
}
