// Renders the widgets in their states (default, hovered, pressed, disabled, selected, minimum, middle and
// maximum, with and without readouts) and the displays with scripted data at scale 1 and 2 into PNG files.
// Usage: zv_gallery <resource folder> <output folder>

#include "widgets/buttons/ZvToggleButton.h"
#include "widgets/controls/ZvParameterReadoutWidget.h"
#include "widgets/decoration/ZvDecorationWidgets.h"
#include "widgets/faders/ZvFaderWidget.h"
#include "widgets/knobs/ZvKnobStripWidget.h"
#include "widgets/resources/ZvResources.h"
#include "widgets/style/ZvDrawingRoutines.h"
#include "widgets/style/ZvLookAndFeel.h"
#include "widgets/style/ZvStyleDrawing.h"
#include "widgets/style/ZvUIStyle.h"

#include "tools/gallery/ZvDisplayGallery.h"
#include "tools/gallery/ZvGallerySheet.h"

#include <cstdio>
#include <memory>

// Declared by hand and not through headers, so a changed parameter list in a definition shows up
// only when linking. Keep these in step with the files named beside them.
bool controlsGallery(const juce::File& out, float scale); // ZvControlsGallery.cpp
void addCompiledKnobRow(zvgallery::Sheet& sheet, int y);  // ZvKnobWidgetGallery.cpp
bool xoverGallery(const juce::File& out, float scale);    // ZvXoverGallery.cpp
bool menuGallery(const juce::File& out, float scale);     // ZvMenuGallery.cpp

namespace
{
using zvgallery::Sheet;

bool knobs(const juce::File& out, float scale)
{
    Sheet sheet(560, 410);
    ZvKnobStyleRecord record;
    record.flags = 0x7f;
    record.style = 8;
    record.ringMode = 1;
    record.thickness = 0.0f;
    record.gap = 0.0f;
    record.labelPosition = 2;
    record.curveMode = 0;
    const struct
    {
        const char* caption;
        float position;
        bool enabled;
        bool selected;
        int state;
    } states[] = {{"min", 0.0f, true, false, 0}, {"mid", 0.5f, true, false, 0}, {"max", 1.0f, true, false, 0},
                  {"disabled", 0.7f, false, false, 0}, {"highlight", 0.3f, true, true, 2}};
    int x = 20;
    for (const auto& s : states)
    {
        // The five states share one style record, so any difference between these knobs comes from
        // the calls below and not from the style.
        auto& k = sheet.add(std::make_unique<ZvKnobStripWidget>(&record), {x, 10, 66, 86}, s.caption);
        k.setName("Gain");
        k.SetPosition(s.position, false);
        k.SetWidgetEnabled(s.enabled);
        // Only the highlight entry reaches this call; the others keep the state they were
        // constructed with.
        if (s.selected)
            k.SetParameterState(0, true, s.state);
        auto& readout = sheet.add(std::make_unique<ZvParameterReadoutWidget>(), {x + 3, 110, 60, 18}, "readout");
        readout.SetMinValue(-60.0);
        readout.SetMaxValue(6.0);
        // Maps a displayed value of 0 to 1 onto the readout's range: 0.5 * 66 - 60 gives -27. The
        // 66 is the span from -60 to 6, so it must change along with the two limits above.
        readout.SetValue(k.GetDisplayedValue(0) * 66.0 - 60.0, 0, false);
        x += 100;
    }
    // Vector knobs (no strip) in the ring modes.
    x = 20;
    // Six knobs at a pitch of 88 start at x = 20 and end at 526, inside the 560 wide sheet. A
    // seventh would run past the edge.
    for (int mode : {2, 3, 4, 5, 6, 8})
    {
        ZvKnobStyleRecord vector;
        vector.flags = 0x3f;
        vector.style = -1;
        vector.ringMode = mode;
        vector.red = 0;
        vector.green = 200;
        vector.blue = 255;
        vector.alpha = 255;
        vector.thickness = 0.12f;
        vector.gap = 0.02f;
        vector.labelPosition = 1;
        auto& k = sheet.add(std::make_unique<ZvKnobStripWidget>(&vector), {x, 160, 66, 86},
                            "ring " + juce::String(mode));
        k.setName("Mode " + juce::String(mode));
        k.SetPosition(0.7, false);
        x += 88;
    }
    // Other strips at mid.
    x = 20;
    // Style 8 is absent because the top row already shows it.
    for (int style : {0, 1, 2, 4, 6, 7})
    {
        ZvKnobStyleRecord r;
        r.flags = 0x23;
        r.style = style;
        r.ringMode = 0;
        r.labelPosition = 0;
        auto& k = sheet.add(std::make_unique<ZvKnobStripWidget>(&r), {x, 262, 50, 50}, "style " + juce::String(style));
        k.SetPosition(0.6, false);
        x += 88;
    }
    // Adds its knobs to this same sheet from y = 334, which leaves 76 of the 410 pixels for that
    // row.
    addCompiledKnobRow(sheet, 334);
    return sheet.write(out.getChildFile("knobs@" + juce::String(static_cast<int>(scale)) + "x.png"), scale);
}

bool faders(const juce::File& out, float scale)
{
    Sheet sheet(560, 260);
    int x = 20;
    const struct
    {
        const char* caption;
        float position;
        bool drawn;
        bool enabled;
    } states[] = {{"min", 0.0f, false, true}, {"mid", 0.5f, false, true}, {"max", 1.0f, false, true},
                  {"drawn", 0.75f, true, true}, {"disabled", 0.6f, false, false}};
    for (const auto& s : states)
    {
        auto& f = sheet.add(std::make_unique<ZvFaderWidget>(), {x, 10, 60, 220}, s.caption);
        // The limits are set before the position, which is given as a fraction of the travel and
        // not in the units of the limits.
        f.SetMinValue(-60.0);
        f.SetMaxValue(6.0);
        // True for the "drawn" entry alone; the other four faders leave the drawn handle off.
        f.SetDrawnHandle(s.drawn);
        f.SetScaleOnRight(true);
        f.SetTickAlpha(0.6f);
        f.SetPosition(s.position, false);
        f.SetWidgetEnabled(s.enabled);
        // Five faders at a pitch of 105 end at x = 500, so a sixth would need a wider sheet.
        x += 105;
    }
    return sheet.write(out.getChildFile("faders@" + juce::String(static_cast<int>(scale)) + "x.png"), scale);
}

bool buttons(const juce::File& out, float scale)
{
    Sheet sheet(560, 200);
    ZvToggleButtonStyle lamp{255, 192, 64, 255};
    int x = 20;
    const struct
    {
        const char* caption;
        int state;
        bool enabled;
    } states[] = {{"off", 0, true}, {"on", 1, true}, {"disabled off", 0, false}, {"disabled on", 1, false}};
    // One table drives both kinds of button, so each lamp and the text toggle below it show the
    // same value and enabled state.
    for (const auto& s : states)
    {
        auto& t = sheet.add(std::make_unique<ZvToggleButton>(&lamp), {x, 10, 40, 40}, s.caption);
        t.setName("1");
        t.SetValue(s.state, 0, false);
        t.SetWidgetEnabled(s.enabled);
        // Shifting by 10 centres the 60 wide text toggle under the 40 wide lamp: the first pair
        // spans 10 to 70 and 20 to 60.
        auto& text = sheet.add(std::make_unique<ZvTextToggleButton>(), {x - 10, 80, 60, 20}, "text toggle");
        text.setName("Enable");
        text.SetValue(s.state, 0, false);
        text.SetWidgetEnabled(s.enabled);
        x += 120;
    }
    auto& label = sheet.add(std::make_unique<ZvLabelWidget>(), {20, 130, 100, 16}, "label");
    label.setName("Mix (dB)");
    auto& link = sheet.add(std::make_unique<ZvLabelWidget>(), {140, 130, 100, 16}, "link");
    link.setName("Manual");
    link.SetURL("https://example.com/manual");
    // Nothing here asks for vertical text; only the bounds, 16 wide and 70 high, set this label
    // apart from the others.
    auto& vertical = sheet.add(std::make_unique<ZvLabelWidget>(), {270, 110, 16, 70}, "vertical");
    vertical.setName("Envelope");
    sheet.add(std::make_unique<ZvBevelWidget>(), {320, 110, 100, 60}, "bevel");
    sheet.add(std::make_unique<ZvDividerWidget>(), {450, 110, 9, 60}, "divider");
    return sheet.write(out.getChildFile("buttons_labels@" + juce::String(static_cast<int>(scale)) + "x.png"), scale);
}

bool lookAndFeel(const juce::File& out, float scale)
{
    Sheet sheet(560, 140);
    // These components are locals declared after the sheet, so they are destroyed first, and a
    // JUCE component leaves its parent when it is destroyed.
    juce::TextButton plain("Button");
    juce::TextButton down("Pressed");
    juce::ToggleButton tick("Tick box");
    juce::ToggleButton disabledTick("Disabled");
    plain.setBounds(20, 20, 100, 26);
    down.setBounds(130, 20, 100, 26);
    // Forces the pressed look without a mouse event.
    down.setState(juce::Button::buttonDown);
    tick.setBounds(250, 20, 120, 26);
    // The state is set without telling listeners, as only the picture matters.
    tick.setToggleState(true, juce::dontSendNotification);
    disabledTick.setBounds(380, 20, 120, 26);
    disabledTick.setToggleState(true, juce::dontSendNotification);
    disabledTick.setEnabled(false);
    // Added straight to the panel and not through Sheet::add, so these components are given no
    // caption.
    for (auto* c : std::initializer_list<juce::Component*>{&plain, &down, &tick, &disabledTick})
        sheet.panel.addAndMakeVisible(c);
    // Calls the drawing routines directly, with no widget around them. Coordinates are relative to
    // this component, so its origin lies at (20, 60) on the sheet.
    struct Bars : juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            drawLevelBar(g, {0, 0, 150, 14}, 0.6f, juce::Colour(0xff40c0ff));
            drawFlatLevelBar(g, {170, 0, 150, 14}, 0.4f, juce::Colour(0xffffc040));
            drawCentredLevelBar(g, {340, 0, 150, 14}, 0.3f, juce::Colour(0xff40ff80));
            g.setColour(juce::Colours::white);
            drawPreviousGlyph(g, {0, 30, 24, 24});
            drawNextGlyph(g, {30, 30, 24, 24});
            drawUndoGlyph(g, {60, 30, 24, 24});
            drawRedoGlyph(g, {90, 30, 24, 24});
            drawUpDownArrows(g, {130.0f, 30.0f, 20.0f, 24.0f});
            drawBevelledPillButton(g, 0, {170.0f, 30.0f, 80.0f, 22.0f}, juce::Colour(0xff6a7f8f),
                                   juce::Colour(0xff32475a), juce::Colours::white, "Compare", 1, false, false);
            drawPillButton(g, 0, {260.0f, 30.0f, 80.0f, 22.0f}, juce::Colours::white, juce::Colour(211, 211, 211),
                           juce::Colours::black, "Bypass", 1, false, false);
            drawDisplayBezel(g, {360, 28, 120, 30}, true, juce::Colours::black);
        }
    } bars;
    // 520 wide, which holds the rightmost item, the level bar ending at x = 490.
    bars.setBounds(20, 60, 520, 70);
    sheet.panel.addAndMakeVisible(bars);
    return sheet.write(out.getChildFile("look_and_feel@" + juce::String(static_cast<int>(scale)) + "x.png"), scale);
}
} // namespace

// Pages declared without a scale are called once by main; the others are called once for each
// scale.
bool writeTextAndLEDPages(const juce::File& out); // ZvTextGallery.cpp
bool dialogGallery(const juce::File& out);        // ZvDialogGallery.cpp
bool headerAndButtonsGallery(const juce::File& out, float scale); // ZvHeaderAndButtonsGallery.cpp
bool writeEqPages(const juce::File& out, float scale); // ZvEqGallery.cpp
bool presetGallery(const juce::File& out);        // ZvPresetGallery.cpp
bool productImageGallery(const juce::File& out);  // ZvProductImageGallery.cpp
bool editorGallery(const juce::File& out, float scale); // ZvEditorGallery.cpp
bool headerViewGallery(const juce::File& out, float scale); // ZvHeaderViewGallery.cpp
bool productEditorGallery(const juce::File& out);       // ZvProductEditorGallery.cpp

// Returns 2 for missing arguments, 1 if a page failed and 0 if all were written. The closing
// message is printed in either of the last two cases.
int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: zv_gallery <resource folder> <output folder>\n");
        return 2;
    }
    // JUCE has to be initialised before any component is created, and this object keeps it so
    // until main returns.
    juce::ScopedJuceInitialiser_GUI gui;
    ZvLookAndFeel::makeDefault();
    // Set before the first page, so that everything drawn afterwards looks for its resources in
    // the given folder.
    setResourceFolderOverride(juce::File(argv[1]));
    setReadoutGlobalFlag(true);
    // A relative output path is resolved against the working directory; an absolute one is used as
    // it is.
    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    out.createDirectory();
    bool ok = true;
    // Within one scale this chain stops at the first page that fails, but the next scale still
    // runs because `ok` comes last. writeDisplayPages also redirects the home folders for the rest
    // of the process, so keep this loop ahead of the editor pages, which create plug-ins.
    for (float scale : {1.0f, 2.0f})
        ok = knobs(out, scale) && faders(out, scale) && buttons(out, scale) && lookAndFeel(out, scale) &&
             writeDisplayPages(out, scale) && ok;
    // From here on each page call stands left of `&& ok`, so it runs whatever failed before it.
    for (float scale : {1.0f, 2.0f})
        ok = controlsGallery(out, scale) && ok;
    ok = dialogGallery(out) && ok;
    ok = presetGallery(out) && ok;
    ok = productImageGallery(out) && ok;
    for (float scale : {1.0f, 2.0f})
        ok = headerAndButtonsGallery(out, scale) && ok;
    for (float scale : {1.0f, 2.0f})
        ok = xoverGallery(out, scale) && ok;
    for (float scale : {1.0f, 2.0f})
        ok = writeEqPages(out, scale) && ok;
    for (float scale : {1.0f, 2.0f})
        ok = menuGallery(out, scale) && ok;
    for (float scale : {1.0f, 2.0f})
        ok = editorGallery(out, scale) && ok;
    for (float scale : {1.0f, 2.0f})
        ok = headerViewGallery(out, scale) && ok;
    ok = productEditorGallery(out) && ok;
    // makeDefault and releaseDefault enclose every page except the text and LED pages, which run
    // after the release. Moving a page across this line changes the look it is drawn with.
    ZvLookAndFeel::releaseDefault();
    ok = writeTextAndLEDPages(out) && ok;
    // Frees cached images that nothing else holds while JUCE is still initialised.
    juce::ImageCache::releaseUnusedImages();
    std::printf("gallery written to %s\n", out.getFullPathName().toRawUTF8());
    return ok ? 0 : 1;
}
