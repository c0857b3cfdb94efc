// Changes the plug-in makes itself reach our AAX host: the test module's data model under a host that answers
// set-value requests at once; after each kind of change the host's values (what it set or was asked to set)
// equal the plug-in's.
#include "AaxTestHost.h"

#include "tests/shells/HostNoticeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace aaxhost;
using namespace hostnotice;

namespace
{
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
}

TEST(AaxHostNotices, EveryChangeThePlugInMakesReachesTheHost)
{
    Module module(ZV_HOST_NOTICE_MODULE);
    ASSERT_TRUE(module.loaded());
    Collection collection;
    ASSERT_EQ(module.registerPlugin(nullptr, &collection), AAX_SUCCESS);
    Effect& described = *collection.effects.at(0).second;
    Controller controller;
    Automation automation;
    Transport transport;
    auto create = reinterpret_cast<AAX_CEffectParameters* (*)()>(described.proc(AAX_eProcPtrID_Create_EffectParameters));
    std::unique_ptr<AAX_CEffectParameters> effect(create());
    automation.answerTo = effect.get();
    ASSERT_EQ(effect->Initialize(&controller, &automation, &transport), AAX_SUCCESS);
    IVekPlugIn* plugIn = TestModule::get().aaxPlugIn(effect.get());
    ASSERT_NE(plugIn, nullptr);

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
        if (change.expect == Expect::single)
            EXPECT_EQ(requests, 1);
    }

    // The host's own value does not come back as a request; the values the blend moves with it do.
    ASSERT_EQ(effect->UpdateParameterNormalizedValue("wetd", 0.42, 0), AAX_SUCCESS);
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
    effect->Uninitialize();
}
