/*
 * Pins down how a batch of parameter changes travels: ParameterChangeList collects index and value
 * pairs, and the handler's batch notice unrolls them into single notices. A derived handler
 * therefore needs to override only parameterChanged to see both kinds. The base handler is checked
 * to accept the notices without acting on its plug-in.
 */
#include "core/framework/VekParameterHandler.h"
#include "core/parameters/ParameterChangeList.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
// An invented address that is only stored and compared. Any handler code that dereferenced it
// would crash, so the tests also show that the plug-in is left alone.
IVekPlugIn* const somePlugIn = reinterpret_cast<IVekPlugIn*>(0x1000);

// Overrides only the single-change notice, as the shells' handlers do.
class RecordingHandler : public VekParameterHandler
{
public:
    RecordingHandler() : VekParameterHandler(somePlugIn) {}
    void parameterChanged(int index, double value, std::uint8_t flag) override { seen.emplace_back(index, value, flag); }
    std::vector<std::tuple<int, double, std::uint8_t>> seen;
};

TEST(VekParameterHandler, BatchNoticeReachesTheSingleNoticeInOrderWithItsFlag)
{
    RecordingHandler handler;
    ParameterChangeList changes;
    // Index 3 comes twice with another index between, so merging or sorting would show up in the
    // result.
    changes.append(3, 0.25);
    changes.append(1, 1.0);
    changes.append(3, 0.5);

    handler.parametersChanged(changes.count(), changes.indices(), changes.values(), 1);
    using Change = std::tuple<int, double, std::uint8_t>;
    EXPECT_EQ(handler.seen, (std::vector<Change> { { 3, 0.25, 1 }, { 1, 1.0, 1 }, { 3, 0.5, 1 } }));

    handler.seen.clear();
    ParameterChangeList empty;
    handler.parametersChanged(empty.count(), empty.indices(), empty.values(), 0);
    // With a count of zero the arrays must not be read, hence the null pointers.
    handler.parametersChanged(0, nullptr, nullptr, 0);
    EXPECT_TRUE(handler.seen.empty());
}

TEST(VekParameterHandler, BaseHandlerKnowsItsPlugInAndIgnoresNotices)
{
    const auto handler = createParameterHandler(somePlugIn);
    EXPECT_EQ(handler->getPlugIn(), somePlugIn);
    const double rate = 48000.0;
    handler->sampleRateChanged(rate);
    handler->blockSizeChanged(512);
    handler->parameterTouched(2);
    handler->parameterReleased(2);
    handler->parameterChanged(2, 0.5, 0);
    const std::int32_t indices[] = { 0, 1 };
    const double values[] = { 0.0, 1.0 };
    handler->parametersChanged(2, indices, values, 1);
    handler->plugInGoingAway();
    EXPECT_EQ(handler->getPlugIn(), somePlugIn);
}

TEST(ParameterChangeList, KeepsEveryPairInAppendOrderWithoutMerging)
{
    ParameterChangeList list;
    EXPECT_EQ(list.count(), 0);
    const std::vector<std::pair<std::int32_t, double>> appended = { { 5, 1.5 }, { 2, -3.0 }, { 5, 2.5 }, { 5, 2.5 } };
    // 100 rounds of four pairs give 400 entries, and the repeated { 5, 2.5 } shows that even
    // identical neighbours are kept.
    for (int round = 0; round < 100; ++round)
        for (const auto& [index, value] : appended)
            list.append(index, value);

    ASSERT_EQ(list.count(), 400);
    for (int i = 0; i < list.count(); ++i)
    {
        // Entry 5, for example, is 5 % 4 = 1, the pair { 2, -3.0 }.
        EXPECT_EQ(list.indices()[i], appended[static_cast<std::size_t>(i % 4)].first) << i;
        EXPECT_EQ(list.values()[i], appended[static_cast<std::size_t>(i % 4)].second) << i;
    }
}
}
