/*
 * Passes the widget library's font settings on, keeping no copy.
 */
#include "displays/ZvDisplayFonts.h"

#include "widgets/base/ZvWidgetSettings.h"

int zvDisplayFontStyleFlags() { return getDefaultFontStyleFlags(); }
int zvDisplayWidgetFontSize() { return getWidgetFontSize(); }
