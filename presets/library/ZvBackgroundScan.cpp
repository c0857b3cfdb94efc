#include "presets/library/ZvBackgroundScan.h"

#include "presets/library/ZvPresetScanSeam.h"
#include "presets/library/ZvPresetScanner.h"

void ZvGenericPresetManager::rescan()
{
    // The index of a list that a scan handed over and nobody took yet spares reading those files again.
    std::shared_ptr<const FileIndex> previous = library->index;
    if (background)
    {
        std::lock_guard<std::mutex> lock(background->mutex);
        if (background->result != nullptr)
            previous = background->result->index;
    }
    stopScan();
    Scanner scanner(iteratorFactory, filter, recordWriter, scanSeam, previous, nullptr);
    adopt(scanner.run(getFactoryRootPath(), getUserRootPath()));
}

void ZvGenericPresetManager::rescanAfterChange()
{
    // While the first list is read off this thread, it is read again with the change rather than here.
    if (!library->scanned && isScanning())
        return startRescan();
    rescan();
}

void ZvGenericPresetManager::startRescan()
{
    if (!library->scanned && library->roots.empty())
    {
        // Until the first list is in, the two roots stand empty: commands can save into them.
        library->roots.push_back(std::make_unique<ZvPresetFolder>(nullptr, "Factory Presets",
                                                                  getFactoryRootPath().string(), 0, true));
        library->roots.push_back(std::make_unique<ZvPresetFolder>(nullptr, "User Presets",
                                                                  getUserRootPath().string(), 0, false));
        for (int source = 1; source <= 2; ++source)
        {
            library->categories[source].push_back(library->roots[std::size_t(source - 1)].get());
            library->categories[0].push_back(library->roots[std::size_t(source - 1)].get());
        }
    }
    if (!background)
        background = std::make_unique<Background>();
    Background& b = *background;
    notifyListeners(ListEvent::scanStarted);
    std::shared_ptr<const FileIndex> previous = library->index;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        if (b.running)
        {
            b.again = true;
            return;
        }
        if (b.result != nullptr)
            previous = b.result->index;
    }
    if (b.thread.joinable())
        b.thread.join();
    b.cancel.store(false);
    b.running = true;
    b.again = false;
    b.stale = false;
    bool listed = library->scanned;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        listed = listed || b.result != nullptr;
    }
    b.thread = std::thread([&b, iterators = iteratorFactory, presetFilter = filter, writer = recordWriter,
                            seam = scanSeam, factoryRoot = getFactoryRootPath(), userRoot = getUserRootPath(),
                            previous, listed]() mutable {
        // Folders that change while the scan lists them are listed again, a few times at most.
        for (int pass = 0;; ++pass)
        {
            Scanner scanner(iterators, presetFilter, writer, seam, previous, &b.cancel);
            std::unique_ptr<Library> scanned = scanner.run(factoryRoot, userRoot);
            const bool changedMeanwhile = scanned != nullptr && scanned->index->foldersChangedSince();
            std::lock_guard<std::mutex> lock(b.mutex);
            // A list the same as the one held is not handed over (nor freed on the message thread).
            if (scanned != nullptr && !b.stale
                && (!listed || previous == nullptr || !scanned->index->sameAs(*previous)))
            {
                previous = scanned->index;
                b.result = std::move(scanned);
                listed = true;
            }
            // A request that came during this pass always runs; folders changing under the scan only a few times.
            if (!b.cancel.load() && (b.again || (changedMeanwhile && pass < 3)))
            {
                b.again = false;
                b.stale = false;
                continue;
            }
            b.running = false;
            b.again = false;
            b.stale = false;
            b.ended.notify_all();
            break;
        }
        if (seam)
            seam(ZvPresetScanPoint::ended, {});
    });
}

bool ZvGenericPresetManager::takeFinishedScan(bool* stillRunning)
{
    if (stillRunning != nullptr)
        *stillRunning = false;
    if (!background)
        return false;
    Background& b = *background;
    std::unique_ptr<Library> scanned;
    bool running = false;
    {
        // One look at both: a scan that ends right after this look leaves its list for the next one.
        std::lock_guard<std::mutex> lock(b.mutex);
        scanned = std::move(b.result);
        running = b.running;
    }
    if (stillRunning != nullptr)
        *stillRunning = running;
    if (scanSeam)
        scanSeam(ZvPresetScanPoint::stateRead, {});
    if (!running && b.thread.joinable())
        b.thread.join();
    if (scanned == nullptr)
        return false;
    adopt(std::move(scanned));
    return true;
}

bool ZvGenericPresetManager::isScanning() const
{
    if (!background)
        return false;
    std::lock_guard<std::mutex> lock(background->mutex);
    return background->running;
}

bool ZvGenericPresetManager::hasScanned() const
{
    return library->scanned;
}

bool ZvGenericPresetManager::waitForScan(std::chrono::milliseconds limit)
{
    if (background)
    {
        std::unique_lock<std::mutex> lock(background->mutex);
        if (!background->ended.wait_for(lock, limit, [this] { return !background->running; }))
            return false;
    }
    takeFinishedScan();
    return true;
}

void ZvGenericPresetManager::stopScan()
{
    if (!background)
        return;
    background->cancel.store(true);
    if (background->thread.joinable())
        background->thread.join();
    std::lock_guard<std::mutex> lock(background->mutex);
    background->result.reset();
    background->running = false;
    background->again = false;
    background->stale = false;
}
