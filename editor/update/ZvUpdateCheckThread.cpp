/*
 * Runs version-check requests on background threads held in one pool shared by the process. A
 * launch first clears out the threads that have ended, then starts and stores the new one. Each
 * thread posts its form, parses the reply and, only if an update is reported, sends the address to
 * the message thread. Failures of any kind end silently, without calling the handler.
 */
#include "editor/update/ZvUpdateCheckThread.h"

#include "core/framework/ZvModuleConstants.h"
#include "editor/update/ZvVersionCheckAnswer.h"

#include <mutex>
#include <vector>

namespace
{
// Guards the pool's vector. Joins and waits are done after it is released, so a slow request does
// not block other users of the pool.
std::mutex poolLock;
std::vector<std::unique_ptr<ZvUpdateCheckThread>>& pool()
{
    static std::vector<std::unique_ptr<ZvUpdateCheckThread>> threads;
    return threads;
}
}

void ZvUpdateCheckThread::launch(const ZvVersionCheckTransport& transport, std::string body,
                                 ZvPortableMessageLifetime::Token receiver, AnswerHandler handler)
{
    std::unique_ptr<ZvUpdateCheckThread> thread(
        new ZvUpdateCheckThread(transport, std::move(body), std::move(receiver), std::move(handler)));
    // Declared outside the locked block so that the ended threads are destroyed, and joined, once
    // the lock is free.
    std::vector<std::unique_ptr<ZvUpdateCheckThread>> finished;
    {
        const std::lock_guard<std::mutex> lock(poolLock);
        auto& threads = pool();
        for (auto it = threads.begin(); it != threads.end();)
        {
            if (!(*it)->isThreadRunning())
            {
                finished.push_back(std::move(*it));
                it = threads.erase(it);
            }
            else
                ++it;
        }
        // Started before it is stored, so the pool holds no thread that never ran. On failure the
        // new object is simply destroyed and the handler is not called.
        if (!thread->startThread())
            return;
        threads.push_back(std::move(thread));
    }
    registerModuleRelease(&ZvUpdateCheckThread::releaseAll);
}

int ZvUpdateCheckThread::getNumRunning()
{
    const std::lock_guard<std::mutex> lock(poolLock);
    int n = 0;
    for (const auto& t : pool())
        n += t->isThreadRunning() ? 1 : 0;
    return n;
}

void ZvUpdateCheckThread::waitForAll()
{
    std::vector<ZvUpdateCheckThread*> threads;
    {
        const std::lock_guard<std::mutex> lock(poolLock);
        for (const auto& t : pool())
            threads.push_back(t.get());
    }
    // Only launch and releaseAll delete pooled threads; a test waits while neither runs.
    for (ZvUpdateCheckThread* t : threads)
        t->waitForThreadToExit(-1);
}

void ZvUpdateCheckThread::releaseAll()
{
    std::vector<std::unique_ptr<ZvUpdateCheckThread>> threads;
    {
        const std::lock_guard<std::mutex> lock(poolLock);
        threads.swap(pool());
    }
    // Every thread is told to stop before the first is joined, so they wind down together instead
    // of one after another.
    for (auto& t : threads)
    {
        t->abortRequest.store(true, std::memory_order_release);
        t->signalThreadShouldExit();
    }
    threads.clear(); // each destructor joins
}

ZvUpdateCheckThread::ZvUpdateCheckThread(const ZvVersionCheckTransport& t, std::string b,
                                         ZvPortableMessageLifetime::Token r, AnswerHandler h)
    : juce::Thread("Zv Update Check"), transport(t), body(std::move(b)), receiver(std::move(r)), handler(std::move(h))
{
}

ZvUpdateCheckThread::~ZvUpdateCheckThread()
{
    // The transfer polls abortRequest, not the toolkit's exit flag, so both are set. The join has
    // to happen here, while the members that run() uses still exist.
    abortRequest.store(true, std::memory_order_release);
    signalThreadShouldExit();
    stopThread(-1);
}

void ZvUpdateCheckThread::run()
{
    const auto reply = postVersionCheck(transport, body, abortRequest);
    if (!reply || threadShouldExit() || !receiver.isAlive())
        return;
    const auto answer = ZvVersionCheckAnswer::parse(*reply);
    if (!answer || !answer->updateAvailable.value_or(false))
        return;
    // Captures copies of the handler and address, not this object, which may be destroyed before
    // the message is delivered.
    postPortableMessage(new ZvAsyncPortableLambdaMessage(
        receiver, [h = handler, address = answer->updateURL] { h(address); }));
}
