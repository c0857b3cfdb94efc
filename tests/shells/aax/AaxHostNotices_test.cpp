// Changes the plug-in makes itself reach our AAX host: the test module's data model under a host that answers
// set-value requests at once; after each kind of change the host's values (what it set or was asked to set)
// equal the plug-in's.
#include "AaxTestHost.h"

#include "tests/shells/HostNoticeTestSupport.h"

#include "tests/presets/midi/ScriptedMidiBackend.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace aaxhost;
using namespace hostnotice;

namespace
{
// Loaded once: the entries the tests hold stay valid.
Module& module()
{
    static Module m(ZV_HOST_NOTICE_MODULE);
    return m;
}

// One host instance's data model, initialised; `answer` makes the host answer set-value requests at once.
struct Session
{
    explicit Session(bool answer)
    {
        EXPECT_TRUE(module().loaded());
        EXPECT_EQ(module().registerPlugin(nullptr, &collection), AAX_SUCCESS);
        Effect& described = *collection.effects.at(0).second;
        auto create =
            reinterpret_cast<AAX_CEffectParameters* (*)()>(described.proc(AAX_eProcPtrID_Create_EffectParameters));
        effect.reset(create());
        if (answer)
            automation.answerTo = effect.get();
        EXPECT_EQ(effect->Initialize(&controller, &automation, &transport), AAX_SUCCESS);
        plugIn = TestModule::get().aaxPlugIn(effect.get());
    }
    ~Session() { effect->Uninitialize(); }

    Collection collection;
    Controller controller;
    Automation automation;
    Transport transport;
    std::unique_ptr<AAX_CEffectParameters> effect;
    IVekPlugIn* plugIn = nullptr;
};

ZV_ACROSS_MODULE std::vector<std::string> parameterIds(IVekPlugIn& p)
{
    std::vector<std::string> ids;
    for (int i = 0; i < p.getNumParameters(); ++i)
    {
        char text[5];
        ids.push_back(fourCCToText(p.getParameterId(i), text));
    }
    return ids;
}

ZV_ACROSS_MODULE void setDirectly(IVekPlugIn& p, int index, double value) { p.setParameterValue(index, value); }

// The chunk 'zvps' as a host saves it.
std::vector<std::uint8_t> saveChunk(AAX_CEffectParameters& effect)
{
    std::uint32_t size = 0;
    EXPECT_EQ(effect.GetChunkSize(fourCC("zvps"), &size), AAX_SUCCESS);
    std::vector<std::uint8_t> block(AAX_SPlugInChunk::kHeaderSize + size, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(block.data());
    chunk->fChunkID = fourCC("zvps");
    EXPECT_EQ(effect.GetChunk(fourCC("zvps"), chunk), AAX_SUCCESS);
    return block;
}
}

TEST(AaxHostNotices, EveryChangeThePlugInMakesReachesTheHost)
{
    Session session(true);
    IVekPlugIn* plugIn = session.plugIn;
    ASSERT_NE(plugIn, nullptr);
    AAX_CEffectParameters* effect = session.effect.get();
    Automation& automation = session.automation;

    std::vector<std::string> ids;
    onMessageThread(plugIn, [&](IVekPlugIn& p) { ids = parameterIds(p); });
    std::map<std::string, float> host;
    for (const std::string& id : ids)
    {
        double n = 0.0;
        ASSERT_EQ(effect->GetParameterNormalizedValue(id.c_str(), &n), AAX_SUCCESS);
        host[id] = float(n);
    }
    const auto follow = [&] {
        int requests = 0;
        for (const AutomationCall& call : automation.calls)
            if (call.kind == "set" || call.kind == "current")
            {
                requests += call.kind == "set";
                host[call.id] = float(call.value);
            }
        automation.calls.clear();
        return requests;
    };
    const auto expectSame = [&](const char* what) {
        const std::vector<float> values = plugInValues(plugIn);
        for (std::size_t i = 0; i < ids.size(); ++i)
            EXPECT_NEAR(host[ids[i]], values[i], 1e-6) << what << ": " << ids[i];
    };

    int wetDry = -1;
    onMessageThread(plugIn, [&](IVekPlugIn& p) { wetDry = indexOf(p, "wetd"); });
    automation.calls.clear();
    for (const Change& change : changes())
    {
        SCOPED_TRACE(change.kind);
        const std::vector<float> before = plugInValues(plugIn);
        if (change.posted)
            // What a MIDI assignment's posted event does once it is delivered.
            onMessageThread(plugIn, [&](IVekPlugIn& p) { setDirectly(p, wetDry, 61.0); });
        else
            onMessageThread(plugIn, change.apply);
        ASSERT_NE(before, plugInValues(plugIn)) << "the change changed nothing";
        const int requests = follow();
        expectSame(change.kind);
        expectBlendShown(plugIn, change.kind);
        if (change.expect == Expect::single)
        {
            EXPECT_EQ(requests, 1);
        }
    }

    // The host's own value does not come back as a request; the values the blend moves with it do.
    ASSERT_EQ(effect->UpdateParameterNormalizedValue("wetd", 0.42, 0), AAX_SUCCESS);
    EXPECT_EQ(follow(), 0);
    // Nor does a switch the host moves between its steps (the plug-in snaps it), nor its step again.
    ASSERT_EQ(effect->UpdateParameterNormalizedValue("osc1", 0.3, 0), AAX_SUCCESS);
    EXPECT_EQ(follow(), 0);
    ASSERT_EQ(effect->UpdateParameterNormalizedValue("osc1", 1.0, 0), AAX_SUCCESS);
    EXPECT_EQ(follow(), 0);
    onMessageThread(plugIn, [](IVekPlugIn& p) {
        p.storeSnapshot(0, presetWith(p, "A", {{"wetd", 10.0}}));
        p.storeSnapshot(1, presetWith(p, "B", {{"wetd", 90.0}}));
    });
    follow();
    ASSERT_EQ(effect->UpdateParameterNormalizedValue("abBl", 0.25, 0), AAX_SUCCESS);
    for (const AutomationCall& call : automation.calls)
        EXPECT_FALSE(call.kind == "set" && call.id == "abBl") << "the host's own value came back";
    follow();
    expectSame("host blend");
}

// A chunk saved without MIDI assignments gives that state back: the assignments made since go.
TEST(AaxHostNotices, AChunkWithoutAssignmentsReplacesTheCurrentOnes)
{
    ScriptedMidi midi;
    const ZvGenericPreset assigned = recordWithAnAssignment();

    Session session(false);
    IVekPlugIn* plugIn = session.plugIn;
    ASSERT_NE(plugIn, nullptr);
    AAX_CEffectParameters* effect = session.effect.get();

    const std::vector<std::uint8_t> plain = saveChunk(*effect);
    int count = -1;
    onMessageThread(plugIn, [&](IVekPlugIn& p) {
        p.applyPreset(assigned);
        count = assignedParameters(p);
    });
    ASSERT_EQ(count, 1);
    EXPECT_GT(saveChunk(*effect).size(), plain.size());

    ASSERT_EQ(effect->SetChunk(fourCC("zvps"), reinterpret_cast<const AAX_SPlugInChunk*>(plain.data())), AAX_SUCCESS);
    onMessageThread(plugIn, [&](IVekPlugIn& p) { count = assignedParameters(p); });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(saveChunk(*effect), plain);
}
