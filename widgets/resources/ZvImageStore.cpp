/*
 * Caches decoded pictures and scaled copies behind one process-wide object, with worker threads
 * that can fill it ahead of need. A request finds a finished entry, waits on a pending one, or
 * does the work itself with the lock released. Work handed to the workers is marked pending in the
 * tables beforehand, so that later requests know to wait. Files wait in one queue and scaling jobs
 * in another; a worker takes files first and ends when both are empty, and the next work queued
 * starts one again.
 */
#include "widgets/resources/ZvImageStore.h"

#include "widgets/resources/ZvResources.h"

#include "core/framework/ZvModuleConstants.h"

#include <cstdlib>
#include <memory>
#include <system_error>

namespace
{
std::mutex storeLock;
std::unique_ptr<ZvImageStore> store;

juce::Image decodeBytes(const void* data, std::size_t size)
{
    juce::MemoryInputStream stream(data, size, false);
    return decodeImageStream(stream);
}
} // namespace

ZvImageStore& ZvImageStore::instance()
{
    const std::lock_guard<std::mutex> guard(storeLock);
    if (store == nullptr)
    {
        store.reset(new ZvImageStore());
        registerModuleRelease(&ZvImageStore::release);
        // A process that ends without a module exit joins the workers in an exit handler, which runs before the
        // statics made before it go (ZvModuleLifetime.h): registered for the first store, right after the
        // toolkit's list of image formats the workers use, and for the second, after what the first one's made.
        static const bool formats = [] {
            juce::ignoreUnused(juce::ImageFileFormat::findImageFormatForFileExtension(juce::File("a.png")));
            return true;
        }();
        (void) formats;
        static int made = 0;
        if (++made <= 2)
            std::atexit([] { ZvImageStore::release(); });
    }
    return *store;
}

void ZvImageStore::release()
{
    // Taking the store out under the lock and destroying it after the guard has gone keeps
    // storeLock free while the destructor joins workers that may be in a long decode. A second
    // call finds nothing to release.
    std::unique_ptr<ZvImageStore> gone;
    {
        const std::lock_guard<std::mutex> guard(storeLock);
        gone = std::move(store);
    }
}

// Clearing the queues lets each worker stop after the item in hand. The lock must be given up
// before the joins, because a worker needs it to store that item and to end.
ZvImageStore::~ZvImageStore()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        dropQueued();
    }
    decoded.notify_all();
    for (auto& worker : workers)
        if (worker.joinable())
            worker.join();
}

juce::Image ZvImageStore::fetch(const juce::String& key, const std::function<juce::Image()>& decode)
{
    std::unique_lock<std::mutex> held(lock);
    // One condition serves every key, so a wake-up may concern another picture and the entry is
    // looked up afresh. If the decode waited for failed, its entry is gone and this caller decodes
    // in turn.
    for (;;)
    {
        const auto it = images.find(key);
        if (it == images.end())
            break;
        if (!it->second.pending)
            return it->second.image;
        decoded.wait(held);
    }
    images[key].pending = true;
    held.unlock();
    juce::Image image = decode();
    held.lock();
    ++decodes;
    if (image.isValid())
        images[key] = {image, false};
    else
        images.erase(key);
    held.unlock();
    decoded.notify_all();
    return image;
}

juce::Image ZvImageStore::file(const juce::File& file)
{
    if (file == juce::File())
        return {};
    return fetch(file.getFullPathName(), [&] { return loadImageFile(file); });
}

juce::Image ZvImageStore::embedded(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    // The key is the address alone, without the size: bytes at 0x1000 give "embedded:1000". The
    // data must therefore stay unchanged at its address as long as the store lives.
    const auto key = "embedded:" + juce::String::toHexString(static_cast<juce::pointer_sized_int>(
                                       reinterpret_cast<std::uintptr_t>(data)));
    return fetch(key, [&] { return decodeBytes(data, size); });
}

void ZvImageStore::prefetch(const std::vector<juce::File>& files)
{
    const std::lock_guard<std::mutex> guard(lock);
    for (const auto& file : files)
    {
        const auto key = file.getFullPathName();
        if (file == juce::File() || images.count(key) != 0)
            continue;
        images[key].pending = true;
        queue.push_back(file);
    }
    startWorker();
}

void ZvImageStore::prepareScaled(const juce::String& key, const juce::Image& source,
                                 std::function<juce::Image()> make)
{
    if (!source.isValid() || !make)
        return;
    const std::lock_guard<std::mutex> guard(lock);
    // A copy of the same picture still waiting for the worker is for a size no longer wanted.
    for (auto it = jobs.begin(); it != jobs.end();)
        if (it->source == source && it->key != key)
        {
            // The job and its pending entry go together, or a later request would wait for a copy
            // nobody makes. File jobs never get here: their source is null, while this one is
            // valid.
            forgetScaled(it->key, it->source);
            it = jobs.erase(it);
        }
        else
            ++it;
    for (const auto& kept : scaledCopies)
        if (kept.matches(key, source))
            return;
    scaledCopies.push_back({key, source, {}, true});
    jobs.push_back({key, source, std::move(make), {}, {}});
    startWorker();
}

void ZvImageStore::prepareScaledFile(const juce::File& file, const juce::String& key,
                                     std::function<juce::Image(const juce::Image&)> make)
{
    if (file == juce::File() || !make)
        return;
    const std::lock_guard<std::mutex> guard(lock);
    for (const auto& kept : scaledCopies)
        if (kept.key == key)
            return;
    scaledCopies.push_back({key, {}, {}, true});
    Job job;
    job.key = key;
    job.file = file;
    job.makeFromFile = std::move(make);
    jobs.push_back(std::move(job));
    startWorker();
}

// Starts workers only while fewer are at work than items wait: one busy and one file queued starts
// none, one busy and two queued starts the second. A finished thread is joined before its slot is
// reused, because assigning over a joinable std::thread ends the process.
void ZvImageStore::startWorker()
{
    std::size_t busy = 0;
    for (const bool w : working)
        busy += w ? 1 : 0;
    for (int slot = 0; slot < kWorkers && busy < queue.size() + jobs.size(); ++slot)
    {
        if (working[slot])
            continue;
        // A worker that ran out of work has ended (or is about to): it takes the lock no more.
        if (workers[slot].joinable())
            workers[slot].join();
        try
        {
            workers[slot] = std::thread([this, slot] { work(slot); });
            working[slot] = true;
            ++busy;
        }
        catch (const std::system_error&)
        {
            // No thread to be had: with none at work, each is made when first asked for.
            if (busy == 0)
                dropQueued();
            return;
        }
    }
}

// Removes the pending entries along with the queued work, so that a later request makes the
// picture itself instead of waiting. Items a worker has already taken are in neither queue and
// stay pending.
void ZvImageStore::dropQueued()
{
    for (const auto& file : queue)
        images.erase(file.getFullPathName());
    queue.clear();
    for (const auto& job : jobs)
        forgetScaled(job.key, job.source);
    jobs.clear();
}

// Images compare by shared pixel data, not by content, and two null images are equal; a null
// source thus finds a file job's placeholder.
void ZvImageStore::forgetScaled(const juce::String& key, const juce::Image& source)
{
    for (auto it = scaledCopies.begin(); it != scaledCopies.end(); ++it)
        if (it->key == key && it->source == source)
        {
            scaledCopies.erase(it);
            return;
        }
}

// Dropping the entry for the same key and source first replaces its placeholder. The front of the
// deque is the oldest: adding E to finished A, B, C, D removes A, but if A is pending, B goes.
void ZvImageStore::keepScaled(Scaled copy)
{
    forgetScaled(copy.key, copy.source);
    scaledCopies.push_back(std::move(copy));
    // The copies used longest ago go; one still being made stays.
    for (auto it = scaledCopies.begin(); scaledCopies.size() > kScaledKept && it != scaledCopies.end();)
        it = it->pending ? std::next(it) : scaledCopies.erase(it);
}

void ZvImageStore::work(int slot)
{
    std::unique_lock<std::mutex> held(lock);
    while (!queue.empty() || !jobs.empty())
    {
        if (!queue.empty())
        {
            const juce::File file = queue.front();
            queue.pop_front();
            held.unlock();
            // Not done through fetch, which would find this file's pending entry and wait for the
            // very worker running it.
            juce::Image image = loadImageFile(file);
            held.lock();
            ++decodes;
            const auto key = file.getFullPathName();
            if (image.isValid())
                images[key] = {image, false};
            else
                images.erase(key);
        }
        else
        {
            Job job = jobs.front();
            jobs.pop_front();
            held.unlock();
            juce::Image copy;
            if (job.makeFromFile)
            {
                // Files queued before are taken first: this one is decoded by now, or by a worker at it.
                const juce::Image picture = file(job.file);
                copy = picture.isValid() ? job.makeFromFile(picture) : juce::Image();
                held.lock();
                // The placeholder was stored with a null source, so it must go before the real
                // source is set; keepScaled would not find it by the new one.
                forgetScaled(job.key, {});
                job.source = picture;
            }
            else
            {
                copy = job.make();
                held.lock();
            }
            ++copies;
            if (copy.isValid())
                keepScaled({job.key, job.source, copy, false});
            else
                forgetScaled(job.key, job.source);
        }
        decoded.notify_all();
    }
    // Cleared under the same lock as the empty check, so startWorker cannot count on a worker that
    // has already decided to end.
    working[slot] = false;
}

juce::Image ZvImageStore::scaled(const juce::String& key, const juce::Image& source,
                                 const std::function<juce::Image()>& make)
{
    {
        std::unique_lock<std::mutex> held(lock);
        for (auto it = scaledCopies.begin(); it != scaledCopies.end();)
        {
            if (!it->matches(key, source))
            {
                ++it;
                continue;
            }
            if (it->pending)
            {
                // The worker is making it: wait, then look again.
                decoded.wait(held);
                // The wait released the lock and the deque may have changed, so the old iterator
                // is no longer usable.
                it = scaledCopies.begin();
                continue;
            }
            // The latest used is the last to go.
            const Scaled kept = *it;
            scaledCopies.erase(it);
            scaledCopies.push_back(kept);
            return kept.copy;
        }
    }
    juce::Image image = make();
    const std::lock_guard<std::mutex> guard(lock);
    ++copies;
    if (image.isValid())
        keepScaled({key, source, image, false});
    return image;
}

juce::Image ZvImageStore::findScaled(const juce::String& key) const
{
    const std::lock_guard<std::mutex> guard(lock);
    for (const auto& kept : scaledCopies)
        if (kept.key == key && !kept.pending)
            return kept.copy;
    return {};
}

int ZvImageStore::decodeCount() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return decodes;
}

int ZvImageStore::scaledCount() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return copies;
}

bool ZvImageStore::holds(const juce::File& file) const
{
    const std::lock_guard<std::mutex> guard(lock);
    return images.count(file.getFullPathName()) != 0;
}

std::size_t ZvImageStore::heldBytes() const
{
    // Counts width x height x bytes per pixel, so 100 x 50 ARGB is 20000; a pending entry's null
    // image adds nothing. The sources held by scaled copies are not added.
    const auto bytes = [](const juce::Image& image) {
        const int pixel = image.getFormat() == juce::Image::ARGB ? 4 : (image.getFormat() == juce::Image::RGB ? 3 : 1);
        return image.isValid() ? static_cast<std::size_t>(image.getWidth()) * image.getHeight() * pixel : 0u;
    };
    const std::lock_guard<std::mutex> guard(lock);
    std::size_t total = 0;
    for (const auto& [key, entry] : images)
        total += bytes(entry.image);
    for (const auto& kept : scaledCopies)
        total += bytes(kept.copy);
    return total;
}
