#pragma once

// Axis-label formatters for ZvGraphPlotter: the value and a text buffer of
// ZvGraphPlotter::kLabelBufferSize bytes.
//
// Thread: any (pure functions).

// Below 1000: "%g" of the value rounded to an integer; else "%gk" of value / 1000.
void formatFrequencyLabel(double value, char* text);
// The level in whole dB without sign: "12" for both 10^(-12/20) and 10^(12/20), "0" at 1.
// A value of 0 or below, or not finite, gives an empty text.
void formatGainLabel(double value, char* text);
