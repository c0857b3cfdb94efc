/*
 * Builds and runs the bar above a plug-in editor, turning clicks into calls on the attached
 * plug-in or editor and mirroring their state back into the widgets. setPlugInUI is the hub: it
 * detaches what belonged to the previous editor, fetches the shared preset manager, subscribes to
 * its list and lays the bar out again. After that, parameterChanged and the preset list notices
 * drive the refresh methods, which read the plug-in afresh rather than trusting the widgets. The
 * button handlers test for a missing plug-in or editor, because the header also lives without one.
 */
#include "editor/header/ZvShellPlugInViewHeader.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/IZvParameterController.h"
#include "core/framework/IZvPlugInUI.h"
#include "core/framework/IZvPlugInUIHost.h"
#include "core/log/ZvDebugLog.h"
#include "editor/browser/ZvPresetSelector.h"
#include "editor/header/ZvSnapshotBlendParameterProxy.h"
#include "editor/logo/ZvPluginLogoView.h"
#include "editor/update/ZvPluginCheckForUpdateService.h"
#include "displays/blender/ZvBlenderPane.h"
#include "presets/record/ZvGenericPreset.h"
#include "presets/ZvGenericPresetManager.h"
#include "presets/ZvKeptPresetManagers.h"
#include "core/text/ZvTextUtilities.h"
#include "widgets/style/ZvUIStyle.h"

#include <cstdlib>

namespace
{
const juce::Colour kSnapshotHighlight(81, 141, 204);
// Off colours of the snapshot and blend buttons: dark where settings are stored, light where there
// are none.
const juce::Colour kPopulated(68, 68, 68);
const juce::Colour kEmpty(211, 211, 211);
const juce::Colour kBypassOn(255, 217, 62);
const juce::Colour kUpdateAvailable(255, 0, 0);

// The snapshot buttons' store chords (ZvRadioSelector::isKeepChord).
#if JUCE_LINUX
const char* const kStoreHint = " - Alt-click or Ctrl+Shift-click to copy current settings to snapshot.";
#else
const char* const kStoreHint = " - Alt-click to copy current settings to snapshot.";
#endif

// The logo call-out, in the view that holds the editor; nothing when the editor stands in no such view.
std::unique_ptr<juce::Component> openLogoView(IZvPlugInUI& editor, std::function<void()> close, int& inset)
{
    // Tested before the view is built, so an editor without a holder costs nothing and the caller
    // sees null and leaves the inset alone.
    if (ZvPluginLogoView::findHolder(editor) == nullptr)
        return nullptr;
    auto view = std::make_unique<ZvPluginLogoView>(editor);
    view->setCloseHandler(std::move(close));
    inset = view->getEditorInset();
    return view;
}

// Holds the process-wide factory in a function-local static, built on first use. It is returned by
// reference so that setLogoViewFactory can replace it; an empty function is allowed and makes a
// logo click do nothing.
ZvShellPlugInViewHeader::LogoViewFactory& logoViewFactory()
{
    static ZvShellPlugInViewHeader::LogoViewFactory f = openLogoView;
    return f;
}

// Draws an 8 by 8 triangle in the middle of the area whatever the area's size, in the colour
// already set on the graphics context.
void paintTriangle(juce::Graphics& g, juce::Rectangle<int> area, bool left)
{
    const auto r = area.toFloat().withSizeKeepingCentre(8.0f, 8.0f);
    juce::Path p;
    if (left)
        p.addTriangle(r.getRight(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getCentreY());
    else
        p.addTriangle(r.getX(), r.getY(), r.getX(), r.getBottom(), r.getRight(), r.getCentreY());
    g.fillPath(p);
}

// Draws the curved arrow for undo, or its mirror image for redo, inside a centred 12 by 10 box.
void paintTurnArrow(juce::Graphics& g, juce::Rectangle<int> area, bool undo)
{
    const auto r = area.toFloat().withSizeKeepingCentre(12.0f, 10.0f);
    juce::Path arc;
    // The ellipse is centred on the box's bottom edge with radii 5 and 7.5, and angles run
    // clockwise from the top. For undo the arc starts at -1.3, about 4.8 left of centre and 8
    // below the box's top, which is where the arrow head below puts its tip. Change the angles and
    // the head together.
    arc.addCentredArc(r.getCentreX(), r.getBottom(), r.getWidth() / 2.0f - 1.0f, r.getHeight() * 0.75f, 0.0f,
                      undo ? -1.3f : 1.3f, undo ? 0.6f : -0.6f, true);
    g.strokePath(arc, juce::PathStrokeType(1.5f));
    const float tipX = undo ? r.getX() + 1.0f : r.getRight() - 1.0f;
    juce::Path head;
    head.addTriangle(tipX - 3.0f, r.getY() + 4.0f, tipX + 3.0f, r.getY() + 4.0f, tipX, r.getY() + 8.0f);
    g.fillPath(head);
}

// Places an item by the header's slot rule; answers nothing.
struct Row
{
    // x and remaining move together: whatever is taken from the left comes off the remaining
    // width, so remaining never falls below zero for non-negative sizes.
    int x;
    int y;
    int rowH;
    int remaining;

    // Skips up to g pixels. With 5 left, a gap of 8 takes 5 and leaves 0.
    void gap(int g)
    {
        const int t = std::min(remaining, g);
        x += t;
        remaining -= t;
    }
    void slot(juce::Component& c, int g, int w, int h)
    {
        gap(g);
        // Only the width still free is used up, but the component keeps its full size, centred on
        // that share. With 30 left, a 50 wide item uses 30 and starts 10 pixels left of the slot.
        const int u = std::min(remaining, w);
        c.setBounds(x + (u - w) / 2, y + (rowH - h) / 2, w, h);
        x += u;
        remaining -= u;
    }
};
}

// Same pattern as the logo factory: one process-wide function, replaceable through the returned
// reference, that opens the standard selector until another is set.
ZvShellPlugInViewHeader::PresetBrowser& ZvShellPlugInViewHeader::presetBrowserSeam()
{
    static ZvShellPlugInViewHeader::PresetBrowser f = [](IZvPresetTarget& target, juce::Rectangle<int> area) {
        showPresetSelector(&target, area, nullptr);
    };
    return f;
}

void ZvShellPlugInViewHeader::setLogoViewFactory(LogoViewFactory factory)
{
    logoViewFactory() = std::move(factory);
}

void ZvShellPlugInViewHeader::setPresetBrowser(PresetBrowser browser)
{
    presetBrowserSeam() = std::move(browser);
}

ZvShellPlugInViewHeader::ZvShellPlugInViewHeader()
{
    // Set before anything can start the timer, because the timer callback calls tick without
    // testing it.
    presetScanPoll.tick = [this] { takePresetScan(); };
    logoButton.SetImageByName("ZvLogo_Vertical_NoText_small.png", false);

    // These four act as momentary buttons, so they share one setup; their glyphs and handlers
    // follow separately.
    for (ZvPillToggleButton* b : { &previousButton, &nextButton, &undoButton, &redoButton })
    {
        b->SetInset(0);
        b->SetFlatStyle(true);
        b->SetRevertOnRelease(true);
        addAndMakeVisible(*b);
    }
    previousButton.SetGlyphPainter([](juce::Graphics& g, juce::Rectangle<int> r, unsigned) { paintTriangle(g, r, true); });
    previousButton.SetShapeFlags(10);
    previousButton.setTooltip("Switch to previous preset in preset list");
    // stepPreset returns nothing, so the comma expression supplies the result the handler must
    // give.
    previousButton.SetPressHandler([this](ZvTrackedMultistateButtonWidget*) { return stepPreset(-1), true; });
    nextButton.SetGlyphPainter([](juce::Graphics& g, juce::Rectangle<int> r, unsigned) { paintTriangle(g, r, false); });
    nextButton.SetShapeFlags(5);
    nextButton.setTooltip("Switch to next preset in preset list");
    nextButton.SetPressHandler([this](ZvTrackedMultistateButtonWidget*) { return stepPreset(1), true; });

    for (const bool undo : { true, false })
    {
        ZvPillToggleButton& b = undo ? undoButton : redoButton;
        b.setName(undo ? "U" : "R");
        b.SetGlyphBackground(false);
        b.SetShapeFlags(undo ? 10 : 5);
        b.SetGlyphPainter([undo](juce::Graphics& g, juce::Rectangle<int> r, unsigned) { paintTurnArrow(g, r, undo); });
        b.SetPressHandler([this, undo](ZvTrackedMultistateButtonWidget*) {
            if (IVekPlugIn* p = plugIn())
            {
                // Undo and redo can change the settings, the active snapshot and the next titles
                // at once, so both the buttons and the preset readout are read again.
                undo ? p->undo() : p->redo();
                refreshUndoAndSnapshots();
                refreshPresetReadout();
            }
            return true;
        });
    }

    snapshotSelector.SetAdvanceOnReselect(true);
    snapshotSelector.SetMargin(0);
    snapshotSelector.SetMenuItems(juce::StringArray{ "A", "B" });
    // The values 0 and 1 stand for A and B and are passed on as snapshot numbers in
    // snapshotSelected.
    snapshotSelector.SetMaxValue(1);
    snapshotSelector.SetOnColor(kSnapshotHighlight);
    snapshotSelector.SetLabels(juce::StringArray{
        juce::String("Select parameter snapshot A.\n - Click to assert settings (when not active, or assert register "
                     "B when already active).\n")
            + kStoreHint,
        juce::String("Select parameter snapshot B.\n - Click to assert settings (when not active, or assert register "
                     "A when already active).\n")
            + kStoreHint });
    snapshotSelector.AddValueChangedHandler([this](ZvWidget*) { snapshotSelected(); });
    addAndMakeVisible(snapshotSelector);

    blendButton.SetInset(0);
    blendButton.SetFlatStyle(true);
    blendButton.setName("Blend");
    blendButton.SetOnColor(kSnapshotHighlight);
    // The lit state is not left to the click: refreshUndoAndSnapshots sets it from the plug-in's
    // active snapshot.
    blendButton.SetStateless(true);
    blendButton.setTooltip("Blend parameters between setting in the A/B snapshots");
    blendButton.SetPressHandler([this](ZvTrackedMultistateButtonWidget*) { return blendPressed(); });
    addAndMakeVisible(blendButton);

    helpButton.setTooltip("Help Button: When enabled, tooltips will be displayed for elements that have help "
                          "available. You can also hold the ? or Help button on your keyboard at any time to pop "
                          "help up for the element under the mouse pointer.");
    magnificationMenu.setTooltip("Set UI Magnification Factor");
    // Acts on committed choices only. The menu's value is an index into its items, and the item's
    // own value is the percentage, so choosing the item "150%" calls SetMagnification(150). The
    // index is checked because the list is rebuilt for each editor.
    magnificationMenu.SetStateChangedHandler([this](ZvTrackedMultistateButtonWidget*, bool committed) {
        const auto& items = magnificationMenu.GetItems();
        const int i = static_cast<int>(magnificationMenu.GetCurrentValue());
        if (committed && plugInUI != nullptr && i >= 0 && i < static_cast<int>(items.size()))
            plugInUI->SetMagnification(static_cast<int>(items[static_cast<std::size_t>(i)].value));
    });
    twoModeButton.setTooltip("Graphs Visible Selector: Click to toggle the visibility of the response graphs");
    threeModeButton.setTooltip("UI Display Mode: Click to cycle through display modes");
    // Both buttons report through one handler, which reads the value from whichever widget called;
    // layout shows at most one of them.
    for (ZvTrackedMultistateButtonWidget* b : { static_cast<ZvTrackedMultistateButtonWidget*>(&twoModeButton),
                                                static_cast<ZvTrackedMultistateButtonWidget*>(&threeModeButton) })
        b->SetStateChangedHandler([this](ZvTrackedMultistateButtonWidget* w, bool committed) {
            if (committed && plugInUI != nullptr)
                plugInUI->SetDisplayMode(static_cast<int>(w->GetCurrentValue()));
        });
    // Added without being made visible: layoutWidgetsTwoLines shows each one only when the
    // attached editor offers that feature.
    for (juce::Component* c : { static_cast<juce::Component*>(&helpButton), static_cast<juce::Component*>(&magnificationMenu),
                                static_cast<juce::Component*>(&twoModeButton), static_cast<juce::Component*>(&threeModeButton) })
        addChildComponent(*c);

    // The resize already runs the layout once, but before Compare and Bypass have their texts.
    // Their widths depend on those texts, hence the explicit layout call further down.
    setBounds(0, 0, 100, kHeight);
    buildPresetsCommandMenu();
    buildPresetReadout();
    buildBypass();
    // Detached until an editor comes.
    commandMenu.setEnabled(false);
    presetReadout.setEnabled(false);
    layoutWidgetsTwoLines();
    // This promises that paint covers the whole area, which the plain fill in paint does. Leaving
    // part of it unpainted would show stale pixels.
    setOpaque(true);
    logoButton.setTooltip("Click to show Plugin Preferences, About Box/Version Info/Links, and available "
                          "Updates/Release Notes");
    logoButton.SetClickHandler([this] { logoClicked(); });
}

// Cuts every path back into the header before its members go: the update service, open preset
// browsers, the list listener and its timer, and the blend proxy, which is owned by the pane and
// may outlive the header. Clearing the master reference turns the weak references held by close
// handlers into null.
ZvShellPlugInViewHeader::~ZvShellPlugInViewHeader()
{
    ZvPluginCheckForUpdateService::removeClient(this);
    dismissPresetSelectors(this);
    dropPresetServer();
    if (blendProxy != nullptr)
        blendProxy->detach();
    logoView.reset();
    masterReference.clear();
}

// Both toggles start disabled. Bypass is enabled by attaching an editor, while Compare is left to
// refreshCompareButton.
void ZvShellPlugInViewHeader::buildBypass()
{
    compareButton.setButtonText("Compare");
    compareButton.setClickingTogglesState(true);
    compareButton.setEnabled(false);
    compareButton.setTooltip("Toggle between preset and current settings");
    compareButton.setAction([this] { toggleCompare(); });
    addAndMakeVisible(compareButton);

    bypassButton.setButtonText("Bypass");
    bypassButton.setClickingTogglesState(true);
    bypassButton.setEnabled(false);
    bypassButton.setColour(juce::TextButton::buttonOnColourId, kBypassOn);
    bypassButton.setColour(juce::TextButton::textColourOnId, juce::Colours::black);
    bypassButton.setTooltip("Bypass Plugin Processing");
    bypassButton.setAction([this] { setBypass(); });
    addAndMakeVisible(bypassButton);

    addAndMakeVisible(logoButton);
}

// Looked up on each call instead of cached, so it follows plugInUI. Null means either no editor or
// an editor without a plug-in, and callers must test for it.
IVekPlugIn* ZvShellPlugInViewHeader::plugIn() const
{
    return plugInUI != nullptr ? plugInUI->GetPlugIn() : nullptr;
}

juce::Colour ZvShellPlugInViewHeader::GetBaseColor()
{
    return getSharedUIStyle().getColour(0);
}

void ZvShellPlugInViewHeader::paint(juce::Graphics& g)
{
    g.fillAll(GetBaseColor());
}

// Lays out two rows from left to right. At the standard height of 80, half is 40 and each row is
// 32 high, at offsets 4 and 42. It also sets up the editor-dependent widgets, so it must run after
// every editor change as well as after a resize.
void ZvShellPlugInViewHeader::layoutWidgetsTwoLines()
{
    const auto b = getLocalBounds();
    const int X = b.getX(), Y = b.getY(), W = b.getWidth(), H = b.getHeight();
    const int half = H / 2;
    // The thresholds keep the sizes from going negative: a half height of 8 gives a row of 0, and
    // a width of 24 leaves nothing between the 12 pixel margins.
    const int rowH = half >= 9 ? half - 8 : 0;
    const int avail = W >= 25 ? W - 24 : 0;

    Row row{ X + 12, Y + 4, rowH, avail };
    const int side = std::min(avail, rowH);
    logoButton.setBounds(X + 12, Y + 6, side, rowH);
    row.x += side;
    row.remaining -= side;
    row.slot(snapshotSelector, 8, 50, 20);
    row.slot(blendButton, 8, 70, 20);
    row.slot(undoButton, 8, 20, 20);
    row.slot(redoButton, 4, 20, 20);

    IZvPlugInUI* f = plugInUI;
    // Hidden first on each pass, so a button shown for the previous editor does not stay when the
    // new one has another number of modes.
    twoModeButton.setVisible(false);
    threeModeButton.setVisible(false);
    if (f != nullptr && f->HasHelp())
    {
        row.slot(helpButton, 8, 20, 20);
        helpButton.SetStateChangedHandler([this](ZvTrackedMultistateButtonWidget* w, bool) {
            if (plugInUI != nullptr)
                plugInUI->SetHelpEnabled(w->GetCurrentValue() != 0.0);
        });
        helpButton.setVisible(true);
    }
    else
        helpButton.setVisible(false);
    if (f != nullptr && f->HasDisplayModes())
    {
        // The gap is taken even when the number of modes is neither 2 nor 3 and no button is
        // shown.
        row.gap(8);
        const int n = f->GetNumDisplayModes();
        ZvTrackedMultistateButtonWidget* shown = n == 2 ? static_cast<ZvTrackedMultistateButtonWidget*>(&twoModeButton)
                                                 : n == 3 ? static_cast<ZvTrackedMultistateButtonWidget*>(&threeModeButton)
                                                          : nullptr;
        if (shown != nullptr)
        {
            shown->setVisible(true);
            // Puts the editor's current mode into the button, so that the next click continues
            // from there.
            shown->SetValue(f->GetDisplayMode(), 0, false);
            row.slot(*shown, 0, 20, 20);
        }
    }
    if (f != nullptr && f->HasMagnificationChoices())
    {
        row.slot(magnificationMenu, 8, 40, 20);
        std::vector<ZvPopupMenuItem> items;
        // Each item carries its percentage as its value, which is what the menu's handler and the
        // nearest-value selection below work with.
        for (const int p : f->GetMagnificationChoices())
            items.push_back({ juce::String(p) + "%", static_cast<double>(p), {} });
        magnificationMenu.SetMenuItems(items);
        magnificationMenu.SelectNearestValue(f->GetMagnification(), true);
        magnificationMenu.setVisible(true);
    }
    else
        magnificationMenu.setVisible(false);

    // Bypass and Compare are placed from the right edge inwards. With 200 left and widths of 60
    // and 70, Bypass starts at 140, the gap brings R down to 132, and Compare starts at 62. When
    // space runs out Bypass is served first and Compare shrinks.
    int R = row.remaining;
    const int b1 = std::min(R, bypassButton.getBestWidthForHeight(18));
    bypassButton.setBounds(row.x + R - b1, row.y + (rowH - 18) / 2, b1, 18);
    R -= b1;
    R -= std::min(R, 8);
    const int c1 = std::min(R, compareButton.getBestWidthForHeight(18));
    compareButton.setBounds(row.x + R - c1, row.y + (rowH - 18) / 2, c1, 18);

    Row row2{ X + 12, Y + half + 2, rowH, avail };
    // Centres the 16 pixel menu button under the logo: with a logo side of 32 it sits 8 pixels in.
    commandMenu.setBounds(X + 12 + (side - 16) / 2, row2.y + (rowH - 16) / 2, 16, 16);
    row2.x += side;
    row2.remaining -= side;
    row2.gap(8);
    const int u = std::min(row2.remaining, 25);
    previousButton.setBounds(row2.x + (u - 25) / 2 + 1, row2.y + (rowH - 20) / 2, 25, 20);
    row2.x += u;
    row2.remaining -= u;
    row2.slot(nextButton, 0, 25, 20);
    row2.gap(8);
    // The readout takes all the width left in the second row, so it is the part that grows and
    // shrinks with the window.
    presetReadout.setBounds(row2.x, row2.y, row2.remaining, rowH);
}

// Depends on the height and on the two button texts, measured at the same height of 18 that the
// layout uses. At a height of 80 it is 344 plus both button widths.
int ZvShellPlugInViewHeader::getMinimumWidth()
{
    return getHeight() / 2 + 304 + bypassButton.getBestWidthForHeight(18) + compareButton.getBestWidthForHeight(18);
}

// Switches editors in a fixed order: let go of the old one, reset the preset and compare state,
// connect the new one, then refresh and lay out. Attaching the same editor again changes nothing,
// so no second listener is registered.
bool ZvShellPlugInViewHeader::setPlugInUI(IZvPlugInUI* editor, void* ctx, int index)
{
    if (editor == plugInUI)
        return true;
    // Cleared before the logo view closes, so that closeLogoView does not send a look-and-feel
    // change to the editor being left, which may already be on its way out.
    plugInUI = nullptr;
    closeLogoView();
    plugInUI = editor;
    context = ctx;
    contextIndex = index;
    if (editor != nullptr)
        ZvPluginCheckForUpdateService::getInstance(this);

    dismissPresetSelectors(this);
    dropPresetServer();
    // A running comparison is dropped without being undone: the saved settings belong to the
    // editor just left and must not be restored into the next one.
    savedCurrentPreset.reset();
    comparisonPreset.reset();
    comparing = false;
    bypassButton.setEnabled(editor != nullptr);
    commandMenu.setEnabled(editor != nullptr);
    presetReadout.setEnabled(editor != nullptr);

    bool accepted = true;
    if (IVekPlugIn* p = plugIn())
    {
        // Set without notification, since this only mirrors the plug-in and must not come back as
        // a bypass command.
        bypassButton.setToggleState(p->isBypassed(), juce::dontSendNotification);
        if (!p->hasGenericPresets())
        {
            // Refused here rather than thrown into the host.
            logMessage(1, "View header: presets that are not generic are not supported\n");
            // The editor stays attached, and bypass, undo and snapshots still work; there is just
            // no preset server, so presetServer stays null.
            accepted = false;
        }
        else
        {
            IVekPlugInType* type = p->getType();
            presetServer = ZvKeptPresetManagers::get(type != nullptr ? type->getProductPageName() : std::string(),
                                                     type != nullptr ? type->getGroupManufacturerCode() : 0u,
                                                     type != nullptr ? type->getTypeCode() : 0u);
            // Subscribed before the two calls below, so that notices raised by them arrive here. A
            // started scan sets off the 20 ms poll, and any other event means the list has
            // changed.
            presetListToken = presetServer->addListListener([this](ZvGenericPresetManager::ListEvent event) {
                if (event == ZvGenericPresetManager::ListEvent::scanStarted)
                    presetScanPoll.startTimer(20);
                else
                    presetListChanged();
            });
            // What the last editor left (a scan that ended since among it) lists at once; the library is read
            // off the message thread.
            presetServer->takeFinishedScan();
            presetServer->startRescan();
        }
    }
    refreshPresetReadout();
    refreshUndoAndSnapshots();
    layoutWidgetsTwoLines();
    return accepted;
}

// The manager is shared and can outlive this header, so the listener, which captures this, has to
// be removed before the pointer is released. The token is valid only for the manager that issued
// it. Waiting steps are dropped too, or they would be applied to the next product's list.
void ZvShellPlugInViewHeader::dropPresetServer()
{
    presetScanPoll.stopTimer();
    if (presetServer)
        presetServer->removeListListener(presetListToken);
    presetServer.reset();
    presetListToken = 0;
    pendingSteps = 0;
}

void ZvShellPlugInViewHeader::presetListChanged()
{
    // Every item and category number of before is gone: the browsers list again, the readout finds its
    // preset again by id.
    refreshPresetSelectors(this);
    if (plugInUI == nullptr)
        return;
    refreshPresetReadout();
    if (pendingSteps != 0 && presetServer && presetServer->hasScanned())
    {
        // Copied and cleared before stepping, so that steps recorded or notices raised during the
        // loop do not replay the same presses. A pending -2 becomes two calls of stepPreset(-1).
        const int steps = pendingSteps;
        pendingSteps = 0;
        for (int i = 0; i < std::abs(steps); ++i)
            stepPreset(steps > 0 ? 1 : -1);
    }
}

// Runs on each tick of the poll. Taking a finished scan is what brings its list to the message
// thread; the poll then ends until another scan starts.
void ZvShellPlugInViewHeader::takePresetScan()
{
    if (!presetServer)
        return presetScanPoll.stopTimer();
    // Stops on what the take saw: a scan that ended after it left its list for the next tick.
    bool running = false;
    presetServer->takeFinishedScan(&running);
    if (!running)
        presetScanPoll.stopTimer();
}

void ZvShellPlugInViewHeader::refreshSnapshotColours()
{
    IVekPlugIn* p = plugIn();
    if (p == nullptr)
        return;
    // The plug-in and the selector may have different numbers of snapshots, so only those that
    // both have are coloured.
    const int n = std::min(p->getNumSnapshots(), snapshotSelector.GetNumButtons());
    for (int i = 0; i < n; ++i)
        snapshotSelector.SetButtonOffColor(i, p->isSnapshotPopulated(i) ? kPopulated : kEmpty);
    // Snapshot number -2 stands for the blend of A and B; it counts as populated when there is
    // something to blend, and blending is disabled otherwise.
    const bool both = p->isSnapshotPopulated(-2);
    blendButton.SetOffColor(both ? kPopulated : kEmpty);
    blendButton.setEnabled(both);
}

// Brings the bar up to date after a change in the plug-in. An index of zero or more names one
// parameter, a negative index means the whole state. The blend position goes only to an open blend
// pane and does not touch the modified mark, whereas other parameters except bypass recheck that
// mark and Compare.
void ZvShellPlugInViewHeader::parameterChanged(int index, double value)
{
    if (plugInUI == nullptr)
        return;
    IVekPlugIn* p = plugIn();
    if (p != nullptr && index >= 0)
    {
        // The state is read back from the plug-in rather than worked out from the value passed in.
        if (index == p->getBypassIndex())
            bypassButton.setToggleState(p->isBypassed(), juce::dontSendNotification);
        else if (index == p->getParameterIndex(fourCC("abBl")))
        {
            if (blendProxy != nullptr)
                blendProxy->valueChanged(value);
        }
        else
        {
            presetReadout.SetModified(isModified());
            refreshCompareButton();
        }
    }
    // A whole state (a host's restore among them) may name another preset.
    if (index < 0)
        refreshPresetReadout();
    refreshUndoAndSnapshots();
}

void ZvShellPlugInViewHeader::refreshUndoAndSnapshots()
{
    IVekPlugIn* p = plugIn();
    if (p == nullptr)
        return;
    redoButton.setEnabled(p->canRedo());
    redoButton.setTooltip(juce::String::fromUTF8(p->getRedoTitle().c_str()));
    undoButton.setEnabled(p->canUndo());
    undoButton.setTooltip(juce::String::fromUTF8(p->getUndoTitle().c_str()));
    // One number drives both widgets: 0 or 1 selects A or B, and -2 lights the blend button.
    const int a = p->getActiveSnapshot();
    snapshotSelector.SetParameterValue(0, a, false);
    blendButton.SetValue(a == -2 ? 1.0 : 0.0, 0, false);
}

void ZvShellPlugInViewHeader::setBypass()
{
    IVekPlugIn* p = plugIn();
    if (p == nullptr)
        return;
    // The button toggles itself on a click, so its state is already the wanted one. The plug-in is
    // told directly, and the controller, when there is one, gets the same setting as a parameter
    // value.
    const bool on = bypassButton.getToggleState();
    p->setBypass(on);
    if (parameterController != nullptr)
        parameterController->setParameterValue(fourCC("mbyp"), on ? 1.0 : 0.0);
}

void ZvShellPlugInViewHeader::snapshotSelected()
{
    IVekPlugIn* p = plugIn();
    if (p == nullptr)
        return;
    const double v = snapshotSelector.GetCurrentValue();
    const int n = p->getNumSnapshots();
    // Skips values that name no snapshot of this plug-in; the selector is still set back to the
    // real one below.
    if (v >= 0.0 && v < n)
    {
        const juce::ModifierKeys keys = modifiers ? modifiers() : juce::ModifierKeys::getCurrentModifiersRealtime();
        // The second argument is 2 when the store chord is held and 1 for a plain click. The keys
        // are read at this moment, from the replaceable source if one is set.
        p->selectSnapshot(static_cast<int>(v), ZvRadioSelector::isKeepChord(keys) ? 2 : 1);
        if (parameterController != nullptr)
            parameterController->updateCoefficients();
    }
    // Shows what the plug-in reports as active, which need not be the button just clicked.
    snapshotSelector.SetParameterValue(0, p->getActiveSnapshot(), false);
    refreshUndoAndSnapshots();
    refreshPresetReadout();
}

// Selects the blend and opens the pane that moves it. Without settings to blend it does nothing.
bool ZvShellPlugInViewHeader::blendPressed()
{
    IVekPlugIn* p = plugIn();
    if (p == nullptr || !p->isSnapshotPopulated(-2))
        return false;
    p->selectSnapshot(-2, 1);
    if (parameterController != nullptr)
        parameterController->updateCoefficients();
    // Lit also when A and B hold the same settings (no value moves, so no notice comes).
    refreshUndoAndSnapshots();
    auto proxy = std::make_unique<ZvSnapshotBlendParameterProxy>(*this);
    // The raw pointer is kept for forwarding values, and is taken before ownership moves to the
    // pane. It must be reset when the proxy goes away, because the header does not own it.
    blendProxy = proxy.get();
    // Inside the window's whole area: the header's own parent may be a slot no taller than the header.
    juce::Component* top = getTopLevelComponent();
    // The header is its own top level only when it has no parent; its button bounds then need no
    // conversion. Otherwise they are translated into the top component's coordinates.
    if (top == this)
        ZvBlenderPane::launch(std::move(proxy), blendButton.getBounds(), getParentComponent());
    else
        ZvBlenderPane::launch(std::move(proxy), top->getLocalArea(this, blendButton.getBounds()), top);
    return false;
}

// Acts as a toggle: a second click closes the open view.
void ZvShellPlugInViewHeader::logoClicked()
{
    if (logoView != nullptr)
    {
        closeLogoView();
        return;
    }
    if (plugInUI == nullptr || !logoViewFactory())
        return;
    int inset = 0;
    // The close handler is held outside the header and may run after it is gone, so it carries a
    // weak reference instead of this.
    juce::WeakReference<ZvShellPlugInViewHeader> self(this);
    logoView = logoViewFactory()(*plugInUI, [self] {
        if (self != nullptr)
            self->closeLogoView();
    }, inset);
    if (logoView == nullptr)
        return;
    // The factory has filled in the inset; the enclosing host, if there is one, makes that much
    // room on the left. closeLogoView sets it back to 0.
    if (auto* host = findParentComponentOfClass<IZvPlugInUIHost>())
        host->setLeftInset(inset);
}

void ZvShellPlugInViewHeader::closeLogoView()
{
    if (logoView == nullptr)
        return;
    logoView.reset();
    if (auto* host = findParentComponentOfClass<IZvPlugInUIHost>())
        host->setLeftInset(0);
    // Makes the editor and its children react as to a changed look. The cast gives null while no
    // editor is attached, as during a switch in setPlugInUI, and the step is then skipped.
    if (auto* editor = dynamic_cast<juce::Component*>(plugInUI))
        editor->sendLookAndFeelChange();
}

// Fills one static record shared by all headers and returns a reference to it, so a later call
// from any header overwrites it. Without a plug-in type the previous contents stay.
const ZvUpdateCheckInfo& ZvShellPlugInViewHeader::getUpdateCheckInfo()
{
    static ZvUpdateCheckInfo info;
    IVekPlugIn* p = plugIn();
    if (IVekPlugInType* type = p != nullptr ? p->getType() : nullptr)
    {
        info.productName = juce::String::fromUTF8(type->getProductPageName().c_str());
        info.productCode = juce::String::fromUTF8(type->getProductCodeText().c_str());
        info.productGroup = juce::String::fromUTF8(type->getUpdateGroup().c_str());
        info.productSubgroup = juce::String::fromUTF8(type->getUpdateSubgroup().c_str());
        info.version = juce::String::fromUTF8(type->getVersionText().c_str());
        info.build = type->getBuildNumber();
    }
    return info;
}

// Called by the service that setPlugInUI registered with. It only ever sets the badge; a result
// without an update leaves the logo as it is.
void ZvShellPlugInViewHeader::updateCheckFinished(ZvPluginCheckForUpdateService& service)
{
    if (service.isUpdateAvailable())
        logoButton.SetBadgeColor(kUpdateAvailable);
}
