#pragma once

// The editor base of the product bundle: a table-built editor with the "UI Preferences" page (text colour,
// background mode and colours, bevels, and where a product asks for them knob type and rings), five background
// modes (light and dark brushed pictures, a flat colour, a vertical gradient, the gradient with highlights), and
// every preference and the mode kept in the shell settings under the product code. Pending settings are written
// when the editor goes.
//
// Threads: message thread only, every operation.

#include "editor/ZvWidgetPluginUI.h"

#include <memory>
#include <string>

class ZvFenworkPluginUI : public ZvWidgetPluginUI
{
public:
    enum BackgroundMode
    {
        kLightBrushed = 0,
        kDarkBrushed = 1,
        kFlatColour = 2,
        kGradient = 3,
        kGradientWithHighlights = 4
    };

    // Message thread: the tables are the caller's static data.
    ZvFenworkPluginUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment, ZvControlAreaTable areas,
                      ZvWidgetDescriptorTable descriptors, ZvHelpTextTable help, ZvSpareTable spare = {});
    // Message thread: writes the pending shell settings (preferences, mode, magnification).
    ~ZvFenworkPluginUI() override;

    // Message thread: built on first call with the stored values read in; owned by the editor.
    ZvPreferenceTree* GetPreferencesPage() override;
    // Message thread: applies one preference to the editor and its direct children, then stores the page.
    void ApplyPreference(const std::string& key) override;
    // Message thread: every preference that differs from its default is reset and applied.
    void ApplyChangedPreferences() override;

    // Message thread: the mode from the settings (product code + "_bknd", default 1; a value outside 0..4
    // reads as 1).
    void loadBackgroundMode();
    // Message thread: nothing when the mode is the current one; else picture, colour, hook, repaint, stored.
    void setBackgroundMode(int mode);
    // Message thread: the mode loadBackgroundMode reads for a product code.
    static int storedBackgroundMode(const std::string& productCode);
    // The resource picture of a mode, and the name its scaled copies are kept under; nullptr for the modes
    // drawn without one.
    static const char* backgroundPictureOf(int mode);
    static const char* backgroundNameOf(int mode);
    // Message thread: in modes 2 to 4 the base and gradient colours from the base colour and brightnesses.
    void updateGradientColours();

    int getBackgroundMode() const { return backgroundMode; }
    const std::string& getProductCode() const { return productCode; }
    juce::Colour getBaseColour() const { return baseColour; }
    juce::Colour getTopColour() const { return topColour; }
    juce::Colour getBottomColour() const { return bottomColour; }
    juce::Colour getOwnColour() const { return ownColour; }
    const juce::String& getBackgroundImageName() const { return backgroundImageName; }
    const juce::Image& getBackgroundImage() const { return backgroundImage; }
    // The rendered picture of mode 4 (null until painted).
    const juce::Image& getGradientCache() const { return gradientCache; }

    void paint(juce::Graphics& g) override;

protected:
    // Hooks (empty here): the mode or the colours changed; the page was built; a known key was applied.
    virtual void backgroundChanged(int) {}
    virtual void preferencesPageBuilt() {}
    virtual void preferenceApplied(const std::string&) {}

    std::string productCode;
    std::string backgroundKey;
    int backgroundMode = -1;
    std::unique_ptr<ZvPreferenceTree> preferencePage;
    bool offerKnobRings = true;
    bool offerKnobType = false;
    bool hideBackgroundPreferences = false;
    juce::Colour textColour{0xFF00FF00};
    juce::Colour baseColour{0xFF575757};
    float topBrightness = 0.164f;
    float bottomBrightness = -0.91f;
    juce::Colour topColour;
    juce::Colour bottomColour;
    juce::Image gradientCache;

private:
    void paintGradient(juce::Graphics& g);
    void paintHighlightedGradient(juce::Graphics& g);
    void storeBackgroundMode();
    template <typename Widget, typename F> void forEachChild(F&& f);
};
