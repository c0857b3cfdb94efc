/*
 * Checks how a MIDI source filters messages, turns them into events, learns a filter and reads and
 * writes its JSON form. Most tests push bytes straight into a source's parser, so its events are
 * there when the call returns. Learning goes through the scripted backend instead, because the
 * port name comes with the input. The last test asks the input manager directly what it does
 * without devices.
 */
#include "presets/midi/ZvMidiEventSource.h"
#include "tests/presets/midi/ScriptedMidiBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Event
{
    int type;
    double value;
};

struct MidiSource : ::testing::Test
{
    ScriptedMidi midi;
    // Shared by every source a test makes, so a test that counts events for a second source clears
    // it first.
    std::vector<Event> events;
    std::unique_ptr<ZvMidiEventSource> make(const nlohmann::json& configuration)
    {
        auto source = std::make_unique<ZvMidiEventSource>(configuration);
        // The listener captures the fixture, so a source must not outlive it; the tests keep
        // theirs as locals.
        source->setEventListener([this](ZvGenericEventSource::EventType t, double v) { events.push_back({t, v}); },
                                 "test");
        return source;
    }
    void feed(ZvMidiEventSource& source, std::vector<std::uint8_t> bytes)
    {
        source.getParser().parseMessage(bytes.data(), static_cast<int>(bytes.size()));
    }
    // A channel, type or index of -1 accepts any value. There is no transformer entry, so the
    // source keeps its default one.
    static nlohmann::json fields(int channel, int type, int index, int mode, nlohmann::json sysEx = nlohmann::json::array())
    {
        return {{"source_type", "MIDI"},
                {"fields", {{"Port", ""}, {"Channel", channel}, {"Type", type}, {"Index", index}, {"Mode", mode}, {"SysEx", sysEx}}}};
    }
};
}

TEST_F(MidiSource, TransformerMapping)
{
    using T = ZvGenericEventSource::Transformer;
    struct Case
    {
        T t;
        double position;
        double expected;
    };
    // Values are minimum, maximum, scaler, step and kind. Kind 1 is a ratio curve: halfway from 1
    // to 440 is the square root of 440. A step rounds to the nearest multiple: 0.65 of 2 is 1.3
    // and gives 1.5, while 0.6 of 2 is 1.2 and gives 1.0.
    const Case cases[] = {
        {{1, 440, 1, 0, 1}, 0.0, 1.0},
        {{1, 440, 1, 0, 1}, 1.0, 440.0},
        {{1, 440, 1, 0, 1}, 0.5, std::sqrt(440.0)},
        {{0, 2, 1, 0.5, 0}, 0.65, 1.5},
        {{0, 2, 1, 0.5, 0}, 0.6, 1.0},
        {{-24, 24, 1, 0.01, 0}, 64 / 127.0, 0.19},
        // Degenerate curves map linearly instead of giving NaN.
        {{0, 10, 0, 0, 1}, 0.5, 5.0},
        {{0, 10, 1, 0, 9}, 0.25, 2.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(positionToValue(c.t, c.position), c.expected, 1e-9) << c.t.kind << " " << c.position;
    // With equal ends there is no range to divide by, so the position is not finite and a caller
    // has to test for that.
    const T flat{3, 3, 1, 0, 0};
    EXPECT_FALSE(std::isfinite(valueToPosition(flat, 3.0)));
}

TEST_F(MidiSource, ModeTable)
{
    struct Case
    {
        const char* label;
        int mode;
        std::vector<std::uint8_t> message;
        std::vector<Event> expected;
    };
    // Rounded to float because the expected events carry float precision; the plain double would
    // miss the few-ulp tolerance of EXPECT_DOUBLE_EQ.
    const float vpotDown = static_cast<float>(1 * 0.1 / 15.0);
    const float vpotUp = static_cast<float>(3 * 0.1 / 15.0);
    // Each expected pair is an event type and its value. In mode 3 a controller value of 65 is 64
    // + 1, one tick down, and 3 is three ticks up, each tick being 0.1 / 15; a note gives nothing
    // there. Momentary mode sends 1 for note on whatever the velocity, and 0 for note off. Pitch
    // bend in mode 4 still sets a value instead of triggering. Program 5 in toggle mode reports 1
    // / 127, so the program number is not the value.
    const Case cases[] = {
        {"cc set", 0, {0xB4, 20, 127}, {{0, 1.0}}},
        {"note on momentary", 1, {0x90, 60, 10}, {{3, 1.0}}},
        {"note off toggle", 2, {0x80, 60, 0}, {}},
        {"note off momentary", 1, {0x80, 60, 0}, {{3, 0.0}}},
        {"note trigger", 4, {0x90, 60, 127}, {{4, 1.0}}},
        {"vpot down", 3, {0xB0, 1, 65}, {{2, vpotDown}}},
        {"vpot up", 3, {0xB0, 1, 3}, {{1, vpotUp}}},
        {"vpot note", 3, {0x90, 1, 3}, {}},
        {"program set", 0, {0xC0, 5}, {}},
        {"program toggle", 2, {0xC0, 5}, {{3, 1 / 127.0}}},
        {"pitch in trigger mode", 4, {0xE0, 0x7F, 0x7F}, {{0, 1.0}}},
        {"sysex", 0, {0xF0, 1, 2, 0xF7}, {{4, 1.0}}},
    };
    for (const Case& c : cases)
    {
        events.clear();
        auto source = make(fields(-1, -1, -1, c.mode));
        feed(*source, c.message);
        // Has to stop the test on a mismatch, since the loop below indexes the expected list by
        // the number of events received.
        ASSERT_EQ(events.size(), c.expected.size()) << c.label;
        for (std::size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ(events[i].type, c.expected[i].type) << c.label;
            EXPECT_DOUBLE_EQ(events[i].value, c.expected[i].value) << c.label;
        }
    }
}

TEST_F(MidiSource, ProgramChangeInSetModeLeavesNoActivity)
{
    // A null configuration is fine for the constructor and gives an unconfigured source, whereas
    // makeMidiEventSource refuses it.
    auto source = make(nlohmann::json());
    feed(*source, {0xC0, 5});
    EXPECT_FALSE(source->hasActivity());
    // The message is still remembered as the last one, although it caused neither an event nor
    // activity.
    EXPECT_EQ(source->getLastType(), 3);
    EXPECT_DOUBLE_EQ(source->getLastValue(), 1 / 127.0);
}

TEST_F(MidiSource, FiltersAndLearning)
{
    // Of the three messages the second differs in channel and the third in controller, so one
    // event is left.
    auto source = make(fields(2, 2, 7, 0));
    feed(*source, {0xB2, 7, 127});
    feed(*source, {0xB1, 7, 127});
    feed(*source, {0xB2, 8, 127});
    ASSERT_EQ(events.size(), 1u);

    auto sysex = make(fields(-1, 6, -1, 0, {0xF0, 1, 2}));
    events.clear();
    // The stored bytes must equal the whole message: one extra F7 at the end is enough to reject
    // it, so this is no prefix match.
    feed(*sysex, {0xF0, 1, 2, 0xF7});
    EXPECT_TRUE(events.empty());
    feed(*sysex, {0xF0, 1, 2});
    EXPECT_EQ(events.size(), 1u);

    // Learning with a stepped taper turns a note into a toggle.
    auto learner = make(nlohmann::json());
    // Set before learning, because the mode is chosen from the taper at that moment.
    learner->setTransformer({0, 1, 1, 0, 2});
    midi.send("Keys", {0x95, 40, 90});
    midi.waitDelivered();
    learner->learnLastMessage();
    EXPECT_EQ(learner->getMode(), ZvMidiEventSource::kToggleMode);
    EXPECT_TRUE(learner->isConfigured());
    const auto filter = learner->describeFilter();
    ASSERT_EQ(filter.fields.size(), 5u);
    // Channels count from 0 inside and from 1 in the text: status 0x95 is channel 5 and reads as
    // 6. The note number is shown unchanged.
    EXPECT_EQ(filter.fields[1].text, "Chan #6");
    EXPECT_EQ(filter.fields[2].text, "Note");
    EXPECT_EQ(filter.fields[3].text, "#40");
    EXPECT_EQ(filter.fields[0].text, "Keys") << "port learned from the input is kept";
    EXPECT_TRUE(learner->resetFilter());
    EXPECT_FALSE(learner->hasActivity());
    EXPECT_FALSE(learner->isConfigured());
}

TEST_F(MidiSource, JsonRoundTripAndDamagedConfigurations)
{
    auto source = make(fields(3, 2, 11, 3));
    source->setTransformer({-24, 24, 1, 0.01, 0});
    // Disabled and given its own transformer, so the round trip would fail if either were left out
    // of the JSON.
    source->setEnabled(false);
    const nlohmann::json stored = source->toJson();
    auto again = makeMidiEventSource(stored);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toJson(), stored);

    // One bad part refuses the whole source, and a section that is present but incomplete is not
    // filled up with defaults. The numbers sit outside the accepted ranges: channel 16 where 15 is
    // the last, and a SysEx byte of 300 where a byte ends at 255.
    const nlohmann::json damaged[] = {
        nullptr,
        {{"fields", {{"Port", ""}}}},
        {{"source_type", "OSC"}},
        {{"source_type", 5}},
        {{"source_type", "MIDI"}, {"fields", {{"Port", 5}, {"Channel", 0}, {"Type", 0}, {"Index", 0}}}},
        {{"source_type", "MIDI"}, {"fields", {{"Port", ""}, {"Channel", 0}, {"Type", 9}, {"Index", 0}}}},
        {{"source_type", "MIDI"}, {"fields", {{"Port", ""}, {"Channel", 16}, {"Type", 0}, {"Index", 0}}}},
        {{"source_type", "MIDI"}, {"fields", {{"Port", ""}, {"Channel", 0}, {"Type", 0}, {"Index", 0}, {"Mode", 7}}}},
        {{"source_type", "MIDI"}, {"fields", {{"Port", ""}, {"Channel", 0}, {"Type", 0}}}},
        {{"source_type", "MIDI"}, {"fields", {{"Port", ""}, {"Channel", 0}, {"Type", 6}, {"Index", 0}, {"SysEx", {1, 300}}}}},
        {{"source_type", "MIDI"}, {"fields", 3}},
        {{"source_type", "MIDI"}, {"transformer", {{"min", 0}, {"max", 1}}}},
        {{"source_type", "MIDI"}, {"transformer", {{"min", 0}, {"max", 1}, {"scaler", 1}, {"step", 0}, {"mode", 8}}}},
        {{"source_type", "MIDI"}, {"enabled", "yes"}},
    };
    for (const auto& configuration : damaged)
        EXPECT_EQ(makeMidiEventSource(configuration), nullptr) << configuration.dump();
    // Leaving out fields and transformer altogether is allowed.
    EXPECT_NE(makeMidiEventSource({{"source_type", "MIDI"}}), nullptr);
}

// Channel, type, index, mode and SysEx numbers are whole numbers in range, never cut or wrapped.
TEST_F(MidiSource, FieldNumbersThatAreNotWholeNumbersInRangeRefuseTheSource)
{
    // Everything except the number under test is valid, so a refusal can only come from that
    // number. SysEx needs type 6 and puts the number second in its byte list.
    const auto configuration = [](const char* field, const nlohmann::json& number) {
        nlohmann::json fields = {{"Port", ""}, {"Channel", 3}, {"Type", 2}, {"Index", 11}, {"Mode", 1}};
        if (std::string(field) == "SysEx")
        {
            fields["Type"] = 6;
            fields["SysEx"] = {1, number};
        }
        else
            fields[field] = number;
        return nlohmann::json{{"source_type", "MIDI"}, {"fields", fields}};
    };
    // Many of these would pass if converted carelessly: 2.7 cuts to 2, 4294967298 wraps to 2 in 32
    // bits, and 18446744073709551615 wraps to -1, which as a channel means any.
    const nlohmann::json refused[] = {2.7, -0.5, 1e30, -1e30, 2.52, 4294967296.0, 4294967296LL, 4294967298ULL,
                                      -4294967295LL, 18446744073709551615ULL, "2", true};
    for (const char* field : {"Channel", "Type", "Index", "Mode", "SysEx"})
        for (const auto& number : refused)
            EXPECT_EQ(makeMidiEventSource(configuration(field, number)), nullptr) << field << " " << number.dump();

    const nlohmann::json transformer = {{"min", 0}, {"max", 1}, {"scaler", 1}, {"step", 0}, {"mode", 1.5}};
    EXPECT_EQ(makeMidiEventSource({{"source_type", "MIDI"}, {"transformer", transformer}}), nullptr);

    auto source = makeMidiEventSource(configuration("Channel", 2.0));
    ASSERT_TRUE(source) << "a whole number written as a float is taken";
    EXPECT_EQ(source->toJson()["fields"]["Channel"], 2);
    // 15 and -1 are the two ends of the channel range and must both be taken, from an unsigned and
    // a signed number.
    EXPECT_EQ(makeMidiEventSource(configuration("Channel", 15u))->toJson()["fields"]["Channel"], 15);
    EXPECT_EQ(makeMidiEventSource(configuration("Channel", -1))->toJson()["fields"]["Channel"], -1);
}

TEST_F(MidiSource, MenusAndInputs)
{
    auto source = make(nlohmann::json());
    EXPECT_TRUE(source->getFieldChoices("Velocity").empty());
    const auto ports = source->getFieldChoices("Port");
    ASSERT_EQ(ports.size(), 6u);
    EXPECT_EQ(ports[5].second, "Pads");
    source->setField("Port", 2);
    // An index outside the list is ignored and leaves the earlier choice of 2 in place.
    source->setField("Port", 99);
    EXPECT_EQ(source->describeFilter().fields[0].text, "Keys");
    // The value is the position in the manager's name list, where two fixed entries come before
    // the devices: 0 Not Connected, 1 the dash, 2 Keys.
    EXPECT_EQ(source->describeFilter().fields[0].value, 2);
    EXPECT_EQ(source->getFieldChoices("Channel").size(), 18u);
    EXPECT_EQ(ZvMidiInputManager::getInstance().getInputNames(),
              (std::vector<std::string>{"Not Connected", "-", "Keys", "Pads"}));
    // One open for each of the two scripted inputs; the calls above did not open them again.
    EXPECT_EQ(midi.shared->opened, 2);
}

TEST(ZvMidiInputManagerNoDevices, OpensNothing)
{
    // The empty list is spelled out because the default argument would bring in Keys and Pads.
    ScriptedMidi midi(std::vector<std::string>{});
    ZvMIDIParser parser(nullptr);
    // Having no inputs to attach to still counts as success.
    EXPECT_TRUE(ZvMidiInputManager::getInstance().addReceiverToAllInputs(&parser));
    EXPECT_EQ(ZvMidiInputManager::getInstance().getOpenInputCount(), 0);
    EXPECT_EQ(ZvMidiInputManager::getInstance().getInputNames(), (std::vector<std::string>{"Not Connected", "-"}));
}
