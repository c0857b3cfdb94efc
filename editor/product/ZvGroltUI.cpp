/*
 * Converts the constant layout tables once into the base editor's record types, hands them to the
 * base class at construction and then adjusts what the base has built. The constructor picks the
 * areas and the starting scale; Initialize must follow, because faders, meters and logo are looked
 * up among the widgets that exist by then. Magnification runs from the stored setting through
 * percentFromStored to magnificationChanged, which resizes the editor and writes the percent back.
 * prefetchPictures works without an editor and repeats the same choices of size, background and
 * logo, so the two sides must stay in step.
 */
#include "editor/product/ZvGroltUI.h"

#include "editor/product/ZvGroltLayoutTables.h"

#include "core/framework/IVekPlugIn.h"
#include "displays/meters/ZvMeterWidget.h"
#include "presets/ZvSettingsFiles.h"
#include "widgets/buttons/ZvToggleButton.h"
#include "widgets/buttons/ZvTrackedMultistateButtonWidget.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/faders/ZvFaderWidget.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/resources/ZvImageStore.h"
#include "widgets/resources/ZvResources.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr const char* kSizeKey = "GROLT_SML";
constexpr const char* kProductCode = "ZVGRT";
constexpr std::size_t kAreaRows = std::size(grolt::kStereoAreas);
constexpr std::size_t kWidgetRows = std::size(grolt::kWidgets);
constexpr std::size_t kHelpRows = std::size(grolt::kHelpTexts);

ZvKnobStyleRecord knobRecord(const grolt::KnobStyle& s)
{
    ZvKnobStyleRecord r;
    r.style = s.style;
    r.ringMode = s.flag;
    r.red = s.red, r.green = s.green, r.blue = s.blue, r.alpha = s.alpha;
    r.thickness = s.thickness;
    r.gap = s.gap;
    r.labelPosition = s.labelPosition;
    r.curveMode = s.curveMode;
    // The mask is narrowed to eight bits: the 127 of the three style records fits, a value above
    // 255 would lose its upper bits.
    r.flags = static_cast<std::uint8_t>(s.fieldMask);
    return r;
}

// The layout data in the table-built editor's record types, made once.
struct Tables
{
    // The sizes count the closing all-zero rows: 37 areas, 31 widgets, 20 help texts. parameters
    // and meters run parallel to widgets, and the descriptors point into them, so a copy of a
    // Tables would still point into the object it was copied from.
    std::array<TezControlAreaDescriptor, kAreaRows> stereo{}, mono{};
    std::array<ZvWidgetDescriptor, kWidgetRows> widgets{};
    std::array<ZvControlHelpText, kHelpRows> help{};
    std::array<std::uint32_t, kWidgetRows> parameters{}, meters{};
    ZvKnobStyleRecord knobA = knobRecord(grolt::kKnobStyleA), knobB = knobRecord(grolt::kKnobStyleB),
                      knobC = knobRecord(grolt::kKnobStyleC);
    // Only the first four of the six words are taken; the two trailing zeros are not passed on.
    ZvToggleButtonStyle toggle{static_cast<std::int32_t>(grolt::kToggleStyle[0]),
                               static_cast<std::int32_t>(grolt::kToggleStyle[1]),
                               static_cast<std::int32_t>(grolt::kToggleStyle[2]),
                               static_cast<std::int32_t>(grolt::kToggleStyle[3])};
    // The resource logo replaces it at Initialize; until then nothing is drawn.
    ZvImageRecord logo{};

    Tables()
    {
        // The parameter binds only to an array of exactly kAreaRows rows, a count taken from the
        // stereo table, so a mono table of another length does not compile.
        auto copyAreas = [](const grolt::Area (&from)[kAreaRows], auto& to) {
            for (std::size_t i = 0; i < kAreaRows; ++i)
                to[i] = {from[i].id, from[i].top, from[i].left, from[i].width, from[i].height};
        };
        copyAreas(grolt::kStereoAreas, stereo);
        copyAreas(grolt::kMonoAreas, mono);
        for (std::size_t i = 0; i < kWidgetRows; ++i)
        {
            const auto& w = grolt::kWidgets[i];
            parameters[i] = w.parameter;
            meters[i] = w.meter;
            // An id of 0 becomes a zero with a null pointer, not a pointer to a zero. The "metr"
            // row has a meter but no parameter: it gets 0 and nullptr, then 1 and the address of
            // its own slot in meters.
            widgets[i] = {w.id, w.type, w.label, styleOf(w.style), w.parameter != 0 ? 1u : 0u,
                          w.parameter != 0 ? &parameters[i] : nullptr, w.meter != 0 ? 1u : 0u,
                          w.meter != 0 ? &meters[i] : nullptr, 0, {}};
        }
        for (std::size_t i = 0; i < kHelpRows; ++i)
            help[i] = {grolt::kHelpTexts[i].id, 0, grolt::kHelpTexts[i].text};
    }

    // The result carries no type, so the compiler cannot notice a style that does not suit the
    // widget type in the same row. The addresses are those of this object's own members, except
    // for the update check, whose style is the constant string itself.
    const void* styleOf(grolt::Style style) const
    {
        switch (style)
        {
            case grolt::Style::knobA: return &knobA;
            case grolt::Style::knobB: return &knobB;
            case grolt::Style::knobC: return &knobC;
            case grolt::Style::toggle: return &toggle;
            case grolt::Style::logoImage: return &logo;
            case grolt::Style::updateCheck: return grolt::kUpdateCheckStyle;
            case grolt::Style::unread:
            case grolt::Style::none: break;
        }
        return nullptr;
    }
};

const Tables& tables()
{
    // Built in place on first use and not moved afterwards, which keeps the pointers between its
    // members valid for the editors that share it.
    static const Tables t;
    return t;
}

// The spare table: one all-zero row.
const std::uint64_t kNoSpare[2] = {};

ZvControlAreaTable areasFor(IVekPlugIn* plugIn)
{
    const auto& t = tables();
    // Without a plug-in the mono areas are used.
    const bool stereo = plugIn != nullptr && plugIn->getNumOutputs() == 2;
    return {stereo ? t.stereo.data() : t.mono.data(), kAreaRows};
}
} // namespace

// The layout follows the output count at construction. The scale is set to the default here so
// that the widgets are first placed at 120 percent; Initialize then moves them to the stored size
// through magnificationChanged.
ZvGroltUI::ZvGroltUI(IVekPlugIn* plugIn, IVekPlugInEnvironment* environment)
    : ZvFenworkPluginUI(plugIn, environment, areasFor(plugIn), {tables().widgets.data(), kWidgetRows},
                        {tables().help.data(), kHelpRows}, {kNoSpare, 1})
{
    productCode = kProductCode;
    offerKnobRings = false;
    setMagnificationChoices(0, kMinimumPercent, kMaximumPercent, 10);
    setScale(static_cast<float>(kDefaultPercent) / 100.0f);
}

int ZvGroltUI::percentFromStored(const juce::String& stored)
{
    const auto text = stored.trim();
    const bool negative = text.startsWithChar('-');
    const auto digits = negative ? text.substring(1) : text;
    // A lone minus sign leaves no digits and a decimal point fails the digit check, so "-", "-5"
    // and "97.5" all end here.
    if (digits.isEmpty() || !digits.containsOnly("0123456789") || negative)
        return kDefaultPercent;
    // More digits than a percent can have: as large as the choices allow.
    const auto v = digits.length() > 6 ? std::int64_t(kMaximumPercent) : digits.getLargeIntValue();
    // For 0, 1 and 2 the cast drops the fraction: 72.03 gives 72, 84.7 gives 84, and 1.0 gives
    // 100. Larger numbers are percents already, and the clamp below turns 30 into 40 and 400 into
    // 250.
    const auto percent = v < 3 ? static_cast<std::int64_t>(grolt::kSizeTable[v] * 100.0f) : v;
    return static_cast<int>(std::clamp<std::int64_t>(percent, kMinimumPercent, kMaximumPercent));
}

bool ZvGroltUI::Initialize()
{
    labelHeight = 24;
    readoutTextColour = juce::Colour(0, 255, 0);
    // The flag is global, so it is raised only while the base builds this editor's widgets. The
    // earlier value goes back before the result is checked, so a failed build restores it too.
    const bool glossy = setReadoutGlobalFlag(true);
    const bool built = ZvFenworkPluginUI::Initialize();
    setReadoutGlobalFlag(glossy);
    if (!built)
        return false;
    for (const auto id : {zvFourCC("metr"), zvFourCC("mtr2")})
        if (auto* meter = dynamic_cast<ZvMeterWidget*>(findWidget(id)))
            meter->SetAverageMarkerHidden(false);
    narrowFader(zvFourCC("mgan"));
    narrowFader(zvFourCC("dmgn"));

    auto* settings = getShellSettings();
    int percent = percentFromStored(settings != nullptr ? settings->getValue(kSizeKey) : juce::String());
    // The size button of layouts that have one (this product's tables have none).
    auto* sizeButton = dynamic_cast<ZvTrackedMultistateButtonWidget*>(findWidget(zvFourCC("smlB")));
    if (sizeButton != nullptr)
    {
        const char* items[] = {"Small UI (82 ppi)", "Medium UI (97 ppi)", "Large UI (115 ppi)", nullptr};
        sizeButton->SetMenuItems(items, -1);
        sizeButton->SetStateChangedHandler([this](ZvTrackedMultistateButtonWidget* button, bool counted) {
            // A change that is not counted keeps the present percent and merely applies it again.
            if (counted && button != nullptr)
            {
                const int state = std::clamp(static_cast<int>(button->GetCurrentValue(0)), 0, 2);
                magnificationPercent = static_cast<int>(grolt::kSizeTable[state] * 100.0f);
            }
            magnificationChanged(magnificationPercent);
        });
    }
    if (auto* help = dynamic_cast<ZvTrackedMultistateButtonWidget*>(findWidget(zvFourCC("help"))))
        help->SetStateChangedHandler([this](ZvTrackedMultistateButtonWidget* button, bool) {
            notifyHostFlag(button != nullptr && button->GetCurrentValue(0) != 0.0);
        });
    // Where there is a size button, its state replaces the percent read from the settings.
    if (sizeButton != nullptr)
    {
        const int state = std::clamp(static_cast<int>(sizeButton->GetCurrentValue(0)), 0, 2);
        percent = static_cast<int>(grolt::kSizeTable[state] * 100.0f);
    }
    magnificationPercent = percent;
    // This also saves the size as a percent: a stored index 1 is rewritten as 84 once the editor
    // has been initialized.
    magnificationChanged(percent);
    // At its size: the background's copy for it is the only one asked for.
    loadBackgroundMode();
    return true;
}

// Shrinks the readout within its present bounds. A readout 80 wide becomes 45 wide (45.6 cut), and
// its left edge moves by 17 to centre it plus 3, so by 20; the top moves down 12 and the height
// stays. The new bounds build on the current ones, so a second call would narrow the fader again.
void ZvGroltUI::narrowFader(std::uint32_t id)
{
    auto* fader = dynamic_cast<ZvFaderWidget*>(findWidget(id));
    if (fader == nullptr)
        return;
    const auto b = fader->GetReadoutBounds();
    const auto narrowed = grolt::faderReadoutBounds({id, b.getY(), b.getX(), b.getWidth(), b.getHeight()});
    fader->SetReadoutStyle(1);
    fader->SetTrackWidth(0.6f);
    fader->setName({});
    fader->SetShowScale(true);
    fader->SetShowTicks(true);
    fader->SetReadoutBounds({narrowed.left, narrowed.top, narrowed.width, narrowed.height});
    relayoutWidget(fader);
}

void ZvGroltUI::magnificationChanged(int percent)
{
    percent = std::clamp(percent, kMinimumPercent, kMaximumPercent);
    magnificationPercent = percent;
    // The scale comes first, because GetSize is read after it and that one size goes to both the
    // component and the host.
    applyScale(static_cast<float>(percent) / 100.0f);
    const auto size = GetSize();
    setSize(size.getWidth(), size.getHeight());
    RequestUIBounds(size);
    repaint();
    if (auto* settings = getShellSettings())
    {
        // The clamp above keeps the stored number at 40 or more, so percentFromStored cannot take
        // it for one of the indexes 0 to 2.
        settings->setValue(kSizeKey, percent);
        settings->saveIfNeeded();
    }
}

void ZvGroltUI::prefetchPictures()
{
    std::vector<juce::File> files;
    // Skips a null name and a picture without a resource file, so the list holds only files that
    // were found.
    const auto add = [&](const char* name) {
        if (name != nullptr)
            if (const auto file = getResourceFile(name); file != juce::File())
                files.push_back(file);
    };
    // The three knob records share one style index, so a single strip serves all the knobs.
    add(ZvKnobStripWidget::StripImageName(grolt::kKnobStyleA.style));
    // The brushed modes' logos follow their grey; the other modes' follow a stored colour, decoded when shown.
    const int mode = storedBackgroundMode(kProductCode);
    add(backgroundPictureOf(mode));
    if (mode == kLightBrushed || mode == kDarkBrushed)
        add(logoImageName(mode == kLightBrushed));
    // The small pictures the header and the editor's widgets load as they are made.
    for (const char* name : {"HelpButtonOff.png", "HelpButtonOn.png", "ZvLogo_Vertical_NoText_small.png",
                             "faderknob.png", "glass_left.png", "glass_middle.png", "glass_right.png", "pushbutton.png"})
        add(name);
    ZvImageStore::instance().prefetch(files);
    auto* settings = getShellSettings();
    // Must come to the size the editor will really take, or the copy prepared below is made for
    // the wrong dimensions.
    const auto size = sizeAt(percentFromStored(settings != nullptr ? settings->getValue(kSizeKey) : juce::String()));
    // The background's copy at the stored magnification, which the first paint draws.
    if (const char* picture = backgroundPictureOf(mode))
        prepareBackgroundAhead(getResourceFile(picture), backgroundNameOf(mode), size.getWidth(), size.getHeight());
}

juce::Rectangle<int> ZvGroltUI::sizeAt(int percent)
{
    // The editor is made at the default magnification: its widgets are placed with rounded edges. A change of
    // magnification places them again from there, with the edges cut to whole pixels.
    const float scale = static_cast<float>(percent) / 100.0f;
    const auto edge = [&](int extent) {
        // At 120 the height is 679 * 1.2 = 814.8 and rounds to 815; at 110 it is 746.9 and is cut
        // to 746.
        const float scaled = static_cast<float>(extent) * scale;
        return percent == kDefaultPercent ? static_cast<int>(std::lround(scaled)) : static_cast<int>(scaled);
    };
    return {edge(grolt::kEditorWidth), edge(grolt::kEditorHeight)};
}

// Shared by the prefetch and updateLogoImage, so that the picture decoded ahead is the one shown
// later.
const char* ZvGroltUI::logoImageName(bool light) { return light ? "GroltLogoForLight.png" : "GroltLogoForDark.png"; }

// The mode argument is not used: the choice rests on the base colour's brightness, so that colour
// has to be up to date before backgroundChanged is called. A brightness of exactly 0.5 counts as
// dark.
void ZvGroltUI::updateLogoImage(int)
{
    auto* logo = dynamic_cast<ZvImageWidget*>(findWidget(zvFourCC("logo")));
    if (logo == nullptr)
        return;
    const bool light = GetBaseColor().getBrightness() > 0.5f;
    logo->SetImage(loadResourceImage(logoImageName(light)), false);
}
