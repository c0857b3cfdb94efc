#include "mac/cocoa/ZvCocoaAUView.h"

#include "mac/au/TezAUEffectBase.h"
#include "mac/cocoa/IZvCocoaHostedComponent.h"
#include "mac/cocoa/ZvCocoaAUViewGlue.h"
#include "mac/cocoa/ZvCocoaHostedShellView.h"
#include "mac/cocoa/ZvRuntimeClassName.h"

#import "platform/au/AUCocoaUIBase.h"
#import <GNUstepGUI/GSDisplayServer.h>

#include <objc/message.h>
#include <objc/runtime.h>

#include <mutex>

namespace
{
constexpr const char* kSizeType = "{CGSize=dd}";
constexpr const char* kUnitType = "^{ComponentInstanceRecord=[1q]}";
constexpr const char* kGlueType =
    "^{ZvShell_AU_GUI=^^?^{ZvShell_ViewComponent}B^v^{ComponentInstanceRecord}^{AUListenerBase}}";
constexpr const char* kMakeViewTypes = "@@:^{ComponentInstanceRecord=[1q]}{CGSize=dd}";

Class factoryCls = Nil;
Class viewCls = Nil;
Ivar sizeIvar = nullptr;
Ivar unitIvar = nullptr;
Ivar componentIvar = nullptr;
Ivar glueIvar = nullptr;

ZvCocoaAUView::ComponentMaker& componentMaker()
{
    static ZvCocoaAUView::ComponentMaker maker;
    return maker;
}

template <typename T>
T& field(id object, Ivar ivar)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ivar_getOffset(ivar));
}

// The NSView implementation of a selector, called on `self`.
template <typename Result, typename... Arguments>
Result superCall(id self, SEL selector, Arguments... arguments)
{
    objc_super super = {self, [NSView class]};
    return reinterpret_cast<Result (*)(id, SEL, Arguments...)>(objc_msg_lookup_super(&super, selector))(
        self, selector, arguments...);
}

unsigned factoryInterfaceVersion(id, SEL)
{
    return 0;
}

id factoryDescription(id, SEL)
{
    return @"ZvShell UI";
}

id viewInit(id self, SEL, AudioUnit unit, NSSize size)
{
    self = superCall<id>(self, @selector(init));
    if (self == nil)
        return nil;
    auto* glue = new ZvCocoaAUViewGlue(self, unit);
    field<AudioUnit>(self, unitIvar) = unit;
    field<ZvShell_AU_GUI*>(self, glueIvar) = glue;
    field<NSSize>(self, sizeIvar) = size;
    IZvCocoaHostedComponent* component = componentMaker() ? componentMaker()(*glue) : nullptr;
    field<IZvCocoaHostedComponent*>(self, componentIvar) = component;
    if (component != nullptr)
    {
        component->addToNativeParent(self);
        component->updateHostContainerSize();
    }
    return self;
}

void viewSetFrameSize(id self, SEL selector, NSSize size)
{
    if (IZvCocoaHostedComponent* component = field<IZvCocoaHostedComponent*>(self, componentIvar))
        if (void* peer = component->getPeerNativeView())
            [static_cast<NSView*>(peer) setFrameOrigin:NSMakePoint(0.0, 0.0)];
    superCall<void>(self, selector, size);
    // A peer in the view's X11 window keeps to the view's new top-left corner.
    if (IZvCocoaHostedComponent* component = field<IZvCocoaHostedComponent*>(self, componentIvar))
        if ([static_cast<NSView*>(self) window] != nil)
            component->addToNativeParent(self);
}

// A GNUstep view has no X11 window of its own: the component's peer joins the window the view has joined.
void viewDidMoveToWindow(id self, SEL selector)
{
    superCall<void>(self, selector);
    if (IZvCocoaHostedComponent* component = field<IZvCocoaHostedComponent*>(self, componentIvar))
        component->addToNativeParent(self);
}

void* viewHostedComponent(id self, SEL)
{
    return field<IZvCocoaHostedComponent*>(self, componentIvar);
}

void viewDealloc(id self, SEL selector)
{
    // The component first: it may still talk to the glue while it goes.
    delete field<IZvCocoaHostedComponent*>(self, componentIvar);
    field<IZvCocoaHostedComponent*>(self, componentIvar) = nullptr;
    delete field<ZvShell_AU_GUI*>(self, glueIvar);
    field<ZvShell_AU_GUI*>(self, glueIvar) = nullptr;
    superCall<void>(self, selector);
}

// alloc (not class_createInstance: GNUstep keeps the reference count in front of an object it allocated),
// initWithAudioUnit:withSize:, autorelease.
id makeView(Class cls, AudioUnit unit, NSSize size)
{
    id view = [cls alloc];
    SEL init = @selector(initWithAudioUnit:withSize:);
    view = reinterpret_cast<id (*)(id, SEL, AudioUnit, NSSize)>(objc_msg_lookup(view, init))(view, init, unit, size);
    return [view autorelease];
}

id viewClassMake(id cls, SEL, AudioUnit unit, NSSize size)
{
    return makeView(static_cast<Class>(cls), unit, size);
}

void registerViewClass();

id factoryMakeView(id, SEL, AudioUnit unit, NSSize size)
{
    registerViewClass();
    return makeView(viewCls, unit, size);
}

void registerViewClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string name = zvRuntimeClassName("ZvCocoaView_");
        Class cls = objc_allocateClassPair([NSView class], name.c_str(), 0);
        class_addIvar(cls, "mHostPreferredSize", 16, 4, kSizeType);
        class_addIvar(cls, "mAU", 8, 3, kUnitType);
        class_addIvar(cls, "mHostedComponent", 8, 3, "^v");
        class_addIvar(cls, "mGUI", 8, 3, kGlueType);
        class_addMethod(cls, @selector(initWithAudioUnit:withSize:), reinterpret_cast<IMP>(viewInit), kMakeViewTypes);
        class_addMethod(cls, @selector(setFrameSize:), reinterpret_cast<IMP>(viewSetFrameSize), "v@:{CGSize=dd}");
        class_addMethod(cls, @selector(viewDidMoveToWindow), reinterpret_cast<IMP>(viewDidMoveToWindow), "v@:");
        class_addMethod(cls, @selector(hostedComponent), reinterpret_cast<IMP>(viewHostedComponent), "^v@:");
        class_addMethod(cls, @selector(dealloc), reinterpret_cast<IMP>(viewDealloc), "v@:");
        class_addMethod(object_getClass(reinterpret_cast<id>(cls)), @selector(viewForAudioUnit:withSize:),
                        reinterpret_cast<IMP>(viewClassMake), kMakeViewTypes);
        objc_registerClassPair(cls);
        sizeIvar = class_getInstanceVariable(cls, "mHostPreferredSize");
        unitIvar = class_getInstanceVariable(cls, "mAU");
        componentIvar = class_getInstanceVariable(cls, "mHostedComponent");
        glueIvar = class_getInstanceVariable(cls, "mGUI");
        viewCls = cls;
    });
}

void registerFactoryClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string name = zvRuntimeClassName("ZvCocoaViewFactory_");
        Class cls = objc_allocateClassPair([NSObject class], name.c_str(), 0);
        class_addProtocol(cls, @protocol(AUCocoaUIBase));
        class_addMethod(cls, @selector(interfaceVersion), reinterpret_cast<IMP>(factoryInterfaceVersion), "I@:");
        class_addMethod(cls, @selector(description), reinterpret_cast<IMP>(factoryDescription), "@@:");
        class_addMethod(cls, @selector(uiViewForAudioUnit:withSize:), reinterpret_cast<IMP>(factoryMakeView),
                        kMakeViewTypes);
        objc_registerClassPair(cls);
        factoryCls = cls;
    });
}
}

void ZvCocoaAUView::setComponentMaker(ComponentMaker maker)
{
    componentMaker() = std::move(maker);
}

std::string ZvCocoaAUView::factoryClassName()
{
    registerFactoryClass();
    return class_getName(factoryCls);
}

std::string ZvCocoaAUView::viewClassName()
{
    registerViewClass();
    return class_getName(viewCls);
}

void* ZvCocoaAUView::factoryClass()
{
    registerFactoryClass();
    return factoryCls;
}

void* ZvCocoaAUView::viewClass()
{
    registerViewClass();
    return viewCls;
}

bool ZvCocoaAUView::locateFactory(std::string& bundlePath, std::string& className)
{
    registerFactoryClass();
    NSAutoreleasePool* pool = [NSAutoreleasePool new];
    NSBundle* bundle = [NSBundle bundleForClass:factoryCls];
    NSString* path = bundle != nil ? [bundle bundlePath] : nil;
    const bool found = path != nil && [path length] > 0;
    if (found)
    {
        bundlePath = [path UTF8String];
        className = [NSStringFromClass(factoryCls) UTF8String];
    }
    [pool release];
    return found;
}

ZvCocoaHostedShellView::NativeParent ZvCocoaAUView::x11ParentOf(void* nsView)
{
    NSView* view = static_cast<NSView*>(nsView);
    NSWindow* window = view != nil ? [view window] : nil;
    if (window == nil)
        return {};
    // The X11 back end answers the window's X11 id itself.
    void* device = [GSCurrentServer() windowDevice:[window windowNumber]];
    if (device == nullptr)
        return {};
    // The view's top-left corner, counted from the top of the window's content.
    NSView* content = [window contentView];
    const NSRect frame = [view convertRect:[view bounds] toView:content];
    const double top = [content isFlipped] ? NSMinY(frame) : NSHeight([content bounds]) - NSMaxY(frame);
    return {device, int(NSMinX(frame)), int(top)};
}

void ZvCocoaAUView::installCocoaUI()
{
    TezAUEffectBase::setCocoaViewLocator(locateFactory);
    setComponentMaker([](ZvShell_AU_GUI& glue) { return new ZvCocoaHostedShellView(glue, x11ParentOf); });
}

void* ZvCocoaAUView::makeViewForAudioUnit(AudioUnit unit, double width, double height)
{
    registerFactoryClass();
    id factory = [[factoryCls alloc] init];
    id view = reinterpret_cast<id (*)(id, SEL, AudioUnit, NSSize)>(objc_msg_lookup(factory, @selector(uiViewForAudioUnit:withSize:)))(
        factory, @selector(uiViewForAudioUnit:withSize:), unit, NSMakeSize(width, height));
    [factory release];
    return view;
}
