/*
 * Loads a VST2 plug-in with dlopen and drives its effect through the dispatcher and the effect's
 * function pointers, while a static callback answers what the plug-in asks of its host. load()
 * gives a host with a live effect and a running audio thread, and start() configures and resumes
 * the effect. Audio work goes through a single job slot guarded by jobLock, and the caller waits
 * until it has run. The callback finds its host through the effect's user field and stores what it
 * hears under automationLock until the owner reads it.
 */
#include "tools/render/ZvVst2Host.h"

#include <dlfcn.h>

#include <cstring>

using namespace Zv::Vst2;

namespace
{
// Answers the version question that comes before there is an effect.
thread_local const ZvVst2Host::Options* loadingOptions = nullptr;
}

// Each early return destroys the half-built host, which the destructor allows for: a null fx skips
// the closing calls, a thread that never started is not joined, and a module that did open is
// unloaded.
std::unique_ptr<ZvVst2Host> ZvVst2Host::load(const std::string& path, std::string& error, Options options)
{
    std::unique_ptr<ZvVst2Host> host(new ZvVst2Host());
    // RTLD_NOW makes unresolved symbols fail here, where the error can be reported, instead of at
    // some later call.
    host->module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (host->module == nullptr)
    {
        const char* why = dlerror();
        error = why == nullptr ? "cannot load " + path : why;
        return nullptr;
    }
    using Entry = Effect* (*)(HostCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(host->module, options.entryName));
    if (entry == nullptr)
    {
        error = std::string("no ") + options.entryName + " in " + path;
        return nullptr;
    }
    // Set only around the entry call, since options ends with this function; later version
    // questions get kVstVersion. Being thread-local, it keeps loads on different threads apart.
    loadingOptions = &options;
    host->fx = entry(&callback);
    loadingOptions = nullptr;
    if (host->fx == nullptr || host->fx->magic != kEffectMagic)
    {
        error = "the module gave no effect";
        // Otherwise the destructor would send its closing calls to an effect that failed the magic
        // check.
        host->fx = nullptr;
        return nullptr;
    }
    host->fx->user = host.get();
    // Started last, so that no failure path above has a thread to stop. The raw pointer stays
    // valid when the unique_ptr is moved, because the host object itself does not move.
    host->audio = std::thread([h = host.get()] { h->audioLoop(); });
    return host;
}

// The effect's code lives in the module, so the effect is closed and the thread that runs its code
// has ended before dlclose.
ZvVst2Host::~ZvVst2Host()
{
    closeEffect();
    if (audio.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(jobLock);
            // Set under jobLock, so that the audio thread cannot test its condition, miss the
            // change and then sleep through the notification.
            stopping = true;
        }
        jobChanged.notify_all();
        audio.join();
    }
    if (module != nullptr)
        dlclose(module);
}

// Runs on the calling thread. Clearing fx turns a second call, such as the destructor's after an
// explicit one, into a no-op; methods that go through fx must not be called afterwards.
void ZvVst2Host::closeEffect()
{
    if (fx == nullptr)
        return;
    dispatch(EffectOpcode::mainsChanged, 0, 0);
    dispatch(EffectOpcode::close);
    fx = nullptr;
}

std::intptr_t ZvVst2Host::callback(Effect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                   void* ptr, float opt)
{
    (void)ptr;
    auto* self = effect == nullptr ? nullptr : static_cast<ZvVst2Host*>(effect->user);
    switch (opcode)
    {
    case HostOpcode::version:
        return loadingOptions != nullptr ? loadingOptions->versionAnswer : kVstVersion;
    case HostOpcode::getTime:
        if (self != nullptr)
        {
            std::lock_guard<std::mutex> lock(self->timeLock);
            if (self->haveTime)
            {
                // The plug-in keeps a pointer past the end of the lock, so it gets a copy that
                // setTimeInfo() does not touch. The next getTime overwrites it.
                self->timeCopy = self->time;
                return reinterpret_cast<std::intptr_t>(&self->timeCopy);
            }
        }
        return 0;
    case HostOpcode::getCurrentProcessLevel:
        return self == nullptr ? ProcessLevel::unknown : self->processLevel.load();
    case HostOpcode::automate:
        if (self != nullptr)
        {
            // One lock covers both lists. automated keeps growing, since automations() only copies
            // it, while takeHostNotices() empties hostNotices.
            std::lock_guard<std::mutex> lock(self->automationLock);
            self->automated.emplace_back(index, opt);
            self->hostNotices.push_back({opcode, index, opt, {}});
        }
        return 0;
    case HostOpcode::updateDisplay:
        if (self != nullptr && effect->getParameter != nullptr)
        {
            // The parameters are read before the lock is taken: getParameter is plug-in code, and
            // an automate call from inside it would block on a lock this thread already held.
            HostNotice notice{opcode, 0, 0.0f, {}};
            for (std::int32_t i = 0; i < effect->numParams; ++i)
                notice.shown.push_back(effect->getParameter(effect, i));
            std::lock_guard<std::mutex> lock(self->automationLock);
            self->hostNotices.push_back(std::move(notice));
        }
        return 1;
    case HostOpcode::beginEdit:
    case HostOpcode::endEdit:
    case HostOpcode::sizeWindow:
        if (self != nullptr)
        {
            std::lock_guard<std::mutex> lock(self->automationLock);
            self->editorCalls.push_back({opcode, index, value});
            if (opcode == HostOpcode::sizeWindow)
                return self->sizeWindowAnswer.load();
        }
        return 1;
    default: return 0;
    }
}

std::vector<ZvVst2Host::HostNotice> ZvVst2Host::takeHostNotices()
{
    std::lock_guard<std::mutex> lock(automationLock);
    return std::exchange(hostNotices, {});
}

std::vector<ZvVst2Host::EditorCall> ZvVst2Host::takeEditorCalls()
{
    std::lock_guard<std::mutex> lock(automationLock);
    return std::exchange(editorCalls, {});
}

std::intptr_t ZvVst2Host::dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                   float opt)
{
    return fx->dispatcher(fx, opcode, index, value, ptr, opt);
}

std::string ZvVst2Host::text(std::int32_t opcode, std::int32_t index)
{
    char buffer[256];
    // An opcode the plug-in ignores leaves the zeros and so gives an empty string; the last byte
    // is forced to zero below in case the answer fills the buffer.
    std::memset(buffer, 0, sizeof buffer);
    dispatch(opcode, index, 0, buffer);
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

std::string ZvVst2Host::parameterName(std::int32_t index)
{
    ParameterProperties properties{};
    if (dispatch(EffectOpcode::getParameterProperties, index, 0, &properties) != 0)
    {
        properties.label[sizeof properties.label - 1] = 0;
        return properties.label;
    }
    return text(EffectOpcode::getParamName, index);
}

// Accepts the full or the short name. The lowest index wins when names repeat, and -1 means no
// match.
int ZvVst2Host::findParameter(const std::string& name)
{
    for (int i = 0; i < fx->numParams; ++i)
        if (parameterName(i) == name || text(EffectOpcode::getParamName, i) == name)
            return i;
    return -1;
}

bool ZvVst2Host::setParameterText(std::int32_t index, const std::string& value)
{
    std::vector<char> buffer(value.begin(), value.end());
    buffer.push_back(0);
    return dispatch(EffectOpcode::string2Parameter, index, 0, buffer.data()) != 0;
}

bool ZvVst2Host::start(float sampleRate, std::int32_t blockSize, int channels)
{
    dispatch(EffectOpcode::setSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(EffectOpcode::setBlockSize, 0, blockSize);
    dispatch(EffectOpcode::open);
    SpeakerArrangement in{}, out{};
    for (SpeakerArrangement* a : {&in, &out})
    {
        a->numChannels = channels;
        a->type = channels == 1 ? ArrangementType::mono : ArrangementType::stereo;
        for (int c = 0; c < channels && c < 8; ++c)
            a->speakers[c].type = channels == 1 ? SpeakerType::mono : (c == 0 ? SpeakerType::left : SpeakerType::right);
    }
    // VST2 takes the input arrangement through the integer argument and the output one through the
    // pointer. A refusal is only reported: the effect is resumed either way.
    const bool accepted = dispatch(EffectOpcode::setSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out) != 0;
    dispatch(EffectOpcode::mainsChanged, 0, 1);
    return accepted;
}

void ZvVst2Host::audioLoop()
{
    std::unique_lock<std::mutex> lock(jobLock);
    for (;;)
    {
        jobChanged.wait(lock, [&] { return stopping || !jobDone; });
        // Tested before stopping, so a job already posted still runs before the thread ends.
        if (!jobDone)
        {
            auto work = std::move(job);
            lock.unlock();
            work();
            lock.lock();
            // Set only after the work has returned, since this is what releases the caller waiting
            // in onAudioThread().
            jobDone = true;
            jobChanged.notify_all();
            continue;
        }
        if (stopping)
            return;
    }
}

// Blocks until the work has run, so the work may use the caller's locals and buffers. There is one
// slot, so one caller at a time. Calling this from inside the work would wait for the very thread
// it runs on.
void ZvVst2Host::onAudioThread(const std::function<void()>& work)
{
    std::unique_lock<std::mutex> lock(jobLock);
    job = work;
    jobDone = false;
    jobChanged.notify_all();
    jobChanged.wait(lock, [&] { return jobDone; });
}

void ZvVst2Host::process(float** inputs, float** outputs, std::int32_t frames)
{
    Effect* e = fx;
    onAudioThread([=] { e->processReplacing(e, inputs, outputs, frames); });
}

void ZvVst2Host::setParameterOnAudioThread(std::int32_t index, float value)
{
    Effect* e = fx;
    onAudioThread([=] { e->setParameter(e, index, value); });
}

std::vector<std::uint8_t> ZvVst2Host::chunk()
{
    void* data = nullptr;
    const std::intptr_t size = dispatch(EffectOpcode::getChunk, 0, 0, &data);
    // A null pointer or a size of zero or less gives an empty vector; otherwise the bytes are
    // copied out of the plug-in's memory.
    if (data == nullptr || size <= 0)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::intptr_t ZvVst2Host::setChunk(const void* data, std::size_t size)
{
    return dispatch(EffectOpcode::setChunk, 0, std::intptr_t(size), const_cast<void*>(data));
}

void ZvVst2Host::setTimeInfo(const TimeInfo* info)
{
    std::lock_guard<std::mutex> lock(timeLock);
    // Null only clears the flag: the old record stays, but getTime then answers 0.
    haveTime = info != nullptr;
    if (info != nullptr)
        time = *info;
}

std::vector<std::pair<int, float>> ZvVst2Host::automations()
{
    std::lock_guard<std::mutex> lock(automationLock);
    return automated;
}
