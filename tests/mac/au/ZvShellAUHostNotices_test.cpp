// Changes the plug-in makes itself reach our Audio Unit host: after each kind of change, the values the host
// holds (read again for every parameter it was notified of) equal the unit's.
#include "tests/mac/au/AuTestHost.h"
#include "tests/shells/HostNoticeTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace hostnotice;

namespace
{
// Reads what the unit itself reports, with a failed read marked as a test failure.
float unitValue(ZvShellAU& unit, AudioUnitParameterID id)
{
    AudioUnitParameterValue value = -1.0f;
    EXPECT_EQ(unit.GetParameter(id, kAudioUnitScope_Global, 0, value), noErr);
    return value;
}
}

// One unit goes through the changes in turn, so each starts from the state the last one left.
TEST(ZvShellAUHostNotices, EveryChangeThePlugInMakesReachesTheHost)
{
    AuTestHost host;
    ZvShellAU& unit = host.au();
    IVekPlugIn& plugIn = *unit.getPlugIn();
    std::vector<AudioUnitParameterID> ids;
    std::map<AudioUnitParameterID, float> view;
    for (int i = 0; i < plugIn.getNumParameters(); ++i)
    {
        ids.push_back(plugIn.getParameterId(i));
        view[ids.back()] = unitValue(unit, ids.back());
    }
    // Drops the notices from set-up, which no change below caused.
    auto& notices = ZvAuHostRecorder::instance().parameters;
    notices.clear();
    const int wetDry = indexOf(plugIn, "wetd");

    for (const Change& change : changes())
    {
        SCOPED_TRACE(change.kind);
        const std::vector<float> before = normalizedValues(plugIn);
        // A posted change arrives as a MIDI event for the wet/dry parameter instead of a direct
        // call.
        if (change.posted)
        {
            MidiEvent event{&plugIn, wetDry, 61.0};
            deliverMidi(&event);
        }
        else
            change.apply(plugIn);
        // A change without effect would pass the comparison below with no notice at all.
        ASSERT_NE(before, normalizedValues(plugIn)) << "the change changed nothing";
        for (const AudioUnitParameter& notice : notices)
        {
            EXPECT_EQ(notice.mAudioUnit, &unit);
            // Values are refreshed just for notified ids, so a missed notice leaves an old value
            // in `view` and the last loop finds it.
            view[notice.mParameterID] = unitValue(unit, notice.mParameterID);
        }
        if (change.expect == Expect::single)
        {
            EXPECT_EQ(notices.size(), 1u);
        }
        // Cleared per change, so an old notice can't hide a missing one later.
        notices.clear();
        for (const AudioUnitParameterID id : ids)
            EXPECT_FLOAT_EQ(view[id], unitValue(unit, id)) << "parameter " << id;
    }
}
