#pragma once

// The plain value a host's text is made from. A host that keeps normalized values in single precision hands
// back the float nearest to what it was given; the taper turns that into a plain value a little off the one
// set (0 dB reads -1e-5 dB). Any thread, no allocation, no lock.

class IVekPlugIn;

// normalizedToValue(index, normalized), except for a continuous parameter (no value names, not stepped): the
// round number (fewest significant digits, at most six; 0 first) whose normalized value rounds to the same
// float as normalized stands for it. Stepped and named parameters are never moved.
double plainValueForHostText(const IVekPlugIn& plugIn, int index, double normalized);
