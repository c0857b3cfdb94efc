/*
 * Checks what happens to a posted message in each situation: delivered within the call, queued,
 * cancelled, refused, or dropped with its receiver or the queue. The dispatcher owns a message
 * from the moment it is posted, so most tests count destructions as well as deliveries. Some run
 * without a message manager, and the rest use a fixture with a message thread. A gate or a call on
 * that thread keeps the queue still while the state between posting and delivery is examined.
 */
#include "core/messaging/ZvPortableMessage.h"

#include "tests/core/LogIntoTempFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MessageThreadFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace
{
// The counters are atomic because the test thread reads them while messages may still run. The
// thread id is plain and may be read only after a drain.
struct Probe
{
    std::atomic<int> delivered{0};
    std::atomic<int> destroyed{0};
    std::thread::id deliveredOn;
};

class ProbeMessage final : public ZvPortableMessage
{
public:
    explicit ProbeMessage(Probe& p) : probe(p) {}
    ~ProbeMessage() override { ++probe.destroyed; }
    // Stores the thread id before raising the count, so whoever sees the count also sees the id.
    void deliver() override
    {
        probe.deliveredOn = std::this_thread::get_id();
        ++probe.delivered;
    }

private:
    Probe& probe;
};

// Holds the message thread in one delivery until opened, so that what is posted meanwhile stays queued.
class MessageThreadGate
{
public:
    MessageThreadGate()
    {
        EXPECT_TRUE(juce::MessageManager::callAsync([opened = opened] { opened.wait(); }));
    }
    // Leaving the scope opens the gate, so a drain after it can finish.
    ~MessageThreadGate() { open(); }
    void open()
    {
        // Setting a promise twice throws, and the destructor calls this again after an explicit
        // open.
        if (!isOpen)
            openPromise.set_value();
        isOpen = true;
    }

private:
    std::promise<void> openPromise;
    // Must stay below openPromise, because members are initialised in order and this one takes its
    // future from it.
    std::shared_future<void> opened = openPromise.get_future().share();
    bool isOpen = false;
};

// A macro because GTEST_SKIP returns from the function it stands in. Inside a helper function it
// would end the helper, and the test would go on.
#define SKIP_IF_MESSAGE_MANAGER_EXISTS()                                                                          \
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)                                            \
    GTEST_SKIP() << "another test left a message manager behind"

TEST(PortableMessageWithoutManager, NoThreadIsTheMessageThreadAndNothingIsCreated)
{
    SKIP_IF_MESSAGE_MANAGER_EXISTS();

    EXPECT_FALSE(isMessageThread());
    std::thread([] { EXPECT_FALSE(isMessageThread()); }).join();
    // Asking for the message thread must not create a manager as a side effect, since the creating
    // thread would become the message thread.
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);

    // With nowhere to queue it, a message is deleted undelivered, on either path.
    for (const bool force : {false, true})
    {
        Probe probe;
        // The message is gone when post returns, so null also tells the caller that it holds no
        // usable pointer.
        EXPECT_EQ(ZvPortableMessageDispatcher::getInstance().post(new ProbeMessage(probe), force), nullptr);
        EXPECT_EQ(probe.delivered, 0);
        EXPECT_EQ(probe.destroyed, 1);
    }
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
}

TEST(PortableMessageWithoutLoop, QueuedMessagesAreDeletedUndeliveredWhenTheQueueGoes)
{
    SKIP_IF_MESSAGE_MANAGER_EXISTS();

    juce::MessageManager::getInstance();
    Probe probe;
    auto* first = new ProbeMessage(probe);
    // This thread created the manager and so is the message thread. Without the forced queueing
    // the message would be delivered at once.
    EXPECT_EQ(ZvPortableMessageDispatcher::getInstance().post(first, true), first);
    EXPECT_NE(ZvPortableMessageDispatcher::getInstance().post(new ProbeMessage(probe), true), nullptr);
    EXPECT_EQ(probe.destroyed, 0);

    // No loop ever ran, so both messages are still queued here and have to be freed with the
    // queue: delivered stays 0 and destroyed becomes 2.
    juce::MessageManager::deleteInstance();
    EXPECT_EQ(probe.delivered, 0);
    EXPECT_EQ(probe.destroyed, 2);
    EXPECT_FALSE(isMessageThread());
}

class PortableMessageTest : public testing::Test
{
protected:
    zvtest::MessageThread messageThread;
};

TEST_F(PortableMessageTest, OnlyTheLoopThreadIsTheMessageThread)
{
    EXPECT_FALSE(isMessageThread());
    EXPECT_TRUE(messageThread.call([] { return isMessageThread(); }));
    std::thread([] { EXPECT_FALSE(isMessageThread()); }).join();
}

TEST_F(PortableMessageTest, OnTheMessageThreadAPostIsDeliveredBeforeItReturns)
{
    Probe probe;
    // The counters are read inside the same call, so a delivery that ran just after it could not
    // pass for a direct one.
    const auto [result, deliveredAtReturn, destroyedAtReturn] = messageThread.call([&] {
        auto* r = postPortableMessage(new ProbeMessage(probe));
        return std::tuple(r, probe.delivered.load(), probe.destroyed.load());
    });
    // The message was delivered and deleted within the call, so there is no pointer left to
    // return.
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(deliveredAtReturn, 1);
    EXPECT_EQ(destroyedAtReturn, 1);
}

TEST_F(PortableMessageTest, FromAnotherThreadAPostIsQueuedAndDeliveredLaterOnTheMessageThread)
{
    Probe probe;
    {
        // Without the gate the message could be delivered, and deleted, before the checks that it
        // is still waiting.
        MessageThreadGate gate;
        auto* message = new ProbeMessage(probe);
        EXPECT_EQ(postPortableMessage(message), message);
        EXPECT_EQ(probe.delivered, 0);
        EXPECT_EQ(probe.destroyed, 0);
    }
    messageThread.drain();
    EXPECT_EQ(probe.delivered, 1);
    EXPECT_EQ(probe.destroyed, 1);
    EXPECT_EQ(probe.deliveredOn, messageThread.id());
}

TEST_F(PortableMessageTest, ForcedAsynchronousPostOnTheMessageThreadIsDeliveredLater)
{
    Probe probe;
    const int deliveredAtReturn = messageThread.call([&] {
        auto* message = new ProbeMessage(probe);
        // The loop is busy with this call, so a queued message cannot start before the call
        // returns.
        EXPECT_EQ(ZvPortableMessageDispatcher::getInstance().post(message, true), message);
        return probe.delivered.load();
    });
    EXPECT_EQ(deliveredAtReturn, 0);
    messageThread.drain();
    EXPECT_EQ(probe.delivered, 1);
    EXPECT_EQ(probe.destroyed, 1);
}

TEST_F(PortableMessageTest, CancelledMessageIsDeletedUndelivered)
{
    int delivered = 0;
    // The lambda holds a second reference for as long as its message exists. A use count back at 1
    // therefore proves that the message was deleted, not just skipped.
    auto witness = std::make_shared<int>(0);
    messageThread.call([&] {
        // Queueing is forced, because a normal post on this thread would deliver before cancel
        // could be called.
        auto* message = ZvPortableMessageDispatcher::getInstance().post(
            new ZvAsyncPortableLambdaMessage([&delivered, witness] { ++delivered; }), true);
        ASSERT_NE(message, nullptr);
        message->cancel();
    });
    messageThread.drain();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(witness.use_count(), 1) << "the cancelled message was not deleted";
}

TEST_F(PortableMessageTest, MessagesForAReceiverThatHasGoneAreNotDelivered)
{
    struct Receiver
    {
        ZvPortableMessageLifetime lifetime;
        int handled = 0;
    };
    // Deleted by the message thread below, so the test must not use it once the callback has been
    // let go.
    auto* receiver = new Receiver;
    ZvPortableMessageLifetime other;
    std::atomic<int> reached{0};
    int otherHandled = 0;

    {
        // The receiver dies on the message thread while messages for it are queued behind.
        std::promise<void> open;
        // Waiting and deleting form one callback, so whatever is posted before the promise is set
        // runs after the receiver has died.
        EXPECT_TRUE(juce::MessageManager::callAsync([opened = open.get_future().share(), receiver] {
            opened.wait();
            delete receiver;
        }));
        const auto postFor = [&](ZvPortableMessageLifetime::Token token) {
            postPortableMessage(new ZvAsyncPortableLambdaMessage(token, [receiver, &reached] {
                // Counted outside the receiver and before touching it, so that a wrong delivery is
                // recorded in memory that still exists.
                ++reached;
                ++receiver->handled;
            }));
        };
        postFor(receiver->lifetime.token());
        // Posts from a second thread as well, with a token copied beforehand, so the origin of a
        // message makes no difference.
        std::thread([&postFor, token = receiver->lifetime.token()] { postFor(token); }).join();
        postPortableMessage(new ZvAsyncPortableLambdaMessage(other.token(), [&otherHandled] { ++otherHandled; }));
        open.set_value();
    }
    messageThread.drain();
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(otherHandled, 1) << "a message for a living receiver must still arrive";
}

TEST_F(PortableMessageTest, AThrowingMessageIsLoggedAndTheLoopGoesOn)
{
    // Every line, as the second output gets them (the file writes a line repeated at once only once).
    zvtest::LogCapture log;

    const auto throwing = [] { throw std::runtime_error("boom"); };
    // Synchronous path: the exception does not reach the poster.
    messageThread.call([&] { EXPECT_NO_THROW(postPortableMessage(new ZvAsyncPortableLambdaMessage(throwing))); });
    // Queued path: the loop survives and delivers what follows.
    Probe probe;
    // Posted from the test thread, so it is queued, and the non-null result confirms that this is
    // not the direct path again.
    EXPECT_NE(postPortableMessage(new ZvAsyncPortableLambdaMessage(throwing)), nullptr);
    postPortableMessage(new ProbeMessage(probe));
    messageThread.drain();
    EXPECT_EQ(probe.delivered, 1);

    const std::string text = log.text();
    std::size_t lines = 0;
    // Moves on one character after each match. Exactly two are expected, one for the direct path
    // and one for the queued path.
    for (auto at = text.find("delivery failed: boom"); at != std::string::npos;
         at = text.find("delivery failed: boom", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << text;
}
}
