/*
 * Switches between pages that exist one at a time, with a radio group of buttons as tabs. A click
 * or addPage() leads to showPage(), which replaces the page, fits the panel around it and marks
 * the matching tab. Since that path calls the pure virtual createPage(), it may be used only once
 * the derived object is constructed.
 */
#include "editor/logo/ZvPreferencesPanel.h"

#include <algorithm>

namespace
{
// Depth first: a child is tested before its own children, and hidden ones are passed over.
juce::Component* firstFocusable(juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (child->getWantsKeyboardFocus() && child->isShowing())
            return child;
        if (auto* inner = firstFocusable(*child))
            return inner;
    }
    return nullptr;
}
}

ZvPreferencesPanel::ZvPreferencesPanel(bool large) : tabRowHeight(large ? 64 : 28) {}

ZvPreferencesPanel::~ZvPreferencesPanel()
{
    // Deletes the page while the tabs still exist; by member order the tabs would go first.
    currentPage.reset();
}

void ZvPreferencesPanel::addPage(const juce::String& name)
{
    tabRowHeight = 28;
    auto* tab = tabs.add(new juce::TextButton(name));
    tab->setRadioGroupId(1);
    tab->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight |
                           juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    tab->setClickingTogglesState(true);
    tab->addListener(this);
    addAndMakeVisible(tab);
    if (currentPage != nullptr)
        resized();
    else
        showPage(name);
}

void ZvPreferencesPanel::showPage(const juce::String& name)
{
    if (name == currentPageName)
        return;
    currentPageName = name;
    // The old page is destroyed before the next is made, so whatever its destructor does is
    // finished by then.
    currentPage.reset();
    currentPage = name.isEmpty() ? nullptr : createPage(name);
    if (currentPage != nullptr)
    {
        addAndMakeVisible(*currentPage);
        currentPage->toFront(false);
        // A page 300 high under a 28 high row makes the panel 333 high.
        setSize(currentPage->getWidth(), tabRowHeight + currentPage->getHeight() + 5);
        // setSize() does no layout when the size is unchanged, yet the new page still needs its
        // bounds.
        resized();
        if (auto* focus = firstFocusable(*currentPage))
            focus->grabKeyboardFocus();
    }
    for (auto* tab : tabs)
        if (tab->getButtonText() == name)
        {
            tab->setToggleState(true, juce::dontSendNotification);
            break;
        }
}

void ZvPreferencesPanel::setRightInset(int units)
{
    if (units == rightInset)
        return;
    rightInset = units;
    resized();
}

void ZvPreferencesPanel::resized()
{
    // Neighbours overlap by 2 so that their borders meet: 60 wide tabs start at -1, 57 and 115.
    int x = -1;
    for (auto* tab : tabs)
    {
        const int w = std::max(tabRowHeight, tab->getBestWidthForHeight(tabRowHeight));
        tab->setBounds(x, 0, w, tabRowHeight);
        x += w - 2;
    }
    // An inset wider than the panel gives a page of width 0, not a negative one.
    if (currentPage != nullptr)
        currentPage->setBounds(0, tabRowHeight, getWidth() - std::min(getWidth(), rightInset),
                               std::max(0, getHeight() - tabRowHeight));
}

void ZvPreferencesPanel::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xFF808080));
    g.fillRect(0, tabRowHeight, getWidth(), 1);
}

void ZvPreferencesPanel::buttonClicked(juce::Button*)
{
    // Looks for the tab that is on instead of using the argument; showPage() ignores the name
    // already shown.
    for (auto* tab : tabs)
        if (tab->getToggleState())
        {
            showPage(tab->getButtonText());
            return;
        }
}
