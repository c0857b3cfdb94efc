#pragma once

// A small VST2 host over the binary interface, as Linux hosts load a plug-in: dlopen, VSTPluginMain (or main),
// the dispatcher, parameters and blocks on an audio thread of its own. Used by zv_render and the tests.
// Threads: one owner thread; process() and onAudioThread() hand their work to the host's audio thread and
// wait for it.

#include "platform/vst2/ZvVst2Abi.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ZvVst2Host
{
public:
    struct Options
    {
        std::intptr_t versionAnswer = Zv::Vst2::kVstVersion; // 0: a host the plug-in must refuse
        const char* entryName = "VSTPluginMain";
    };
    // The editor's calls to the host: begin and end of edits, window sizes.
    struct EditorCall
    {
        std::int32_t opcode;
        std::int32_t index;
        std::intptr_t value;
        bool operator==(const EditorCall&) const = default;
    };

    // Null with `error` set when the file cannot be loaded or gives no effect.
    static std::unique_ptr<ZvVst2Host> load(const std::string& path, std::string& error, Options options);
    static std::unique_ptr<ZvVst2Host> load(const std::string& path, std::string& error)
    {
        return load(path, error, Options{});
    }
    ~ZvVst2Host();

    Zv::Vst2::Effect* effect() const { return fx; }
    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f);
    // The text answer of a text opcode (name, label, display, effect name, ...), read from a 256-byte buffer.
    std::string text(std::int32_t opcode, std::int32_t index = 0);
    // The full parameter name (its properties' label), else its short name.
    std::string parameterName(std::int32_t index);
    int findParameter(const std::string& name);
    bool setParameterText(std::int32_t index, const std::string& text);

    // Sample rate, block size, arrangements for `channels`, open and resume. False when the plug-in refuses
    // the arrangement.
    bool start(float sampleRate, std::int32_t blockSize, int channels);
    // Suspend and close the effect now (the destructor does it otherwise); the module stays loaded.
    void closeEffect();

    // On the host's audio thread.
    void process(float** inputs, float** outputs, std::int32_t frames);
    void setParameterOnAudioThread(std::int32_t index, float value);
    void onAudioThread(const std::function<void()>& work);
    // On the owner thread (the host's UI side).
    void setParameter(std::int32_t index, float value) { fx->setParameter(fx, index, value); }
    float getParameter(std::int32_t index) { return fx->getParameter(fx, index); }

    std::vector<std::uint8_t> chunk();
    std::intptr_t setChunk(const void* data, std::size_t size);

    // What the host answers: the time record (null for none) and the process level.
    void setTimeInfo(const Zv::Vst2::TimeInfo* info);
    void setProcessLevel(std::intptr_t level) { processLevel.store(level); }
    // Automation calls the plug-in made (index, value).
    std::vector<std::pair<int, float>> automations();
    // The plug-in's automate and update-display calls, in order; an update display carries every parameter's
    // getParameter answer read in the call, as a host refreshing its view reads them.
    struct HostNotice
    {
        std::int32_t opcode;
        std::int32_t index;
        float value;
        std::vector<float> shown;
    };
    std::vector<HostNotice> takeHostNotices();
    // Begin edit, end edit and size-window calls the plug-in made, in order; taken and cleared.
    std::vector<EditorCall> takeEditorCalls();
    // The answer to a size-window request (1: done, 0: refused).
    void setSizeWindowAnswer(std::intptr_t answer) { sizeWindowAnswer.store(answer); }

private:
    ZvVst2Host() = default;
    static std::intptr_t callback(Zv::Vst2::Effect* effect, std::int32_t opcode, std::int32_t index,
                                  std::intptr_t value, void* ptr, float opt);
    void audioLoop();

    void* module = nullptr;
    Zv::Vst2::Effect* fx = nullptr;
    std::atomic<std::intptr_t> processLevel{Zv::Vst2::ProcessLevel::realtime};
    std::mutex timeLock;
    bool haveTime = false;
    Zv::Vst2::TimeInfo time{};
    Zv::Vst2::TimeInfo timeCopy{};
    std::mutex automationLock;
    std::vector<std::pair<int, float>> automated;
    std::vector<EditorCall> editorCalls;
    std::vector<HostNotice> hostNotices;
    std::atomic<std::intptr_t> sizeWindowAnswer{1};

    std::thread audio;
    std::mutex jobLock;
    std::condition_variable jobChanged;
    std::function<void()> job;
    bool jobDone = true;
    bool stopping = false;
};
