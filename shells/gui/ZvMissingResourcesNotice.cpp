/*
 * Decides whether the editor needs a strip of text about absent or damaged images, and paints it.
 * createIfMissing tests the resource folder and words the message for a bundle or a loose folder;
 * the component then just shows that text.
 */
#include "shells/gui/ZvMissingResourcesNotice.h"

#include "core/framework/ZvModuleResources.h"
#include "core/log/ZvDebugLog.h"

#include <atomic>

namespace
{
// Off by default, and consulted only for a missing folder: damaged resources are reported either
// way.
std::atomic<bool> required{false};
}

void ZvMissingResourcesNotice::setResourcesRequired(bool on) { required.store(on); }

// Returns null when there is nothing to report. Damage is tested first and needs an existing
// folder, so a missing one falls through to the second test.
std::unique_ptr<ZvMissingResourcesNotice> ZvMissingResourcesNotice::createIfMissing()
{
    const std::string folder = moduleResourceFolder();
    const juce::File place(juce::String::fromUTF8(folder.c_str()));
    if (folder.empty())
        return nullptr;
    const bool inBundle = place.getParentDirectory().getFileName() == "Contents";
    if (resourcesDamaged() && place.isDirectory())
        return std::unique_ptr<ZvMissingResourcesNotice>(new ZvMissingResourcesNotice(
            inBundle ? juce::String("Images missing or damaged in the bundle's Contents/Resources folder; install the "
                                    "whole bundle again")
                     : "Images missing or damaged in the folder " + place.getFileName()
                           + "; copy it again beside the plug-in's .so file"));
    if (!required.load() || place.isDirectory())
        return nullptr;
    logMessage(1, "ZvMissingResourcesNotice: the resource folder %s is missing\n", folder.c_str());
    return std::unique_ptr<ZvMissingResourcesNotice>(new ZvMissingResourcesNotice(
        inBundle ? juce::String("Images missing: the bundle has no Contents/Resources folder; install the whole bundle")
                 : "Images missing: copy the folder " + place.getFileName() + " beside the plug-in's .so file"));
}

ZvMissingResourcesNotice::ZvMissingResourcesNotice(juce::String message) : text(std::move(message))
{
    // Clicks pass through to whatever lies beneath the notice.
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
}

void ZvMissingResourcesNotice::paint(juce::Graphics& g)
{
    // Alpha 0xE0 (224 of 255) lets the background show through slightly.
    g.fillAll(juce::Colour(0xE0301010u));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(13.0f));
    g.drawFittedText(text, getLocalBounds().reduced(6, 0), juce::Justification::centredLeft, 1);
}
