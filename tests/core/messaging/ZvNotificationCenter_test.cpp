/*
 * Checks how a notification center delivers 64-bit keys to its targets: at once, collected in
 * update groups, broadcast with arguments, or deferred through the message queue. Targets append
 * their calls to a shared log, so one comparison covers order, duplicates and omissions. Hooks on
 * the targets call back into the center or destroy objects in the middle of a delivery, where the
 * order of steps matters most. Marking a key needs a message thread, so a fixture builds, uses and
 * tears down the center there, while the last test pumps the queue itself.
 */
#include "core/messaging/ZvNotificationCenter.h"

#include "tests/support/MessageThreadFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// Logs every call as "<name>:<what> <key>"; hooks run last, so that they may delete the target.
class RecordingTarget : public ZvNotificationTarget
{
public:
    // A non-null center makes the target a member during construction. The base constructor cannot
    // reach the override below, so setCenterCalls is still 0 afterwards.
    RecordingTarget(Log& l, ZvNotificationCenter* c = nullptr) : ZvNotificationTarget(c), log(l) {}

    std::string name = "?";
    std::function<void(std::uint64_t)> onKey;
    std::function<void(std::uint64_t)> onHandle;
    int setCenterCalls = 0;

    void setCenter(ZvNotificationCenter* c) override
    {
        ++setCenterCalls;
        ZvNotificationTarget::setCenter(c);
    }
    void keyChanged(std::uint64_t key) override
    {
        log.push_back(name + ":key " + std::to_string(key));
        // Runs a local copy, because the hook may destroy this target and with it the onKey member
        // being called. After the hook returns, nothing of the object may be touched.
        if (auto hook = onKey)
            hook(key);
    }
    void handleNotification(std::uint64_t key, va_list* arguments) override
    {
        std::string entry = name + ":handle " + std::to_string(key);
        // Key 0 is the one key these tests broadcast with arguments. For another key there would
        // be nothing to read, and va_arg would be undefined behaviour.
        if (key == 0)
        {
            // Types and order must match the arguments given to broadcast. Reading through the
            // pointer advances the caller's list, so a second target sees the same values only if
            // its list starts again at the first argument.
            auto* widget = va_arg(*arguments, void*);
            const unsigned slot = va_arg(*arguments, unsigned);
            const double value = va_arg(*arguments, double);
            // The pointer is logged modulo 1000 and the double with six decimals: 4242, 3 and 0.25
            // become "242 3 0.250000".
            entry += " " + std::to_string(reinterpret_cast<std::uintptr_t>(widget) % 1000) + " " +
                     std::to_string(slot) + " " + std::to_string(value);
        }
        log.push_back(entry);
        if (auto hook = onHandle)
            hook(key);
    }

private:
    Log& log;
};

// Three targets named a, b, c in ascending address order, registered in the order c, a, b.
struct ThreeTargets
{
    explicit ThreeTargets(ZvNotificationCenter& center)
    {
        // All three must exist before they get names, since the names depend on how their
        // addresses compare.
        for (auto& t : owned)
            t = std::make_unique<RecordingTarget>(log);
        std::sort(owned.begin(), owned.end(), [](auto& l, auto& r) { return l.get() < r.get(); });
        owned[0]->name = "a";
        owned[1]->name = "b";
        owned[2]->name = "c";
        // Registering 2, 0, 1 makes registration order differ from address order, so a log reading
        // a, b, c cannot come from the order of the addTarget calls.
        for (const int i : {2, 0, 1})
            center.addTarget(owned[i].get());
    }

    RecordingTarget& a() { return *owned[0]; }
    RecordingTarget& b() { return *owned[1]; }
    RecordingTarget& c() { return *owned[2]; }

    // Declared before owned, so that it is destroyed after the targets, which hold a reference to
    // it.
    Log log;
    std::array<std::unique_ptr<RecordingTarget>, 3> owned;
};

TEST(NotificationCenter, NotifyReachesEveryTargetInAddressOrder)
{
    ZvNotificationCenter center;
    ThreeTargets t(center);
    center.notify(5);
    EXPECT_EQ(t.log, (Log{"a:key 5", "b:key 5", "c:key 5"}));
}

TEST(NotificationCenter, UpdateGroupsCollectKeysUntilTheLastEnd)
{
    ZvNotificationCenter center;
    ThreeTargets t(center);
    // Destroying b and c takes them out of the center, which leaves one log entry per delivered
    // key.
    t.owned[1].reset();
    t.owned[2].reset();

    center.beginUpdates();
    center.beginUpdates();
    // The keys 9, 3, 9 are collected as a sorted set: the repeated 9 is delivered once, and 3
    // comes before it.
    center.notify(9);
    center.notify(3);
    center.notify(9);
    // Closes the inner group only. The count goes from 2 to 1, so nothing may be delivered yet.
    center.endUpdates(false);
    EXPECT_TRUE(t.log.empty());
    center.endUpdates(false);
    EXPECT_EQ(t.log, (Log{"a:key 3", "a:key 9"}));

    // Discarded keys are gone for good.
    t.log.clear();
    center.beginUpdates();
    center.notify(4);
    center.endUpdates(true);
    // An empty group delivers whatever is still pending when it ends, so it would bring out key 4
    // if the discarding end had kept it.
    center.beginUpdates();
    center.endUpdates(false);
    EXPECT_TRUE(t.log.empty());
}

TEST(NotificationCenter, UnbalancedEndThrowsAndChangesNothing)
{
    ZvNotificationCenter center;
    ThreeTargets t(center);
    t.owned[1].reset();
    t.owned[2].reset();

    try
    {
        center.endUpdates(false);
        FAIL() << "expected std::underflow_error";
    }
    catch (const std::underflow_error& e)
    {
        EXPECT_STREQ(e.what(), "ZvRefCount over-released");
    }
    // Key 1 must arrive directly, which shows that the failed end left no group open. Key 2 then
    // goes through a normal begin and end, which shows that the count still balances.
    center.notify(1);
    center.beginUpdates();
    center.notify(2);
    center.endUpdates(false);
    EXPECT_EQ(t.log, (Log{"a:key 1", "a:key 2"}));
}

TEST(NotificationCenter, SameKeyNotifiedFromItsOwnDeliveryWaitsForTheNextGroup)
{
    ZvNotificationCenter center;
    ThreeTargets t(center);
    // Lets b notify the key again during the first delivery only. The later delivery must not
    // leave yet another one pending.
    bool again = true;
    t.b().onKey = [&](std::uint64_t key) {
        if (std::exchange(again, false))
            center.notify(key);
    };

    // The nested notify neither restarts the round nor reaches a target twice. Key 7 stays pending
    // after the call, as no group is open to end.
    center.notify(7);
    EXPECT_EQ(t.log, (Log{"a:key 7", "b:key 7", "c:key 7"}));
    // Ending an empty group is enough to send out the key kept from the nested call, again to a, b
    // and c in turn.
    center.beginUpdates();
    center.endUpdates(false);
    EXPECT_EQ(t.log, (Log{"a:key 7", "b:key 7", "c:key 7", "a:key 7", "b:key 7", "c:key 7"}));
}

TEST(NotificationCenter, BroadcastHandsArgumentsToEachTargetThenKeyChanged)
{
    ZvNotificationCenter center;
    ThreeTargets t(center);
    t.owned[2].reset();
    auto* widget = reinterpret_cast<void*>(std::uintptr_t{4242});
    // A broadcast from inside one of its own deliveries is dropped.
    t.a().onHandle = [&](std::uint64_t) { center.broadcast(0, widget, 1u, 9.0); };

    // The variadic arguments have to be passed as exactly void*, unsigned and double, hence 3u.
    // The nested broadcast from a would show up as "a:handle 0 242 1 9.000000"; its absence proves
    // the drop.
    center.broadcast(0, widget, 3u, 0.25);
    EXPECT_EQ(t.log, (Log{"a:handle 0 242 3 0.250000", "a:key 0", "b:handle 0 242 3 0.250000", "b:key 0"}));

    // Inside an update group it is dropped too, not deferred.
    t.log.clear();
    center.beginUpdates();
    center.broadcast(0, widget, 3u, 0.25);
    // A plain notify would be delivered by this end, so an empty log means that the broadcast was
    // not kept as a pending key.
    center.endUpdates(false);
    EXPECT_TRUE(t.log.empty());
}

TEST(NotificationCenter, TargetsThatLeaveDuringADeliveryAreNotCalledAfterwards)
{
    struct Case
    {
        const char* name;
        bool broadcast;
        // Installs the hooks that make targets leave.
        std::function<void(ZvNotificationCenter&, ThreeTargets&)> arrange;
        Log expected;
    };
    // Removing leaves b alive but no longer a member, while destroying also frees it. After the
    // second, a call on a stale pointer would touch freed memory.
    const auto removeB = [](ZvNotificationCenter& c, ThreeTargets& t) { c.removeTarget(t.owned[1].get()); };
    const auto destroyB = [](ZvNotificationCenter&, ThreeTargets& t) { t.owned[1].reset(); };
    // A broadcast makes two calls per target, so a target can leave between them: when b goes in
    // its handleNotification, "b:handle 1" is logged but "b:key 1" is not. The targets after it
    // must still be reached. An entry is logged before its hook runs, so a target that destroys
    // itself still appears.
    const std::vector<Case> cases = {
        {"notify: a removes b", false,
         [&](auto& c, auto& t) { t.a().onKey = [&](auto) { removeB(c, t); }; }, {"a:key 1", "c:key 1"}},
        {"notify: a destroys b", false,
         [&](auto& c, auto& t) { t.a().onKey = [&](auto) { destroyB(c, t); }; }, {"a:key 1", "c:key 1"}},
        {"notify: a destroys itself", false,
         [](auto&, auto& t) { t.a().onKey = [&](auto) { t.owned[0].reset(); }; },
         {"a:key 1", "b:key 1", "c:key 1"}},
        {"broadcast: a removes b", true,
         [&](auto& c, auto& t) { t.a().onHandle = [&](auto) { removeB(c, t); }; },
         {"a:handle 1", "a:key 1", "c:handle 1", "c:key 1"}},
        {"broadcast: a destroys b", true,
         [&](auto& c, auto& t) { t.a().onHandle = [&](auto) { destroyB(c, t); }; },
         {"a:handle 1", "a:key 1", "c:handle 1", "c:key 1"}},
        {"broadcast: b removes itself", true,
         [&](auto& c, auto& t) { t.b().onHandle = [&](auto) { removeB(c, t); }; },
         {"a:handle 1", "a:key 1", "b:handle 1", "c:handle 1", "c:key 1"}},
        {"broadcast: b destroys itself", true,
         [&](auto& c, auto& t) { t.b().onHandle = [&](auto) { destroyB(c, t); }; },
         {"a:handle 1", "a:key 1", "b:handle 1", "c:handle 1", "c:key 1"}},
        {"broadcast: b destroys c in keyChanged", true,
         [](auto&, auto& t) { t.b().onKey = [&](auto) { t.owned[2].reset(); }; },
         {"a:handle 1", "a:key 1", "b:handle 1", "b:key 1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZvNotificationCenter center;
        ThreeTargets t(center);
        c.arrange(center, t);
        if (c.broadcast)
            center.broadcast(1);
        else
            center.notify(1);
        EXPECT_EQ(t.log, c.expected);

        // The key is free again afterwards: every remaining member hears it at once.
        t.log.clear();
        std::size_t members = 0;
        // Counts who is left: a destroyed target is a null pointer here, while a removed one still
        // exists but is not a member.
        for (auto& target : t.owned)
            if (target && center.hasTarget(target.get()))
            {
                // The hooks must go first, or the second notification would make targets leave
                // again and the count would no longer match.
                target->onKey = target->onHandle = nullptr;
                ++members;
            }
        // If the first delivery had left key 1 marked as in progress, this call would be held back
        // and the log would stay empty. After "notify: a removes b", for instance, a and c give
        // two entries.
        center.notify(1);
        EXPECT_EQ(t.log.size(), members);
    }
}

TEST(NotificationCenter, AKeyWhoseDeliveryThrewCanBeDeliveredAgain)
{
    ZvNotificationCenter center;
    ThreeTargets t(center);
    t.owned[2].reset();
    bool fail = true;
    t.a().onKey = [&](auto) {
        if (std::exchange(fail, false))
            throw std::runtime_error("observer failed");
    };
    // Both hooks refer to the same flag, so one exception is thrown per round: from keyChanged for
    // notify, and from handleNotification, which comes first, for broadcast.
    t.a().onHandle = t.a().onKey;

    for (const bool broadcast : {false, true})
    {
        SCOPED_TRACE(broadcast ? "broadcast" : "notify");
        fail = true;
        t.log.clear();
        if (broadcast)
            EXPECT_THROW(center.broadcast(6), std::runtime_error);
        else
            EXPECT_THROW(center.notify(6), std::runtime_error);
        // Removes the entry that a logged before it threw, so the comparison covers the second
        // attempt only.
        t.log.clear();
        center.notify(6);
        EXPECT_EQ(t.log, (Log{"a:key 6", "b:key 6"})) << "the key stayed marked as being delivered";
    }
}

TEST(NotificationCenter, ACenterDestroyedDuringItsOwnDeliveryStops)
{
    for (const bool broadcast : {false, true})
    {
        SCOPED_TRACE(broadcast ? "broadcast" : "notify");
        auto center = std::make_unique<ZvNotificationCenter>();
        ThreeTargets t(*center);
        // The center goes away while its own notify or broadcast is still on the stack, so the
        // delivery must not touch its members once this call returns.
        t.a().onKey = [&](auto) { center.reset(); };
        if (broadcast)
            center->broadcast(2);
        else
            center->notify(2);
        EXPECT_EQ(t.log.back(), "a:key 2");
        // A broadcast has logged "a:handle 2" and "a:key 2" by then, a notify just "a:key 2".
        // Neither b nor c may be called.
        EXPECT_EQ(t.log.size(), broadcast ? 2u : 1u);
        for (auto& target : t.owned)
            EXPECT_EQ(target->getCenter(), nullptr);
    }
}

TEST(NotificationCenter, MembershipFollowsAddRemoveAndDestruction)
{
    Log log;
    ZvNotificationCenter first;
    ZvNotificationCenter second;
    RecordingTarget target(log, &first);
    EXPECT_TRUE(first.hasTarget(&target));
    EXPECT_EQ(target.getCenter(), &first);

    first.addTarget(&target);
    EXPECT_EQ(target.setCenterCalls, 0) << "adding a member again does nothing";

    second.removeTarget(&target);
    EXPECT_TRUE(first.hasTarget(&target)) << "another center cannot remove it";

    second.addTarget(&target);
    EXPECT_FALSE(first.hasTarget(&target));
    EXPECT_TRUE(second.hasTarget(&target));
    EXPECT_EQ(target.getCenter(), &second);
    EXPECT_EQ(target.setCenterCalls, 1) << "a move is one call, with the new center";

    {
        // Joins second and leaves again at the end of this scope. The notify that follows would
        // call a dangling pointer if destruction did not remove the target.
        RecordingTarget shortLived(log, &second);
    }
    second.notify(3);
    EXPECT_EQ(log, (Log{"?:key 3"}));

    auto doomed = std::make_unique<ZvNotificationCenter>();
    ThreeTargets three(*doomed);
    // Joining the center may already have called setCenter, so the counters restart here and cover
    // the destruction alone.
    for (auto& t : three.owned)
        t->setCenterCalls = 0;
    doomed.reset();
    for (auto& t : three.owned)
    {
        EXPECT_EQ(t->getCenter(), nullptr);
        EXPECT_EQ(t->setCenterCalls, 1);
    }
}

TEST(NotificationCenter, ATargetThatDeletesItselfOnLeavingIsDeletedOnce)
{
    // Like an editor's observer, which deletes itself when its center is set to null.
    static int deletions;
    // Makes a second deletion visible through the counter. If leaving led to setCenter(nullptr)
    // twice, the object would be deleted twice. The counter is static because a local class cannot
    // use automatic variables of the function around it.
    class SelfDeleting final : public ZvNotificationTarget
    {
    public:
        using ZvNotificationTarget::ZvNotificationTarget;
        ~SelfDeleting() override { ++deletions; }
        void setCenter(ZvNotificationCenter* c) override
        {
            // The base call must come first, as no member may be used after the deletion below.
            ZvNotificationTarget::setCenter(c);
            if (c == nullptr)
                delete this;
        }
    };

    struct Case
    {
        const char* name;
        std::function<void(std::unique_ptr<ZvNotificationCenter>&, SelfDeleting*)> act;
        int expectedDeletions;
    };
    ZvNotificationCenter other;
    const std::vector<Case> cases = {
        {"its center is destroyed", [](auto& center, auto*) { center.reset(); }, 1},
        {"its center removes it", [](auto& center, auto* t) { center->removeTarget(t); }, 1},
        {"it is given a null center", [](auto&, auto* t) { t->setCenter(nullptr); }, 1},
        {"it moves to another center", [&](auto&, auto* t) { other.addTarget(t); }, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        deletions = 0;
        auto center = std::make_unique<ZvNotificationCenter>();
        // No smart pointer holds the target, since it frees itself when it is left without a
        // center.
        auto* target = new SelfDeleting(center.get());
        c.act(center, target);
        EXPECT_EQ(deletions, c.expectedDeletions);
        if (center)
        {
            EXPECT_FALSE(center->hasTarget(target));
        }
        // After the move the target is still alive and belongs to other. Removing it gives it a
        // null center, so it deletes itself here and does not stay behind as a member for the next
        // case.
        if (c.expectedDeletions == 0)
            other.removeTarget(target);
    }
}

// markChanged goes through the message queue: these run the center on a message thread of their own.
class DeferredNotificationTest : public testing::Test
{
protected:
    // Destroys the targets while the center still exists, and both on the thread that used them. A
    // test may already have reset the center, and then the second reset does nothing.
    void TearDown() override
    {
        messageThread.call([this] {
            targets.reset();
            center.reset();
        });
    }

    // Builds the center and three targets on the message thread.
    void build()
    {
        messageThread.call([this] {
            center = std::make_unique<ZvNotificationCenter>();
            targets = std::make_unique<ThreeTargets>(*center);
            targets->owned[1].reset();
            targets->owned[2].reset();
        });
    }
    Log log()
    {
        // Copies the log on the message thread, so the test thread never reads it during a
        // delivery.
        return messageThread.call([this] { return targets->log; });
    }

    zvtest::MessageThread messageThread;
    std::unique_ptr<ZvNotificationCenter> center;
    std::unique_ptr<ThreeTargets> targets;
};

TEST_F(DeferredNotificationTest, MarksCoalesceIntoOneLaterDeliveryInKeyOrder)
{
    build();
    // All four marks are made within one call, so the queued delivery cannot run between them, and
    // the returned copy shows the log before it.
    const Log atReturn = messageThread.call([this] {
        for (const std::uint64_t key : {2002, 2000, 2002, 2002})
            center->markChanged(key);
        return targets->log;
    });
    EXPECT_TRUE(atReturn.empty()) << "marking on the message thread must not deliver at once";
    messageThread.drain();
    EXPECT_EQ(log(), (Log{"a:key 2000", "a:key 2002"}));

    // A new mark after a finished delivery has to post again. A center that still believed a
    // message was on its way would stay silent.
    messageThread.call([this] { center->markChanged(2000); });
    messageThread.drain();
    EXPECT_EQ(log(), (Log{"a:key 2000", "a:key 2002", "a:key 2000"}));
}

TEST_F(DeferredNotificationTest, MarksMadeDuringADeliveryGoToTheNextOne)
{
    build();
    messageThread.call([this] {
        // The flag is shared because the target runs a fresh copy of its hook each time. A flag
        // held by value would be true again in each copy, and key 1 would be marked without end.
        targets->a().onKey = [this, first = std::make_shared<bool>(true)](std::uint64_t key) {
            if (key == 1 && std::exchange(*first, false))
            {
                center->markChanged(1);
                center->markChanged(2);
            }
        };
        center->markChanged(1);
    });
    messageThread.drain();
    // The second delivery is posted during the first and may land behind the first drain's marker,
    // so one drain might return too early.
    messageThread.drain();
    EXPECT_EQ(log(), (Log{"a:key 1", "a:key 1", "a:key 2"}));
}

TEST_F(DeferredNotificationTest, ADeliveryInsideAnUpdateGroupWaitsForItsEnd)
{
    build();
    messageThread.call([this] {
        center->beginUpdates();
        center->markChanged(4);
    });
    // The queued delivery runs now but finds the group open, so key 4 moves into the group and
    // does not reach the target.
    messageThread.drain();
    EXPECT_TRUE(log().empty());
    // The end delivers within the call itself, so no further drain is needed.
    messageThread.call([this] { center->endUpdates(false); });
    EXPECT_EQ(log(), (Log{"a:key 4"}));
}

TEST_F(DeferredNotificationTest, ACenterDestroyedWhileItsNotificationIsQueuedIsNeverReached)
{
    build();
    // Mark and destruction share one call, so the notification is certain to be still in the queue
    // when the center goes.
    messageThread.call([this] {
        center->markChanged(1);
        center.reset();
    });
    messageThread.drain();
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(messageThread.call([this] { return targets->a().getCenter(); }), nullptr);
}

TEST(DeferredNotificationWithoutLoop, ANotificationDroppedWithTheQueueLetsTheCenterPostAgain)
{
    // The steps below create and delete the message manager themselves, which would pull it away
    // from whoever still uses an existing one.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        GTEST_SKIP() << "another test left a message manager behind";

    // This thread is the message thread here, and pumps the queue itself.
    juce::MessageManager::getInstance();
    ZvNotificationCenter center;
    Log log;
    RecordingTarget target(log, &center);
    target.name = "a";

    center.markChanged(1);
    // Takes the queue down together with the notification for key 1. The center must notice this,
    // or it would wait for a message that can no longer arrive.
    juce::MessageManager::deleteInstance();
    center.markChanged(2); // nowhere to post: kept for later
    juce::MessageManager::getInstance();
    // This mark finds a queue again and posts. The one delivery then brings 1, 2 and 3, so neither
    // earlier mark was lost.
    center.markChanged(3);
    // With true the call returns false once nothing is pending, which ends the loop.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
    juce::MessageManager::deleteInstance();
    EXPECT_EQ(log, (Log{"a:key 1", "a:key 2", "a:key 3"}));
}
}
