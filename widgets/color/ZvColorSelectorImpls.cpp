/*
 * Shows a picker component in a call-out box and passes its changes to the front end. A component
 * listener watches the box: its deletion clears the pointer and detaches the target. Paths that
 * close the box from here remove the listener, so they do not detach through it.
 */
#include "widgets/color/ZvColorSelectorImpls.h"

#include "widgets/dialogs/ZvCallOutBox.h"

ZvColorSelectorCallOutImpl::ZvColorSelectorCallOutImpl(ZvColorSelector& f, juce::Component& c)
    : frontEnd(f), content(c)
{
}

ZvColorSelectorCallOutImpl::~ZvColorSelectorCallOutImpl()
{
    // The derived class's picker component is already destroyed here, so content must not be
    // touched.
    if (box != nullptr)
    {
        box->removeComponentListener(this);
        box->exitModalState(0);
        box->setVisible(false);
        box = nullptr;
    }
}

void ZvColorSelectorCallOutImpl::show(juce::Rectangle<int> area, juce::Component* anchor)
{
    // A box still open (its dismissal pending) is closed first; the content moves to the new one.
    if (box != nullptr)
    {
        auto* old = box;
        // Forgotten before it closes: the new target is already set, and the old box's deletion
        // would otherwise detach it.
        forgetBox();
        old->exitModalState(0);
        old->setVisible(false);
    }
    box = &ZvCallOutBox::launchAsynchronously(content, area, anchor, true);
    box->addComponentListener(this);
}

void ZvColorSelectorCallOutImpl::close()
{
    if (box != nullptr)
    {
        box->dismiss();
        // If dismissing deleted the box at once, box is already null and this does nothing.
        forgetBox();
    }
}

void ZvColorSelectorCallOutImpl::forgetBox()
{
    if (box != nullptr)
        box->removeComponentListener(this);
    box = nullptr;
}

void ZvColorSelectorCallOutImpl::componentBeingDeleted(juce::Component& component)
{
    if (&component != box)
        return;
    forgetBox();
    closed();
}

// The base is built before selector exists, so it may only store the reference.
ZvColorSelectorJUCE::ZvColorSelectorJUCE(ZvColorSelector& f)
    : ZvColorSelectorCallOutImpl(f, selector), selector(kSelectorFlags, 4, 7)
{
    selector.setSize(300, 300);
    selector.addChangeListener(this);
}

ZvColorSelectorJUCE::~ZvColorSelectorJUCE() { selector.removeChangeListener(this); }

void ZvColorSelectorJUCE::setColor(juce::Colour colour)
{
    selector.setCurrentColour(colour, juce::dontSendNotification);
}

void ZvColorSelectorJUCE::changeListenerCallback(juce::ChangeBroadcaster*)
{
    colourChanged(selector.getCurrentColour());
}

ZvColorSelectorSwatch::ZvColorSelectorSwatch(ZvColorSelector& f) : ZvColorSelectorCallOutImpl(f, grid)
{
    grid.addChangeListener(this);
}

ZvColorSelectorSwatch::~ZvColorSelectorSwatch() { grid.removeChangeListener(this); }

void ZvColorSelectorSwatch::changeListenerCallback(juce::ChangeBroadcaster*)
{
    colourChanged(grid.getSelectedColour());
}
