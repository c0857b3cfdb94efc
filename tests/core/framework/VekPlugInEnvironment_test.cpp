/*
 * Exercises the environment as the hub between plug-ins, their handlers, the host's transport and
 * the registered types. Notices are routed by plug-in, and handlers write them to a shared journal
 * whose order is then compared. The transport tests fill a caller's record from stored values,
 * with host callbacks replacing them only when enabled and requested. The remaining tests look up
 * types across groups and create editors through a factory shared by all environments.
 */
#include "core/framework/IZvPlugInUI.h"
#include "core/framework/VekParameterHandler.h"
#include "core/framework/VekPlugInEnvironment.h"
#include "core/framework/VekPlugInType.h"
#include "core/framework/VekPlugInTypeGroup.h"
#include "core/text/ZvTextUtilities.h"
#include "tests/core/LogIntoTempFolder.h"
#include "tests/core/NullFrameworkObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using hosttest::NullPlugIn;

// Records every notice as "<name>:<what>" in a shared journal; `onNotice` runs inside each notice.
class JournalHandler : public VekParameterHandler
{
public:
    // The journal is held by reference and shared between handlers, so it shows the order across
    // them and must outlive them.
    JournalHandler(IVekPlugIn* plugIn, std::string nameIn, std::vector<std::string>& journalIn)
        : VekParameterHandler(plugIn), name(std::move(nameIn)), journal(journalIn)
    {
    }
    void plugInGoingAway() override { note("gone"); }
    void sampleRateChanged(const double& rate) override { note("rate " + std::to_string(int(rate))); }
    void parameterTouched(int index) override { note("touch " + std::to_string(index)); }
    // The value is left out; index and flag are written as in "change 3/1". Batches arrive here
    // too, since the batch notice is not overridden.
    void parameterChanged(int index, double, std::uint8_t flag) override
    {
        note("change " + std::to_string(index) + "/" + std::to_string(flag));
    }
    void blockSizeChanged(int size) override { note("block " + std::to_string(size)); }

    std::function<void()> onNotice;

private:
    // The entry is written before the hook runs, so a notice is on record even when the hook
    // changes the registry.
    void note(const std::string& what)
    {
        journal.push_back(name + ":" + what);
        if (onNotice)
            onNotice();
    }
    std::string name;
    std::vector<std::string>& journal;
};

class VekPlugInEnvironmentTest : public testing::Test
{
protected:
    VekPlugInEnvironment environment;
    NullPlugIn first;
    NullPlugIn second;
    std::vector<std::string> journal;
};

TEST_F(VekPlugInEnvironmentTest, NoticesReachOnlyThatPlugInsHandlersInRegistrationOrder)
{
    // The handler of the second plug-in is registered between the two of the first, so the
    // expected order shows filtering as well as sequence.
    JournalHandler a(&first, "a", journal), other(&second, "other", journal), b(&first, "b", journal);
    environment.addListener(&a);
    environment.addListener(&other);
    environment.addListener(&b);

    environment.parameterChanged(&first, 3, 0.5, 1);
    environment.parameterTouched(&first, 4);
    const std::int32_t indices[] = { 1, 2 };
    const double values[] = { 0.1, 0.2 };
    // A batch of two becomes two entries, "other:change 1/0" and "other:change 2/0", and neither a
    // nor b hears it.
    environment.parametersChanged(&second, 2, indices, values, 0);
    environment.blockSizeChanged(&first, 64);
    EXPECT_EQ(journal, (std::vector<std::string> { "a:change 3/1", "b:change 3/1", "a:touch 4", "b:touch 4",
                                                   "other:change 1/0", "other:change 2/0", "a:block 64",
                                                   "b:block 64" }));
}

TEST_F(VekPlugInEnvironmentTest, RemovalTakesExactlyThatHandler)
{
    JournalHandler a(&first, "a", journal), b(&first, "b", journal), c(&first, "c", journal);
    environment.addListener(&a);
    environment.addListener(&b);
    environment.addListener(&c);
    environment.removeListener(&b);
    JournalHandler stranger(&first, "stranger", journal);
    environment.removeListener(&stranger); // not registered: nothing changes
    environment.parameterTouched(&first, 0);
    EXPECT_EQ(journal, (std::vector<std::string> { "a:touch 0", "c:touch 0" }));
    EXPECT_EQ(environment.getNumListeners(&first), 2);
}

TEST_F(VekPlugInEnvironmentTest, HandlersMayChangeTheRegistryDuringAnyNotice)
{
    // a removes itself and deletes b after removing it; c registers d, which hears only later notices.
    auto b = std::make_unique<JournalHandler>(&first, "b", journal);
    JournalHandler a(&first, "a", journal), c(&first, "c", journal), d(&first, "d", journal);
    // Runs while the first notice is being delivered. b is destroyed before its turn, so the
    // environment has to look at the live registry before each call and not at pointers it copied
    // earlier.
    a.onNotice = [&] {
        environment.removeListener(&a);
        environment.removeListener(b.get());
        b.reset();
    };
    c.onNotice = [&] {
        environment.addListener(&d);
        c.onNotice = nullptr;
    };
    environment.addListener(&a);
    environment.addListener(b.get());
    environment.addListener(&c);

    environment.parameterChanged(&first, 1, 0.0, 0);
    // b is missing because it was removed before being reached, and d because it joined during
    // this notice.
    EXPECT_EQ(journal, (std::vector<std::string> { "a:change 1/0", "c:change 1/0" }));
    journal.clear();
    environment.plugInGoingAway(&first);
    // The second notice finds c and d registered: a took itself out during the first.
    EXPECT_EQ(journal, (std::vector<std::string> { "c:gone", "d:gone" }));
}

// The rate belongs to the environment and is kept even when there is nobody to notify; the
// transport record is where it can be read back.
TEST_F(VekPlugInEnvironmentTest, SampleRateIsStoredWithoutHandlers)
{
    environment.sampleRateChanged(&first, 48000.0);
    VekTransportRecord record;
    record.flags = 0;
    environment.updateTransport(record);
    EXPECT_EQ(record.sampleRate, 48000.0);
}

TEST_F(VekPlugInEnvironmentTest, TransportWithoutCallbacksIsTheStoredRecord)
{
    VekTransportRecord record {};
    // Values that differ from the defaults show that the update overwrites the caller's record.
    // All request bits are set, yet the disabled callbacks are not asked and the flags come back
    // as 0.
    record.sampleRate = 7.0;
    record.tempo = 7.0;
    record.flags = 0xFFFFFFFFu;
    environment.getHostCallbacks().tempo = [] { return 99.0; }; // installed but not enabled
    environment.updateTransport(record);
    EXPECT_EQ(record.sampleRate, 1.0);
    EXPECT_EQ(record.tempo, 120.0);
    EXPECT_EQ(record.timeSignatureNumerator, 4);
    EXPECT_EQ(record.timeSignatureDenominator, 4);
    EXPECT_EQ(record.mark, -1);
    EXPECT_EQ(record.rangeStart, -1);
    EXPECT_EQ(record.rangeEnd, -1);
    EXPECT_EQ(record.flags, 0u);
}

TEST_F(VekPlugInEnvironmentTest, CallbacksAnswerOnlyWhatIsRequested)
{
    VekHostCallbacks callbacks;
    callbacks.enabled = 1;
    callbacks.tempo = [] { return 93.5; };
    // The position in the array is the bit in the result: entry 2 answers true, so the flags
    // become 1 << 2 = 4.
    callbacks.transportFlag[2] = [] { return true; };
    callbacks.timeSignature = [](std::int32_t& n, std::int32_t& d) { n = 7, d = 8; };
    environment.setHostCallbacks(callbacks);

    VekTransportRecord record;
    // Nothing is requested, so the tempo stays at the stored 120 although an enabled callback
    // would answer 93.5.
    record.flags = 0;
    environment.updateTransport(record);
    EXPECT_EQ(record.tempo, 120.0);
    EXPECT_EQ(record.timeSignatureNumerator, 4);

    // Has to be set again, because the previous update used the same field for its answer.
    record.flags = kVekRequestTempo | kVekRequestTransportFlags | kVekRequestTimeSignature;
    environment.updateTransport(record);
    EXPECT_EQ(record.tempo, 93.5);
    EXPECT_EQ(record.flags, 4u); // the transport flags, no longer the requests
    EXPECT_EQ(record.timeSignatureNumerator, 7);
    EXPECT_EQ(record.timeSignatureDenominator, 8);
}

class CountingType : public VekPlugInType
{
public:
    explicit CountingType(std::uint32_t code) : VekPlugInType(nullptr, nullptr, code) {}
};

// Owns its two types; getType and findType in the environment hand out plain pointers into it,
// valid only as long as the group lives.
class TwoTypeGroup : public VekPlugInTypeGroup
{
public:
    TwoTypeGroup(std::uint32_t maker, std::uint32_t first, std::uint32_t second)
        : VekPlugInTypeGroup(nullptr), manufacturer(maker)
    {
        types[0] = std::make_unique<CountingType>(first);
        types[1] = std::make_unique<CountingType>(second);
    }
    int getNumTypes() const override { return 2; }
    // An index outside 0 and 1 gives code 0, just as getType gives null, so callers can probe
    // without a range check.
    std::uint32_t getTypeCode(int i) const override { return i == 0 || i == 1 ? types[i]->getTypeCode() : 0; }
    // Returns the position inside this group, or -1 for an unknown code. With equal codes the
    // first would win.
    int findType(std::uint32_t code) const override
    {
        for (int i = 0; i < 2; ++i)
            if (types[i]->getTypeCode() == code)
                return i;
        return -1;
    }
    IVekPlugInType* getType(int i) override { return i == 0 || i == 1 ? types[i].get() : nullptr; }
    std::uint32_t getManufacturerCode() const override { return manufacturer; }

    std::unique_ptr<CountingType> types[2];
    std::uint32_t manufacturer;
};

TEST_F(VekPlugInEnvironmentTest, RegisteredGroupsNumberTheirTypesInOrder)
{
    // Created with new because the environment takes ownership on registration. Both groups
    // contain GRT1, so a lookup by type code alone would be ambiguous.
    auto* one = new TwoTypeGroup(fourCC("ZVL "), fourCC("GRT1"), fourCC("GRT2"));
    auto* two = new TwoTypeGroup(fourCC("OTHR"), fourCC("GRT1"), fourCC("XYZ1"));
    environment.registerTypeGroup(one);
    environment.registerTypeGroup(two);
    environment.registerTypeGroup(one); // kept once: deleted once
    // Two groups of two types make 4; counting the repeated registration would give 6.
    ASSERT_EQ(environment.getNumTypes(), 4);
    EXPECT_EQ(one->types[1]->getEnvironmentIndex(), 1);
    // Numbering runs on across groups: the first holds 0 and 1, the second 2 and 3, which makes 4
    // the first invalid index.
    EXPECT_EQ(two->types[0]->getEnvironmentIndex(), 2);
    EXPECT_EQ(environment.getType(3), two->types[1].get());
    EXPECT_EQ(environment.getType(4), nullptr);
    EXPECT_EQ(environment.findType(fourCC("OTHR"), fourCC("GRT1")), two->types[0].get());
    // The type code exists, but under the other manufacturer; both codes must match within one
    // group.
    EXPECT_EQ(environment.findType(fourCC("ZVL "), fourCC("XYZ1")), nullptr);
    EXPECT_EQ(environment.findType(fourCC("NONE"), fourCC("GRT1")), nullptr);
}

TEST_F(VekPlugInEnvironmentTest, GenericEditorComesFromTheInstalledFactory)
{
    EXPECT_EQ(environment.createGenericEditor(&first), nullptr); // no editor library: none
    // The factory lambda captures nothing, so it reports its arguments through statics.
    static IVekPlugIn* askedFor = nullptr;
    static IVekPlugInEnvironment* askedBy = nullptr;
    VekPlugInEnvironment::setGenericEditorFactory([](IVekPlugIn* p, IVekPlugInEnvironment* e) -> IZvPlugInUI* {
        askedFor = p;
        askedBy = e;
        throw std::runtime_error("cannot");
    });
    EXPECT_EQ(environment.createGenericEditor(&first), nullptr); // a throwing factory gives none
    // The arguments were recorded before the throw, which proves that the null result came from a
    // factory that was really called.
    EXPECT_EQ(askedFor, &first);
    EXPECT_EQ(askedBy, &environment);
    // The factory is static and outlives this fixture, so it is removed to keep later tests from
    // reaching it.
    VekPlugInEnvironment::setGenericEditorFactory(nullptr);
    environment.deleteEditor(nullptr);
}
}
