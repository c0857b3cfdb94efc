#include "core/messaging/ZvPortableMessage.h"

#include "core/log/ZvDebugLog.h"

#include <juce_events/juce_events.h>

#include <exception>

namespace
{
void deliverGuarded(ZvPortableMessage& message) noexcept
{
    // A throwing message must not unwind into the message loop or the host.
    try
    {
        message.deliver();
    }
    catch (const std::exception& e)
    {
        logMessage(1, "ZvPortableMessage: delivery failed: %s\n", e.what());
    }
    catch (...)
    {
        logMessage(1, "ZvPortableMessage: delivery failed: unknown exception\n");
    }
}
}

ZvPortableMessageLifetime::ZvPortableMessageLifetime() : flag(std::make_shared<std::atomic<bool>>(true)) {}

ZvPortableMessageLifetime::~ZvPortableMessageLifetime() { revoke(); }

class ZvPortableMessageDispatcher::ZvPortableMessageDispatcherImpl
{
public:
    // Carries one message through the toolkit's queue; owns it, so that a message dropped with the queue is
    // deleted too.
    class ZvPortableMessageCallback final : public juce::CallbackMessage
    {
    public:
        explicit ZvPortableMessageCallback(ZvPortableMessage* m) : message(m) {}
        ~ZvPortableMessageCallback() override { delete message; }

        void messageCallback() override { deliverGuarded(*message); }

    private:
        ZvPortableMessage* message;
    };
};

ZvPortableMessageDispatcher::ZvPortableMessageDispatcher() : impl(std::make_unique<ZvPortableMessageDispatcherImpl>())
{
}

ZvPortableMessageDispatcher::~ZvPortableMessageDispatcher() = default;

ZvPortableMessageDispatcher& ZvPortableMessageDispatcher::getInstance()
{
    static ZvPortableMessageDispatcher dispatcher;
    return dispatcher;
}

ZvPortableMessage* ZvPortableMessageDispatcher::post(ZvPortableMessage* message, bool forceAsynchronous)
{
    if (message == nullptr)
        return nullptr;

    if (!forceAsynchronous && isMessageThread())
    {
        const std::unique_ptr<ZvPortableMessage> owned(message);
        deliverGuarded(*owned);
        return nullptr;
    }

    // On failure the toolkit deletes the wrapper at once, and with it the message.
    auto* callback = new ZvPortableMessageDispatcherImpl::ZvPortableMessageCallback(message);
    return callback->post() ? message : nullptr;
}

bool isMessageThread()
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

ZvPortableMessage* postPortableMessage(ZvPortableMessage* message)
{
    return ZvPortableMessageDispatcher::getInstance().post(message, false);
}
