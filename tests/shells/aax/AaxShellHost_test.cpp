// The combined module loaded by our AAX host: description, data model, automation, the algorithm against the
// product driven in-process, meters through the direct data, chunks, and teardown in the host's order.

#include "AaxTestHost.h"

#include "core/framework/ZvShellAlgorithmContext.h"
#include "tests/core/product/GroltPlugInRig.h"
#include "tests/support/RefusedPresetRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <xmmintrin.h>

using namespace aaxhost;

namespace
{
// Taking the literal as an array of five chars admits exactly four characters and the terminator,
// so an id of the wrong length does not compile.
constexpr std::uint32_t id4(const char (&t)[5]) { return fourCC(t); }

// Loads the module on first use and keeps it for the rest of the program. Sessions are locals of
// the tests, so they are gone before this static is destroyed and their code is still mapped when
// they tear down.
Module& module()
{
    static Module m(ZV_GROLT_COMBINED_MODULE);
    return m;
}

// The module's effect, described once per test.
struct Described
{
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor. After a failed registration the test therefore goes on, and effect()
    // then throws.
    Described()
    {
        EXPECT_TRUE(module().loaded());
        EXPECT_EQ(module().registerPlugin(nullptr, &collection), AAX_SUCCESS);
    }
    // at() turns an empty collection into an exception, which GoogleTest reports as a failure of
    // the running test, where operator[] would be undefined behaviour.
    Effect& effect() { return *collection.effects.at(0).second; }
    Collection collection;
};

// One host instance: the data model made through the registered factory, initialised, its private data reset.
struct Session
{
    explicit Session(AAX_EStemFormat stem, bool answerSynchronously = false)
    {
        controller.inputStem = controller.outputStem = stem;
        auto create = reinterpret_cast<AAX_CEffectParameters* (*)()>(
            described.effect().proc(AAX_eProcPtrID_Create_EffectParameters));
        effect.reset(create());
        if (answerSynchronously)
            automation.answerTo = effect.get();
        // Kept instead of checked here, so that a test can build a session on a stem the plug-in
        // refuses and look at the error.
        initResult = effect->Initialize(&controller, &automation, &transport);
        auto createDirect = reinterpret_cast<AAX_CEffectDirectData* (*)()>(
            described.effect().proc(AAX_eProcPtrID_Create_EffectDirectData));
        directData.reset(createDirect());
        directData->Initialize(effect.get());
        // For a channel count other than 1 or 2, instance stays null and no packet handler is set;
        // such a session is good only for data model calls, not for process().
        const int channels = AAX_StemFormatChannelCount(stem);
        if (channels == 1 || channels == 2)
        {
            instance = std::make_unique<Instance>(component(), channels);
            // The private fields are filled from the data model before the component's own init
            // runs on the context, so that init sees a complete record.
            instance->resetFields(*effect);
            component().instanceInit(instance->context(), AAX_eComponentInstanceInitAction_AddingNewInstance);
            // Packets reach the algorithm only from here on, so a test calls GenerateCoefficients
            // itself before it processes. The handler captures this, which holds because a Session
            // cannot be copied (unique_ptr members) or moved (it declares a destructor).
            controller.onPacket = [this](const void* data, std::uint32_t size) { instance->receivePacket(data, size); };
        }
    }
    // The null check covers the teardown test, which uninitialises and resets effect itself before
    // this runs.
    ~Session()
    {
        // The host's order: data model uninitialised, direct data and data model deleted.
        if (effect)
            effect->Uninitialize();
        // directData was initialised with a pointer to effect, so it has to go first.
        directData.reset();
        effect.reset();
    }
    // The choice is made at each call from the stem the controller holds then, not from the one
    // the session was built with: a test that changes inputStem also changes which component
    // process() runs.
    const Component& component() { return described.effect().components.at(controller.inputStem == AAX_eStemFormat_Mono ? 0 : 1); }

    // Plays the host's side of automation: the value goes straight into the data model, not as a
    // request. The ASSERT leaves only this helper; the calling test continues after a failure.
    void update(const char* id, double normalized)
    {
        ASSERT_EQ(effect->UpdateParameterNormalizedValue(id, normalized, 0), AAX_SUCCESS);
    }
    // Starts at -1, outside the normalized range 0 to 1, so a call that leaves the output
    // unwritten cannot pass for a real value.
    double normalized(const char* id)
    {
        double n = -1.0;
        EXPECT_EQ(effect->GetParameterNormalizedValue(id, &n), AAX_SUCCESS);
        return n;
    }
    std::string text(const char* id)
    {
        AAX_CString s;
        EXPECT_EQ(effect->GetParameterValueString(id, &s, 31), AAX_SUCCESS);
        return s.Get();
    }
    // Hands the component a begin/end pair over an array of context pointers, as one call for
    // several instances. A null entry in instances becomes a null context, which lets a test place
    // gaps in the batch.
    void process(std::vector<Instance*> instances)
    {
        std::vector<void*> contexts;
        for (Instance* i : instances)
            contexts.push_back(i != nullptr ? i->context() : nullptr);
        component().process(contexts.data(), contexts.data() + contexts.size());
    }
    // The chunk 'zvps' as a host saves it.
    std::vector<std::uint8_t> saveChunk()
    {
        // The measuring call is not optional: GetChunk refuses with AAX_ERROR_INCORRECT_CHUNK_SIZE
        // when no size was measured before it.
        std::uint32_t size = 0;
        EXPECT_EQ(effect->GetChunkSize(id4("zvps"), &size), AAX_SUCCESS);
        // Zero-filled, so bytes GetChunk does not write are the same in each save. The tests
        // compare whole blocks, header included, and depend on that.
        std::vector<std::uint8_t> block(AAX_SPlugInChunk::kHeaderSize + size, 0);
        auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(block.data());
        chunk->fChunkID = id4("zvps");
        EXPECT_EQ(effect->GetChunk(id4("zvps"), chunk), AAX_SUCCESS);
        EXPECT_EQ(std::uint32_t(chunk->fSize), size);
        return block;
    }

    // Members are destroyed in reverse order, so described, controller, automation and transport
    // outlive the data model that was given pointers to them. Keep them declared above effect,
    // directData and instance.
    Described described;
    Controller controller;
    Automation automation;
    Transport transport;
    std::unique_ptr<AAX_CEffectParameters> effect;
    std::unique_ptr<AAX_CEffectDirectData> directData;
    std::unique_ptr<Instance> instance;
    AAX_Result initResult = -1;
};

// Builds a chunk whose header agrees with its data: fSize is the payload length without the
// header, and the name stays zero. Tests that need a header that lies overwrite fSize afterwards.
std::vector<std::uint8_t> chunkBlock(AAX_CTypeID id, const std::vector<std::uint8_t>& data, std::int32_t version = 0)
{
    std::vector<std::uint8_t> block(AAX_SPlugInChunk::kHeaderSize + data.size(), 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(block.data());
    chunk->fSize = std::int32_t(data.size());
    chunk->fVersion = version;
    chunk->fChunkID = id;
    std::copy(data.begin(), data.end(), chunk->Data());
    return block;
}
// The pointer looks into the vector and is valid only while the block lives and is not resized.
// Passing a temporary block is fine within one call, as it lives to the end of the full
// expression.
const AAX_SPlugInChunk* asChunk(const std::vector<std::uint8_t>& block)
{
    return reinterpret_cast<const AAX_SPlugInChunk*>(block.data());
}

// Makes a 1052-byte record that is zero except for the attack time in milliseconds, a big-endian
// double at bytes 80 to 87. For 10.0 the bits are 0x4024000000000000, so byte 80 is 0x40, byte 81
// is 0x24 and the other six are 0.
std::vector<std::uint8_t> legacyRecord(double attackMs)
{
    std::vector<std::uint8_t> data(1052, 0);
    std::uint64_t bits;
    std::memcpy(&bits, &attackMs, 8);
    // Shifting from the top byte down (56, 48, ... 0) gives the same byte order whatever the byte
    // order of the machine running the test.
    for (int i = 0; i < 8; ++i)
        data[std::size_t(80 + i)] = std::uint8_t(bits >> (56 - 8 * i));
    return data;
}
}

// ---- Entry points and description ----

TEST(AaxModule, EntryPointsAnswerOverTheStandInLayer)
{
    ASSERT_TRUE(module().loaded());
    ASSERT_NE(module().canUnloadNow, nullptr);
    EXPECT_EQ(module().startup(nullptr), AAX_SUCCESS);
    std::uint64_t version = 0;
    EXPECT_EQ(module().sdkVersion(&version), AAX_SUCCESS);
    EXPECT_EQ(version, AAX_StandInSdkVersion);
    EXPECT_EQ(module().sdkVersion(nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(module().registerPlugin(nullptr, nullptr), AAX_ERROR_NULL_OBJECT);
    // Starts as a non-null pointer so that the null check after the call proves the entry point
    // cleared it, even though it answers unimplemented.
    void* component = &version;
    EXPECT_EQ(module().registerComponent(nullptr, 0, &component), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(component, nullptr);

    AAX_CProcPtr factory = nullptr;
    EXPECT_EQ(module().classFactory(nullptr, AAX_eProcPtrID_Create_EffectParameters, &factory), AAX_SUCCESS);
    Described described;
    // The class factory and the description must lead to the same creating function, so a host
    // gets the same data model by either route.
    EXPECT_EQ(factory, described.effect().proc(AAX_eProcPtrID_Create_EffectParameters));
    EXPECT_EQ(module().classFactory(nullptr, 7, &factory), AAX_ERROR_UNIMPLEMENTED);

    // The description still held in described does not count as use; the data model inside the
    // Session below does, and its destruction releases the module again. This check also fails if
    // an earlier test left an instance alive.
    EXPECT_EQ(module().canUnloadNow(nullptr), AAX_SUCCESS);
    {
        Session session(AAX_eStemFormat_Mono);
        EXPECT_EQ(module().canUnloadNow(nullptr), AAX_ERROR_MODULE_IN_USE);
    }
    EXPECT_EQ(module().canUnloadNow(nullptr), AAX_SUCCESS);
    EXPECT_EQ(module().shutdown(nullptr), AAX_SUCCESS);
}

TEST(AaxDescription, OneEffectWithAMonoAndAStereoComponent)
{
    Described d;
    ASSERT_EQ(d.collection.effects.size(), 1u);
    EXPECT_EQ(d.collection.effects[0].first, "com.zvlabs.aax.ZvGrolt.v4");
    EXPECT_EQ(d.collection.packages, std::vector<std::string>{"ZvGrolt"});
    EXPECT_FALSE(d.collection.manufacturer.empty());
    EXPECT_TRUE(d.collection.assertions.empty());
    Effect& e = d.effect();
    ASSERT_EQ(e.components.size(), 2u);

    // What differs between the two components: state and scratch are the byte sizes of private
    // fields 5 and 7, and native, dsp and fixedNative are the plug-in ids expected in the
    // properties.
    struct Expected
    {
        AAX_EStemFormat stem;
        std::int32_t state, scratch;
        std::vector<AAX_CTypeID> meters;
        std::uint32_t native, dsp, fixedNative;
        bool audioSuite;
    };
    const Expected expected[] = {
        {AAX_eStemFormat_Mono, 176, 56, {id4("out "), id4("ptch")}, id4("Nt01"), id4("Dsp1"), id4("Nat1"), true},
        {AAX_eStemFormat_Stereo, 216, 84, {id4("out "), id4("out2"), id4("ptch")}, id4("Nt02"), id4("Dsp2"),
         id4("Nat2"), false},
    };
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const Component& c = e.components[i];
        const Expected& x = expected[i];
        // Vectors compare element by element, so the order in which the fields are recorded is
        // part of the check: field 6 comes before field 5, and there is no field with index 1.
        const std::vector<std::pair<std::string, AAX_CFieldIndex>> fields = {
            {"audio in", 0}, {"audio out", 2}, {"length", 3}, {"data in", 4}, {"private", 6},
            {"private", 5},  {"private", 7},   {"meters", 8}};
        EXPECT_EQ(c.fields, fields);
        // The same 72 bytes that GenerateCoefficients posts as one packet in
        // AutomationAndCoefficients; the described size and the posted size have to change
        // together.
        EXPECT_EQ(c.packetSize, 72u);
        EXPECT_EQ(c.portType, AAX_eDataInPortType_Unbuffered);
        // The direct data test reads meters and writes its counter at fixed offsets inside this
        // field (136 and 128 for mono, 164 and 156 for stereo). A change of the state layout
        // touches these sizes and those offsets alike.
        EXPECT_EQ(c.privateDataSizes.at(5), x.state);
        EXPECT_EQ(c.privateDataSizes.at(6), 8);
        EXPECT_EQ(c.privateDataSizes.at(7), x.scratch);
        EXPECT_EQ(c.meters, x.meters);
        ASSERT_NE(c.properties, nullptr);
        const auto& p = c.properties->values;
        EXPECT_EQ(p.at(51), x.stem);
        EXPECT_EQ(p.at(52), x.stem);
        EXPECT_EQ(p.at(60), 1);
        EXPECT_EQ(p.at(56), 0);
        EXPECT_EQ(std::uint32_t(p.at(13)), x.native);
        // count() checks absence as well: the mono component carries property 14, and the stereo
        // one must not have it at all.
        EXPECT_EQ(p.count(14), x.audioSuite ? 1u : 0u);
        if (x.audioSuite)
        {
            EXPECT_EQ(std::uint32_t(p.at(14)), id4("ASRF"));
        }
        // Both lists hold the same four entries, the pair of ids twice over: for mono Dsp1, Nat1,
        // Dsp1, Nat1. The manufacturer and product ids are the ones the effect's own properties
        // carry.
        for (AAX_CPropertyID list : {22, 23})
        {
            const auto& triads = c.properties->idLists.at(list);
            ASSERT_EQ(triads.size(), 4u);
            const std::uint32_t ids[] = {x.dsp, x.fixedNative, x.dsp, x.fixedNative};
            for (std::size_t t = 0; t < 4; ++t)
            {
                EXPECT_EQ(triads[t].mManufacturerID, id4("ZVL "));
                EXPECT_EQ(triads[t].mProductID, id4("GRLT"));
                EXPECT_EQ(triads[t].mPlugInID, ids[t]);
            }
        }
        EXPECT_NE(c.process, nullptr);
        EXPECT_NE(c.instanceInit, nullptr);
        EXPECT_EQ(c.background, nullptr);
    }

    ASSERT_NE(e.properties, nullptr);
    EXPECT_EQ(std::uint32_t(e.properties->values.at(11)), id4("ZVL "));
    EXPECT_EQ(std::uint32_t(e.properties->values.at(12)), id4("GRLT"));
    EXPECT_EQ(e.properties->values.at(306), 1);
    ASSERT_EQ(e.procs.size(), 3u);
    EXPECT_EQ(e.procs[0].first, 5);
    EXPECT_EQ(e.procs[1].first, 1);
    EXPECT_EQ(e.procs[2].first, 0);
    EXPECT_EQ(e.resources, (std::vector<std::pair<std::int32_t, std::string>>{{1, "pt_page_layout.xml"}}));
    EXPECT_EQ(e.category, 0x2000u);
    // Names are compared in order, longest first. The failing-descriptor test counts on the long
    // one being the first name call.
    EXPECT_EQ(e.names, (std::vector<std::string>{"[v4] Zv Grolt", "ZvGrolt", "Grolt"}));
    ASSERT_EQ(e.meters.size(), 2u);
    EXPECT_EQ(e.meters[0].id, id4("out "));
    EXPECT_EQ(e.meters[0].name, "Out");
    EXPECT_EQ(e.meters[0].properties->values, (std::map<AAX_CPropertyID, std::int32_t>{{200, 1}, {201, 0}}));
    EXPECT_EQ(e.meters[1].id, id4("ptch"));
    EXPECT_EQ(e.meters[1].name, "Pitches");
    EXPECT_EQ(e.meters[1].properties->values, (std::map<AAX_CPropertyID, std::int32_t>{{200, 5}, {201, 0}}));
}

TEST(AaxDescription, AFailingDescriptorCallIsReportedAndTheDescriptionGoesOn)
{
    // Made by hand instead of through Described, because the failure has to be armed before the
    // plug-in registers.
    Collection collection;
    collection.failNameCalls = 1;
    ASSERT_EQ(module().registerPlugin(nullptr, &collection), AAX_SUCCESS);
    ASSERT_EQ(collection.assertions.size(), 1u);
    EXPECT_EQ(collection.assertions[0].first, "ZvShell_Describe");
    EXPECT_EQ(collection.assertions[0].second, "err == AAX_SUCCESS");
    Effect& e = *collection.effects.at(0).second;
    EXPECT_EQ(e.components.size(), 2u);
    // The single failed call costs the effect its first name, "[v4] Zv Grolt"; the two later names
    // and both components are still there, and registration as a whole succeeds.
    EXPECT_EQ(e.names, (std::vector<std::string>{"ZvGrolt", "Grolt"}));
}

// ---- Data model ----

TEST(AaxEffectParameters, EffectInitPicksTheTypeFromTheInputStem)
{
    struct Case
    {
        AAX_EStemFormat stem;
        AAX_Result result;
        std::int32_t parameters;
    };
    // Mono and stereo give 16 parameters each. Stems 0 and 3 are refused, and the checks below
    // then require every query to answer an error instead of reaching a plug-in that was not made.
    for (const Case& c : {Case{AAX_eStemFormat_Mono, AAX_SUCCESS, 16}, Case{AAX_eStemFormat_Stereo, AAX_SUCCESS, 16},
                          Case{0, AAX_ERROR_NULL_OBJECT, 0}, Case{3, AAX_ERROR_NULL_OBJECT, 0}})
    {
        SCOPED_TRACE(c.stem);
        Session s(c.stem);
        EXPECT_EQ(s.initResult, c.result);
        // Starts at -1 so that the 0 expected for a refused stem shows the output was written
        // along with the error.
        std::int32_t n = -1;
        EXPECT_EQ(s.effect->GetNumberOfParameters(&n), c.result == AAX_SUCCESS ? AAX_SUCCESS : AAX_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(n, c.parameters);
        // One registration with the host for each parameter, and none when initialisation failed.
        EXPECT_EQ(s.automation.only("register").size(), std::size_t(c.parameters));
        if (c.result != AAX_SUCCESS)
        {
            // Nothing that needs the plug-in answers success.
            double value = 0.0;
            EXPECT_EQ(s.effect->GetParameterNormalizedValue("gain", &value), AAX_ERROR_NOT_INITIALIZED);
            EXPECT_EQ(s.effect->GenerateCoefficients(), AAX_ERROR_NOT_INITIALIZED);
            // A non-zero start shows that a failed GetChunkSize clears the size, so a host that
            // ignores the error allocates nothing from a stale number.
            std::uint32_t size = 7;
            EXPECT_EQ(s.effect->GetChunkSize(id4("zvps"), &size), AAX_ERROR_NOT_INITIALIZED);
            EXPECT_EQ(size, 0u);
            const auto block = chunkBlock(id4("zvps"), {1, 2, 3, 4});
            EXPECT_EQ(s.effect->SetChunk(id4("zvps"), asChunk(block)), AAX_ERROR_NOT_INITIALIZED);
            continue;
        }
        // Registration runs in index order, master bypass first and "abBl" last; chunk restore and
        // teardown report in that order too.
        const auto registered = s.automation.only("register");
        EXPECT_EQ(registered.front().id, "mbyp");
        EXPECT_EQ(registered.back().id, "abBl");
        // The whole list is compared: the latency is reported exactly once during initialisation,
        // and it is 0.
        EXPECT_EQ(s.controller.latencies, std::vector<std::int32_t>{0});
    }
}

TEST(AaxEffectParameters, ASecondEffectInitStartsAFreshPlugIn)
{
    Session s(AAX_eStemFormat_Stereo);
    // Moves gain off its default first; 0.75 reads as "12". The 0.5 expected after the second
    // EffectInit can then only come from a new plug-in, not from a value that was never changed.
    s.update("gain", 0.75);
    EXPECT_EQ(s.text("gain"), "12");
    s.controller.inputStem = AAX_eStemFormat_Mono;
    ASSERT_EQ(s.effect->EffectInit(), AAX_SUCCESS);
    EXPECT_FLOAT_EQ(float(s.normalized("gain")), 0.5f);
    // The host has not reset the plug-in field yet: its record still names the old plug-in, which must
    // still be there to run.
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.25f));
    s.instance->setBlock(in, 0, 64);
    ASSERT_EQ(s.effect->GenerateCoefficients(), AAX_SUCCESS);
    s.process({s.instance.get()});
    // Only now does the instance's record move on to the new plug-in. The process call before it
    // has no result to compare: the check is that it completes.
    s.instance->resetFields(*s.effect);
}

TEST(AaxEffectParameters, QueriesById)
{
    Session s(AAX_eStemFormat_Mono);
    struct Steps
    {
        const char* id;
        std::int32_t steps, type;
    };
    // Switches report 2 steps and type 0; the continuous parameters report type 1 with a step
    // count of their own, such as 201 for the oscillator frequency and 192 for gain.
    for (const Steps& c : {Steps{"mbyp", 2, 0}, Steps{"osc1", 2, 0}, Steps{"afre", 201, 1}, Steps{"mgan", 801, 1},
                           Steps{"attk", 801, 1}, Steps{"wetd", 201, 1}, Steps{"gain", 192, 1}})
    {
        SCOPED_TRACE(c.id);
        std::int32_t steps = -1, type = -1;
        EXPECT_EQ(s.effect->GetParameterNumberOfSteps(c.id, &steps), AAX_SUCCESS);
        EXPECT_EQ(s.effect->GetParameterType(c.id, &type), AAX_SUCCESS);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(type, c.type);
    }
    AAX_CString text;
    EXPECT_EQ(s.effect->GetParameterIDFromIndex(9, &text), AAX_SUCCESS);
    EXPECT_STREQ(text.Get(), "attk");
    // Valid indices run from 0 to 15, so 16 is the first one past the end; -1 covers the other
    // side.
    EXPECT_EQ(s.effect->GetParameterIDFromIndex(16, &text), AAX_ERROR_INVALID_PARAMETER_INDEX);
    EXPECT_EQ(s.effect->GetParameterIDFromIndex(-1, &text), AAX_ERROR_INVALID_PARAMETER_INDEX);
    EXPECT_EQ(s.effect->GetMasterBypassParameter(&text), AAX_SUCCESS);
    EXPECT_STREQ(text.Get(), "mbyp");
    EXPECT_EQ(s.effect->GetParameterName("wetd", &text), AAX_SUCCESS);
    EXPECT_STREQ(text.Get(), "Wet/Dry");
    // The length limit counts characters without the terminator: 5 leaves room for exactly "Osc
    // 1".
    EXPECT_EQ(s.effect->GetParameterNameOfLength("afre", &text, 5), AAX_SUCCESS);
    EXPECT_STREQ(text.Get(), "Osc 1");
    std::int32_t index = -1;
    EXPECT_EQ(s.effect->GetParameterIndex("gain", &index), AAX_SUCCESS);
    EXPECT_EQ(index, 14);
    double value = 0.0;
    EXPECT_EQ(s.effect->GetParameterDefaultNormalizedValue("gain", &value), AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(value, 0.5);
    AAX_IParameter* parameter = nullptr;
    // "gain" is a valid id, yet this call refuses it: the data model hands out no AAX_IParameter
    // objects, and values and texts go through the calls by id instead.
    EXPECT_EQ(s.effect->GetParameter("gain", &parameter), AAX_ERROR_INVALID_PARAMETER_ID);
    // Unknown ids, and texts shorter than four characters, are no ids.
    for (const char* bad : {"xxxx", "gai", "", "ab"})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(s.effect->GetParameterNormalizedValue(bad, &value), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_EQ(s.effect->TouchParameter(bad), AAX_ERROR_INVALID_PARAMETER_ID);
    }
    float x = 0, y = 0;
    EXPECT_EQ(s.effect->GetCurveDataDisplayRange(AAX_eCurveType_EQ, &x, &x, &y, &y), AAX_ERROR_UNIMPLEMENTED);
    EXPECT_EQ(s.effect->GetCurveData(id4("xxxx"), &x, 1, &y), AAX_ERROR_UNIMPLEMENTED);
}

TEST(AaxEffectParameters, ValueTextsBothWays)
{
    Session s(AAX_eStemFormat_Mono);
    struct Case
    {
        const char* id;
        const char* typed;
        bool parses;
    };
    const Case cases[] = {
        {"mbyp", "Bypass", true}, {"osc1", "Disabled", true}, {"gain", "6 dB", true}, {"gain", "-3.5", true},
        {"afre", "220 Hz", true}, {"attk", "10 ms", true},      {"wetd", "50%", true},  {"gain", "loud", false},
        {"mbyp", "Maybe", false}, {"gain", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + c.typed);
        // A number no conversion can produce. For refused texts the test requires it to be still
        // there, so a host's variable is untouched after an error.
        double normalized = -7.0;
        const AAX_Result result = s.effect->GetParameterValueFromString(c.id, &normalized, AAX_CString(c.typed));
        if (!c.parses)
        {
            EXPECT_EQ(result, AAX_ERROR_INVALID_STRING_CONVERSION);
            EXPECT_EQ(normalized, -7.0);
            continue;
        }
        ASSERT_EQ(result, AAX_SUCCESS);
        // The shown text of that value reads back to the same value.
        AAX_CString shown;
        ASSERT_EQ(s.effect->GetParameterStringFromValue(c.id, normalized, &shown, 31), AAX_SUCCESS);
        double again = -1.0;
        ASSERT_EQ(s.effect->GetParameterValueFromString(c.id, &again, shown), AAX_SUCCESS) << shown.Get();
        // Shown text is rounded, so the value that comes back may differ slightly from the typed
        // one; 1e-4 of the range is allowed.
        EXPECT_NEAR(again, normalized, 1e-4) << shown.Get();
    }
    AAX_CString shown;
    ASSERT_EQ(s.effect->GetParameterStringFromValue("osc1", 1.0, &shown, 31), AAX_SUCCESS);
    EXPECT_STREQ(shown.Get(), "Enabled");
    // The limit cuts the text and does not fail the call: three characters of "Enabled" are "Ena".
    ASSERT_EQ(s.effect->GetParameterStringFromValue("osc1", 1.0, &shown, 3), AAX_SUCCESS);
    EXPECT_STREQ(shown.Get(), "Ena");
}

// Texts never leave the range: a typed value beyond it reads as its end, a text with more than a number, a
// prefix and the unit is refused, and every shown text (whatever value the host passes) is finite and reads
// back to a value that shows the same text.
TEST(AaxEffectParameters, ValueTextsStayInRangeAndReadBack)
{
    Session s(AAX_eStemFormat_Mono);
    // Index 15 is the last of the 16 parameters. Its id is asked for and kept as a string, since
    // the AAX_CString is only the output holder.
    AAX_CString blendId;
    ASSERT_EQ(s.effect->GetParameterIDFromIndex(15, &blendId), AAX_SUCCESS);
    const std::string blend = blendId.Get();
    struct Typed
    {
        std::string id;
        const char* typed;
        double normalized; // -1: refused
    };
    // The first five rows are numbers at or past an end, and each must give exactly 0 or 1. "1.5
    // kHz" reaches the top because the prefix counts: it is 1500 Hz, not 1.5. The refused rows
    // have something left over after the unit, or words in place of a finite number or a known
    // unit.
    const Typed typed[] = {
        {"mgan", "7", 1.0},           {"gain", "100", 1.0},       {blend, "3", 1.0},
        {"gain", "-100 dB", 0.0},     {"afre", "1.5 kHz", 1.0},   {"gain", "12.00Mast", -1.0},
        {"gain", "6 dB junk", -1.0},  {"afre", "220 Hzx", -1.0},  {"gain", "inf", -1.0},
        {"gain", "nan", -1.0},        {"wetd", "50 percent", -1.0},
    };
    for (const Typed& c : typed)
    {
        SCOPED_TRACE(c.id + " " + c.typed);
        double normalized = -7.0;
        const AAX_Result result = s.effect->GetParameterValueFromString(c.id.c_str(), &normalized, AAX_CString(c.typed));
        if (c.normalized < 0.0)
        {
            EXPECT_EQ(result, AAX_ERROR_INVALID_STRING_CONVERSION);
            EXPECT_EQ(normalized, -7.0);
        }
        else
        {
            EXPECT_EQ(result, AAX_SUCCESS);
            EXPECT_EQ(normalized, c.normalized);
        }
    }
    double upperCaseUnit = -1.0;
    EXPECT_EQ(s.effect->GetParameterValueFromString("afre", &upperCaseUnit, AAX_CString("220 HZ")), AAX_SUCCESS);

    // Covers tiny overshoots such as -1e-9 and 1.0000001, which rounding in a host can cause, as
    // well as huge and infinite values. All of them are shown as a value in range and must not be
    // refused.
    const double passed[] = {-5.0, -1e-9, 0.0, 0.37, 1.0, 1.0000001, 2.0, 1e12, -1e12, INFINITY, -INFINITY};
    for (int index = 0; index < 16; ++index)
    {
        AAX_CString id;
        ASSERT_EQ(s.effect->GetParameterIDFromIndex(index, &id), AAX_SUCCESS);
        for (const double value : passed)
        {
            SCOPED_TRACE(std::string(id.Get()) + " " + std::to_string(value));
            AAX_CString shown;
            ASSERT_EQ(s.effect->GetParameterStringFromValue(id.Get(), value, &shown, 31), AAX_SUCCESS);
            const std::string text = shown.Get();
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
            double back = -1.0;
            ASSERT_EQ(s.effect->GetParameterValueFromString(id.Get(), &back, shown), AAX_SUCCESS) << text;
            EXPECT_TRUE(back >= 0.0 && back <= 1.0) << back;
            AAX_CString again;
            ASSERT_EQ(s.effect->GetParameterStringFromValue(id.Get(), back, &again, 31), AAX_SUCCESS);
            // Texts are compared, not numbers: 2.0 is shown as the top of the range and reads back
            // as a value in range, so only the text can be expected to stay the same.
            EXPECT_EQ(std::string(again.Get()), text);
        }
        AAX_CString shown;
        // Infinity has an end of the range to go to; a NaN has none, so it is the one value
        // refused here.
        EXPECT_EQ(s.effect->GetParameterStringFromValue(id.Get(), std::nan(""), &shown, 31), AAX_ERROR_INVALID_ARGUMENT);
    }

    // A value the host sets beyond the range is its end, for the plug-in and in what the shell posts back.
    const double sent[] = {2.0, 14020.0, 5e25, -3.0};
    // Each value takes both routes. Sent as a host update, 14020.0 must be stored and posted back
    // as 1.0; asked for through SetParameterNormalizedValue, it must already be 1.0 in the request
    // the host receives. -3.0 gives 0.0 on both.
    for (const double value : sent)
    {
        SCOPED_TRACE(value);
        s.automation.calls.clear();
        s.update(blend.c_str(), value);
        const double end = value > 0.0 ? 1.0 : 0.0;
        EXPECT_EQ(s.normalized(blend.c_str()), end);
        EXPECT_EQ(s.automation.calls.back(), (AutomationCall{"current", blend, end}));
        s.automation.calls.clear();
        ASSERT_EQ(s.effect->SetParameterNormalizedValue("gain", value), AAX_SUCCESS);
        EXPECT_EQ(s.automation.only("set"), (std::vector<AutomationCall>{{"set", "gain", end}}));
    }
}

TEST(AaxEffectParameters, AutomationAndCoefficients)
{
    Session s(AAX_eStemFormat_Mono);
    ASSERT_EQ(s.effect->GenerateCoefficients(), AAX_SUCCESS); // the initial set
    // The first call posts the coefficients pending since initialisation. Clearing them lets the
    // packet counts below start from zero.
    s.controller.packets.clear();
    std::int32_t changes = 0;
    s.effect->GetNumberOfChanges(&changes);

    s.update("gain", 0.75);
    EXPECT_EQ(s.text("gain"), "12");
    EXPECT_EQ(s.automation.calls.back(), (AutomationCall{"current", "gain", 0.75}));
    std::int32_t after = 0;
    s.effect->GetNumberOfChanges(&after);
    // The host compares this counter to notice edits, so one update has to move it by exactly one.
    EXPECT_EQ(after, changes + 1);
    ASSERT_EQ(s.effect->GenerateCoefficients(), AAX_SUCCESS);
    ASSERT_EQ(s.controller.packets.size(), 1u);
    EXPECT_EQ(s.controller.packets[0].first, kZvAlgorithmFieldCoefficients);
    EXPECT_EQ(s.controller.packets[0].second.size(), 72u);
    ASSERT_EQ(s.effect->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ(s.controller.packets.size(), 1u); // nothing pending

    // A failed post keeps the request pending.
    s.update("wetd", 0.5);
    s.controller.failPosts = true;
    EXPECT_EQ(s.effect->GenerateCoefficients(), AAX_ERROR_NULL_OBJECT);
    s.controller.failPosts = false;
    EXPECT_EQ(s.effect->GenerateCoefficients(), AAX_SUCCESS);
    EXPECT_EQ(s.controller.packets.size(), 2u);

    // A set from the data model goes through the host; only its answer changes the value.
    s.automation.calls.clear();
    // This session's host does not answer, so the request is recorded and the value stays at "50"
    // although 0.25 was asked for. An answering host would send the value back through
    // UpdateParameterNormalizedValue.
    ASSERT_EQ(s.effect->SetParameterNormalizedValue("wetd", 0.25), AAX_SUCCESS);
    const std::vector<AutomationCall> expected = {{"touch", "wetd"}, {"set", "wetd", 0.25}, {"release", "wetd"}};
    EXPECT_EQ(s.automation.calls, expected);
    EXPECT_EQ(s.text("wetd"), "50");
    // A NaN is refused before it reaches the plug-in, which the unchanged text confirms.
    EXPECT_EQ(s.effect->UpdateParameterNormalizedValue("wetd", std::nan(""), 0), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(s.text("wetd"), "50");
}

// ---- The algorithm ----

TEST(AaxAlgorithm, SeveralContextsPerCallMatchTheProductDrivenInProcess)
{
    constexpr double kRate = 48000.0;
    for (AAX_EStemFormat stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo})
    {
        const int channels = AAX_StemFormatChannelCount(stem);
        SCOPED_TRACE(channels);
        // Two hosted instances with different settings, processed in one call with a null record and a
        // record whose plug-in field is empty between them.
        Session a(stem), b(stem);
        b.update("afre", 0.3);
        b.update("wetd", 0.6);
        b.update("attk", 0.9);
        Instance empty(a.component(), channels);
        // A zeroed plug-in field is the record of an instance that names no plug-in. The algorithm
        // has to step over it, and its output is expected to be exactly 0.
        std::fill(empty.block(kZvAlgorithmFieldPlugIn).begin(), empty.block(kZvAlgorithmFieldPlugIn).end(), 0);
        for (Session* s : {&a, &b})
            ASSERT_EQ(s->effect->GenerateCoefficients(), AAX_SUCCESS);

        grolttest::PlugInRig rigA(channels), rigB(channels);
        rigA.prepare(kRate);
        rigB.prepare(kRate);
        // Gives the in-process rig the same normalized settings the hosted instance received. The
        // other rig keeps its defaults, as its hosted counterpart does.
        for (const auto& [id, n] : {std::pair{"afre", 0.3}, std::pair{"wetd", 0.6}, std::pair{"attk", 0.9}})
        {
            const int index = rigB.plugIn->getParameterIndex(parameterIdFromName(id));
            // The value goes through float before it is set, so the rig holds it at single
            // precision; the outputs are later compared to 1e-6, where a difference in settings
            // would show.
            rigB.plugIn->setParameterValue(index, double(float(rigB.plugIn->normalizedToValue(index, n))));
        }
        // These values changed after prepare, so the coefficient queue is brought up to date
        // before rendering starts.
        rigB.plugIn->syncCoefficientQueue();

        grolttest::Channels input(std::size_t(channels), std::vector<float>(4096));
        // A sine at amplitude 0.2 up to sample 1500 and 1.0 from sample 1501, so an envelope has a
        // step to follow. A step of 0.05 radians per sample is about 382 Hz at 48 kHz; the second
        // channel runs at twice that.
        for (std::size_t i = 0; i < 4096; ++i)
            for (int c = 0; c < channels; ++c)
                input[std::size_t(c)][i] = float((0.2 + 0.8 * (i > 1500)) * std::sin(0.05 * double(i) * (c + 1)));
        // Rendered in blocks of 256, the size the loop below uses for its 16 process calls, so
        // block boundaries fall at the same samples on both sides.
        const auto expectedA = rigA.render(input, 256);
        const auto expectedB = rigB.render(input, 256);

        double worst = 0.0;
        for (std::size_t start = 0; start < 4096; start += 256)
        {
            a.instance->setBlock(input, start, 256);
            b.instance->setBlock(input, start, 256);
            empty.setBlock(input, start, 256);
            // The instance with changed settings comes last, behind the null and the empty record:
            // if either of them ended the loop over contexts, its output would not match.
            a.process({a.instance.get(), nullptr, &empty, b.instance.get()});
            for (int c = 0; c < channels; ++c)
                for (std::size_t i = 0; i < 256; ++i)
                {
                    worst = std::max(worst, double(std::fabs(a.instance->output[std::size_t(c)][i] -
                                                             expectedA[std::size_t(c)][start + i])));
                    worst = std::max(worst, double(std::fabs(b.instance->output[std::size_t(c)][i] -
                                                             expectedB[std::size_t(c)][start + i])));
                    EXPECT_EQ(empty.output[std::size_t(c)][i], 0.0f);
                }
        }
        // worst gathers the largest difference over both instances, all channels and all blocks,
        // so a mismatch gives one failure instead of thousands.
        EXPECT_LT(worst, 1e-6);
        // The meter taps carry the peaks of the last block; the pitch tap reads 0.
        EXPECT_GT(a.instance->meterTaps[0], 0.0f);
        EXPECT_EQ(a.instance->meterTaps.back(), 0.0f);
    }
}

TEST(AaxAlgorithm, TheCallersFloatingPointModeIsRestored)
{
    Session s(AAX_eStemFormat_Mono);
    ASSERT_EQ(s.effect->GenerateCoefficients(), AAX_SUCCESS);
    std::vector<std::vector<float>> in(1, std::vector<float>(32, 0.5f));
    s.instance->setBlock(in, 0, 32);
    const unsigned saved = _mm_getcsr();
    // 0x1F80 is the default SSE control word: exceptions masked, round to nearest, denormals not
    // flushed. If the algorithm changes the mode for its own work and does not put it back, the
    // comparison below sees it.
    _mm_setcsr(0x1F80);
    s.process({s.instance.get()});
    const unsigned after = _mm_getcsr() & ~0x3Fu; // sticky exception flags aside
    // The test's own mode goes back before the expectation runs, so later code is not affected by
    // the one set here.
    _mm_setcsr(saved);
    EXPECT_EQ(after, 0x1F80u);
}

TEST(AaxDirectData, MetersAreReadFromTheDspStateAndAcknowledged)
{
    struct Case
    {
        AAX_EStemFormat stem;
        std::uint32_t meters, request;
    };
    // Byte offsets into the state field: where the meter block starts and where the request
    // counter stands, 8 bytes before it for both stems.
    for (const Case& c : {Case{AAX_eStemFormat_Mono, 136, 128}, Case{AAX_eStemFormat_Stereo, 164, 156}})
    {
        Session s(c.stem);
        ASSERT_EQ(s.effect->GenerateCoefficients(), AAX_SUCCESS);
        const int channels = AAX_StemFormatChannelCount(c.stem);
        std::vector<std::vector<float>> in(std::size_t(channels), std::vector<float>(256, 0.5f));
        s.instance->setBlock(in, 0, 256);
        s.process({s.instance.get()});
        // Two wakeups with no processing in between: each one reads the meters and then writes a
        // counter one higher than the last, so the second must store 2.
        for (std::uint32_t expected : {1u, 2u})
        {
            ASSERT_EQ(s.directData->TimerWakeup(s.instance.get()), AAX_SUCCESS);
            ASSERT_FALSE(s.instance->reads.empty());
            EXPECT_EQ(s.instance->reads.back(), (std::pair<AAX_CFieldIndex, std::uint32_t>{5, c.meters}));
            EXPECT_EQ(s.instance->writes.back(), (std::pair<AAX_CFieldIndex, std::uint32_t>{5, c.request}));
            std::uint32_t counter = 0;
            std::memcpy(&counter, s.instance->block(5).data() + c.request, 4);
            EXPECT_EQ(counter, expected);
        }
        EXPECT_EQ(s.directData->TimerWakeup(nullptr), AAX_ERROR_NULL_OBJECT);
    }
}

// ---- Chunks ----

TEST(AaxChunks, SavedStateRestoresIntoAFreshInstance)
{
    Session source(AAX_eStemFormat_Stereo);
    source.update("gain", 0.8);
    source.update("afre", 0.41);
    source.update("osc2", 0.0);
    std::int32_t index = -1;
    // index serves only as a 32-bit holder here: the call writes the chunk's four-character id
    // into it.
    EXPECT_EQ(source.effect->GetChunkIDFromIndex(0, reinterpret_cast<AAX_CTypeID*>(&index)), AAX_SUCCESS);
    EXPECT_EQ(std::uint32_t(index), id4("zvps"));
    EXPECT_EQ(source.effect->GetChunkIDFromIndex(1, reinterpret_cast<AAX_CTypeID*>(&index)),
              AAX_ERROR_INVALID_CHUNK_INDEX);
    const auto saved = source.saveChunk();
    const AAX_SPlugInChunk* chunk = asChunk(saved);
    EXPECT_EQ(chunk->fVersion, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(chunk->fName, chunk->fName + 32), std::vector<std::uint8_t>(32, 0));
    EXPECT_EQ(std::memcmp(chunk->Data(), "pbvz", 4), 0);

    // The host answers each set request at once, as hosts do.
    Session target(AAX_eStemFormat_Stereo, true);
    target.automation.calls.clear();
    ASSERT_EQ(target.effect->SetChunk(id4("zvps"), chunk), AAX_SUCCESS);
    for (const char* id : {"gain", "afre", "osc2", "wetd"})
        EXPECT_EQ(target.text(id), source.text(id)) << id;
    // Every parameter reported once, in index order, as touch, set request, release.
    std::vector<std::string> order;
    // "current" entries are left out: they are the data model's reports of its value, while the
    // order under test is that of touch, set and release.
    for (const AutomationCall& call : target.automation.calls)
        if (call.kind != "current")
            order.push_back(call.kind + " " + call.id);
    // 16 parameters with three calls each make 48, so index 47 is the release of the last one.
    ASSERT_EQ(order.size(), 48u);
    EXPECT_EQ(order[0], "touch mbyp");
    EXPECT_EQ(order[1], "set mbyp");
    EXPECT_EQ(order[2], "release mbyp");
    EXPECT_EQ(order[47], "release abBl");
    // The host's echoes changed nothing: the restored state is byte for byte the saved one.
    EXPECT_EQ(target.saveChunk(), saved);
    AAX_CBoolean equal = 0;
    EXPECT_EQ(target.effect->CompareActiveChunk(chunk, &equal), AAX_SUCCESS);
    EXPECT_EQ(equal, 1);
    // One changed parameter is enough to make the comparison answer different, which shows that
    // the 1 above was not a constant answer.
    target.update("gain", 0.1);
    EXPECT_EQ(target.effect->CompareActiveChunk(chunk, &equal), AAX_SUCCESS);
    EXPECT_EQ(equal, 0);
}

TEST(AaxChunks, DamagedForeignAndOutOfBoundsChunksChangeNothing)
{
    Session source(AAX_eStemFormat_Mono);
    auto good = source.saveChunk();
    const std::vector<std::uint8_t> record(asChunk(good)->Data(), asChunk(good)->Data() + asChunk(good)->fSize);

    Session s(AAX_eStemFormat_Mono);
    // Moves the session away from its defaults. The good record was saved at defaults, so a
    // refused chunk that was applied even in part would show in the saved state.
    s.update("gain", 0.9);
    const auto before = s.saveChunk();
    s.automation.calls.clear();

    // chunkBlock writes the matching fSize for the halved data, so the header is consistent and
    // the refusal has to come from reading the record.
    auto truncated = chunkBlock(id4("zvps"), std::vector<std::uint8_t>(record.begin(), record.begin() + long(record.size() / 2)));
    auto garbage = chunkBlock(id4("zvps"), {'a', 'b', 'c', 'd'});
    auto negative = chunkBlock(id4("zvps"), record);
    // The record behind this header is good; only the size is wrong. It must be refused before the
    // size is used for anything.
    reinterpret_cast<AAX_SPlugInChunk*>(negative.data())->fSize = -5;
    auto oversized = chunkBlock(id4("zvps"), {1, 2, 3, 4});
    reinterpret_cast<AAX_SPlugInChunk*>(oversized.data())->fSize = 0x7FFFFFF0; // never read: refused by size
    // A full legacy record has 1052 bytes; 100 are too few to hold one.
    auto shortLegacy = chunkBlock(id4("All "), std::vector<std::uint8_t>(100, 0));
    auto emptyList = chunkBlock(id4("elck"), {0, 0, 0, 0});
    AAX_CChunkDataParser writer;
    writer.AddFloat("MasterBypassID", 1.0f);
    std::vector<std::uint8_t> cut = writer.Data();
    // Dropping the last byte leaves the list's only entry incomplete.
    cut.pop_back();
    auto damagedList = chunkBlock(id4("elck"), cut);
    auto foreign = chunkBlock(id4("xxxx"), record);

    struct Case
    {
        const char* name;
        AAX_CTypeID id;
        const std::vector<std::uint8_t>* block;
        AAX_Result result;
    };
    // The result tells where a chunk failed: a wrong size gives AAX_ERROR_INCORRECT_CHUNK_SIZE, an
    // unreadable "zvps" record AAX_ERROR_INVALID_CHUNK_DATA, and a parameter list that yields
    // nothing is answered like an unknown id.
    const Case cases[] = {
        {"truncated record", id4("zvps"), &truncated, AAX_ERROR_INVALID_CHUNK_DATA},
        {"not a record", id4("zvps"), &garbage, AAX_ERROR_INVALID_CHUNK_DATA},
        {"negative size", id4("zvps"), &negative, AAX_ERROR_INCORRECT_CHUNK_SIZE},
        {"oversized", id4("zvps"), &oversized, AAX_ERROR_INCORRECT_CHUNK_SIZE},
        {"short legacy record", id4("All "), &shortLegacy, AAX_ERROR_INCORRECT_CHUNK_SIZE},
        {"empty parameter list", id4("elck"), &emptyList, AAX_ERROR_INVALID_CHUNK_ID},
        {"cut parameter list", id4("elck"), &damagedList, AAX_ERROR_INVALID_CHUNK_ID},
        {"foreign id", id4("xxxx"), &foreign, AAX_ERROR_INVALID_CHUNK_ID},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.effect->SetChunk(c.id, asChunk(*c.block)), c.result);
        EXPECT_TRUE(s.automation.calls.empty());
        EXPECT_EQ(s.saveChunk(), before);
    }
    AAX_CBoolean equal = 0;
    EXPECT_EQ(s.effect->CompareActiveChunk(asChunk(foreign), &equal), AAX_ERROR_INVALID_CHUNK_ID);
    // Starts at 0, so the 1 was written by the call: together with the error, a foreign chunk is
    // reported as no difference.
    EXPECT_EQ(equal, 1);
    std::uint32_t size = 9;
    // "elck" is accepted when loading but is not a form the plug-in saves, so measuring it fails
    // and clears the size.
    EXPECT_EQ(s.effect->GetChunkSize(id4("elck"), &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(size, 0u);
}

TEST(AaxChunks, GetChunkNeverWritesBeyondTheMeasuredSize)
{
    Session s(AAX_eStemFormat_Mono);
    // A pattern the block can be searched for afterwards: a byte past the measured end that is no
    // longer 0xEE was overwritten.
    std::vector<std::uint8_t> block(4096, 0xEE);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(block.data());
    // Without a measured size the host's room is unknown: refused.
    EXPECT_EQ(s.effect->GetChunk(id4("zvps"), chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    std::uint32_t size = 0;
    ASSERT_EQ(s.effect->GetChunkSize(id4("zvps"), &size), AAX_SUCCESS);
    ASSERT_LT(AAX_SPlugInChunk::kHeaderSize + size, block.size());
    // The state changes between measuring and writing, as it can in a host. The record written now
    // still has to fit, and report, the size measured before the change.
    s.update("gain", 0.3);
    ASSERT_EQ(s.effect->GetChunk(id4("zvps"), chunk), AAX_SUCCESS);
    EXPECT_EQ(std::uint32_t(chunk->fSize), size);
    for (std::size_t i = AAX_SPlugInChunk::kHeaderSize + size; i < block.size(); ++i)
        ASSERT_EQ(block[i], 0xEE) << i;
}

TEST(AaxChunks, ForeignFormsAreReportedThroughTheHost)
{
    Session s(AAX_eStemFormat_Mono);
    s.automation.calls.clear();
    // Five entries, three of which count: "MasterBypassID" is taken as "mbyp", while "xyzw" is no
    // parameter and "ab" is too short for an id, so both are passed over. "osc1" arrives as an
    // integer, and the raw "wetd" entry is reported as 0.
    AAX_CChunkDataParser writer;
    writer.AddFloat("MasterBypassID", 1.0f);
    writer.AddDouble("xyzw", 3.0);
    writer.AddInt16("ab", 1);
    writer.AddInt32("osc1", 0);
    writer.AddRaw("wetd", 9, {1, 2});
    const auto list = chunkBlock(id4("elck"), writer.Data());
    ASSERT_EQ(s.effect->SetChunk(id4("elck"), asChunk(list)), AAX_SUCCESS);
    const std::vector<AutomationCall> expected = {
        {"touch", "mbyp"}, {"set", "mbyp", 1.0}, {"release", "mbyp"}, {"touch", "osc1"}, {"set", "osc1", 0.0},
        {"release", "osc1"}, {"touch", "wetd"}, {"set", "wetd", 0.0}, {"release", "wetd"}};
    // Compares every call, so it also shows that the skipped entries caused none. There are no
    // "current" calls, because this host does not answer the requests.
    EXPECT_EQ(s.automation.calls, expected);

    // The legacy record feeds only Envelope Attack, whatever its version.
    for (std::int32_t version : {0, 1})
    {
        s.automation.calls.clear();
        const auto legacy = chunkBlock(id4("All "), legacyRecord(10.0), version);
        ASSERT_EQ(s.effect->SetChunk(id4("All "), asChunk(legacy)), AAX_SUCCESS);
        const auto sets = s.automation.only("set");
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].id, "attk");
        double tenMs = 0.0;
        // Asks the plug-in itself for the normalized value of 10 ms, so the test does not repeat
        // the parameter's curve.
        ASSERT_EQ(s.effect->GetParameterValueFromString("attk", &tenMs, AAX_CString("10")), AAX_SUCCESS);
        EXPECT_DOUBLE_EQ(sets[0].value, tenMs);
        // Starts at 1 to show that the call writes 0: a legacy record holds one value, not a
        // state, and is not reported as equal.
        AAX_CBoolean equal = 1;
        EXPECT_EQ(s.effect->CompareActiveChunk(asChunk(legacy), &equal), AAX_SUCCESS);
        EXPECT_EQ(equal, 0);
    }
}

// Stored values beyond their range reach the host clamped; a chunk with a value that is not a number, or a
// record the plug-in refuses, is refused whole: the host hears nothing and the state stays.
TEST(AaxChunks, StoredValuesReachTheHostInRangeAndRefusedChunksTellItNothing)
{
    Session s(AAX_eStemFormat_Mono);
    AAX_CChunkDataParser outOfRange;
    // Each value is past its range in its own way: 11264 for a switch, 1e300 which does not even
    // fit in a float, and a negative time. The host must be told 1, 1 and 0.
    outOfRange.AddDouble("osc1", 11264.0);
    outOfRange.AddDouble("gain", 1e300);
    outOfRange.AddDouble("attk", -50.0);
    s.automation.calls.clear();
    ASSERT_EQ(s.effect->SetChunk(id4("elck"), asChunk(chunkBlock(id4("elck"), outOfRange.Data()))), AAX_SUCCESS);
    EXPECT_EQ(s.automation.only("set"),
              (std::vector<AutomationCall>{{"set", "osc1", 1.0}, {"set", "gain", 1.0}, {"set", "attk", 0.0}}));
    s.automation.calls.clear();
    // The legacy form takes the same clamping: 49.2 million milliseconds reach the host as the top
    // of the attack range.
    ASSERT_EQ(s.effect->SetChunk(id4("All "), asChunk(chunkBlock(id4("All "), legacyRecord(49.2e6)))), AAX_SUCCESS);
    EXPECT_EQ(s.automation.only("set"), (std::vector<AutomationCall>{{"set", "attk", 1.0}}));

    AAX_CChunkDataParser notANumber;
    // The usable entry stands first on purpose. If values were sent while the list is being read,
    // the host would hear of gain before the infinite "attk" is found; the empty call list below
    // shows that everything is checked before anything is sent.
    notANumber.AddDouble("gain", 3.0);
    notANumber.AddDouble("attk", INFINITY);
    const auto damagedList = chunkBlock(id4("elck"), notANumber.Data());
    const auto damagedLegacy = chunkBlock(id4("All "), legacyRecord(std::nan("")));
    const auto refused = chunkBlock(id4("zvps"), zvtest::refusedPresetRecord());
    struct Case
    {
        const char* name;
        AAX_CTypeID id;
        const std::vector<std::uint8_t>* block;
    };
    const Case cases[] = {
        {"parameter list with an infinite value", id4("elck"), &damagedList},
        {"legacy record with a value that is not a number", id4("All "), &damagedLegacy},
        {"a record the plug-in refuses", id4("zvps"), &refused},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The update itself makes automation calls, so the list is cleared after it and after
        // saving; what is left can only come from SetChunk.
        s.update("gain", 0.9);
        const auto state = s.saveChunk();
        s.automation.calls.clear();
        EXPECT_EQ(s.effect->SetChunk(c.id, asChunk(*c.block)), AAX_ERROR_INVALID_CHUNK_DATA);
        EXPECT_TRUE(s.automation.calls.empty()) << s.automation.calls.size() << " calls";
        EXPECT_EQ(s.saveChunk(), state);
    }
}

TEST(AaxTeardown, HostOrderUnregistersAndLeavesNothingLive)
{
    {
        Session s(AAX_eStemFormat_Stereo);
        s.automation.calls.clear();
        // Called by hand so that its calls can be looked at: each of the 16 parameters is
        // unregistered once, starting with the first one registered.
        ASSERT_EQ(s.effect->Uninitialize(), AAX_SUCCESS);
        const auto unregistered = s.automation.only("unregister");
        ASSERT_EQ(unregistered.size(), 16u);
        EXPECT_EQ(unregistered.front().id, "mbyp");
        // The algorithm instance is removed after the data model is uninitialised but before it is
        // deleted, while the objects its context refers to still exist.
        s.component().instanceInit(s.instance->context(), AAX_eComponentInstanceInitAction_RemovingInstance);
        s.directData.reset();
        // Leaves effect null, so the Session destructor at the end of this block does not
        // uninitialise a second time.
        s.effect.reset();
    }
    // Checked outside the block, once the session is gone. The module answers success only with no
    // instance counted as live, so anything left behind by this teardown shows here.
    EXPECT_EQ(module().canUnloadNow(nullptr), AAX_SUCCESS);
}
