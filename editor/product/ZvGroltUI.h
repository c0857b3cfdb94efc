#pragma once

// The product's editor: the stereo layout (two meters around one calibration strip) for a plug-in with two
// outputs, the mono layout otherwise; glossy readouts, the mix faders narrowed with scale and ticks, the logo
// picked for the background's brightness, and the magnification (40 to 250 percent, 120 at first) kept in the
// shell settings as "GROLT_SML".
//
// Threads: message thread only, every operation.

#include "editor/ZvFenworkPluginUI.h"

class ZvGroltUI : public ZvFenworkPluginUI
{
public:
    static constexpr int kDefaultPercent = 120;
    static constexpr int kMinimumPercent = 40;
    static constexpr int kMaximumPercent = 250;

    // Message thread: the layout by the plug-in's output count.
    ZvGroltUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment);

    // Message thread: builds the widgets, adjusts meters and faders, reads magnification and background.
    bool Initialize() override;

    // A stored "GROLT_SML" as a percent: 0, 1, 2 the small, medium and large sizes; 3 or more a percent; anything
    // else (negative, not a number) the default 120; every result limited to the 40 to 250 of the choices.
    static int percentFromStored(const juce::String& stored);
    // Message thread: the image store starts decoding off the message thread what an editor opened now shows
    // first and costs most: the knobs' film strip, the stored background's picture and its logo; then the
    // background's copy at the stored magnification's size.
    static void prefetchPictures();
    // The editor's size at a magnification percent (both layouts share it), as a host with room for it shows it.
    static juce::Rectangle<int> sizeAt(int percent);

protected:
    void magnificationChanged(int percent) override;
    void backgroundChanged(int mode) override { updateLogoImage(mode); }

private:
    static const char* logoImageName(bool light);
    void updateLogoImage(int mode);
    void narrowFader(std::uint32_t id);
};
