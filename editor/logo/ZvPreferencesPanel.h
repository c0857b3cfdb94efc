#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A row of tab buttons over one page at a time; a page is made by name when its tab is chosen and deleted when
// another one is.
// Threads: message thread, every operation.
class ZvPreferencesPanel : public juce::Component, public juce::Button::Listener
{
public:
    // A large panel starts with a tab row 64 high, else 28; every added tab makes it 28.
    explicit ZvPreferencesPanel(bool large);
    ~ZvPreferencesPanel() override;

    // Adds a tab named `name`; the first page added is shown.
    void addPage(const juce::String& name);
    // Shows the page named `name` (nothing when it is shown already; the empty name shows none).
    void showPage(const juce::String& name);
    // The page for a tab, or null for a name without one.
    virtual std::unique_ptr<juce::Component> createPage(const juce::String& name) = 0;
    // Units the page leaves free at the right.
    void setRightInset(int units);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* tab) override;

    const juce::String& getCurrentPageName() const { return currentPageName; }
    juce::Component* getCurrentPage() const { return currentPage.get(); }
    int getNumTabs() const { return tabs.size(); }
    juce::TextButton& getTab(int index) const { return *tabs[index]; }
    int getTabRowHeight() const { return tabRowHeight; }
    int getRightInset() const { return rightInset; }

private:
    juce::String currentPageName;
    std::unique_ptr<juce::Component> currentPage;
    juce::OwnedArray<juce::TextButton> tabs;
    int tabRowHeight;
    int rightInset = 0;
};
