#pragma once

#include "core/messaging/ZvPortableMessage.h"
#include "core/messaging/ZvRefCount.h"

#include <cstdarg>
#include <cstdint>
#include <set>

// Keyed change notifications between objects of the message thread.
//
// A center keeps a set of targets (ordered by address) and delivers keys to them: notify at once, or deferred to
// the end of an update group; markChanged coalesces keys into one later delivery through the message queue;
// broadcast hands extra arguments to every target at once. Everything here runs on the message thread and takes
// no lock. A target removed or destroyed while a delivery runs is not called afterwards, and a center destroyed
// from inside one of its own deliveries stops that delivery.

class ZvNotificationCenter;
class ZvSimpleDeferredAsyncNotification;

class ZvNotificationTarget
{
public:
    // Registers with center when it is not null.
    explicit ZvNotificationTarget(ZvNotificationCenter* center = nullptr);
    ZvNotificationTarget(const ZvNotificationTarget&) = delete;
    ZvNotificationTarget& operator=(const ZvNotificationTarget&) = delete;

    // Called by the center when the target joins it (this center) or leaves it (null). Called directly, it leaves
    // the old center without a further call and stores the new one; it does not join the new center (addTarget
    // does). A subclass may delete itself when given null; the center never touches the target afterwards.
    virtual void setCenter(ZvNotificationCenter* newCenter);
    // Leaves its center.
    virtual ~ZvNotificationTarget();
    // Not called by the center.
    virtual void spareHook() {}
    // A key was notified or broadcast.
    virtual void keyChanged(std::uint64_t key) {}
    // A key was broadcast; arguments points at the broadcast's further arguments, to be read with va_arg in the
    // order and promoted types the broadcaster used (a widget's key 0 passes its pointer, the slot as unsigned int
    // and the value as double). Each target gets its own copy of the list.
    virtual void handleNotification(std::uint64_t key, va_list* arguments) {}

    ZvNotificationCenter* getCenter() const noexcept { return center; }

private:
    ZvNotificationCenter* center = nullptr;
};

class ZvNotificationCenter
{
public:
    ZvNotificationCenter() = default;
    // Every remaining target gets setCenter(null), in ascending address order; a queued deferred notification is
    // cancelled.
    virtual ~ZvNotificationCenter();
    ZvNotificationCenter(const ZvNotificationCenter&) = delete;
    ZvNotificationCenter& operator=(const ZvNotificationCenter&) = delete;

    // Opens (or nests) an update group: notify collects its keys until the group closes.
    virtual void beginUpdates();
    // Closes one level; closing the last one notifies the collected keys in ascending order, or drops them when
    // discard is true. Without an open group it throws std::underflow_error ("ZvRefCount over-released") and
    // changes nothing.
    virtual void endUpdates(bool discard);

    // Joins target (no effect when it is already a member or null), moving it from any other center.
    void addTarget(ZvNotificationTarget* target);
    // Lets target go (setCenter(null)) when it is a member of this center; otherwise no effect.
    void removeTarget(ZvNotificationTarget* target);
    bool hasTarget(const ZvNotificationTarget* target) const;

    // Calls keyChanged(key) on every target in ascending address order; inside an update group, or while key is
    // being delivered, the key is collected for the end of the (next) group instead.
    void notify(std::uint64_t key);
    // Marks key for one deferred delivery through the message queue, always later, even on the message thread.
    // Any number of marks between two deliveries cost one posted message; each key is notified once, in
    // ascending order. Marks made during a delivery go to the next one.
    void markChanged(std::uint64_t key);
    // Calls handleNotification(key, further arguments) and then, if still a member, keyChanged(key) on every
    // target in ascending address order. Dropped (not deferred) inside an update group or while key is being
    // delivered.
    void broadcast(std::uint64_t key, ...);

private:
    friend class ZvNotificationTarget;
    friend class ZvSimpleDeferredAsyncNotification;
    struct DeliveryFrame;

    void forgetTarget(ZvNotificationTarget* target) noexcept;
    void broadcastArguments(std::uint64_t key, va_list arguments);
    void deliverPendingKeys();

    std::set<ZvNotificationTarget*> targets;
    std::set<std::uint64_t> inProgressKeys;
    std::set<std::uint64_t> deferredKeys;
    std::set<std::uint64_t> pendingKeys;
    ZvRefCount updateDepth;
    ZvSimpleDeferredAsyncNotification* pendingNotification = nullptr;
    // Innermost running delivery; the destructor marks every running one so that it stops.
    DeliveryFrame* deliveries = nullptr;
};

// The posted message behind markChanged. It and its center know each other until it is delivered or cancelled,
// so that neither outliving the other leaves a dangling pointer: a center destroyed first cancels it, and a
// message dropped undelivered with the toolkit's queue unlinks itself from its center.
class ZvSimpleDeferredAsyncNotification final : public ZvPortableMessage
{
public:
    explicit ZvSimpleDeferredAsyncNotification(ZvNotificationCenter* center) : center(center) {}
    ~ZvSimpleDeferredAsyncNotification() override;

    // Message thread.
    void deliver() override;
    // Message thread.
    void cancel() override;

private:
    ZvNotificationCenter* center;
    bool live = true;
};

// Message thread: the process-wide center, built at load and destroyed at unload. Nothing registers targets
// with it; the parameter-target registry marks its keys on it.
ZvNotificationCenter& processNotificationCenter();
