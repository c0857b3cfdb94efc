#pragma once

#include <atomic>
#include <memory>
#include <utility>

// Work handed from any thread to the toolkit's message thread.
//
// A message is created with new and given to postPortableMessage (or ZvPortableMessageDispatcher::post), which owns
// it from then on: it is delivered at most once, on the message thread, and deleted exactly once, delivered or not.
// The message thread is whichever thread the toolkit's message manager names; it need not be the process's main
// thread.

class ZvPortableMessage
{
public:
    ZvPortableMessage() = default;
    // Thread that owns the message: the poster before posting, the message thread afterwards.
    virtual ~ZvPortableMessage() = default;
    ZvPortableMessage(const ZvPortableMessage&) = delete;
    ZvPortableMessage& operator=(const ZvPortableMessage&) = delete;

    // Message thread: does the message's work. Called at most once, never after cancel.
    virtual void deliver() = 0;
    // Any thread, but only while the message is known to exist (see post): later delivery does nothing.
    // The base has nothing to cancel.
    virtual void cancel() {}
};

// The liveness of an object that posted messages are meant for. The object keeps one; each message posted for it
// carries a token, and a message whose token has died is deleted without being delivered. This is the safe way to
// stop messages for an object that goes away: a pointer to a queued message may be freed at any moment by the
// message thread, a token never dangles.
class ZvPortableMessageLifetime
{
public:
    class Token
    {
    public:
        // A token tied to nothing: always alive.
        Token() = default;
        // Any thread.
        bool isAlive() const noexcept { return flag == nullptr || flag->load(std::memory_order_acquire); }

    private:
        friend class ZvPortableMessageLifetime;
        explicit Token(std::shared_ptr<const std::atomic<bool>> f) : flag(std::move(f)) {}
        std::shared_ptr<const std::atomic<bool>> flag;
    };

    // Thread of the owning object (normally the message thread). Allocates.
    ZvPortableMessageLifetime();
    // Revokes.
    ~ZvPortableMessageLifetime();
    ZvPortableMessageLifetime(const ZvPortableMessageLifetime&) = delete;
    ZvPortableMessageLifetime& operator=(const ZvPortableMessageLifetime&) = delete;

    // Any thread; no allocation (copies a shared count).
    Token token() const noexcept { return Token(flag); }
    // Message thread: no message carrying a token of this lifetime is delivered after this returns. From another
    // thread a delivery that has already begun may still finish. Cannot be undone.
    void revoke() noexcept { flag->store(false, std::memory_order_release); }
    // Any thread.
    bool isAlive() const noexcept { return flag->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> flag;
};

// A message that calls a callable, unless it was cancelled or its receiver's lifetime has been revoked.
// Made with new at the posting site and posted at once:
//     postPortableMessage(new ZvAsyncPortableLambdaMessage(lifetime.token(), [this, value] { apply(value); }));
template <typename F>
class ZvAsyncPortableLambdaMessage final : public ZvPortableMessage
{
public:
    explicit ZvAsyncPortableLambdaMessage(F f) : function(std::move(f)) {}
    ZvAsyncPortableLambdaMessage(ZvPortableMessageLifetime::Token receiver, F f)
        : function(std::move(f)), receiverToken(std::move(receiver))
    {
    }

    void deliver() override
    {
        if (live.load(std::memory_order_acquire) && receiverToken.isAlive())
            function();
    }
    void cancel() override { live.store(false, std::memory_order_release); }
    bool isLive() const noexcept { return live.load(std::memory_order_acquire); }

private:
    F function;
    ZvPortableMessageLifetime::Token receiverToken;
    std::atomic<bool> live{true};
};

// The process-wide hand-over to the message thread. Posting never blocks on the message thread.
class ZvPortableMessageDispatcher
{
public:
    class ZvPortableMessageDispatcherImpl;

    // Any thread: the one dispatcher, created on first use, destroyed at unload.
    static ZvPortableMessageDispatcher& getInstance();
    virtual ~ZvPortableMessageDispatcher();
    ZvPortableMessageDispatcher(const ZvPortableMessageDispatcher&) = delete;
    ZvPortableMessageDispatcher& operator=(const ZvPortableMessageDispatcher&) = delete;

    // Any thread; takes ownership of message (null is ignored). On the message thread without forceAsynchronous the
    // message is delivered and deleted before this returns, and the result is null. Otherwise it is queued and
    // returned; when it cannot be queued (no message manager, or its loop is stopping) it is deleted undelivered
    // and the result is null. A returned pointer says only that the message was queued: from any thread but the
    // message thread it may already be delivered and deleted. On the message thread it stays valid until control
    // returns to the message loop. An exception thrown by deliver is logged and does not leave the dispatcher.
    ZvPortableMessage* post(ZvPortableMessage* message, bool forceAsynchronous);

private:
    ZvPortableMessageDispatcher();
    std::unique_ptr<ZvPortableMessageDispatcherImpl> impl;
};

// Any thread: true when the calling thread is the toolkit's message thread. Never creates the message manager;
// without one no thread is the message thread.
bool isMessageThread();

// Any thread: ZvPortableMessageDispatcher::getInstance().post(message, false).
ZvPortableMessage* postPortableMessage(ZvPortableMessage* message);
