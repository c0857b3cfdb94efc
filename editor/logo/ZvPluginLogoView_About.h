#pragma once

#include "widgets/dialogs/ZvActionTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZvPluginLogoView;

// The about page: the maker's logos, the plug-in's name and version, its links, a button that shows the
// plug-in's file in the file browser, the copyright years and the build date, in a scrolling view.
// Threads: message thread, every operation.
class ZvPluginLogoView_About final : public juce::Component, private juce::Timer
{
public:
    // Sized to the panel's page and filled for the panel's editor's plug-in.
    explicit ZvPluginLogoView_About(ZvPluginLogoView& panel);
    // A file browser still running is reaped in the background.
    ~ZvPluginLogoView_About() override;

    // "Copyright © 2001-<year of the build date> <vendor>" for a compiler date text such as "Apr 24 2024".
    static juce::String copyrightText(const juce::String& buildDate, const juce::String& vendor);
    // The compiler's date text of this build.
    static juce::String buildDate();

    juce::Viewport& getViewport() { return viewport; }
    juce::Component& getContent() { return content; }
    ZvActionTextButton& getRevealButton() { return revealButton; }
    // Shown under the button when xdg-open could not be started or ended with an error.
    juce::Label& getRevealProblem() { return revealProblem; }
    // Starts xdg-open for `folder`; its end is watched while the page lives. False when it could not start.
    bool reveal(const juce::File& folder);
    // True while the started xdg-open runs.
    bool isRevealRunning() const { return revealChild > 0; }

private:
    void fill(ZvPluginLogoView& panel);
    void timerCallback() override;

    juce::Viewport viewport;
    juce::Component content;
    juce::OwnedArray<juce::Component> items;
    ZvActionTextButton revealButton{ "Reveal Plug In File..." };
    juce::Label revealProblem;
    int revealChild = -1;
};
