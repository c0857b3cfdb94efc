/*
 * Maps addresses to targets, remembers which targets are armed, and binds a learned MIDI source to
 * the first of them. While the learn mode is not 0, a listening source records messages;
 * commitAssignment() then gives it the first armed target's range, hands it over to that target
 * and prepares a fresh listener. A commit comes from a posted message in mode 1, or from
 * setAssignmentTargets() before it changes the armed list. The functions share one heap-made
 * Registry, which lookups leave uncreated and which release() deletes.
 */
#include "presets/midi/ZvParameterTargetRegistry.h"

#include "core/framework/ZvModuleConstants.h"
#include "core/log/ZvDebugLog.h"
#include "presets/midi/ZvMidiEventSource.h"

#include <algorithm>
#include <atomic>

namespace
{
// Targets are borrowed raw pointers, so each must be unregistered and dropped from the armed list
// before it dies. Only the listening source is owned here.
struct Registry
{
    std::map<std::string, ZvGenericParameterTarget*> parameterTargetsByAddress;
    std::set<ZvGenericParameterTarget*> registeredParameterTargets;
    std::vector<ZvGenericParameterTarget*> armedParameterTargets;
    std::unique_ptr<ZvMidiEventSource> listeningEventSource;
    int assignmentLearnMode = 0;
};

// Made on first use and deleted only by release(): no static destructor may take it away before a host's
// exit handler closes the last plug-in.
std::atomic<Registry*> made{nullptr};

Registry* existing() { return made.load(std::memory_order_acquire); }

// Creation is a plain check followed by a store, so it relies on the message-thread rule. A call
// after release() builds an empty registry and registers the release again.
Registry& registry()
{
    if (Registry* r = existing())
        return *r;
    auto* r = new Registry;
    made.store(r, std::memory_order_release);
    registerModuleRelease(&ZvParameterTargetRegistry::release);
    return *r;
}

void markChanged(std::uint64_t key) { processNotificationCenter().markChanged(key); }
}

namespace ZvParameterTargetRegistry
{
// The latest registration wins an address. A target replaced this way can no longer be found by
// address but still counts as registered until it is unregistered itself.
void registerParameterTarget(ZvGenericParameterTarget* target)
{
    if (target == nullptr)
        return;
    Registry& r = registry();
    r.parameterTargetsByAddress[target->getAddress()] = target;
    r.registeredParameterTargets.insert(target);
    markChanged(ZvGenericParameterTarget::kRegistryChangedKey);
}

void unregisterParameterTarget(ZvGenericParameterTarget* target)
{
    Registry* r = existing();
    if (r == nullptr || target == nullptr)
        return;
    r->registeredParameterTargets.erase(target);
    // The address must still be the one used at registration. If A and then B registered under the
    // same address, unregistering A finds B here and leaves B's entry alone.
    const auto found = r->parameterTargetsByAddress.find(target->getAddress());
    if (found != r->parameterTargetsByAddress.end() && found->second == target)
    {
        r->parameterTargetsByAddress.erase(found);
        processNotificationCenter().notify(ZvGenericParameterTarget::kRegistryChangedKey);
    }
}

// Compares pointer values only and never looks into the target, so it can run from the target's
// destructor. The address map and the registered set are left to unregisterParameterTarget().
void targetGoingAway(ZvGenericParameterTarget* target)
{
    Registry* r = existing();
    if (r == nullptr)
        return;
    auto& armed = r->armedParameterTargets;
    const auto end = std::remove(armed.begin(), armed.end(), target);
    if (end != armed.end())
    {
        armed.erase(end, armed.end());
        markChanged(ZvGenericParameterTarget::kArmedTargetsChangedKey);
    }
}

void setAssignmentTargets(const std::vector<ZvGenericParameterTarget*>& targets)
{
    Registry& r = registry();
    if (r.armedParameterTargets == targets)
        return;
    // Commits before the list changes, so that a message recorded while A was armed goes to A.
    // With {A} armed and {B} requested, A receives the source first and B is armed afterwards.
    commitAssignment();
    r.armedParameterTargets = targets;
    markChanged(ZvGenericParameterTarget::kArmedTargetsChangedKey);
}

void selectAssignmentTarget(ZvGenericParameterTarget* target)
{
    setAssignmentTargets(target == nullptr ? std::vector<ZvGenericParameterTarget*>{}
                                           : std::vector<ZvGenericParameterTarget*>{target});
}

// Disarms only when the armed list is exactly this one, order included, so a caller cannot clear a
// selection that has since moved on to other targets.
void disarmAssignmentTargets(const std::vector<ZvGenericParameterTarget*>& targets)
{
    Registry& r = registry();
    if (r.armedParameterTargets != targets)
        return;
    r.armedParameterTargets.clear();
    markChanged(ZvGenericParameterTarget::kArmedTargetsChangedKey);
}

void commitAssignment()
{
    Registry& r = registry();
    if (!r.listeningEventSource)
        return;
    ZvGenericParameterTarget* first = r.armedParameterTargets.empty() ? nullptr : r.armedParameterTargets.front();
    if (r.listeningEventSource->hasActivity() && first != nullptr)
    {
        ZvMidiEventSource& source = *r.listeningEventSource;
        ZvGenericEventSource::Transformer t;
        t.minimum = first->getMinimum();
        t.maximum = first->getMaximum();
        // A negative fine step becomes 0, so the transformer never gets a step below zero.
        t.step = std::max(0.0, first->getFineStep());
        t.scaler = first->getCoarseStep();
        t.kind = first->getTaper();
        source.setTransformer(t);
        source.learnLastMessage();
        // From here on the source's events feed the target's handleEvent() through a posted
        // message instead of asking for another commit.
        source.setEventListener(
            [first, token = source.getLifetimeToken()](ZvGenericEventSource::EventType type, double value) {
                postPortableMessage(new ZvAsyncPortableLambdaMessage(
                    token, [first, type, value] { first->handleEvent(type, value); }));
            },
            "ZvGenericParameterTarget::commitAssignment");
        first->setEventSource(std::move(r.listeningEventSource));
        markChanged(ZvGenericParameterTarget::kAssignmentCommittedKey);
        logMessage(1, "Assigned Eventsource\n");
        // Passes a copy because the call clears the very list it is compared with.
        if (r.assignmentLearnMode == 1)
            disarmAssignmentTargets(std::vector<ZvGenericParameterTarget*>(r.armedParameterTargets));
    }
    if (r.assignmentLearnMode == 2)
        r.assignmentLearnMode = 0;
    prepareListeningEventSource();
}

void prepareListeningEventSource()
{
    Registry& r = registry();
    if (r.assignmentLearnMode == 0)
    {
        r.listeningEventSource.reset();
        return;
    }
    // Dropping the old source also drops the message it recorded, so learning starts afresh.
    r.listeningEventSource.reset();
    auto source = std::make_unique<ZvMidiEventSource>(nlohmann::json());
    // The driver's thread only posts: the commit adopts the recorded message on the message thread.
    source->setEventListener(
        [token = source->getLifetimeToken()](ZvGenericEventSource::EventType, double) {
            // Uses existing() so that an incoming event can never create a registry. In mode 2
            // nothing is posted, and the recorded message waits for an explicit
            // commitAssignment().
            const Registry* r = existing();
            if (r == nullptr || r->assignmentLearnMode != 1)
                return;
            postPortableMessage(new ZvAsyncPortableLambdaMessage(token, [] { commitAssignment(); }));
        },
        "ZvGenericParameterTarget::prepareListeningEventSource");
    r.listeningEventSource = std::move(source);
}

void setAssignmentLearnMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    // The mode must be stored first, since the preparation reads it to decide whether a source is
    // needed.
    registry().assignmentLearnMode = mode;
    prepareListeningEventSource();
}

int getAssignmentLearnMode()
{
    const Registry* r = existing();
    return r == nullptr ? 0 : r->assignmentLearnMode;
}

ZvGenericParameterTarget* findParameterTarget(const std::string& address)
{
    const Registry* r = existing();
    if (r == nullptr)
        return nullptr;
    const auto found = r->parameterTargetsByAddress.find(address);
    return found == r->parameterTargetsByAddress.end() ? nullptr : found->second;
}

bool isRegistered(const ZvGenericParameterTarget* target)
{
    // Only the pointer value is looked up, so the target may already be gone. The cast is needed
    // because the set's keys are non-const pointers.
    const Registry* r = existing();
    return r != nullptr && r->registeredParameterTargets.count(const_cast<ZvGenericParameterTarget*>(target)) != 0;
}

// Returns the live list, so a caller that changes the armed targets while iterating must copy it
// first.
const std::vector<ZvGenericParameterTarget*>& getArmedParameterTargets() { return registry().armedParameterTargets; }
ZvMidiEventSource* getListeningEventSource()
{
    Registry* r = existing();
    return r == nullptr ? nullptr : r->listeningEventSource.get();
}

void release()
{
    Registry* r = existing();
    if (r == nullptr)
        return;
    // The listening source goes first: its listener reads the registry.
    r->listeningEventSource.reset();
    made.store(nullptr, std::memory_order_release);
    delete r;
}
}
