// The host's value from before a change of the plug-in's own is refused until the host has heard of the change,
// whatever its value, or has run the few blocks it may have prepared before it; a value posted before a change of
// the message side is dropped when taken, one posted after it is applied.
#include "shells/vst3/ZvVst3ParameterMailbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
std::map<int, double> drained(ZvVst3ParameterMailbox& mailbox)
{
    std::map<int, double> taken;
    mailbox.drain([&](int index, double value) { taken[index] = value; });
    return taken;
}
}

TEST(ZvVst3ParameterMailbox, AHostValueIsTakenOnlyOnceTheHostHeardOfTheLastOwnChange)
{
    using Step = std::function<void(ZvVst3ParameterMailbox&)>;
    const struct
    {
        const char* what;
        Step before;
        bool accepted;
    } cases[] = {
        {"no change of the plug-in's own", [](auto&) {}, true},
        {"an own change the host has not heard of", [](auto& m) { m.noteOwnChange(3); }, false},
        {"an own change the host read back", [](auto& m) { m.noteOwnChange(3); m.noteHeard(3); }, true},
        {"two own changes, the host heard of the first only",
         [](auto& m) { m.noteOwnChange(3); m.noteHeard(3); m.noteOwnChange(3); }, false},
        {"an own change, then a change the host knows of",
         [](auto& m) { m.noteOwnChange(3); m.noteChange(3); }, true},
        {"an own change of another parameter", [](auto& m) { m.noteOwnChange(4); }, true},
        {"an own change, then the blocks a host prepares ahead",
         [](auto& m) {
             m.noteOwnChange(3);
             for (std::uint64_t i = 0; i < ZvVst3ParameterMailbox::kEchoBlocks; ++i)
                 m.noteBlock();
         },
         false},
        {"an own change the host never hears of, one block more",
         [](auto& m) {
             m.noteOwnChange(3);
             for (std::uint64_t i = 0; i <= ZvVst3ParameterMailbox::kEchoBlocks; ++i)
                 m.noteBlock();
         },
         true},
        {"blocks before the own change count for nothing",
         [](auto& m) {
             for (int i = 0; i < 100; ++i)
                 m.noteBlock();
             m.noteOwnChange(3);
         },
         false},
    };
    for (const auto& c : cases)
    {
        ZvVst3ParameterMailbox mailbox;
        c.before(mailbox);
        std::uint32_t version = 0;
        EXPECT_EQ(mailbox.acceptingVersion(3, version), c.accepted) << c.what;
        if (c.accepted)
        {
            ASSERT_TRUE(mailbox.post(3, 0.25, version));
            EXPECT_EQ(drained(mailbox), (std::map<int, double>{{3, 0.25}})) << c.what;
        }
    }
    ZvVst3ParameterMailbox mailbox;
    std::uint32_t version = 0;
    EXPECT_FALSE(mailbox.acceptingVersion(-1, version));
    EXPECT_FALSE(mailbox.acceptingVersion(ZvVst3ParameterMailbox::kSlots, version));
    EXPECT_FALSE(mailbox.post(ZvVst3ParameterMailbox::kSlots, 0.5, version));
}

TEST(ZvVst3ParameterMailbox, AValuePostedBeforeAChangeOfTheMessageSideIsDroppedWhenTaken)
{
    ZvVst3ParameterMailbox mailbox;
    std::uint32_t early = 0, other = 0;
    ASSERT_TRUE(mailbox.acceptingVersion(3, early));
    ASSERT_TRUE(mailbox.acceptingVersion(5, other));
    mailbox.post(3, 0.2, early);
    mailbox.post(5, 0.7, other);
    mailbox.noteChange(3);
    EXPECT_FALSE(mailbox.isCurrent(3, early));
    EXPECT_TRUE(mailbox.isCurrent(5, other));
    EXPECT_EQ(drained(mailbox), (std::map<int, double>{{5, 0.7}}));

    // A value taken under the new version is the host's newest.
    std::uint32_t late = 0;
    ASSERT_TRUE(mailbox.acceptingVersion(3, late));
    EXPECT_NE(late, early);
    mailbox.post(3, 0.2, late);
    EXPECT_EQ(drained(mailbox), (std::map<int, double>{{3, 0.2}}));
    EXPECT_TRUE(drained(mailbox).empty());

    // Hearing of a change keeps the version: what was taken before stays current.
    mailbox.noteOwnChange(3);
    mailbox.noteHeard(3);
    std::uint32_t heard = 0;
    ASSERT_TRUE(mailbox.acceptingVersion(3, heard));
    mailbox.post(3, 0.4, heard);
    mailbox.noteHeard(3);
    EXPECT_EQ(drained(mailbox), (std::map<int, double>{{3, 0.4}}));
}
