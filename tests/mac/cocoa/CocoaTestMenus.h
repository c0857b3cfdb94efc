#pragma once

#include "mac/cocoa/ZvCocoaMenuItem.h"

#include <vector>

// A popup menu with a leading separator, a ticked item with help, a separator, a disabled item and a
// sub-menu (ticked 21, disabled 22), as the widgets fill one; made through the toolkit menu (plain C++).
std::vector<ZvCocoaMenuItem> sampleMenuItems();
