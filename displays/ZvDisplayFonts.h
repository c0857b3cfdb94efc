#pragma once

// Font settings the displays share with the widget library: the style flags of all widget text and the
// widget font size (11 unless changed).
//
// Thread: message thread.

int zvDisplayFontStyleFlags();
int zvDisplayWidgetFontSize();
