#include "widgets/dialogs/ZvCallOutBox.h"

#include "widgets/base/ZvClock.h"
#include "widgets/dialogs/ZvForegroundCheck.h"
#include "widgets/style/ZvUIStyle.h"

namespace
{
// The timer may deliver a tick a little early on the clock; such a tick still counts as the 200 ms one.
constexpr double kTickSlackMs = 5.0;

// Only the content's own labels: deeper ones belong to controls that draw their own backgrounds.
void setLabelColours(juce::Component& c, juce::Colour colour)
{
    for (auto* child : c.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            label->setColour(juce::Label::textColourId, colour);
}
// Holds a content that the box does not own and follows its size.
class ContentHolder : public juce::Component
{
public:
    explicit ContentHolder(juce::Component& c)
    {
        c.setTopLeftPosition(0, 0);
        addAndMakeVisible(c);
        setSize(c.getWidth(), c.getHeight());
    }
    void childBoundsChanged(juce::Component* c) override { setSize(c->getRight(), c->getBottom()); }
};

juce::Component& held(std::unique_ptr<juce::Component>& owned, juce::Component& content)
{
    if (owned == nullptr)
        owned = std::make_unique<ContentHolder>(content);
    return *owned;
}
} // namespace

ZvCallOutBox::ZvCallOutBox(juce::Component& c, juce::Rectangle<int> area, juce::Component* parent, bool dismiss)
    : juce::CallOutBox(c, area, parent), dismissOnOutsideClick(dismiss), content(&c)
{
}

ZvCallOutBox::~ZvCallOutBox()
{
    returnFocusToOwner();
    closeWithOwner(nullptr);
}

void ZvCallOutBox::visibilityChanged()
{
    if (!isVisible())
        returnFocusToOwner();
}

// Called before the box's window is unmapped: a window that goes while it holds the X focus sends the focus to
// the root window (a window manager then gives it to the host's frame), so the editor's window never gets it.
void ZvCallOutBox::returnFocusToOwner()
{
    if (owner == nullptr || !isOnDesktop())
        return;
    auto* mine = getPeer();
    auto* theirs = owner->getPeer();
    if (mine != nullptr && theirs != nullptr && theirs != mine && mine->isFocused())
        theirs->grabFocus();
}

void ZvCallOutBox::closeWithOwner(juce::Component* newOwner)
{
    if (owner != nullptr)
        owner->removeComponentListener(this);
    owner = newOwner;
    if (owner != nullptr)
        owner->addComponentListener(this);
}

void ZvCallOutBox::componentBeingDeleted(juce::Component& component)
{
    if (&component != owner)
        return;
    component.removeComponentListener(this);
    owner = nullptr;
    exitModalState(0);
    setVisible(false);
}

ZvCallOutBox& ZvCallOutBox::launchAsynchronously(std::unique_ptr<juce::Component> c, juce::Rectangle<int> area,
                                                 juce::Component* parent, bool dismiss)
{
    jassert(c != nullptr);
    auto& ref = *c;
    return (new ZvCallOutBoxCallback(std::move(c), ref, area, parent, dismiss))->getBox();
}

ZvCallOutBox& ZvCallOutBox::launchAsynchronously(juce::Component& c, juce::Rectangle<int> area,
                                                 juce::Component* parent, bool dismiss)
{
    return (new ZvCallOutBoxCallback(nullptr, c, area, parent, dismiss))->getBox();
}

juce::CallOutBox* ZvCallOutBox::findEnclosing(juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* box = dynamic_cast<juce::CallOutBox*>(c))
            return box;
    return nullptr;
}

void ZvCallOutBox::hideEnclosing(juce::Component* component)
{
    if (auto* box = findEnclosing(component))
    {
        box->exitModalState(0);
        box->setVisible(false);
    }
}

juce::Colour ZvCallOutBox::GetBaseColor() { return getSharedUIStyle().getColour(2); }

void ZvCallOutBox::applyLabelColours()
{
    const auto text = GetTextColor();
    setColour(juce::Label::textColourId, text);
    if (content != nullptr)
        setLabelColours(*content, text);
}

void ZvCallOutBox::paint(juce::Graphics& g)
{
    applyLabelColours();
    juce::CallOutBox::paint(g);
}

void ZvCallOutBox::inputAttemptWhenModal()
{
    if (dismissOnOutsideClick)
        juce::CallOutBox::inputAttemptWhenModal();
    else
        juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
}

ZvCallOutBoxCallback::ZvCallOutBoxCallback(std::unique_ptr<juce::Component> owned, juce::Component& content,
                                           juce::Rectangle<int> area, juce::Component* parent, bool dismiss)
    : ownedContent(std::move(owned)), box(held(ownedContent, content), area, parent, dismiss),
      lastCheckMs(ZvClock::nowMs())
{
    box.content = &content;
    box.callback = this;
    box.applyLabelColours();
    box.setAlwaysOnTop(true);
    box.setVisible(true);
    box.toFront(true);
    box.enterModalState(true, this, false);
    startTimer(static_cast<int>(kForegroundCheckMs));
}

void ZvCallOutBoxCallback::timerCallback()
{
    const double now = ZvClock::nowMs();
    if (now - lastCheckMs + kTickSlackMs < kForegroundCheckMs)
        return;
    lastCheckMs = now;
    if (!ZvForegroundCheck::isInFront(&box))
        box.dismiss();
}
