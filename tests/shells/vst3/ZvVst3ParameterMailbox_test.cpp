// The host's value from before a change of the plug-in's own: recognised for a while after the change, by its
// single-precision value; a newer value of the host's, or any value once the while is over, is the host's own.
#include "shells/vst3/ZvVst3ParameterMailbox.h"

#include <gtest/gtest.h>

TEST(ZvVst3ParameterMailbox, TheHostsValueFromBeforeAnOwnChangeIsOlderOnlyForAWhile)
{
    constexpr std::int64_t at = 1000;
    const struct
    {
        const char* what;
        int index;
        double posted;
        std::int64_t now;
        bool older;
    } cases[] = {
        {"the value from before, at once", 3, 0.2, at, true},
        {"the value from before, kept in single precision", 3, double(0.2f), at + 10, true},
        {"the value from before, at the end of the while", 3, 0.2, at + ZvVst3ParameterMailbox::kCatchUpMs, true},
        {"the value from before, after the while", 3, 0.2, at + ZvVst3ParameterMailbox::kCatchUpMs + 1, false},
        {"another value", 3, 0.5, at, false},
        {"the changed value itself", 3, 0.8, at, false},
        {"a parameter the plug-in did not change", 4, 0.2, at, false},
        {"an index outside the slots", ZvVst3ParameterMailbox::kSlots, 0.2, at, false},
    };
    ZvVst3ParameterMailbox mailbox;
    mailbox.noteOwnChange(3, 0.2, at);
    mailbox.noteOwnChange(ZvVst3ParameterMailbox::kSlots, 0.2, at);
    for (const auto& c : cases)
        EXPECT_EQ(mailbox.isOlderThanOwnChange(c.index, c.posted, c.now), c.older) << c.what;

    // A later change of its own starts the while again, from the value it left.
    mailbox.noteOwnChange(3, 0.8, at + 2000);
    EXPECT_TRUE(mailbox.isOlderThanOwnChange(3, 0.8, at + 2100));
    EXPECT_FALSE(mailbox.isOlderThanOwnChange(3, 0.2, at + 2100));
}
