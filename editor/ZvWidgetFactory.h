#pragma once

// Turns one widget descriptor into a widget of the widget or display library, by its type code (0 .. 57),
// and for codes 21 and 31 also a companion value readout. Every widget and companion except the bevel
// (code 12) carries the "EditableComponent" property. Codes without a widget, codes outside 0 .. 57 and the
// display codes 13 and 35 without a style record yield nothing.
//
// Threads: message thread only.

#include "editor/ZvLayoutRecords.h"

class IZvPlugInUI;
class ZvWidget;

// Message thread: both outputs are set (null when nothing is made); the caller owns what is made.
void createWidget(IZvPlugInUI* editor, const ZvWidgetDescriptor* descriptor, ZvWidget*& widget,
                  ZvWidget*& companion);
