#pragma once

// The toolkit's font work done ahead, on a thread of its own, when a plug-in is made: the list of installed
// fonts (the toolkit opens every font file once per process to build it) and the sans-serif faces the
// editors draw with, regular and bold, with their common glyphs loaded. An editor takes the faces over before
// it measures or draws text (`finish`), and the look and feel hands them out (`madeAhead`).
//
// Threads: `start` on any thread but the audio thread; `finish` and `madeAhead` on the message thread;
// the warm-up's own thread. The toolkit's font code is not thread-safe, so the message thread touches no
// font while the warm-up runs: `finish` stops it after the glyph in hand and waits for its thread (the font
// list itself cannot be stopped half way). Nothing runs on the audio thread.

#include <juce_graphics/juce_graphics.h>

class ZvFontWarmUp
{
public:
    // Starts the warm-up once per module life; later calls return at once.
    static void start();
    // Stops the warm-up and waits for its thread; returns at once when it never ran or has ended.
    static void finish();
    // The family the editors use for sans-serif text: "Arial" where it is installed, else empty (the
    // toolkit's own choice). Message thread, or the warm-up's thread.
    static juce::String preferredSansFamily();
    // After `finish`: the face made ahead for a sans-serif font of this style when `sansFamily` is the family
    // the warm-up chose for it, else null.
    static juce::Typeface::Ptr madeAhead(const juce::Font& font, const juce::String& sansFamily);
    // Waits up to `limitMs` for the warm-up to end on its own (not stopped); true when it has ended or never ran.
    static bool waitUntilWarm(int limitMs);
    // Glyphs the warm-up loaded, all faces together.
    static int glyphsLoaded();
    // Module exit, or the toolkit's helpers going (the font list with them): stops, waits and drops the faces;
    // a later `start` runs again.
    static void release();
};
