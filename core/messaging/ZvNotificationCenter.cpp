#include "core/messaging/ZvNotificationCenter.h"

#include <optional>
#include <utility>
#include <vector>

// One running delivery of a center. Frames nest in call order; the center's destructor sets centerGone on every
// frame so that the deliveries stop touching it.
struct ZvNotificationCenter::DeliveryFrame
{
    explicit DeliveryFrame(ZvNotificationCenter& c, std::optional<std::uint64_t> k = std::nullopt)
        : center(c), key(k), outer(c.deliveries)
    {
        if (key)
            center.inProgressKeys.insert(*key);
        center.deliveries = this;
    }

    ~DeliveryFrame()
    {
        if (centerGone)
            return;
        if (key)
            center.inProgressKeys.erase(*key);
        center.deliveries = outer;
    }

    DeliveryFrame(const DeliveryFrame&) = delete;
    DeliveryFrame& operator=(const DeliveryFrame&) = delete;

    ZvNotificationCenter& center;
    std::optional<std::uint64_t> key;
    DeliveryFrame* outer;
    bool centerGone = false;
};

ZvNotificationTarget::ZvNotificationTarget(ZvNotificationCenter* c) : center(c)
{
    if (center != nullptr)
        center->targets.insert(this);
}

void ZvNotificationTarget::setCenter(ZvNotificationCenter* newCenter)
{
    // Leave the old center quietly: calling back setCenter(null) here would let a self-deleting subclass die
    // in the middle of this call.
    if (center != nullptr && center != newCenter)
        center->forgetTarget(this);
    center = newCenter;
}

ZvNotificationTarget::~ZvNotificationTarget()
{
    if (center != nullptr)
        center->removeTarget(this);
}

ZvNotificationCenter::~ZvNotificationCenter()
{
    for (auto* frame = deliveries; frame != nullptr; frame = frame->outer)
        frame->centerGone = true;

    if (pendingNotification != nullptr)
        pendingNotification->cancel();

    // One by one, so that a target deleting another one from its setCenter finds it already gone.
    while (!targets.empty())
    {
        auto* target = *targets.begin();
        targets.erase(targets.begin());
        target->setCenter(nullptr);
    }
}

void ZvNotificationCenter::beginUpdates()
{
    updateDepth.retain();
}

void ZvNotificationCenter::endUpdates(bool discard)
{
    if (!updateDepth.release())
        return;

    // Taken out first: a key deferred again while these are delivered belongs to the next group.
    std::set<std::uint64_t> keys;
    keys.swap(deferredKeys);
    if (discard)
        return;

    const DeliveryFrame frame(*this);
    for (const auto key : keys)
    {
        notify(key);
        if (frame.centerGone)
            return;
    }
}

void ZvNotificationCenter::addTarget(ZvNotificationTarget* target)
{
    if (target == nullptr || !targets.insert(target).second)
        return;
    target->setCenter(this);
}

void ZvNotificationCenter::removeTarget(ZvNotificationTarget* target)
{
    if (target == nullptr || target->getCenter() != this || targets.erase(target) == 0)
        return;
    target->setCenter(nullptr);
}

bool ZvNotificationCenter::hasTarget(const ZvNotificationTarget* target) const
{
    return targets.count(const_cast<ZvNotificationTarget*>(target)) != 0;
}

void ZvNotificationCenter::forgetTarget(ZvNotificationTarget* target) noexcept
{
    targets.erase(target);
}

void ZvNotificationCenter::notify(std::uint64_t key)
{
    if (updateDepth.isHeld() || inProgressKeys.count(key) != 0)
    {
        deferredKeys.insert(key);
        return;
    }

    const DeliveryFrame frame(*this, key);
    const std::vector<ZvNotificationTarget*> snapshot(targets.begin(), targets.end());
    for (auto* target : snapshot)
    {
        // A target removed or destroyed by an earlier one is no longer in the set.
        if (targets.count(target) == 0)
            continue;
        target->keyChanged(key);
        if (frame.centerGone)
            return;
    }
}

void ZvNotificationCenter::markChanged(std::uint64_t key)
{
    pendingKeys.insert(key);
    if (pendingNotification != nullptr)
        return;

    auto* notification = new ZvSimpleDeferredAsyncNotification(this);
    pendingNotification = notification;
    // A failed post deletes the notification, which unlinks itself; the keys wait for the next mark.
    if (ZvPortableMessageDispatcher::getInstance().post(notification, true) == nullptr)
        pendingNotification = nullptr;
}

void ZvNotificationCenter::broadcast(std::uint64_t key, ...)
{
    va_list arguments;
    va_start(arguments, key);
    try
    {
        broadcastArguments(key, arguments);
    }
    catch (...)
    {
        va_end(arguments);
        throw;
    }
    va_end(arguments);
}

void ZvNotificationCenter::broadcastArguments(std::uint64_t key, va_list arguments)
{
    if (updateDepth.isHeld() || inProgressKeys.count(key) != 0)
        return;

    const DeliveryFrame frame(*this, key);
    // The live set is walked by address, looking up the successor only after each call: the call may remove or
    // destroy any target, the current one included.
    auto it = targets.begin();
    while (it != targets.end())
    {
        auto* target = *it;
        va_list copy;
        va_copy(copy, arguments);
        try
        {
            target->handleNotification(key, &copy);
        }
        catch (...)
        {
            va_end(copy);
            throw;
        }
        va_end(copy);
        if (frame.centerGone)
            return;

        if (targets.count(target) != 0)
        {
            target->keyChanged(key);
            if (frame.centerGone)
                return;
        }
        it = targets.upper_bound(target);
    }
}

void ZvNotificationCenter::deliverPendingKeys()
{
    // Taken out first: keys marked while these are delivered wait for the notification that marking posts.
    std::set<std::uint64_t> keys;
    keys.swap(pendingKeys);

    const DeliveryFrame frame(*this);
    for (const auto key : keys)
    {
        notify(key);
        if (frame.centerGone)
            return;
    }
}

ZvSimpleDeferredAsyncNotification::~ZvSimpleDeferredAsyncNotification()
{
    // Dropped undelivered (a failed post, or the toolkit's queue went away): let the center post again.
    if (center != nullptr && center->pendingNotification == this)
        center->pendingNotification = nullptr;
}

void ZvSimpleDeferredAsyncNotification::deliver()
{
    if (!live || center == nullptr)
        return;

    auto* target = std::exchange(center, nullptr);
    // Cleared before delivering, so that a mark made during the delivery posts a new notification.
    if (target->pendingNotification == this)
        target->pendingNotification = nullptr;
    target->deliverPendingKeys();
}

void ZvSimpleDeferredAsyncNotification::cancel()
{
    live = false;
    center = nullptr;
}

ZvNotificationCenter& processNotificationCenter()
{
    static ZvNotificationCenter center;
    return center;
}

namespace
{
// Built at load rather than at first use.
[[maybe_unused]] ZvNotificationCenter& processCenterAtLoad = processNotificationCenter();
}
