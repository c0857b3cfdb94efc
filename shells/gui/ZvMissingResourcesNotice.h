#pragma once

// A line along the lower edge of the editor that tells the user the module's image folder is missing (a
// VST2 module copied without its <name>.resources folder beside it) or holds damaged images (a copy cut
// short): the editor then draws without those images. Made for a module whose editor needs the folder (the
// shipped modules say so at load) while the folder is missing, and for any module once a file of its folder
// was refused (noteDamagedResource).
//
// Threads: message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZvMissingResourcesNotice final : public juce::Component
{
public:
    // Message thread: a notice when the module needs its resource folder and the folder named is not there, or
    // when a file of the folder was refused; else null.
    static std::unique_ptr<ZvMissingResourcesNotice> createIfMissing();
    // Any thread, before editors open: whether the module's editor needs its resource folder (default no).
    static void setResourcesRequired(bool required);
    // The notice's height along the lower edge.
    static constexpr int kHeight = 22;

    const juce::String& getText() const { return text; }
    void paint(juce::Graphics& g) override;

private:
    explicit ZvMissingResourcesNotice(juce::String message);
    juce::String text;
};
