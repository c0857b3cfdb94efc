/*
 * Builds and applies the preference page of an editor and draws its background. A preference key
 * goes through ApplyPreference, which changes members or direct child widgets, runs a hook and
 * then saves the whole page. The background mode takes its own path: loadBackgroundMode sets the
 * settings key and setBackgroundMode switches picture, colours and cache, then stores the mode.
 * The base colour and the two brightnesses feed the gradient colours, and the rendered gradient is
 * cached until its size or colours change. Derived classes must fill in the product code and the
 * offer flags before the page or the mode is first asked for.
 */
#include "editor/ZvFenworkPluginUI.h"

#include "presets/ZvPreferenceTree.h"
#include "presets/ZvSettingsFiles.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/menus/ZvPopupMenuWidget.h"
#include "widgets/resources/ZvResources.h"
#include "widgets/style/ZvStyleDrawing.h"

#include <cmath>

namespace
{
constexpr const char* kGroupName = "UI Preferences";
using Choices = std::vector<std::pair<std::string, std::int32_t>>;

// Integer part of g x 255.996, limited to 0..255.
juce::Colour greyLevel(float g)
{
    // The limits come before the cast, so nothing outside 0..255 can wrap in the eight-bit
    // channels. 0.51 gives 130 and 0.3 gives 76.
    const auto level = g <= 0.0f ? 0 : g >= 1.0f ? 255 : static_cast<int>(g * 255.996f);
    return juce::Colour(static_cast<juce::uint8>(level), static_cast<juce::uint8>(level),
                        static_cast<juce::uint8>(level));
}

// The toolkit's brighter and darker both take a non-negative amount, so the sign picks the call.
// With the default base grey of 87, 0.164 gives 110 and -0.91 gives 45; zero leaves the colour as
// it is.
juce::Colour shifted(juce::Colour c, float brightness)
{
    return brightness > 0.0f ? c.brighter(brightness) : c.darker(-brightness);
}

// The item's value by the wanted kind; another kind reads as zero.
bool boolOf(const ZvPreferenceItem& item) { return item.kind == ZvPreferenceItem::kBool && item.value.b; }
std::int32_t intOf(const ZvPreferenceItem& item) { return item.kind == ZvPreferenceItem::kInt ? item.value.i : 0; }
float floatOf(const ZvPreferenceItem& item) { return item.kind == ZvPreferenceItem::kFloat ? item.value.f : 0.0f; }
juce::Colour colourOf(const ZvPreferenceItem& item)
{
    return juce::Colour(item.kind == ZvPreferenceItem::kColour ? item.value.colour : 0u);
}

ZvPreferenceItem boolWithChoices(std::string key, std::string label, bool value)
{
    // The choice numbers match the bool's own 0 and 1, so the labels and the range describe the
    // same two states.
    auto item = ZvPreferenceItem::makeBool(std::move(key), std::move(label), value);
    item.minimum = 0.0f;
    item.maximum = 1.0f;
    item.choices = {{"Hide", 0}, {"Show", 1}};
    return item;
}

ZvPreferenceItem colourItem(std::string key, std::string label, juce::Colour colour)
{
    auto item = ZvPreferenceItem::makeColour(std::move(key), std::move(label), colour.getARGB());
    item.minimum = item.maximum = 0.0f;
    return item;
}
} // namespace

// No mode is chosen here: backgroundMode stays at -1, which matches no real mode, so the first
// setBackgroundMode with 0..4 takes full effect.
ZvFenworkPluginUI::ZvFenworkPluginUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment, ZvControlAreaTable areas,
                                     ZvWidgetDescriptorTable descriptors, ZvHelpTextTable help, ZvSpareTable spare)
    : ZvWidgetPluginUI(plugIn, environment, areas, descriptors, help, spare)
{
}

ZvFenworkPluginUI::~ZvFenworkPluginUI()
{
    // setValue calls may still be pending, so they are written out now; without shell settings
    // there is nothing to write.
    if (auto* settings = getShellSettings())
        settings->saveIfNeeded();
    preferencePage.reset();
}

template <typename Widget, typename F> void ZvFenworkPluginUI::forEachChild(F&& f)
{
    // Visits direct children only, not grandchildren. The loop runs over the live child list, so f
    // must not add or remove children.
    for (auto* child : getChildren())
        if (auto* widget = dynamic_cast<Widget*>(child))
            f(*widget);
}

// The colour and brightness rows start from the members' current values and the flags are read
// once, so changing any of them after the first call does not rebuild the page.
ZvPreferenceTree* ZvFenworkPluginUI::GetPreferencesPage()
{
    if (preferencePage != nullptr)
        return preferencePage.get();
    // The rows the flags allow, in one group: groups of the same name are merged.
    ZvPreferenceGroup group{kGroupName, {}};
    group.items.push_back(colourItem("text_color", "Parameter Text Color", textColour));
    auto background = ZvPreferenceItem::makeInt(
        "background", "Background Mode", kDarkBrushed,
        Choices{{"Light Brushed", 0}, {"Dark Brushed", 1}, {"Flat Color", 2}, {"Gradient Color", 3}, {"Grad w/Hits", 4}});
    background.minimum = 0.0f;
    background.maximum = 4.0f;
    group.items.push_back(std::move(background));
    if (!hideBackgroundPreferences)
    {
        group.items.push_back(colourItem("base_color", "Background Base Color", baseColour));
        // Positive values lighten the base colour and negative ones darken it, as shifted does.
        group.items.push_back(ZvPreferenceItem::makeFloat("top_brightness", "Top Gradient Brightness", topBrightness, -2.0f, 2.0f));
        group.items.push_back(ZvPreferenceItem::makeFloat("bot_brightness", "Bottom Gradient Brightness", bottomBrightness, -2.0f, 2.0f));
        group.items.push_back(boolWithChoices("show_bevels", "Show Bevels", true));
    }
    if (offerKnobType)
    {
        // The number beside a label, not its place in the list, reaches SetKnobStyle: the fourth
        // entry passes 6. The "-" entry holds -2, below the minimum of -1.
        auto knob = ZvPreferenceItem::makeInt("knob_type", "Knob Type", 6,
                                              Choices{{"Light Knurled", 1}, {"Medium Knurled", 0}, {"Dark Knurled", 2},
                                                      {"Dark Brushed Knob", 6}, {"Chickenhead Knob", 8},
                                                      {"Bandolan Knob", 10}, {"-", -2}, {"No Knob", -1}});
        knob.minimum = -1.0f;
        knob.maximum = 10.0f;
        group.items.push_back(std::move(knob));
    }
    if (offerKnobRings)
    {
        group.items.push_back(boolWithChoices("show_rings", "Show Knob Rings", true));
        // The width is kept in hundredths: ApplyPreference divides by 100, so 4.0 reaches
        // SetKnobScale as 0.04.
        group.items.push_back(ZvPreferenceItem::makeFloat("ring_width", "Rings Width", 4.0f, 0.0f, 10.0f));
    }
    // The member is set before the hook runs, so a hook that calls GetPreferencesPage gets this
    // page instead of starting a second one. Stored values are loaded after the hook, when the
    // rows it adds are already there.
    preferencePage = std::make_unique<ZvPreferenceTree>();
    preferencePage->addGroup(std::move(group));
    preferencesPageBuilt();
    loadPreferences(productCode, *preferencePage);
    return preferencePage.get();
}

void ZvFenworkPluginUI::ApplyPreference(const std::string& key)
{
    auto* page = GetPreferencesPage();
    // An unknown key ends here, before the hook and the save.
    const ZvPreferenceItem* found = page->find(key);
    if (found == nullptr)
        return;
    // A copy: the hooks below may rebuild nothing, but the widgets' callbacks must not see a moving item.
    const ZvPreferenceItem item = *found;
    if (key == "background")
        setBackgroundMode(intOf(item));
    else if (key == "show_bevels")
        forEachChild<ZvBevelWidget>([on = boolOf(item)](ZvBevelWidget& w) { w.setVisible(on); });
    else if (key == "show_rings")
        forEachChild<ZvKnobStripWidget>([on = boolOf(item)](ZvKnobStripWidget& w) { w.SetShowRing(on); });
    else if (key == "ring_width")
        forEachChild<ZvKnobStripWidget>([f = floatOf(item) / 100.0f](ZvKnobStripWidget& w) { w.SetKnobScale(f); });
    else if (key == "text_color")
    {
        const auto colour = colourOf(item);
        forEachChild<ZvParameterReadoutWidget>([colour](ZvParameterReadoutWidget& w) { w.SetTextColor(colour); });
        forEachChild<ZvPopupMenuWidget>([colour](ZvPopupMenuWidget& w) { w.SetTextColor(colour); });
    }
    else if (key == "base_color")
    {
        if (colourOf(item) != baseColour)
        {
            // The colour is kept even in the brushed modes, where updateGradientColours returns at
            // once; it then shows at the next switch to modes 2 to 4.
            baseColour = colourOf(item);
            updateGradientColours();
        }
    }
    else if (key == "top_brightness" || key == "bot_brightness")
    {
        // Both keys share one path through a reference to the member they control; an equal value
        // causes no redraw.
        float& target = key == "top_brightness" ? topBrightness : bottomBrightness;
        const float value = floatOf(item);
        if (!(value == target))
        {
            target = value;
            updateGradientColours();
        }
    }
    else if (key == "knob_type")
        forEachChild<ZvKnobStripWidget>([style = intOf(item)](ZvKnobStripWidget& w) {
            w.SetKnobStyle(style);
            w.SetMeterRingOptions(false, true);
        });
    // The hook also runs for page keys without a branch above, which is how a derived class
    // handles its own rows. Saving comes last, so changes the hook makes to the page are stored
    // too.
    preferenceApplied(key);
    savePreferences(productCode, *page);
}

void ZvFenworkPluginUI::ApplyChangedPreferences()
{
    auto* page = GetPreferencesPage();
    // Every item is reset before the first key is applied, because ApplyPreference saves the whole
    // page: each save then already holds all the defaults. Applying also stays outside the walk
    // over the items.
    std::vector<std::string> changed;
    page->forEachItem([&changed](ZvPreferenceItem& item) {
        if (item.differsFromDefault())
        {
            item.resetToDefault();
            changed.push_back(item.key);
        }
    });
    for (const auto& key : changed)
        ApplyPreference(key);
}

void ZvFenworkPluginUI::loadBackgroundMode()
{
    // Must be set before setBackgroundMode, since storeBackgroundMode writes nothing while the key
    // is empty.
    backgroundKey = productCode + "_bknd";
    const int mode = storedBackgroundMode(productCode);
    ownColourSet = true;
    setBackgroundMode(mode);
}

int ZvFenworkPluginUI::storedBackgroundMode(const std::string& productCode)
{
    auto* settings = getShellSettings();
    if (settings == nullptr)
        return kDarkBrushed;
    // Outside input: a mode outside 0..4 reads as the default.
    const auto stored = settings->getValue(juce::String(productCode + "_bknd"), "1").getLargeIntValue();
    // The range is tested on the 64-bit value before narrowing. A stored 4294967298 would become 2
    // if cut to 32 bits first; here it reads as 1.
    return stored >= kLightBrushed && stored <= kGradientWithHighlights ? static_cast<int>(stored) : kDarkBrushed;
}

const char* ZvFenworkPluginUI::backgroundPictureOf(int mode)
{
    return mode == kLightBrushed ? "UIBackground.png" : (mode == kDarkBrushed ? "UIBackgroundDark.png" : nullptr);
}

const char* ZvFenworkPluginUI::backgroundNameOf(int mode)
{
    return mode == kLightBrushed ? "uib" : (mode == kDarkBrushed ? "uibd" : nullptr);
}

void ZvFenworkPluginUI::setBackgroundMode(int mode)
{
    if (mode == backgroundMode)
        return;
    // Set before the branches because updateGradientColours and the hooks look at the new mode.
    backgroundMode = mode;
    if (mode == kLightBrushed)
    {
        backgroundImage = loadResourceImage(backgroundPictureOf(mode));
        ownColour = greyLevel(0.51f);
        backgroundImageName = backgroundNameOf(mode);
    }
    else if (mode == kDarkBrushed)
    {
        backgroundImage = loadResourceImage(backgroundPictureOf(mode));
        ownColour = greyLevel(0.3f);
        backgroundImageName = backgroundNameOf(mode);
    }
    else
    {
        // This already runs backgroundChanged once, while the previous picture is still held; the
        // call further down runs it again. Overrides must accept both calls for one switch.
        updateGradientColours();
        backgroundImage = {};
        gradientCache = {};
    }
    prepareBackground();
    backgroundChanged(mode);
    sendLookAndFeelChange();
    repaint();
    // Until loadBackgroundMode has set the key, a switch changes the editor but is not stored.
    storeBackgroundMode();
}

void ZvFenworkPluginUI::storeBackgroundMode()
{
    if (backgroundKey.empty())
        return;
    if (auto* settings = getShellSettings())
        settings->setValue(juce::String(backgroundKey), backgroundMode);
}

void ZvFenworkPluginUI::updateGradientColours()
{
    // In the brushed modes the own colour must remain the grey that setBackgroundMode chose, so
    // nothing is touched.
    if (backgroundMode < kFlatColour || backgroundMode > kGradientWithHighlights)
        return;
    ownColour = baseColour;
    topColour = shifted(baseColour, topBrightness);
    bottomColour = shifted(baseColour, bottomBrightness);
    // The cache is checked by size alone, so a colour change has to drop it here or the old
    // colours would stay on screen.
    gradientCache = {};
    backgroundChanged(backgroundMode);
    sendLookAndFeelChange();
    repaint();
}

void ZvFenworkPluginUI::paint(juce::Graphics& g)
{
    if (backgroundMode == kGradient)
        paintGradient(g);
    else if (backgroundMode == kGradientWithHighlights)
        paintHighlightedGradient(g);
    else
        ZvWidgetPluginUI::paint(g);
}

void ZvFenworkPluginUI::paintGradient(juce::Graphics& g)
{
    // Both end points have x = 0, which makes the gradient vertical. Coordinates are in component
    // units, so the cached drawing can reuse this under its own scale.
    g.setGradientFill(juce::ColourGradient(topColour, 0.0f, 0.0f, bottomColour, 0.0f,
                                           static_cast<float>(getHeight()), false));
    g.fillAll();
}

// Renders at the context's pixel resolution and reuses the image while the size holds. At scale 2,
// a 600 x 300 editor gets a 1200 x 600 image.
void ZvFenworkPluginUI::paintHighlightedGradient(juce::Graphics& g)
{
    const float s = getContextPixelScale(g);
    const auto bounds = getLocalBounds();
    const auto pixels = (bounds.toFloat() * s).getSmallestIntegerContainer();
    if (!gradientCache.isValid() || gradientCache.getBounds() != pixels.withZeroOrigin() || pixels.isEmpty())
    {
        // An image needs a positive size, hence the minimum of 1. It is left uncleared because
        // paintGradient covers all of it first.
        gradientCache = juce::Image(juce::Image::RGB, std::max(1, pixels.getWidth()), std::max(1, pixels.getHeight()), false);
        juce::Graphics cg(gradientCache);
        cg.addTransform(juce::AffineTransform::scale(s));
        paintGradient(cg);
        const float h = static_cast<float>(getHeight());
        // A top brightness of 0.3 becomes 0.75; from 0.4 upwards the result is capped at 1.
        const auto bright = topColour.withBrightness(std::min(1.0f, topColour.getBrightness() * 2.5f));
        const auto white = juce::Colours::white.withAlpha(0.05f);
        const float radius = 0.45f * h;
        const int x = bounds.getX(), w = bounds.getWidth();
        // All three centres lie on the top edge. A width of 900 puts them at 300, 600 and 450.
        const float centres[3] = {static_cast<float>(x + w / 3), static_cast<float>(x + 2 * w / 3),
                                  static_cast<float>(x + w / 2)};
        for (int i = 0; i < 3; ++i)
        {
            const bool inward = i < 2;
            // The gradient is radial, its radius being the distance between the two points. The
            // outer two spots fade from faint white to clear; the middle one runs from clear to
            // faint white, which continues beyond the radius.
            juce::ColourGradient spot(inward ? white : bright.withAlpha(0.0f), centres[i], 0.0f,
                                      inward ? bright.withAlpha(0.0f) : white, centres[i] + radius, 0.0f, true);
            cg.setGradientFill(spot);
            cg.fillAll();
        }
        gradientCache.getProperties()->set("opaque", true);
    }
    juce::Graphics::ScopedSaveState state(g);
    // Cancels the context's scale so that one cached pixel lands on one context pixel; the saved
    // state restores it afterwards.
    g.addTransform(juce::AffineTransform::scale(1.0f / s));
    g.drawImageAt(gradientCache, 0, 0);
}
