#include "mac/au/TezAUEffectBase.h"
#include "mac/au/ZvShell_AU_GUI.h"
#include "mac/cocoa/IZvCocoaHostedComponent.h"
#include "mac/cocoa/ZvCocoaAUView.h"
#include "tests/mac/cocoa/CocoaTestShellView.h"
#include "tests/mac/cocoa/CocoaTestUnit.h"
#include "tests/shells/gui/ToolkitPump.h"

#import "platform/au/AUCocoaUIBase.h"

#include <gtest/gtest.h>

#include <objc/message.h>
#include <objc/runtime.h>

#include <string>
#include <vector>

namespace
{
// Stands where the editor's top component goes: records what the view asks of it.
struct RecordingComponent final : IZvCocoaHostedComponent
{
    RecordingComponent(ZvShell_AU_GUI& g, std::vector<std::string>& l, NSView* p) : glue(g), log(l), peer(p) {}
    ~RecordingComponent() override
    {
        log.push_back("component deleted, editors " + std::to_string(ZvShell_AU_GUI::getEditorCount()));
    }
    void addToNativeParent(void* nativeParent) override
    {
        log.push_back("attached");
        parent = nativeParent;
    }
    void updateHostContainerSize() override
    {
        log.push_back("sized");
        glue.setViewContainerSize(300, 500);
    }
    void* getPeerNativeView() override { return peer; }

    ZvShell_AU_GUI& glue;
    std::vector<std::string>& log;
    NSView* peer;
    void* parent = nullptr;
};

class CocoaAUView : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { [NSApplication sharedApplication]; }
    void SetUp() override
    {
        pool = [NSAutoreleasePool new];
        toolkit = cocoatest::newToolkitScope();
        unit = cocoatest::newUnit();
    }
    void TearDown() override
    {
        ZvCocoaAUView::setComponentMaker({});
        cocoatest::deleteUnit(unit);
        cocoatest::deleteToolkitScope(toolkit);
        [pool release];
    }

    // Every component the views make is recorded here; `peer` is what they answer as their peer's view.
    void recordComponents(NSView* peer)
    {
        ZvCocoaAUView::setComponentMaker([this, peer](ZvShell_AU_GUI& glue) {
            components.push_back(new RecordingComponent(glue, log, peer));
            return components.back();
        });
    }

    // A view from the factory, kept alive after its autorelease pool has gone.
    NSView* retainedViewFromFactory(double width, double height)
    {
        NSAutoreleasePool* inner = [NSAutoreleasePool new];
        NSView* view = [static_cast<NSView*>(ZvCocoaAUView::makeViewForAudioUnit(unit, width, height)) retain];
        [inner release];
        return view;
    }

    template <typename T>
    static T& ivar(id object, const char* name)
    {
        Ivar field = class_getInstanceVariable(object_getClass(object), name);
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ivar_getOffset(field));
    }

    NSAutoreleasePool* pool = nil;
    void* toolkit = nullptr;
    AudioUnit unit = nullptr;
    std::vector<std::string> log;
    std::vector<RecordingComponent*> components;
};

bool isLowerHex(const std::string& text)
{
    return !text.empty() && text.size() <= 16
        && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}
}

TEST_F(CocoaAUView, ClassNamesAndTheFactoryProtocol)
{
    const std::string factory = ZvCocoaAUView::factoryClassName();
    const std::string view = ZvCocoaAUView::viewClassName();
    ASSERT_EQ(factory.rfind("ZvCocoaViewFactory_", 0), 0u);
    ASSERT_EQ(view.rfind("ZvCocoaView_", 0), 0u);
    EXPECT_TRUE(isLowerHex(factory.substr(19))) << factory;
    EXPECT_TRUE(isLowerHex(view.substr(12))) << view;
    EXPECT_EQ(ZvCocoaAUView::factoryClassName(), factory); // registered once

    Class factoryClass = static_cast<Class>(ZvCocoaAUView::factoryClass());
    EXPECT_EQ(class_getSuperclass(factoryClass), [NSObject class]);
    EXPECT_EQ(class_getSuperclass(static_cast<Class>(ZvCocoaAUView::viewClass())), [NSView class]);
    EXPECT_TRUE(class_conformsToProtocol(factoryClass, @protocol(AUCocoaUIBase)));
    EXPECT_EQ(class_getInstanceSize(factoryClass), class_getInstanceSize([NSObject class]));
    id instance = [[factoryClass alloc] init];
    id<AUCocoaUIBase> protocolSide = instance;
    const unsigned version = [protocolSide interfaceVersion];
    EXPECT_EQ(version, 0u);
    EXPECT_STREQ([[instance description] UTF8String], "ZvShell UI");
    [instance release];

    // The view's fields, in order, with their sizes and encodings.
    const std::pair<const char*, const char*> fields[] = {
        {"mHostPreferredSize", "{CGSize=dd}"},
        {"mAU", "^{ComponentInstanceRecord=[1q]}"},
        {"mHostedComponent", "^v"},
        {"mGUI", "^{ZvShell_AU_GUI=^^?^{ZvShell_ViewComponent}B^v^{ComponentInstanceRecord}^{AUListenerBase}}"},
    };
    std::ptrdiff_t previous = -1;
    for (const auto& [name, type] : fields)
    {
        Ivar field = class_getInstanceVariable(static_cast<Class>(ZvCocoaAUView::viewClass()), name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_STREQ(ivar_getTypeEncoding(field), type);
        EXPECT_GT(ivar_getOffset(field), previous) << name;
        previous = ivar_getOffset(field);
    }
    EXPECT_EQ(ivar_getOffset(class_getInstanceVariable(static_cast<Class>(ZvCocoaAUView::viewClass()), "mHostPreferredSize")) % 16, 0);
}

TEST_F(CocoaAUView, TheFactoryMakesAViewThatCarriesTheGlueAndTheComponent)
{
    NSView* peer = [[NSView alloc] initWithFrame:NSMakeRect(20, 30, 10, 10)];
    recordComponents(peer);
    NSAutoreleasePool* inner = [NSAutoreleasePool new];
    NSView* view = static_cast<NSView*>(ZvCocoaAUView::makeViewForAudioUnit(unit, 640, 480));
    ASSERT_NE(view, nil);
    [view retain];
    [inner release];

    EXPECT_EQ(std::string(object_getClassName(view)), ZvCocoaAUView::viewClassName());
    EXPECT_EQ(ivar<AudioUnit>(view, "mAU"), unit);
    EXPECT_DOUBLE_EQ(ivar<NSSize>(view, "mHostPreferredSize").width, 640.0);
    EXPECT_DOUBLE_EQ(ivar<NSSize>(view, "mHostPreferredSize").height, 480.0);
    auto* glue = ivar<ZvShell_AU_GUI*>(view, "mGUI");
    ASSERT_NE(glue, nullptr);
    EXPECT_EQ(glue->getPlugIn(), cocoatest::plugInOf(unit));
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(ivar<IZvCocoaHostedComponent*>(view, "mHostedComponent"), components[0]);
    void* hosted = reinterpret_cast<void* (*)(id, SEL)>(objc_msg_lookup(view, @selector(hostedComponent)))(
        view, @selector(hostedComponent));
    EXPECT_EQ(hosted, static_cast<void*>(components[0]));
    EXPECT_EQ(&components[0]->glue, glue);

    // Attached into this view, then sized to the editor: height first in the glue, width first in the view.
    EXPECT_EQ(log, (std::vector<std::string> {"attached", "sized"}));
    EXPECT_EQ(components[0]->parent, static_cast<void*>(view));
    EXPECT_DOUBLE_EQ([view frame].size.width, 500.0);
    EXPECT_DOUBLE_EQ([view frame].size.height, 300.0);
    // Each resize puts the component's peer at the view's origin.
    EXPECT_DOUBLE_EQ([peer frame].origin.x, 0.0);
    [peer setFrameOrigin:NSMakePoint(7, 8)];
    [view setFrameSize:NSMakeSize(200, 100)];
    EXPECT_DOUBLE_EQ([peer frame].origin.x, 0.0);
    EXPECT_DOUBLE_EQ([peer frame].origin.y, 0.0);
    EXPECT_DOUBLE_EQ([view frame].size.width, 200.0);
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 1);

    // The view goes: the component first (the glue still there), then the glue, each once.
    [view release];
    EXPECT_EQ(log, (std::vector<std::string> {"attached", "sized", "component deleted, editors 1"}));
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 0);
    [peer release];
}

TEST_F(CocoaAUView, AViewWithoutPeerOnlyResizesAndGoesUnshown)
{
    recordComponents(nil);
    Class viewClass = static_cast<Class>(ZvCocoaAUView::viewClass());
    NSAutoreleasePool* inner = [NSAutoreleasePool new];
    id made = reinterpret_cast<id (*)(id, SEL, AudioUnit, NSSize)>(objc_msg_lookup(
        reinterpret_cast<id>(viewClass), @selector(viewForAudioUnit:withSize:)))(
        reinterpret_cast<id>(viewClass), @selector(viewForAudioUnit:withSize:), unit, NSMakeSize(10, 10));
    NSView* view = [static_cast<NSView*>(made) retain];
    [inner release];
    [view setFrameSize:NSMakeSize(123, 45)];
    EXPECT_DOUBLE_EQ([view frame].size.width, 123.0);
    EXPECT_DOUBLE_EQ([view frame].origin.x, 0.0);
    [view release];
    EXPECT_EQ(log, (std::vector<std::string> {"attached", "sized", "component deleted, editors 1"}));
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 0);

    // Without a component maker the view carries the glue alone.
    ZvCocoaAUView::setComponentMaker({});
    inner = [NSAutoreleasePool new];
    view = [static_cast<NSView*>(ZvCocoaAUView::makeViewForAudioUnit(unit, 1, 1)) retain];
    [inner release];
    EXPECT_EQ(ivar<IZvCocoaHostedComponent*>(view, "mHostedComponent"), nullptr);
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 1);
    [view release];
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 0);
}

TEST_F(CocoaAUView, TheCocoaUIPropertyNamesTheFactoryAndItsBundle)
{
    ZvCocoaAUView::installCocoaUI();
    const long live = zvCFLiveObjectCount();
    AudioUnitCocoaViewInfo info {};
    UInt32 size = sizeof info;
    ASSERT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, size), noErr);
    EXPECT_EQ(size, sizeof info);
    ASSERT_NE(zvCFStringText(info.mCocoaAUViewClass[0]), nullptr);
    EXPECT_EQ(zvCFStringText(info.mCocoaAUViewClass[0]), ZvCocoaAUView::factoryClassName());
    ASSERT_NE(zvCFURLPath(info.mCocoaAUViewBundleLocation), nullptr);
    EXPECT_NE(std::string(zvCFURLPath(info.mCocoaAUViewBundleLocation)), "");
    // The host releases both.
    CFRelease(info.mCocoaAUViewBundleLocation);
    CFRelease(info.mCocoaAUViewClass[0]);
    EXPECT_EQ(zvCFLiveObjectCount(), live);
    TezAUEffectBase::setCocoaViewLocator(nullptr);
    EXPECT_EQ(unit->DispatchGetProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, size), fnfErr);
}

TEST_F(CocoaAUView, TheInstalledUIShowsTheShellViewWithTheProductEditor)
{
    cocoatest::installProductEditor();
    ZvCocoaAUView::installCocoaUI();
    NSView* view = retainedViewFromFactory(640, 480);
    ASSERT_NE(view, nil);
    auto* component = ivar<IZvCocoaHostedComponent*>(view, "mHostedComponent");
    auto* glue = ivar<ZvShell_AU_GUI*>(view, "mGUI");
    cocoatest::ShellViewFacts facts = cocoatest::shellViewFacts(component, glue);
    ASSERT_TRUE(facts.isShellView);
    EXPECT_TRUE(facts.shownByGlue);
    EXPECT_TRUE(facts.productEditor);
    EXPECT_FALSE(facts.onDesktop); // in no window yet
    EXPECT_EQ(component->getPeerNativeView(), nullptr);

    // The size the view asks for reaches the frame width first, now and when the editor resizes.
    ASSERT_GT(facts.containerWidth, 0);
    EXPECT_DOUBLE_EQ([view frame].size.width, facts.containerWidth);
    EXPECT_DOUBLE_EQ([view frame].size.height, facts.containerHeight);
    cocoatest::resizeEditor(component, facts.containerWidth + 40, 300);
    const cocoatest::ShellViewFacts resized = cocoatest::shellViewFacts(component, glue);
    EXPECT_EQ(resized.containerWidth, facts.containerWidth + 40);
    EXPECT_EQ(resized.containerHeight, facts.headerHeight + 300);
    EXPECT_DOUBLE_EQ([view frame].size.width, resized.containerWidth);
    EXPECT_DOUBLE_EQ([view frame].size.height, resized.containerHeight);

    // In a window the shell view's peer joins that window's X11 window, at the view's top-left corner.
    NSWindow* window = [[NSWindow alloc] initWithContentRect:NSMakeRect(50, 50, 900, 700)
                                                   styleMask:NSBorderlessWindowMask
                                                     backing:NSBackingStoreBuffered
                                                       defer:NO];
    [window orderFront:nil];
    [[window contentView] addSubview:view];
    // Shown once the toolkit's loop has run (nothing in a GNUstep host runs it on its own).
    EXPECT_TRUE(shellgui::pumpUntil([&] { return cocoatest::shellViewFacts(component, glue).viewable; }));
    facts = cocoatest::shellViewFacts(component, glue);
    ASSERT_TRUE(facts.onDesktop);
    const ZvCocoaHostedShellView::NativeParent parent = ZvCocoaAUView::x11ParentOf(view);
    ASSERT_NE(parent.handle, nullptr);
    EXPECT_EQ(facts.peerParent, reinterpret_cast<std::uintptr_t>(parent.handle));
    EXPECT_EQ(facts.x, 0);
    EXPECT_EQ(facts.y, 700 - resized.containerHeight);
    cocoatest::resizeEditor(component, resized.containerWidth, 200);
    shellgui::pumpPending();
    facts = cocoatest::shellViewFacts(component, glue);
    EXPECT_DOUBLE_EQ([view frame].size.height, facts.headerHeight + 200);
    EXPECT_EQ(facts.y, 700 - (facts.headerHeight + 200));

    // Out of the window the peer leaves the desktop; the view's gesture still ends toward the host when the
    // view goes, since the component goes before the glue.
    [view retain];
    [view removeFromSuperview];
    EXPECT_FALSE(cocoatest::shellViewFacts(component, glue).onDesktop);
    auto& recorder = ZvAuHostRecorder::instance();
    recorder.events.clear();
    cocoatest::beginEdit(component, zvAuCode("gain"), -6.0);
    [view release];
    [view release];
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].mEventType, kAudioUnitEvent_BeginParameterChangeGesture);
    EXPECT_EQ(recorder.events[1].mEventType, kAudioUnitEvent_EndParameterChangeGesture);
    EXPECT_EQ(recorder.events[1].mArgument.mParameter.mParameterID, zvAuCode("gain"));
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 0);
    [window close];
    shellgui::pumpPending();
}

TEST_F(CocoaAUView, TwoViewsShareOneTooltipWindowUntilTheLastGoes)
{
    ZvCocoaAUView::installCocoaUI();
    NSView* first = retainedViewFromFactory(100, 100);
    juce::TooltipWindow* tooltips = ZvShell_AU_GUI::getSharedTooltipWindow();
    ASSERT_NE(tooltips, nullptr);
    NSView* second = retainedViewFromFactory(100, 100);
    EXPECT_EQ(ZvShell_AU_GUI::getSharedTooltipWindow(), tooltips);
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 2);
    [first release];
    EXPECT_EQ(ZvShell_AU_GUI::getSharedTooltipWindow(), tooltips);
    [second release];
    EXPECT_EQ(ZvShell_AU_GUI::getSharedTooltipWindow(), nullptr);
    EXPECT_EQ(ZvShell_AU_GUI::getEditorCount(), 0);
}
