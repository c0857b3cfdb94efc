/*
 * Drives the editors' edit mode, from plain rectangle arithmetic up to key presses and mouse
 * clicks. The alignment tests call ZvEditAlignment directly; the container tests build an editor
 * over a plug-in rig, call Initialize, switch edit mode on and act through the drag handles, each
 * of which moves the control it has as its target. Handles are there to find only while edit mode
 * is on, so that order matters. A key reaches the selected handles as well as the editor, and the
 * tests make both calls by hand.
 */
#include "tests/editor/EditorTestSupport.h"

#include "editor/ZvComponentDragger.h"
#include "editor/ZvEditAlignment.h"
#include "editor/ZvPlugInGenericUI.h"
#include "editor/ZvWidgetPluginUI.h"

#include "widgets/base/ZvWidgetSettings.h"

#include <gtest/gtest.h>

using namespace zveditortest;
using zvwidgettest::mouseAt;

namespace
{
using R = juce::Rectangle<int>;

// Switches edit mode on before it asks for the handles, then places and selects the first
// bounds.size() controls in findDraggers order. Any number of bounds works, but the editor must
// have at least as many handles, since the index is not checked. The returned pointers are for use
// while edit mode stays on.
std::vector<ZvComponentDragger*> selectThree(ZvPlugInGenericUI& ui, const std::vector<R>& bounds)
{
    ui.setEditMode(true);
    auto draggers = ui.findDraggers();
    std::vector<ZvComponentDragger*> chosen;
    for (size_t i = 0; i < bounds.size(); ++i)
    {
        draggers[i]->getTarget()->setBounds(bounds[i]);
        draggers[i]->setSelected(true);
        chosen.push_back(draggers[i]);
    }
    return chosen;
}

const juce::ModifierKeys kAlt(juce::ModifierKeys::altModifier);
const juce::ModifierKeys kShift(juce::ModifierKeys::shiftModifier);
} // namespace

TEST(ZvEditAlignment, KeysOverASelection)
{
    using K = ZvEditAlignment::Key;
    // All tops are 10, while the vertical centres are 20, 30 and 40 and the bottoms 30, 50 and 70,
    // so centreLine and bottom cannot pass by leaving things where they are.
    const std::vector<R> three{{0, 10, 30, 20}, {50, 10, 30, 40}, {100, 10, 30, 60}};
    struct Case
    {
        K key;
        std::vector<R> out;
    };
    // Alignment moves the rectangles and leaves their sizes alone. centreLine brings each vertical
    // centre to 30, so heights 20, 40 and 60 give tops 20, 10 and 0. right uses the largest right
    // edge, 100 + 30 = 130, and bottom the largest bottom, 10 + 60 = 70, hence tops 50, 30 and 10.
    for (const Case& c : {Case{K::centreLine, {{0, 20, 30, 20}, {50, 10, 30, 40}, {100, 0, 30, 60}}},
                          Case{K::centreColumn, {{50, 10, 30, 20}, {50, 10, 30, 40}, {50, 10, 30, 60}}},
                          Case{K::left, {{0, 10, 30, 20}, {0, 10, 30, 40}, {0, 10, 30, 60}}},
                          Case{K::right, {{100, 10, 30, 20}, {100, 10, 30, 40}, {100, 10, 30, 60}}},
                          Case{K::bottom, {{0, 50, 30, 20}, {50, 30, 30, 40}, {100, 10, 30, 60}}}})
        EXPECT_EQ(ZvEditAlignment::align(c.key, three), c.out) << int(c.key);
    EXPECT_TRUE(ZvEditAlignment::align(K::top, {}).empty());
}

TEST(ZvEditAlignment, ResizeNeverGoesNegativeAndKeepsAspect)
{
    struct Case
    {
        int dx, dy;
        bool l, t, r, b, aspect;
        R out;
    };
    const R start{100, 100, 40, 20};
    // An edge dragged past its opposite leaves a size of 0, and the position follows the dragged
    // edge: left by 60 ends at 160, beyond the old right edge at 140, and right by -70 ends at 140
    // - 70 = 70 and takes x along. With aspect on, the other side keeps the ratio of 40 to 20:
    // width 60 gives height 30, and height 30 gives width 60.
    for (const Case& c : {Case{60, 0, true, false, false, false, false, {160, 100, 0, 20}},
                          Case{-70, 0, false, false, true, false, false, {70, 100, 0, 20}},
                          Case{10, 0, false, false, true, false, false, {100, 100, 50, 20}},
                          Case{0, -5, false, true, false, false, false, {100, 95, 40, 25}},
                          Case{0, -30, false, false, false, true, false, {100, 90, 40, 0}},
                          Case{20, 0, false, false, true, false, true, {100, 100, 60, 30}},
                          Case{0, 10, false, false, false, true, true, {100, 100, 60, 30}}})
        EXPECT_EQ(ZvEditAlignment::resize(start, c.dx, c.dy, c.l, c.t, c.r, c.b, c.aspect), c.out) << c.dx << c.dy;
    // No aspect to keep when the start has no height: the plain resize, never NaN sizes.
    EXPECT_EQ(ZvEditAlignment::resize({0, 0, 40, 0}, 10, 0, false, false, true, false, true), R(0, 0, 50, 0));
    EXPECT_EQ(ZvEditAlignment::resize({0, 0, 0, 30}, 0, 6, false, false, false, true, true), R(0, 0, 0, 36));
}

TEST(ZvEditContainer, EditModeMakesOneSetOfHandlesAndRestoresClicks)
{
    PlugInRig rig(2);
    ZvPlugInGenericUI ui(rig.plugIn, &rig.environment);
    ASSERT_TRUE(ui.Initialize());
    auto* first = ui.getChildComponent(0);
    // Self off and children on differs from the default of a component, so the checks at the end
    // can tell restored flags from merely reset ones.
    first->setInterceptsMouseClicks(false, true);
    ui.setEditMode(true);
    // The second call must change nothing: 14 handles rather than 28, and the click flags
    // remembered from before edit mode must not be replaced by those set during it.
    ui.setEditMode(true);
    EXPECT_EQ(ui.findDraggers().size(), 14u);
    bool self = false, children = false;
    first->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    juce::ApplicationCommandInfo info(ZvEditContainer::kEditModeCommand);
    ui.getCommandInfo(ZvEditContainer::kEditModeCommand, info);
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isTicked) != 0);

    juce::ApplicationCommandTarget::InvocationInfo toggle(ZvEditContainer::kEditModeCommand);
    ui.perform(toggle);
    EXPECT_FALSE(ui.isEditMode());
    EXPECT_TRUE(ui.findDraggers().empty());
    first->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

TEST(ZvEditContainer, BevelsGetNoHandle)
{
    PlugInRig rig(1);
    const std::uint32_t ids[] = {fourCC("afre")};
    // The closing all-zero row is counted in the lengths of 3 passed to the editor below.
    const TezControlAreaDescriptor areas[] = {{fourCC("bevl"), 0, 0, 100, 100}, {fourCC("afre"), 20, 10, 60, 60},
                                              {0, 0, 0, 0, 0}};
    const ZvWidgetDescriptor descriptors[] = {{fourCC("bevl"), 12, "b", nullptr, 0, nullptr, 0, nullptr, 0, {}},
                                              {fourCC("afre"), 31, "k", nullptr, 1, ids, 0, nullptr, 0, {}},
                                              {0, 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, {}}};
    ZvWidgetPluginUI ui(rig.plugIn, &rig.environment, {areas, 3}, {descriptors, 3}, {});
    ASSERT_TRUE(ui.Initialize());
    ui.setEditMode(true);
    std::set<std::uint32_t> handled;
    for (auto* d : ui.findDraggers())
        handled.insert(static_cast<ZvWidget*>(d->getTarget())->GetWidgetID());
    // Type 31 makes a knob with a companion readout, which has the id Afre, so one descriptor
    // leads to two handles. The bevel, type 12, leads to none.
    EXPECT_EQ(handled, (std::set<std::uint32_t>{fourCC("afre"), fourCC("Afre")}));
    // The table-built editor consumes no alignment key.
    ui.findDraggers()[0]->setSelected(true);
    EXPECT_FALSE(ui.keyPressed(juce::KeyPress(juce::KeyPress::rightKey, kAlt, 0)));
}

TEST(ZvEditContainer, AlignmentAndNudgeKeysInTheGenericEditor)
{
    PlugInRig rig(2);
    ZvPlugInGenericUI ui(rig.plugIn, &rig.environment);
    ASSERT_TRUE(ui.Initialize());
    auto chosen = selectThree(ui, {{10, 10, 64, 20}, {100, 10, 64, 40}, {200, 10, 64, 60}});

    EXPECT_TRUE(ui.keyPressed(juce::KeyPress('-', kAlt, '-')));
    EXPECT_EQ(chosen[0]->getTarget()->getY(), 20);
    EXPECT_EQ(chosen[1]->getTarget()->getY(), 10);
    EXPECT_EQ(chosen[2]->getTarget()->getY(), 0);

    // Shift + right arrow: each selected handle nudges its own target by 10; nothing is consumed.
    const juce::KeyPress shiftRight(juce::KeyPress::rightKey, kShift, 0);
    for (auto* d : chosen)
        EXPECT_FALSE(d->keyPressed(shiftRight, &ui));
    EXPECT_FALSE(ui.keyPressed(shiftRight));
    EXPECT_EQ(chosen[0]->getTarget()->getX(), 20);
    EXPECT_EQ(chosen[2]->getTarget()->getX(), 210);

    // Alt + right arrow aligns the right edges; the handles move nothing (step 0).
    const juce::KeyPress altRight(juce::KeyPress::rightKey, kAlt, 0);
    for (auto* d : chosen)
        d->keyPressed(altRight, &ui);
    EXPECT_TRUE(ui.keyPressed(altRight));
    // After the nudge the right edges were 84, 174 and 274. The largest wins, and exactly 274 also
    // proves that the handles added no step of their own.
    for (auto* d : chosen)
        EXPECT_EQ(d->getTarget()->getRight(), 274);
    // An unselected handle ignores the arrows.
    auto* other = ui.findDraggers()[5];
    const auto before = other->getTarget()->getPosition();
    other->keyPressed(shiftRight, &ui);
    EXPECT_EQ(other->getTarget()->getPosition(), before);
}

TEST(ZvEditContainer, HandleClicksSelectAndShiftToggles)
{
    PlugInRig rig(2);
    ZvPlugInGenericUI ui(rig.plugIn, &rig.environment);
    ASSERT_TRUE(ui.Initialize());
    ui.setEditMode(true);
    auto* handle = ui.findDraggers()[0];
    // Half of the 64 by 70 of a generic control, which keeps the press away from the edges.
    const juce::Point<float> middle(32, 35);
    handle->mouseDown(mouseAt(*handle, middle));
    handle->mouseUp(mouseAt(*handle, middle));
    EXPECT_TRUE(handle->isSelected());
    // A plain click on a selected handle keeps it selected; the shift click that follows takes it
    // out.
    handle->mouseDown(mouseAt(*handle, middle));
    handle->mouseUp(mouseAt(*handle, middle));
    EXPECT_TRUE(handle->isSelected());
    handle->mouseDown(mouseAt(*handle, middle, kShift));
    handle->mouseUp(mouseAt(*handle, middle, kShift));
    EXPECT_FALSE(handle->isSelected());

    // Select all and deselect all through the commands.
    juce::ApplicationCommandTarget::InvocationInfo all(juce::StandardApplicationCommandIDs::selectAll);
    ui.perform(all);
    for (auto* d : ui.findDraggers())
        EXPECT_TRUE(d->isSelected());
    juce::ApplicationCommandInfo info(juce::StandardApplicationCommandIDs::deselectAll);
    ui.getCommandInfo(juce::StandardApplicationCommandIDs::deselectAll, info);
    // Asked between the two commands, because deselecting has to be on offer while something is
    // selected.
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0);
    juce::ApplicationCommandTarget::InvocationInfo none(juce::StandardApplicationCommandIDs::deselectAll);
    ui.perform(none);
    for (auto* d : ui.findDraggers())
        EXPECT_FALSE(d->isSelected());
}

TEST(ZvEditContainer, CursorsForTheEdges)
{
    using C = juce::MouseCursor;
    // The flags stand for left, top, right and bottom, the same order as in
    // ZvEditAlignment::resize. Two adjoining edges give a corner cursor and no edge gives the move
    // cursor.
    EXPECT_EQ(ZvComponentDragger::cursorFor(true, true, false, false), C::TopLeftCornerResizeCursor);
    EXPECT_EQ(ZvComponentDragger::cursorFor(true, false, false, true), C::BottomLeftCornerResizeCursor);
    EXPECT_EQ(ZvComponentDragger::cursorFor(false, false, true, false), C::LeftRightResizeCursor);
    EXPECT_EQ(ZvComponentDragger::cursorFor(false, true, true, false), C::TopRightCornerResizeCursor);
    EXPECT_EQ(ZvComponentDragger::cursorFor(false, false, false, true), C::BottomEdgeResizeCursor);
    EXPECT_EQ(ZvComponentDragger::cursorFor(false, false, false, false), C::UpDownLeftRightResizeCursor);
}
