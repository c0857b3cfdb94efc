/*
 * Checks a popup menu model that gathers items, separators and sub-menus, converts them to a JUCE
 * menu and shows it. The tests look at three stages: the model's own item list, the converted
 * tree, and the call that arrives at a scripted presenter. The presenter is never passed to the
 * menu, so it has to exist before the menu is shown.
 */
#include "tests/widgets/menus/MenuTree.h"

#include "widgets/menus/ZvNativePopupMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zvwidgettest;
using testing::ElementsAre;


TEST(ZvNativePopupMenu, SeparatorsOnlyBetweenItems)
{
    ZvNativePopupMenu menu;
    // A separator needs an item on both sides. The leading one, the second of the pair and the
    // trailing one therefore leave no entry.
    menu.addSeparator();
    menu.addItem(1, "one");
    menu.addSeparator();
    menu.addSeparator();
    menu.addItem(2, "two");
    menu.addSeparator();
    EXPECT_THAT(nativeMenuLines(menu), ElementsAre("1 one", "-", "2 two"));

    ZvNativePopupMenu leading;
    leading.addSeparator();
    leading.addItem(1, "a");
    leading.addItem(2, "b");
    EXPECT_THAT(nativeMenuLines(leading), ElementsAre("1 a", "2 b"));
}

TEST(ZvNativePopupMenu, DescriptionsLandOnTheirOwnItemOnly)
{
    ZvNativePopupMenu menu;
    menu.setLastItemDescription("nowhere"); // empty list: nothing, no crash
    menu.addItem(1, "one");
    menu.setLastItemDescription("first");
    menu.addSeparator();
    menu.addItem(2, "two");
    EXPECT_THAT(nativeMenuLines(menu), ElementsAre("1 one (first)", "-", "2 two"));
}

TEST(ZvNativePopupMenu, ToolkitTreeKeepsStatesAndSubMenus)
{
    ZvNativePopupMenu inner;
    inner.addItem(7, "deep", true, true);
    ZvNativePopupMenu empty;
    ZvNativePopupMenu menu;
    menu.addItem(1, "plain");
    menu.addItem(2, "greyed and ticked", false, true);
    menu.addSeparator();
    menu.addSubMenu("More", &inner);
    menu.addSubMenu("Nothing", &empty);
    // A sub-menu without items keeps its entry but is greyed, while the items of a filled one
    // follow indented with their own ids and ticks.
    EXPECT_THAT(menuTree(menu.toPopupMenu()),
                ElementsAre("1 plain", "2 greyed and ticked [ticked] [disabled]", "-", "> More", "  7 deep [ticked]",
                            "> Nothing [disabled]"));
    // Separators take up an index too, so "More" is at 3. Its id is -1, unlike the ids given to
    // ordinary items.
    EXPECT_EQ(menu.getItems()[3].id, -1);
}

TEST(ZvNativePopupMenu, ShowsAtTheRequestedItemAndReportsTheChoice)
{
    TreeMenuPresenter presenter;
    juce::Component owner;
    ZvNativePopupMenu menu(&owner);
    menu.addItem(4, "four");
    menu.addItem(5, "five");

    struct Case { int requested, initial, answer; };
    // A requested id that is in the menu is used as it is (5); 0 and 99 are not, so the first
    // item, 4, is used instead. The answer is independent of the request, and a 0 is reported as
    // well.
    for (const auto c : {Case{5, 5, 4}, Case{0, 4, 0}, Case{99, 4, 5}})
    {
        presenter.answer = c.answer;
        // Starts at -1 so that a reported 0 can be told from a callback that never ran.
        int result = -1;
        menu.showAtCursor(c.requested, [&](int r) { result = r; });
        EXPECT_EQ(presenter.lastInitialId, c.initial) << c.requested;
        EXPECT_EQ(result, c.answer);
        EXPECT_EQ(presenter.lastOwner, &owner);
    }
    // With no first item to fall back on, the result is 0.
    EXPECT_EQ(ZvNativePopupMenu().initialItemFor(3), 0);
}
