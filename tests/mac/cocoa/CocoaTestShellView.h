#pragma once

// What the Cocoa tests read of the shell's view a Cocoa view carries, behind plain functions (toolkit headers
// do not compile as Objective-C++).

#include <cstdint>

class IZvCocoaHostedComponent;
class ZvShell_AU_GUI;

namespace cocoatest
{
struct ShellViewFacts
{
    bool isShellView = false;    // the component is the shell's view
    bool shownByGlue = false;    // the glue shows that view and does not own it
    bool productEditor = false;  // the view shows the product's editor
    int containerWidth = 0;      // the size the view asks of its host: editor width, header and editor height
    int containerHeight = 0;
    int headerHeight = 0;
    bool onDesktop = false;
    unsigned long peerParent = 0; // the X11 parent window of the view's peer, 0 without a peer
    int x = 0;                    // the peer's place in its parent
    bool viewable = false;        // the peer and every window above it are mapped
    int y = 0;
};

// Main thread: the product's plug-in types make the product editor from now on.
void installProductEditor();
ShellViewFacts shellViewFacts(IZvCocoaHostedComponent* component, ZvShell_AU_GUI* glue);
// Main thread: the shown editor asks for a new size.
void resizeEditor(IZvCocoaHostedComponent* component, int width, int height);
// Main thread: a gesture on `id` through the shell view's parameter controller (begin, set).
void beginEdit(IZvCocoaHostedComponent* component, std::uint32_t id, double value);
}
