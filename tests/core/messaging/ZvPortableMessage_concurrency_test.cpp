/*
 * Runs posting threads against one message thread to check order, coalescing and revocation under
 * real contention. Results are gathered in plain variables that deliveries alone change, and the
 * test reads them through a call on that thread. Posters are joined before the queue is drained,
 * so that everything they sent lies ahead of the drain.
 */
#include "core/messaging/ZvNotificationCenter.h"
#include "core/messaging/ZvPortableMessage.h"

#include "tests/support/MessageThreadFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Two posters must together send at least 100 messages, or the revocation test would wait forever
// for its hundredth delivery.
constexpr int postsPerThread = 2000;

// Holds the message thread in one delivery until opened.
std::promise<void> holdMessageThread()
{
    std::promise<void> open;
    // The future is shared because callAsync stores a copyable function, and a plain future can
    // only be moved.
    EXPECT_TRUE(juce::MessageManager::callAsync([opened = open.get_future().share()] { opened.wait(); }));
    return open;
}

class PortableMessageConcurrency : public testing::Test
{
protected:
    zvtest::MessageThread messageThread;
};

TEST_F(PortableMessageConcurrency, TwoThreadsPostingAreEachDeliveredOnceAndInOrder)
{
    struct Delivery
    {
        int poster;
        int sequence;
        bool onMessageThread;
    };
    std::vector<Delivery> deliveries; // message thread only
    std::atomic<int> destroyed{0};

    // Counts its destruction separately from its delivery, so a leaked message shows up as well as
    // a lost one. The list needs no lock, as deliver runs on the message thread alone.
    class Recorded final : public ZvPortableMessage
    {
    public:
        Recorded(std::vector<Delivery>& d, std::atomic<int>& gone, int p, int s)
            : deliveries(d), destroyed(gone), poster(p), sequence(s)
        {
        }
        ~Recorded() override { ++destroyed; }
        void deliver() override { deliveries.push_back({poster, sequence, isMessageThread()}); }

    private:
        std::vector<Delivery>& deliveries;
        std::atomic<int>& destroyed;
        int poster;
        int sequence;
    };

    // Both posters wait for this signal, so their loops overlap and the first does not finish
    // before the second has started.
    std::promise<void> go;
    const auto start = go.get_future().share();
    std::vector<std::thread> posters;
    std::atomic<int> refused{0};
    for (int p = 0; p < 2; ++p)
        posters.emplace_back([&, p] {
            start.wait();
            // Off the message thread, a null result means that the message was not queued.
            for (int s = 0; s < postsPerThread; ++s)
                if (postPortableMessage(new Recorded(deliveries, destroyed, p, s)) == nullptr)
                    ++refused;
        });
    go.set_value();
    for (auto& t : posters)
        t.join();
    messageThread.drain();

    EXPECT_EQ(refused, 0);
    EXPECT_EQ(destroyed, 2 * postsPerThread);
    const auto seen = messageThread.call([&] { return deliveries; });
    ASSERT_EQ(seen.size(), std::size_t{2 * postsPerThread});
    int next[2] = {0, 0};
    for (const auto& d : seen)
    {
        ASSERT_TRUE(d.onMessageThread);
        // Each poster has its own expected number, so the two may interleave freely, as in 0/0,
        // 1/0, 0/1. A repeated, skipped or swapped message breaks its poster's sequence.
        ASSERT_EQ(d.sequence, next[d.poster]++) << "poster " << d.poster << " out of order";
    }
}

TEST_F(PortableMessageConcurrency, MarksPostedFromTwoThreadsCoalesceIntoOneOrderedDelivery)
{
    class Keys final : public ZvNotificationTarget
    {
    public:
        using ZvNotificationTarget::ZvNotificationTarget;
        void keyChanged(std::uint64_t key) override { received.push_back(key); }
        std::vector<std::uint64_t> received;
    };
    auto center = std::make_unique<ZvNotificationCenter>();
    auto keys = std::make_unique<Keys>(center.get());

    // Everything the posters send queues up behind the hold, so that all marks precede the one delivery.
    auto open = holdMessageThread();
    std::vector<std::thread> posters;
    // The posters cover 5 to 8 and 1 to 4. With i % 4 each key is marked 500 times, and the higher
    // range starts first, so ascending output cannot simply follow the order of the marks.
    for (const std::uint64_t first : {std::uint64_t{5}, std::uint64_t{1}})
        posters.emplace_back([&, first] {
            for (int i = 0; i < postsPerThread; ++i)
            {
                const std::uint64_t key = first + static_cast<std::uint64_t>(i % 4);
                // The mark itself runs on the message thread. The lambda refers to the center
                // pointer, which must stay set until the queue is drained.
                postPortableMessage(new ZvAsyncPortableLambdaMessage([&center, key] { center->markChanged(key); }));
            }
        });
    for (auto& t : posters)
        t.join();
    open.set_value();
    // The delivery is queued by the first mark, behind the marks but possibly after the first drain's marker.
    messageThread.drain();
    messageThread.drain();

    const auto received = messageThread.call([&] {
        // Copies the result first, then destroys the target before its center, on the thread that
        // used both.
        auto r = keys->received;
        keys.reset();
        center.reset();
        return r;
    });
    EXPECT_EQ(received, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(PortableMessageConcurrency, NothingIsDeliveredForAReceiverAfterItsLifetimeIsRevoked)
{
    ZvPortableMessageLifetime lifetime;
    int handled = 0; // message thread only
    std::promise<void> enoughHandled;
    std::atomic<bool> stop{false};

    std::vector<std::thread> posters;
    // The token is taken on the test thread and copied into the poster, so no poster touches the
    // lifetime object itself.
    for (int p = 0; p < 2; ++p)
        posters.emplace_back([&, token = lifetime.token()] {
            for (int i = 0; i < postsPerThread && !stop.load(); ++i)
                postPortableMessage(new ZvAsyncPortableLambdaMessage(token, [&] {
                    // Compares for equality because a promise may be set only once; the counter
                    // passes 100 a single time.
                    if (++handled == 100)
                        enoughHandled.set_value();
                }));
        });
    enoughHandled.get_future().wait();
    // Revoked while both posters may still be posting.
    const int handledAtRevoke = messageThread.call([&] {
        lifetime.revoke();
        return handled;
    });
    // Set only after revoking, so that posters may still send messages with a token that is
    // already invalid. Those must be dropped as well.
    stop = true;
    for (auto& t : posters)
        t.join();
    messageThread.drain();

    EXPECT_GE(handledAtRevoke, 100);
    EXPECT_EQ(messageThread.call([&] { return handled; }), handledAtRevoke);
}
}
