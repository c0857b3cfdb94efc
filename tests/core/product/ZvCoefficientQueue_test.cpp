/*
 * Checks on a single thread which sets a five-slot queue hands out and in what order. Short
 * scripts of pushes, takes and syncs run against a fresh queue through its untyped interface, and
 * the sequence numbers taken are compared with a list. A second test uses the typed calls to check
 * the waiting count and that a set in use stays unchanged.
 */
#include "core/product/Grolt.h"
#include "core/product/ZvCoefficientQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Queue = ZvCoefficientQueue<Grolt<2, float>::Coefficients, 5>;

// The gain repeats the sequence number, so run() can tell when the two fields come from different
// sets.
GroltCoefficients numbered(int sequence)
{
    GroltCoefficients set;
    set.sequence = sequence;
    set.outputGain = static_cast<float>(sequence);
    return set;
}

// Runs a script against a fresh queue: 'p' pushes the next numbered set (1, 2, ...), 't' takes one set for a
// block, 's' syncs. Returns the sequence of every set taken.
std::vector<int> run(const std::string& script)
{
    Queue queue;
    ZvCoefficientQueueInterface& q = queue;
    std::vector<int> taken;
    int pushed = 0;
    for (char op : script)
    {
        if (op == 'p')
        {
            const GroltCoefficients set = numbered(++pushed);
            q.push(&set);
        }
        else if (op == 't')
        {
            const auto* set = static_cast<const GroltCoefficients*>(q.current());
            // The default set has sequence -1 and gain 1, hence the fallback to 1 for numbers that
            // were not pushed.
            EXPECT_EQ(set->outputGain, static_cast<float>(set->sequence > 0 ? set->sequence : 1));
            taken.push_back(set->sequence);
        }
        else if (op == 's')
            q.sync();
    }
    return taken;
}
}

TEST(ZvCoefficientQueue, TakesSetsByTheRules)
{
    struct Case
    {
        const char* name;
        const char* script;
        std::vector<int> taken;
    };
    // At most three sets wait. In "ppptpptttt" the first take leaves 2 and 3, push 4 fills the
    // free place, push 5 replaces 4, and the last take repeats 5. Characters other than p, t and
    // s, such as the space in one script, do nothing.
    const Case cases[] = {
        {"a fresh queue gives the default set", "tt", {-1, -1}},
        {"one set per block, then the last one again", "pptttt", {1, 2, 2, 2}},
        {"a fourth push replaces the newest waiting set", "pppptttt", {1, 2, 4, 4}},
        {"pushes keep replacing the newest while full", "ppppppptttt", {1, 2, 7, 7}},
        {"sync jumps to the newest", "ppstt", {2, 2}},
        {"sync with a full queue", "ppppstp t", {4, 5}},
        {"sync with nothing waiting keeps the last set", "ptstt", {1, 1, 1}},
        {"indices wrap without loss", "ptptptptptptptpt", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"taking frees room for more", "ppptpptttt", {1, 2, 3, 5, 5}},
        {"wrapping while full", "ppptttppppttttpt", {1, 2, 3, 4, 5, 7, 7, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.script), c.taken) << c.name << " (" << c.script << ")";
}

TEST(ZvCoefficientQueue, KnowsItsSetSizeAndHowManyWait)
{
    auto queue = std::make_unique<Queue>();
    EXPECT_EQ(queue->coefficientSize(), 72);
    EXPECT_EQ(queue->waitingCount(), 0);
    for (int i = 1; i <= 5; ++i)
        queue->pushSet(numbered(i));
    EXPECT_EQ(queue->waitingCount(), Queue::maxWaiting);
    EXPECT_EQ(Queue::maxWaiting, 3);

    // The set in use stays put while the writer runs ahead.
    const GroltCoefficients& inUse = queue->currentSet();
    EXPECT_EQ(inUse.sequence, 1);
    // Before these pushes 2 and 5 wait; 6 takes the free place and 7 to 20 each replace the
    // newest.
    for (int i = 6; i <= 20; ++i)
        queue->pushSet(numbered(i));
    EXPECT_EQ(inUse.sequence, 1);
    EXPECT_EQ(inUse.outputGain, 1.0f);
}
