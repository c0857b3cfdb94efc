/*
 * Wraps the toolkit scope and the product unit in opaque handles, each make function paired with
 * its delete function.
 */
#include "tests/mac/cocoa/CocoaTestUnit.h"

#include "mac/au/ZvShellAU.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cocoatest
{
void* newToolkitScope() { return new juce::ScopedJuceInitialiser_GUI; }
void deleteToolkitScope(void* scope) { delete static_cast<juce::ScopedJuceInitialiser_GUI*>(scope); }

AudioUnit newUnit()
{
    auto* unit = new ZvShellAU(nullptr);
    unit->PostConstructor();
    return unit;
}

void deleteUnit(AudioUnit unit) { delete unit; }
// The cast is unchecked: pass a unit that came from newUnit.
IVekPlugIn* plugInOf(AudioUnit unit) { return static_cast<ZvShellAU*>(unit)->getPlugIn(); }
}
