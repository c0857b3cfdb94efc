// Gallery pages of the dialogs in their call-out boxes, the preset browser's search field and segmented
// selector, the colour swatches and both colour pickers opened, at scale 1 and 2. The boxes are made by hand
// (no modal state), pointing at a marked area, as they are drawn when open.

#include "widgets/color/ZvColorSelectorImpls.h"
#include "widgets/color/ZvColorSwatchWidget.h"
#include "widgets/color/ZvHSVSwatchSelector.h"
#include "widgets/dialogs/ZvCallOutBox.h"
#include "widgets/dialogs/ZvConfirmDialog.h"
#include "widgets/dialogs/ZvSearchTextEditor.h"
#include "widgets/dialogs/ZvSegmentedSelectorButton.h"
#include "widgets/dialogs/ZvStringRequestDialog.h"
#include "widgets/header/ZvPresetCommandNotice.h"

#include "tools/gallery/ZvGallerySheet.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <system_error>
#include <vector>

namespace
{
using zvgallery::Sheet;

// The area a box points at, outlined so that the arrow's target shows.
class Anchor : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        g.drawRect(getLocalBounds(), 1);
        g.drawFittedText(getName(), getLocalBounds(), juce::Justification::centred, 1);
    }
};

// The sheet's panel only shows the anchor; the caller's vector owns it and has to live as long as
// the page is drawn.
Anchor& anchorAt(Sheet& sheet, std::vector<std::unique_ptr<juce::Component>>& owned, juce::Rectangle<int> area,
                 const juce::String& text)
{
    auto anchor = std::make_unique<Anchor>();
    anchor->setName(text);
    anchor->setBounds(area);
    sheet.panel.addAndMakeVisible(*anchor);
    auto& ref = *anchor;
    owned.push_back(std::move(anchor));
    return ref;
}

// A page's open boxes: each content in a box pointing at a marked area of the sheet.
struct Boxes
{
    // Both pages declare their sheet before their boxes, so the panel that the boxes are placed in
    // outlives them.
    Sheet& sheet;
    std::vector<std::unique_ptr<juce::Component>> owned; // contents first: the boxes go before them
    std::vector<std::unique_ptr<ZvCallOutBox>> boxes;

    // The anchor is the outlined rectangle, the area is what the box points at. The dialogs pass
    // the launch area worked out from the anchor, the colour pickers pass the same rectangle
    // twice.
    void open(std::unique_ptr<juce::Component> content, juce::Rectangle<int> anchor, juce::Rectangle<int> area,
              const juce::String& caption, bool dismissOnOutsideClick)
    {
        anchorAt(sheet, owned, anchor, caption);
        // Has to come after anchorAt, which adds to the same vector: the next line takes the last
        // element as the box's content.
        owned.push_back(std::move(content));
        boxes.push_back(std::make_unique<ZvCallOutBox>(*owned.back(), area, &sheet.panel, dismissOnOutsideClick));
    }
};

bool dialogPage(const juce::File& out, float scale)
{
    Sheet sheet(1400, 760);
    Boxes boxes{sheet, {}, {}};
    // The save dialog's parameters keep a pointer to this list, so it is declared ahead of them
    // and lives until the page is written.
    const std::vector<ZvPopupMenuItem> categories = {{"Bass", 0.0, {}}, {"Drums", 1.0, {}}, {"Keys", 2.0, {}}};

    ZvStringRequestDialogParams save;
    save.title = "Save Preset As";
    save.prompt = "Name:";
    save.initialText = "Warm Low End";
    save.okText = "Save";
    save.cancelText = "Cancel";
    save.selectorLabel = "Category:";
    save.selectorItems = &categories;
    // Counted from 0, so the selector opens on "Drums".
    save.selectorIndex = 1;
    const juce::Rectangle<int> saveArea(80, 16, 300, 24);
    boxes.open(std::make_unique<ZvStringRequestDialog>(save), saveArea, dialogLaunchArea(saveArea), "preset readout",
               false);

    // Title and selector keep their defaults here, which shows the dialog in its shorter form. Its
    // area is low on the sheet, at y 500, so that the box has to open above it.
    ZvStringRequestDialogParams rename;
    rename.prompt = "Name:";
    rename.initialText = "Warm Low End";
    rename.okText = "Rename";
    rename.cancelText = "Cancel";
    const juce::Rectangle<int> renameArea(80, 500, 300, 24);
    boxes.open(std::make_unique<ZvStringRequestDialog>(rename), renameArea, dialogLaunchArea(renameArea),
               "rename (box above its area)", false);

    // Confirmations, as the header asks them.
    const struct
    {
        const char* title;
        // A juce::String and not a plain literal, because the first message has curly quotes and
        // must be read as UTF-8; the toolkit takes a plain char pointer as ASCII.
        juce::String message;
        const char* buttons[3];
        juce::Rectangle<int> area;
        const char* caption;
    } confirmations[] = {
        {"Delete Current Preset",
         juce::String::fromUTF8("Move \u201cWarm Low End\u201d to the trash?\n\nIt can be restored from the trash folder."),
         {"Move Preset to Trash", "Cancel", "Keep"}, {520, 16, 340, 24}, "command menu"},
        {"Save Preset As", "A preset with this name already exists in this category. Replace it?",
         {"Replace", "Cancel", ""}, {520, 530, 340, 24}, "save as over an existing name"},
    };
    for (const auto& c : confirmations)
    {
        ZvConfirmDialogParams confirm;
        confirm.title = c.title;
        confirm.message = c.message;
        confirm.firstButtonText = c.buttons[0];
        confirm.secondButtonText = c.buttons[1];
        confirm.thirdButtonText = c.buttons[2];
        boxes.open(std::make_unique<ZvConfirmDialog>(confirm), c.area, dialogLaunchArea(c.area), c.caption, false);
    }

    // Failed preset commands, as the header tells them.
    using Notice = ZvPresetCommandNotice;
    using Failure = ZvGenericPresetManager::Failure;
    const struct
    {
        // Built by forFailure from the command and the kind of failure. Only the file failure also
        // gets a system error and a path; the two name clashes need neither.
        Notice notice;
        juce::Rectangle<int> area;
        const char* caption;
    } failures[] = {
        {Notice::forFailure(Notice::Command::save, Failure::file, std::make_error_code(std::errc::no_space_on_device),
                            "/home/anna/.local/share/Corvane/ZvPresets/Grolt"),
         {980, 16, 340, 24}, "save failed, disk full"},
        {Notice::forFailure(Notice::Command::rename, Failure::nameTaken), {980, 290, 340, 24}, "rename refused"},
        {Notice::forFailure(Notice::Command::saveAs, Failure::nameTaken), {980, 530, 340, 24},
         "save as over a folder"},
    };
    // Each notice makes its own dialog parameters, so the page shows the wording that
    // ZvPresetCommandNotice gives and not a copy of it.
    for (const auto& failure : failures)
        boxes.open(std::make_unique<ZvConfirmDialog>(failure.notice.dialogParams(nullptr)), failure.area,
                   dialogLaunchArea(failure.area), failure.caption, false);

    auto& search = sheet.add(std::make_unique<ZvSearchTextEditor>(), {520, 330, 200, 24}, "search field");
    // Set without a change message, so the clear button is not left to a listener but shown by
    // hand on the next line.
    search.setText("bass", false);
    search.getClearButton().setVisible(true);
    sheet.add(std::make_unique<ZvSearchTextEditor>(), {520, 380, 200, 24}, "search field, empty");
    auto& selector = sheet.add(std::make_unique<ZvSegmentedSelectorButton>(), {520, 430, 240, 24},
                               "segmented selector");
    for (auto* text : {"Factory", "User", "All"})
        selector.addSegment(text, true);
    // Comes after the segments are added, as index 1 ("User") has to exist before it can be
    // selected.
    selector.setSelectedIndex(1);
    return sheet.write(zvgallery::pageFile(out, "dialogs", scale), scale);
}

bool colourPage(const juce::File& out, float scale)
{
    Sheet sheet(960, 460);
    Boxes boxes{sheet, {}, {}};

    // Alpha comes first: 0x80ffcc00 is a half-transparent yellow, to show how a swatch draws a
    // colour that is not opaque.
    const juce::uint32 colours[] = {0xffc03030, 0xff30a050, 0xff2080c0, 0x80ffcc00, 0xff000000, 0xffffffff};
    int x = 20;
    for (auto argb : colours)
    {
        // The caption is the colour's own hex value. The cast makes values such as 0xff2080c0
        // negative, but toHexString prints the bits, so the text is still ff2080c0.
        auto& swatch = sheet.add(std::make_unique<ZvColorSwatchWidget>(juce::Colour(argb)), {x, 16, 24, 24},
                                 juce::String::toHexString(static_cast<int>(argb)));
        // x runs through 20, 90, 160, 230, 300 and 370, so the last three swatches (yellow, black
        // and white) get the corner size and the border, and the first three keep the defaults.
        if (x > 200)
        {
            swatch.SetCornerSize(1.0f);
            swatch.SetShowBorder(true);
        }
        x += 70;
    }

    auto grid = std::make_unique<ZvHSVSwatchSelector>();
    grid->setColor(juce::Colour(0xff2080c0));
    const juce::Rectangle<int> gridArea(60, 80, 24, 24);
    // Unlike the dialogs, the pickers are opened with dismissal on an outside click. The grid is
    // moved into the box here, so its colour has to be set before.
    boxes.open(std::move(grid), gridArea, gridArea, {}, true);

    // Built with the flags of ZvColorSelectorJUCE, so the page follows when that picker's parts
    // change. The 4 and 7 are the gaps at the edge and around the colour space.
    auto selector = std::make_unique<juce::ColourSelector>(ZvColorSelectorJUCE::kSelectorFlags, 4, 7);
    // A new component is 0 by 0, so the selector needs its size before a box is put around it.
    selector->setSize(300, 300);
    selector->setCurrentColour(juce::Colour(0x80ffcc00), juce::dontSendNotification);
    const juce::Rectangle<int> selectorArea(500, 80, 24, 24);
    boxes.open(std::move(selector), selectorArea, selectorArea, {}, true);
    return sheet.write(zvgallery::pageFile(out, "colour_pickers", scale), scale);
}
} // namespace

bool dialogGallery(const juce::File& out)
{
    bool ok = true;
    // ok stands last in the condition, so a failure at scale 1 does not keep scale 2 from being
    // drawn, and the result still stays false. Within one scale, the colour page is skipped when
    // the dialog page fails.
    for (float scale : {1.0f, 2.0f})
        ok = dialogPage(out, scale) && colourPage(out, scale) && ok;
    return ok;
}
