#pragma once

// Value-text functions of the parameter tables. All are plain functions: any thread, no allocation, no lock.
// Numbers are written in the C locale whatever the host's locale is. Texts are cut to length - 1 bytes
// (never inside a UTF-8 sequence) and terminated; nothing is written when buffer is null or length < 1.

#include "core/parameters/VekPlugInParameter.h"

// "On" for values below 1 (the engaged state), "Off" for 1 and above.
void formatBypassValue(const IVekParameterTextContext* context, int index, double value, char* buffer, int length);

// With a = |v|: a >= 1000 "%gk" of v/1000; a <= 1e-6 "0" for 0, else "%gµ" of v*1e6; a <= 0.001 "%gm" of
// v*1000; else "%g" of v. The micro sign is UTF-8 (C2 B5).
void formatSiValue(const IVekParameterTextContext* context, int index, double value, char* buffer, int length);

// The same thresholds with the parameter's unit (at most 19 bytes, asked of context; none without context):
// "%g k%s", "%g %s" (for 0), "%gµ%s", "%g m%s", "%g %s".
void formatSiValueWithUnit(const IVekParameterTextContext* context, int index, double value, char* buffer,
                           int length);

// The text of a parameter without callbacks or value names: value >= 1000 "%0.4gk" of value/1000,
// value >= 10 "%0.4g", else "%0.3g".
void formatPlainValue(double value, char* buffer, int length);

// printf's "%.<decimals>f" of value; a finite value that shows as zero shows without a minus ("0.00", never
// "-0.00").
void formatFixedValue(double value, int decimals, char* buffer, int length);

// Typed text to value: the leading number (0 when none), then every character from last to first scales it:
// 'k'/'K' x 1000, 'm' / 1000, 'u' / 1000000, 'M' x 1000000 (so "5 ms" gives 0.005). Writes *value; returns 0.
int parseValueTextWithPrefix(const char* text, double* value);
