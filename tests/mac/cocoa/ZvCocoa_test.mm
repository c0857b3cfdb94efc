#include "mac/cocoa/ZvCocoaPopupMenu.h"
#include "mac/cocoa/ZvColorSelectorMacSystem.h"
#include "tests/mac/cocoa/CocoaTestMenus.h"

#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <objc/runtime.h>

namespace
{
class Cocoa : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { [NSApplication sharedApplication]; }
    void SetUp() override { pool = [NSAutoreleasePool new]; }
    void TearDown() override { [pool release]; }
    NSAutoreleasePool* pool = nil;
};

// A private field of the colour panel (the panel offers no getters for its action and target).
template <typename T>
T panelField(const char* name)
{
    NSColorPanel* panel = [NSColorPanel sharedColorPanel];
    Ivar field = class_getInstanceVariable([NSColorPanel class], name);
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(panel) + ivar_getOffset(field));
}

std::string textOf(NSString* s)
{
    return s != nil ? std::string([s UTF8String]) : std::string("<nil>");
}
}

TEST_F(Cocoa, MenuItemsTagsTicksSeparatorsAndSubMenus)
{
    void* target = ZvCocoaPopupMenu::makeTarget();
    NSMenu* native = static_cast<NSMenu*>(
        ZvCocoaPopupMenu::buildNativeMenu(sampleMenuItems(), target));
    EXPECT_EQ(textOf([native title]), "popup");
    ASSERT_EQ([native numberOfItems], 4);
    NSMenuItem* one = [native itemAtIndex:0];
    EXPECT_EQ(textOf([one title]), "One");
    EXPECT_EQ([one tag], 1);
    EXPECT_EQ([one state], NSOnState);
    EXPECT_TRUE([one isEnabled]);
    EXPECT_EQ(textOf([one toolTip]), "the first");
    EXPECT_TRUE([[native itemAtIndex:1] isSeparatorItem]);
    NSMenuItem* two = [native itemAtIndex:2];
    EXPECT_EQ([two state], NSOffState);
    EXPECT_FALSE([two isEnabled]);
    EXPECT_TRUE([two toolTip] == nil || [[two toolTip] length] == 0);
    NSMenuItem* more = [native itemAtIndex:3];
    EXPECT_EQ([more tag], -1);
    NSMenu* nested = [more submenu];
    ASSERT_NE(nested, nil);
    EXPECT_FALSE([nested autoenablesItems]);
    EXPECT_FALSE([native autoenablesItems]);
    EXPECT_EQ([[nested itemAtIndex:0] state], NSOnState);
    EXPECT_FALSE([[nested itemAtIndex:1] isEnabled]);

    // Choosing an item sends its tag to the one target, sub-menus included.
    EXPECT_EQ(ZvCocoaPopupMenu::selectedItemIdOf(target), 0);
    [native performActionForItemAtIndex:0];
    EXPECT_EQ(ZvCocoaPopupMenu::selectedItemIdOf(target), 1);
    [nested performActionForItemAtIndex:0];
    EXPECT_EQ(ZvCocoaPopupMenu::selectedItemIdOf(target), 21);
    EXPECT_EQ([[nested itemAtIndex:0] target], static_cast<id>(target));

    // A fresh target for the next showing starts at 0.
    void* next = ZvCocoaPopupMenu::makeTarget();
    EXPECT_EQ(ZvCocoaPopupMenu::selectedItemIdOf(next), 0);

    // Positioning: the requested top-menu item, 10 points left and up; sub-menu ids are not looked at.
    const auto at = ZvCocoaPopupMenu::positioningFor(native, 2, 100.0, 200.0);
    EXPECT_EQ(at.item, static_cast<void*>(two));
    EXPECT_DOUBLE_EQ(at.x, 90.0);
    EXPECT_DOUBLE_EQ(at.y, 210.0);
    EXPECT_EQ(ZvCocoaPopupMenu::positioningFor(native, 21, 0.0, 0.0).item, nullptr);
    const auto none = ZvCocoaPopupMenu::positioningFor(native, 0, 100.0, 200.0);
    EXPECT_EQ(none.item, nullptr);
    EXPECT_DOUBLE_EQ(none.x, 100.0);

    EXPECT_EQ(ZvCocoaPopupMenu::targetClassName().rfind("ZvPopupTargetPrivate_", 0), 0u);
    EXPECT_EQ(ZvCocoaPopupMenu::targetClassName().size(), 21u + 16u);
    ZvCocoaPopupMenu::releaseObject(native);
    ZvCocoaPopupMenu::releaseObject(target);
    ZvCocoaPopupMenu::releaseObject(next);
}

TEST_F(Cocoa, ColourPanelRoundTripAndClosing)
{
    std::vector<ZvColorSelectorMacSystem::Colour> seen;
    int closings = 0;
    {
        ZvColorSelectorMacSystem picker([&](ZvColorSelectorMacSystem::Colour c) { seen.push_back(c); },
                                        [&] { ++closings; });
        picker.show();
        EXPECT_TRUE([[NSColorPanel sharedColorPanel] showsAlpha]);
        picker.setColor({0.25f, 0.5f, 0.75f, 0.5f});
        const auto back = picker.getPanelColor();
        EXPECT_NEAR(back.red, 0.25f, 1e-3);
        EXPECT_NEAR(back.green, 0.5f, 1e-3);
        EXPECT_NEAR(back.blue, 0.75f, 1e-3);
        EXPECT_NEAR(back.alpha, 0.5f, 1e-3);
        // The panel's action reaches the picker with the panel's colour.
        NSColorPanel* panel = [NSColorPanel sharedColorPanel];
        ASSERT_NE(panelField<id>("_target"), nil);
        ASSERT_TRUE(sel_isEqual(panelField<SEL>("_action"), @selector(colorChanged:)));
        seen.clear(); // GNUstep's panel also sends its action on setColor:
        [NSApp sendAction:panelField<SEL>("_action") to:panelField<id>("_target") from:panel];
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NEAR(seen[0].alpha, 0.5f, 1e-3);
        // Closing the panel reaches the picker.
        [panel close];
        EXPECT_EQ(closings, 1);
    }
    EXPECT_EQ(panelField<id>("_target"), nil);
}
