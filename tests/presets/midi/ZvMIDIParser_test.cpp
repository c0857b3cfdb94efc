/*
 * Feeds byte messages to the parser and compares the handler calls they cause, written as text,
 * with an expected list. One table covers the combinations of the three controller switches, and
 * separate tests cover the decoded time code and the port name. The parser keeps state between
 * messages, such as the selected parameter number and the coarse half of a 14-bit value, so the
 * messages of a case form a sequence and their order matters.
 */
#include "presets/midi/ZvMIDIParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records every call as text.
class Recorder : public ZvMIDIMessageHandler
{
public:
    // Calls in the order they arrive. A handler method without an override in this class leaves no
    // entry here.
    std::vector<std::string> calls;
    void add(const std::string& s) { calls.push_back(s); }
    static std::string args(std::initializer_list<int> v)
    {
        // The opening bracket makes the length 1, so a comma is added from the second number on:
        // {0, 60, 64} becomes (0,60,64).
        std::string s = "(";
        for (int x : v)
            s += (s.size() > 1 ? "," : "") + std::to_string(x);
        return s + ")";
    }
    void noteOff(int c, int n, int v) override { add("noteOff" + args({c, n, v})); }
    void noteOn(int c, int n, int v) override { add("noteOn" + args({c, n, v})); }
    void polyAftertouch(int c, int n, int v) override { add("polyAftertouch" + args({c, n, v})); }
    void controller(int c, int n, int v) override { add("controller" + args({c, n, v})); }
    void programChange(int c, int p) override { add("programChange" + args({c, p})); }
    void channelPressure(int c, int v) override { add("channelPressure" + args({c, v})); }
    void pitchWheel(int c, int v) override { add("pitchWheel" + args({c, v})); }
    // Keeps the length alone, which counts the framing bytes: F0 7E 00 06 01 F7 gives sysEx(6).
    void sysEx(int size, const std::uint8_t*) override { add("sysEx" + args({size})); }
    void controller14Bit(int c, int n, int v) override { add("controller14Bit" + args({c, n, v})); }
    void nrpnIncrement(int c, int n) override { add("nrpnIncrement" + args({c, n})); }
    void rpnDecrement(int c, int n) override { add("rpnDecrement" + args({c, n})); }
    void resetAllControllers(int c) override { add("resetAllControllers" + args({c})); }
    void timingClock() override { add("timingClock"); }
    void tuneRequest() override { add("tuneRequest"); }
    void volume(int c, int v) override { add("volume" + args({c, v})); }
    void nrpnDataEntry(int c, int n, int v) override { add("nrpnDataEntry" + args({c, n, v})); }
    void sustainPedal(int c, int v) override { add("sustainPedal" + args({c, v})); }
};

struct Case
{
    const char* label;
    // The three flags are handed to the parser's raw, 14-bit and named controller switches before
    // the first message.
    bool raw;
    bool fourteen;
    bool named;
    std::vector<std::vector<std::uint8_t>> messages;
    // The complete list of calls, so an extra call fails the case just as a missing one does.
    std::vector<std::string> expected;
};
}

TEST(ZvMIDIParser, DecodesEachKind)
{
    // Two data bytes combine as high * 128 + low: pitch wheel 00 40 is 64 * 128 = 8192, and NRPN 1
    // then 2 selects 130. In 14-bit mode the coarse controller reports at once, 5 * 128 = 640, and
    // its partner 32 numbers higher then refines it to 643. With named controllers on, the named
    // call comes before the 14-bit one for volume and data entry, while the sustain pedal gives
    // the named call alone. A reset in raw mode reports the plain controller first.
    const Case cases[] = {
        {"note on", true, false, false, {{0x93, 60, 100}}, {"noteOn(3,60,100)"}},
        {"note on velocity 0 is note off 64", true, false, false, {{0x90, 60, 0}}, {"noteOff(0,60,64)"}},
        {"pitch wheel", true, false, false, {{0xE5, 0x00, 0x40}, {0xE0, 0x7F, 0x7F}},
         {"pitchWheel(5,8192)", "pitchWheel(0,16383)"}},
        {"program, pressure, after touch", true, false, false, {{0xC1, 9}, {0xD2, 33}, {0xA0, 61, 5}},
         {"programChange(1,9)", "channelPressure(2,33)", "polyAftertouch(0,61,5)"}},
        {"raw controller only", true, false, false, {{0xB0, 7, 100}}, {"controller(0,7,100)"}},
        {"raw reset controllers", true, false, false, {{0xB0, 121, 0}}, {"controller(0,121,0)", "resetAllControllers(0)"}},
        {"14-bit pair", false, true, false, {{0xB2, 1, 5}, {0xB2, 33, 3}},
         {"controller14Bit(2,1,640)", "controller14Bit(2,1,643)"}},
        // A running NRPN sequence: select 99/98, then increments name the selected number.
        {"nrpn increments", false, true, false, {{0xB0, 99, 1}, {0xB0, 98, 2}, {0xB0, 96, 0}, {0xB0, 96, 0}},
         {"nrpnIncrement(0,130)", "nrpnIncrement(0,130)"}},
        {"rpn selection after nrpn", false, true, false, {{0xB0, 99, 1}, {0xB0, 101, 0}, {0xB0, 100, 7}, {0xB0, 97, 0}},
         {"rpnDecrement(0,7)"}},
        {"nrpn kept in raw mode", true, false, false, {{0xB0, 99, 0}, {0xB0, 98, 5}, {0xB0, 96, 1}},
         {"controller(0,99,0)", "controller(0,98,5)", "controller(0,96,1)", "nrpnIncrement(0,5)"}},
        {"named 14-bit and data entry", false, true, true, {{0xB0, 7, 2}, {0xB0, 99, 0}, {0xB0, 98, 3}, {0xB0, 6, 1}, {0xB0, 64, 127}},
         {"volume(0,256)", "controller14Bit(0,7,256)", "nrpnDataEntry(0,3,128)", "controller14Bit(0,6,128)",
          "sustainPedal(0,127)"}},
        {"controllers 102-119 without raw", false, false, false, {{0xB0, 110, 4}}, {"controller(0,110,4)"}},
        {"sysex", true, false, false, {{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}}, {"sysEx(6)"}},
        {"time code reaches nothing", true, false, false,
         {{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 2, 3, 4, 0xF7}, {0xF1, 0x35}}, {}},
        {"short time code is read safely", true, false, false, {{0xF0, 0x7F, 0x7F, 0x01, 0xF7}, {0xF0, 0x7F, 0xF7}},
         {"sysEx(3)"}},
        {"real time and common", true, false, false, {{0xF8}, {0xF6}, {0xF4}}, {"timingClock", "tuneRequest"}},
        {"data bytes and short messages ignored", true, false, false, {{0x40, 1}, {0x90, 60}, {0xB0}}, {}},
    };
    for (const Case& c : cases)
    {
        // A new recorder and parser for each case, because a parameter selection left over from
        // one case would change what the next one reports.
        Recorder recorder;
        ZvMIDIParser parser(&recorder);
        parser.setRawControllers(c.raw);
        parser.setFourteenBitControllers(c.fourteen);
        parser.setNamedControllers(c.named);
        for (const auto& m : c.messages)
            parser.parseMessage(m.data(), static_cast<int>(m.size()));
        EXPECT_EQ(recorder.calls, c.expected) << c.label;
    }
}

TEST(ZvMIDIParser, FullFrameTimeCodeIsDecoded)
{
    Recorder recorder;
    ZvMIDIParser parser(&recorder);
    // The sixth byte carries two values: 0x21 has 1 in the bits above the low five, which is the
    // rate, and 1 in the low five, which is the hour. The message makes no recorded handler call,
    // so the result has to be read from the parser.
    const std::uint8_t full[] = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x21, 2, 3, 4, 0xF7};
    parser.parseMessage(full, sizeof full);
    EXPECT_EQ(parser.getTimeCode().hours, 1);
    EXPECT_EQ(parser.getTimeCode().rate, 1);
    EXPECT_EQ(parser.getTimeCode().minutes, 2);
    EXPECT_EQ(parser.getTimeCode().frames, 4);
}

TEST(ZvMIDIParser, PortNameWithoutParserOrManager)
{
    Recorder lone;
    EXPECT_EQ(lone.getPortName(), "<unknown>");
    // Building a parser around the handler does not give it a name; the placeholder stays while no
    // input is attached.
    ZvMIDIParser parser(&lone);
    EXPECT_EQ(lone.getPortName(), "<unknown>");
}
