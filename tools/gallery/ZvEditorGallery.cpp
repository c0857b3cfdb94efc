// The editors: the generic editor of the product and a small table-built layout, each also in layout edit
// mode with some handles selected.

#include "editor/ZvComponentDragger.h"
#include "editor/ZvLayoutRecords.h"
#include "editor/ZvPlugInGenericUI.h"
#include "editor/ZvWidgetPluginUI.h"

#include "core/framework/IVekPlugIn.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/product/ZvGrolt_PlugInTypeGroup.h"
#include "widgets/buttons/ZvToggleButton.h"
#include "widgets/knobs/ZvKnobStripWidget.h"

#include "tools/gallery/ZvGallerySheet.h"

#include <memory>

namespace
{
using zvgallery::Sheet;

// Draws an editor that the caller has already initialised and hands it back detached and out of
// edit mode, so the same editor can be passed in again.
bool writeEditor(ZvPlugInUI& ui, const juce::File& out, const juce::String& name, float scale, bool edit)
{
    // The extra 20 pixels leave a margin of 10 on each side.
    Sheet sheet(ui.getWidth() + 20, ui.getHeight() + 20);
    ui.setTopLeftPosition(10, 10);
    sheet.panel.addAndMakeVisible(ui);
    if (edit)
    {
        ui.setEditMode(true);
        // Fetched only once edit mode is on. Every third dragger is selected, so both handle
        // states appear: of nine, numbers 0, 3 and 6.
        auto draggers = ui.findDraggers();
        for (size_t i = 0; i < draggers.size(); i += 3)
            draggers[i]->setSelected(true);
    }
    const bool ok = sheet.write(zvgallery::pageFile(out, name + (edit ? "_edit" : ""), scale), scale);
    ui.setEditMode(false);
    // The panel only borrows the editor, so it is taken off before the sheet goes out of scope.
    sheet.panel.removeChildComponent(&ui);
    return ok;
}

constexpr std::uint32_t fcc(const char (&c)[5]) { return zvFourCC(c); }

const ZvKnobStyleRecord kKnob{8, 1, 0, 0, 0, 0, 0.0f, 0.0f, 2, 1, 127};
const ZvToggleButtonStyle kToggle{255, 192, 64, 255};
// The descriptors refer to id lists by pointer and count, so even a single id is an array, and it
// needs static storage.
const std::uint32_t kAfre[] = {fcc("afre")}, kSfre[] = {fcc("sfre")}, kDafr[] = {fcc("dafr")};
const std::uint32_t kOsc1[] = {fcc("osc1")}, kMgan[] = {fcc("mgan")}, kWetd[] = {fcc("wetd")};
const std::uint32_t kOut[] = {fcc("out "), fcc("out2")};

// Areas and descriptors carry the same ids in the same order. A new control needs a row in both
// tables, placed before the zero row.
const TezControlAreaDescriptor kAreas[] = {
    {fcc("bevl"), 4, 4, 352, 232},    {fcc("afre"), 40, 20, 70, 80},  {fcc("sfre"), 40, 110, 70, 80},
    {fcc("dafr"), 40, 200, 70, 80},   {fcc("osc1"), 140, 40, 40, 24}, {fcc("titl"), 180, 20, 180, 16},
    {fcc("mgan"), 40, 290, 40, 180},  {fcc("wetd"), 140, 130, 70, 80}, {fcc("metr"), 40, 330, 16, 180},
    {0, 0, 0, 0, 0},
};
// The count beside each id list must match its array: 1 for the parameter lists and 2 for kOut.
const ZvWidgetDescriptor kDescriptors[] = {
    {fcc("bevl"), 12, "", nullptr, 0, nullptr, 0, nullptr, 0, {}},
    {fcc("afre"), 31, "Attack", &kKnob, 1, kAfre, 0, nullptr, 0, {}},
    {fcc("sfre"), 31, "Sustain", &kKnob, 1, kSfre, 0, nullptr, 0, {}},
    {fcc("dafr"), 31, "Attack 2", &kKnob, 1, kDafr, 0, nullptr, 0, {}},
    {fcc("osc1"), 2, "Osc 1", &kToggle, 1, kOsc1, 0, nullptr, 0, {}},
    {fcc("titl"), 6, "Grolt", nullptr, 0, nullptr, 0, nullptr, 0, {}},
    {fcc("mgan"), 21, "Gain", nullptr, 1, kMgan, 0, nullptr, 0, {}},
    {fcc("wetd"), 31, "Wet/Dry", &kKnob, 1, kWetd, 0, nullptr, 0, {}},
    {fcc("metr"), 17, "", nullptr, 0, nullptr, 2, kOut, 0, {}},
    {0, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, {}},
};
const ZvControlHelpText kHelp[] = {{0, 0, nullptr}};

class GalleryTableUI : public ZvWidgetPluginUI
{
public:
    // std::size counts the closing zero row too, so nine controls are passed as ten entries.
    GalleryTableUI(IVekPlugIn* p, IVekPlugInEnvironment* e)
        : ZvWidgetPluginUI(p, e, {kAreas, std::size(kAreas)}, {kDescriptors, std::size(kDescriptors)},
                           {kHelp, std::size(kHelp)})
    {
        // Set in the constructor, and so before editorGallery calls Initialize().
        labelHeight = 24;
        scale = 1.2f;
    }
};
} // namespace

bool editorGallery(const juce::File& out, float scale)
{
    VekPlugInEnvironment environment;
    std::unique_ptr<IVekPlugInTypeGroup> group(createGroltPlugInTypeGroup(&environment));
    IVekPlugIn* plugIn = group->getType(1)->instantiatePlugIn(&environment, nullptr);
    if (plugIn == nullptr)
        return false;
    bool ok = true;
    {
        // Both editors share one plug-in instance and live in this scope, so they are gone before
        // destroy() runs.
        ZvPlugInGenericUI generic(plugIn, &environment);
        ok = generic.Initialize() && ok;
        // The plain picture comes first, before edit mode has ever been switched on for this
        // editor.
        for (bool edit : {false, true})
            ok = writeEditor(generic, out, "editor_generic", scale, edit) && ok;

        GalleryTableUI table(plugIn, &environment);
        ok = table.Initialize() && ok;
        for (bool edit : {false, true})
            ok = writeEditor(table, out, "editor_table", scale, edit) && ok;
    }
    plugIn->destroy();
    return ok;
}
