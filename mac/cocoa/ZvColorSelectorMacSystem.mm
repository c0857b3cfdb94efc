#include "mac/cocoa/ZvColorSelectorMacSystem.h"

#import <AppKit/AppKit.h>

@interface ZvColorSelectorTarget : NSObject
{
    // The picker, untyped: GCC writes the fields of a class an ivar or a method argument points to into their
    // type encodings, and has no encoding for the member pointers inside the picker's std::function members.
    void* owner; // ZvColorSelectorMacSystem
}
- (id)initWithOwner:(void*)picker;
- (void)colorChanged:(id)sender;
- (void)windowWillClose:(NSNotification*)notification;
@end

@implementation ZvColorSelectorTarget
- (id)initWithOwner:(void*)picker
{
    self = [super init];
    if (self != nil)
        owner = picker;
    return self;
}
- (void)colorChanged:(id)sender
{
    (void)sender;
    static_cast<ZvColorSelectorMacSystem*>(owner)->panelColourChanged();
}
- (void)windowWillClose:(NSNotification*)notification
{
    (void)notification;
    static_cast<ZvColorSelectorMacSystem*>(owner)->panelClosing();
}
@end

ZvColorSelectorMacSystem::ZvColorSelectorMacSystem(std::function<void(Colour)> changed, std::function<void()> gone)
    : colourChanged(std::move(changed)), closed(std::move(gone))
{
    NSColorPanel* panel = [NSColorPanel sharedColorPanel];
    ZvColorSelectorTarget* t = [[ZvColorSelectorTarget alloc] initWithOwner:this];
    target = t;
    [panel setAction:@selector(colorChanged:)];
    [panel setTarget:t];
    [panel makeKeyAndOrderFront:nil];
    [[NSNotificationCenter defaultCenter] addObserver:t selector:@selector(windowWillClose:)
                                                 name:NSWindowWillCloseNotification object:panel];
}

ZvColorSelectorMacSystem::~ZvColorSelectorMacSystem()
{
    ZvColorSelectorTarget* t = static_cast<ZvColorSelectorTarget*>(target);
    [[NSNotificationCenter defaultCenter] removeObserver:t];
    NSColorPanel* panel = [NSColorPanel sharedColorPanel];
    [panel setAction:NULL];
    [panel setTarget:nil];
    [panel orderOut:nil];
    [t release];
}

void ZvColorSelectorMacSystem::setColor(Colour c)
{
    [[NSColorPanel sharedColorPanel] setColor:[NSColor colorWithDeviceRed:c.red green:c.green blue:c.blue
                                                                    alpha:c.alpha]];
}

ZvColorSelectorMacSystem::Colour ZvColorSelectorMacSystem::getPanelColor() const
{
    NSColor* colour = [[[NSColorPanel sharedColorPanel] color] colorUsingColorSpaceName:NSDeviceRGBColorSpace];
    if (colour == nil)
        return {};
    return {float([colour redComponent]), float([colour greenComponent]), float([colour blueComponent]),
            float([colour alphaComponent])};
}

void ZvColorSelectorMacSystem::show()
{
    NSColorPanel* panel = [NSColorPanel sharedColorPanel];
    [panel setShowsAlpha:YES];
    [panel makeKeyAndOrderFront:nil];
}

void ZvColorSelectorMacSystem::close()
{
    [[NSColorPanel sharedColorPanel] orderOut:nil];
}

void ZvColorSelectorMacSystem::panelColourChanged()
{
    if (colourChanged)
        colourChanged(getPanelColor());
}

void ZvColorSelectorMacSystem::panelClosing()
{
    if (closed)
        closed();
}
