#pragma once

// Decoded images kept for the module's life: each resource file (keyed by its full path) and each block of
// compiled-in image bytes (keyed by their address) is decoded once per process, on its first request or
// ahead of it on the store's worker threads (`prefetch`), and kept until module exit. Scaled copies that
// pictures are drawn from are kept too, the latest kScaledKept of them, made when first drawn or ahead of it
// on a worker (`prepareScaled`, or `prepareScaledFile` before the picture itself is decoded).
//
// Threads: the message thread and the store's workers; never the audio thread. A request for an image a
// worker is decoding waits for it; one lock guards the tables, never held while decoding.

#include <juce_graphics/juce_graphics.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class ZvImageStore
{
public:
    static constexpr std::size_t kScaledKept = 4;

    // The process's store (made on first use; released at module exit).
    static ZvImageStore& instance();
    // Module exit: waits for the workers and forgets every image.
    static void release();

    // The decoded file; a null image for a missing or undecodable file (not kept: a later request reads it
    // again).
    juce::Image file(const juce::File& file);
    // The decoded bytes (WebP or a toolkit format); null when nothing decodes them.
    juce::Image embedded(const void* data, std::size_t size);
    // Returns at once; the workers decode those of the files not yet kept, taken in order.
    void prefetch(const std::vector<juce::File>& files);
    // The copy of `source` kept under `key`, else the one `make` gives (kept with its source when valid);
    // the copy used longest ago goes when more than kScaledKept are kept.
    juce::Image scaled(const juce::String& key, const juce::Image& source, const std::function<juce::Image()>& make);
    // Returns at once; a worker makes the copy `scaled` would make, unless it is kept or being made; a copy
    // of the same source not yet begun is dropped. A `scaled` call for it meanwhile waits for it.
    void prepareScaled(const juce::String& key, const juce::Image& source, std::function<juce::Image()> make);
    // Returns at once; a worker makes the copy `make` gives of the file's picture under `key` once the picture
    // is decoded (by `prefetch` first, else by the worker), unless a copy under `key` is kept or being made.
    // Until the picture is known, a `scaled` or `prepareScaled` call under `key` takes the copy being made as
    // theirs: `scaled` waits for it.
    void prepareScaledFile(const juce::File& file, const juce::String& key,
                           std::function<juce::Image(const juce::Image&)> make);
    // The copy kept under `key`, or null.
    juce::Image findScaled(const juce::String& key) const;

    // Decodes done since the store was made (every decode of a resource passes here).
    int decodeCount() const;
    // Scaled copies made since the store was made, on the workers and by `scaled` itself.
    int scaledCount() const;
    // Whether the file's image is kept (or being decoded).
    bool holds(const juce::File& file) const;
    // The pixel bytes of every image and scaled copy kept.
    std::size_t heldBytes() const;

    ~ZvImageStore();

private:
    ZvImageStore() = default;
    struct Entry
    {
        juce::Image image;
        bool pending = false;
    };
    struct Scaled
    {
        juce::String key;
        // Null while a copy of a file's picture waits for the picture.
        juce::Image source, copy;
        bool pending = false;
        bool matches(const juce::String& k, const juce::Image& s) const
        {
            return key == k && (source == s || (pending && source.isNull()));
        }
    };
    struct Job
    {
        juce::String key;
        juce::Image source;
        std::function<juce::Image()> make;
        // A copy of a file's picture: `source` is null until the picture is decoded.
        juce::File file;
        std::function<juce::Image(const juce::Image&)> makeFromFile;
    };
    juce::Image fetch(const juce::String& key, const std::function<juce::Image()>& decode);
    // With the lock held.
    void startWorker();
    void dropQueued();
    void forgetScaled(const juce::String& key, const juce::Image& source);
    void keepScaled(Scaled copy);
    void work(int slot);

    mutable std::mutex lock;
    std::condition_variable decoded;
    std::map<juce::String, Entry> images;
    std::deque<Scaled> scaledCopies;
    std::deque<juce::File> queue;
    std::deque<Job> jobs;
    // Two workers, so that the knob strip and the background decode side by side.
    static constexpr int kWorkers = 2;
    std::thread workers[kWorkers];
    bool working[kWorkers] = {};
    int decodes = 0;
    int copies = 0;
};
