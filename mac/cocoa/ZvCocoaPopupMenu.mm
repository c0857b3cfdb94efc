#include "mac/cocoa/ZvCocoaPopupMenu.h"

#import <AppKit/AppKit.h>

#include <objc/message.h>
#include <objc/runtime.h>

#include <cstdint>
#include <mutex>
#include <random>

@interface NSMenu (ZvPositioning)
- (BOOL)popUpMenuPositioningItem:(NSMenuItem*)item atLocation:(NSPoint)location inView:(NSView*)view;
@end

namespace
{
Class targetClass = Nil;
Ivar selectedIvar = nullptr;

int* selectedSlot(id target)
{
    return reinterpret_cast<int*>(reinterpret_cast<char*>(target) + ivar_getOffset(selectedIvar));
}

id targetInit(id self, SEL)
{
    // The superclass's init, called on this object (the GNU runtime hands back a plain implementation).
    objc_super super = {self, [NSObject class]};
    self = reinterpret_cast<id (*)(id, SEL)>(objc_msg_lookup_super(&super, @selector(init)))(self, @selector(init));
    if (self != nil)
        *selectedSlot(self) = 0;
    return self;
}

void targetHandleItem(id self, SEL, id sender)
{
    *selectedSlot(self) = int([static_cast<NSMenuItem*>(sender) tag]);
}

int targetSelectedItemId(id self, SEL)
{
    return *selectedSlot(self);
}

void registerTargetClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::random_device device;
        const std::uint64_t random = (std::uint64_t(device()) << 32) ^ device();
        char name[64];
        std::snprintf(name, sizeof name, "ZvPopupTargetPrivate_%016llx", static_cast<unsigned long long>(random));
        targetClass = objc_allocateClassPair([NSObject class], name, 0);
        class_addIvar(targetClass, "selectedItemId", sizeof(int), 2, "i");
        class_addMethod(targetClass, @selector(init), reinterpret_cast<IMP>(targetInit), "@@:");
        class_addMethod(targetClass, @selector(handleItem:), reinterpret_cast<IMP>(targetHandleItem), "v@:@");
        class_addMethod(targetClass, @selector(selectedItemId), reinterpret_cast<IMP>(targetSelectedItemId), "i@:");
        objc_registerClassPair(targetClass);
        selectedIvar = class_getInstanceVariable(targetClass, "selectedItemId");
    });
}

NSString* stringOf(const std::string& text)
{
    return [NSString stringWithUTF8String:text.c_str()];
}

NSMenu* buildMenu(const std::vector<ZvCocoaMenuItem>& items, id target)
{
    NSMenu* menu = [[NSMenu alloc] initWithTitle:@"popup"];
    // Off before the items go in: GNUstep re-validates items while automatic enabling is on.
    [menu setAutoenablesItems:NO];
    for (const ZvCocoaMenuItem& item : items)
    {
        if (item.separator)
        {
            [menu addItem:[NSMenuItem separatorItem]];
            continue;
        }
        NSMenuItem* entry = [[NSMenuItem alloc] initWithTitle:stringOf(item.text) action:NULL keyEquivalent:@""];
        [entry setTag:item.id];
        [entry setEnabled:item.enabled ? YES : NO];
        [entry setState:item.ticked ? NSOnState : NSOffState];
        [entry setTarget:target];
        [entry setAction:@selector(handleItem:)];
        if (!item.help.empty())
            [entry setToolTip:stringOf(item.help)];
        if (item.hasSubMenu)
        {
            NSMenu* sub = buildMenu(item.subMenu, target);
            [entry setSubmenu:sub];
            [sub release];
        }
        [menu addItem:entry];
        [entry release];
    }
    return menu;
}

void disableAutoenabling(NSMenu* menu)
{
    [menu setAutoenablesItems:NO];
    for (NSInteger i = 0; i < [menu numberOfItems]; ++i)
        if (NSMenu* sub = [[menu itemAtIndex:i] submenu])
            disableAutoenabling(sub);
}
}

std::string ZvCocoaPopupMenu::targetClassName()
{
    registerTargetClass();
    return class_getName(targetClass);
}

void* ZvCocoaPopupMenu::makeTarget()
{
    registerTargetClass();
    // alloc, not class_createInstance: GNUstep keeps the reference count in front of an object it allocated.
    return [[targetClass alloc] init];
}

int ZvCocoaPopupMenu::selectedItemIdOf(void* target)
{
    return target != nullptr ? *selectedSlot(static_cast<id>(target)) : 0;
}

void* ZvCocoaPopupMenu::buildNativeMenu(const std::vector<ZvCocoaMenuItem>& items, void* target)
{
    NSAutoreleasePool* pool = [NSAutoreleasePool new];
    NSMenu* menu = buildMenu(items, static_cast<id>(target));
    disableAutoenabling(menu);
    [pool release];
    return menu;
}

void ZvCocoaPopupMenu::releaseObject(void* object)
{
    [static_cast<id>(object) release];
}

ZvCocoaPopupMenu::Positioning ZvCocoaPopupMenu::positioningFor(void* menu, int selectedId, double mouseX,
                                                               double mouseY)
{
    Positioning result {nullptr, mouseX, mouseY};
    if (selectedId != 0)
    {
        result.x -= 10.0;
        result.y += 10.0;
        result.item = [static_cast<NSMenu*>(menu) itemWithTag:selectedId];
    }
    return result;
}

int ZvCocoaPopupMenu::showAtCursor(const std::vector<ZvCocoaMenuItem>& items, int selectedId)
{
    NSAutoreleasePool* pool = [NSAutoreleasePool new];
    void* target = makeTarget();
    const NSPoint mouse = [NSEvent mouseLocation];
    NSMenu* menu = static_cast<NSMenu*>(buildNativeMenu(items, target));
    const Positioning at = positioningFor(menu, selectedId, mouse.x, mouse.y);
    if ([menu respondsToSelector:@selector(popUpMenuPositioningItem:atLocation:inView:)])
        [menu popUpMenuPositioningItem:static_cast<NSMenuItem*>(at.item) atLocation:NSMakePoint(at.x, at.y) inView:nil];
    const int chosen = selectedItemIdOf(target);
    [menu release];
    releaseObject(target);
    [pool release];
    return chosen;
}
