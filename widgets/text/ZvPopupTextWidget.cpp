#include "widgets/text/ZvPopupTextWidget.h"

#include "widgets/base/ZvWidget.h"
#include "widgets/dialogs/ZvForegroundCheck.h"

#include <memory>
#include <vector>

namespace
{
// The open and the closed editors; they go with the toolkit's helpers, the timer thread among them. An editor
// kept past them keeps its caret's timer registered with a timer thread that is gone, and deleting it later takes
// another timer (a window's repaint among them) off the next timer thread's queue.
class Editors final : public juce::DeletedAtShutdown
{
public:
    ~Editors() override
    {
        // Open ones close as Escape would; closing moves them to the closed ones.
        std::vector<ZvPopupTextWidget*> open;
        for (const auto& editor : live)
            open.push_back(editor.get());
        for (auto* editor : open)
            editor->escapePressed();
        std::vector<std::unique_ptr<ZvPopupTextWidget>> doomed;
        doomed.swap(closed);
        doomed.clear();
        live.clear();
        slot() = nullptr;
    }

    static Editors*& slot()
    {
        static Editors* editors = nullptr;
        return editors;
    }
    static Editors& get()
    {
        if (slot() == nullptr)
            slot() = new Editors();
        return *slot();
    }

    std::vector<std::unique_ptr<ZvPopupTextWidget>> live;
    std::vector<std::unique_ptr<ZvPopupTextWidget>> closed;
};

std::vector<std::unique_ptr<ZvPopupTextWidget>>& liveEditors() { return Editors::get().live; }

std::vector<std::unique_ptr<ZvPopupTextWidget>>& closedEditors() { return Editors::get().closed; }
} // namespace

ZvPopupTextWidget::ZvPopupTextWidget(const juce::String& text, ZvWidget* widget, int slot)
    : widget(widget), slot(slot), initialText(text)
{
    setSelectAllWhenFocused(true);
    if (widget != nullptr)
        setSize(sizeFor(widget->getLocalBounds()).getWidth(), sizeFor(widget->getLocalBounds()).getHeight());
}

ZvPopupTextWidget::~ZvPopupTextWidget()
{
    watch(false);
    if (widget != nullptr && widget->GetOpenTextEditor() == this)
        widget->SetOpenTextEditor(nullptr);
}

juce::Rectangle<int> ZvPopupTextWidget::sizeFor(juce::Rectangle<int> widgetBounds)
{
    const int w = juce::jlimit(60, 150, widgetBounds.getWidth());
    const int wh = widgetBounds.getHeight();
    const int h = wh <= 21 ? 22 : std::min(wh, 44);
    return {0, 0, w, h};
}

ZvPopupTextWidget* ZvPopupTextWidget::open(const juce::String& text, ZvWidget* widget, int slot)
{
    auto editor = std::make_unique<ZvPopupTextWidget>(text, widget, slot);
    auto* raw = editor.get();
    liveEditors().push_back(std::move(editor));
    raw->RunModal();
    return raw;
}

void ZvPopupTextWidget::deleteClosedEditors()
{
    // A deletion queued before the toolkit's helpers went finds nothing to do.
    if (Editors* editors = Editors::slot())
    {
        std::vector<std::unique_ptr<ZvPopupTextWidget>> doomed;
        doomed.swap(editors->closed);
        doomed.clear();
    }
}

void ZvPopupTextWidget::RunModal()
{
    if (widget == nullptr)
        return;
    host = widget->getTopLevelComponent();
    auto centre = widget->getLocalBounds().getCentre();
    auto bounds = sizeFor(widget->getLocalBounds()).withCentre(centre);
    if (host != widget)
        bounds = host->getLocalArea(widget, bounds);
    setBounds(bounds);
    setFont(juce::Font(static_cast<float>(getHeight()) / 24.0f * 15.0f, juce::Font::plain));
    if (host != widget)
        host->addAndMakeVisible(this);
    setText(initialText, false);
    selectAll();
    if (isShowing())
        takeFocus();
    widget->SetOpenTextEditor(this);
    watch(true);
    // The window could not take the X focus as the editor opened (not viewable yet, or a window manager moved
    // the focus to the host's frame in between): it is asked for again while the pointer stays over it.
    if (!hasKeyboardFocus(false))
        startTimer(30);
}

bool ZvPopupTextWidget::pointerOverHost() const
{
    return host != nullptr && host->getScreenBounds().contains(juce::Desktop::getMousePosition());
}

void ZvPopupTextWidget::timerCallback()
{
    if (!hasKeyboardFocus(false) && isShowing() && pointerOverHost()
        && (ZvForegroundCheck::isFocusOnFrameAround(this) || ZvForegroundCheck::isFocusInWindowOf(this)))
        takeFocus();
    if (hasKeyboardFocus(false))
        stopTimer();
}

// A window whose X focus went to another window (a menu, a dialog, another program) hands its keyboard focus,
// when the X focus comes back, to the component it had focused before: the peer is told that this editor is
// that component, or the late focus-in would silently move the keys back to the old one.
void ZvPopupTextWidget::takeFocus()
{
    grabKeyboardFocus();
    auto* peer = getPeer();
    if (peer == nullptr || !hasKeyboardFocus(false))
        return;
    const juce::ScopedValueSetter<bool> quiet(settingPeerFocus, true);
    peer->handleFocusLoss();
    peer->handleFocusGain();
}

void ZvPopupTextWidget::watch(bool on)
{
    for (juce::Component* c : { static_cast<juce::Component*>(widget), host })
        if (c != nullptr && c != this)
        {
            if (on)
                c->addComponentListener(this);
            else
                c->removeComponentListener(this);
        }
}

void ZvPopupTextWidget::componentMovedOrResized(juce::Component& component, bool moved, bool resized)
{
    // The top-level component moving on the screen leaves the editor in place; a resize does not.
    if (resized || (moved && &component != host))
        escapePressed();
}

void ZvPopupTextWidget::componentVisibilityChanged(juce::Component& component)
{
    if (!component.isShowing())
        escapePressed();
}

void ZvPopupTextWidget::componentBeingDeleted(juce::Component& component)
{
    if (&component == host)
    {
        watch(false);
        host = nullptr;
    }
    escapePressed();
}

void ZvPopupTextWidget::finish(int newResult)
{
    if (result != -1)
        return;
    result = newResult;
    stopTimer();
    watch(false);
    // Not watched any more: the top-level component may go before this editor is deleted.
    host = nullptr;
    if (widget != nullptr && widget->GetOpenTextEditor() == this)
        widget->SetOpenTextEditor(nullptr);
    // A closed editor no longer knows its widget, which may go before the editor is deleted.
    widget = nullptr;
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
    setVisible(false);
    // Moved to the closed list; deleted later, never from inside its own key handling.
    auto& live = liveEditors();
    for (auto it = live.begin(); it != live.end(); ++it)
        if (it->get() == this)
        {
            closedEditors().push_back(std::move(*it));
            live.erase(it);
            if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
                juce::MessageManager::callAsync([] { deleteClosedEditors(); });
            break;
        }
    if (onClosed)
        onClosed(result);
}

void ZvPopupTextWidget::returnPressed()
{
    if (result != -1)
        return;
    auto* target = widget;
    const auto text = getText();
    finish(1);
    if (target != nullptr)
        target->SetValueFromText(text);
}

void ZvPopupTextWidget::escapePressed() { finish(0); }

bool ZvPopupTextWidget::keyPressed(const juce::KeyPress& key)
{
    if (key.getModifiers().isCtrlDown() && key.getTextCharacter() == '.')
    {
        escapePressed();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        auto* target = widget;
        juce::Component::SafePointer<juce::Component> safeTarget(target);
        returnPressed();
        if (safeTarget != nullptr && target != nullptr)
            target->MoveFocus(!key.getModifiers().isShiftDown());
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        returnPressed();
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        escapePressed();
        return true;
    }
    return juce::TextEditor::keyPressed(key);
}

// Without a modal loop a click elsewhere takes the focus away: that ends the edit as Escape would. A window
// manager that focuses the host's frame for the click that opened the editor takes the X focus from the
// embedded window a moment later: with the pointer still over the editor's window it is taken back, also
// when the host handed the X focus back before the window's focus-out was handled (no component has the
// keyboard focus then, and the X focus is in the window again).
void ZvPopupTextWidget::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    if (result != -1 || !isShowing() || settingPeerFocus)
        return;
    const bool windowLostFocus = juce::Component::getCurrentlyFocusedComponent() == nullptr;
    if (pointerOverHost()
        && (ZvForegroundCheck::isFocusOnFrameAround(this)
            || (windowLostFocus && ZvForegroundCheck::isFocusInWindowOf(this))))
    {
        takeFocus();
        if (hasKeyboardFocus(false))
            return;
    }
    escapePressed();
}

void ZvPopupTextWidget::widgetGoingAway()
{
    watch(false);
    widget = nullptr;
    finish(0);
}
