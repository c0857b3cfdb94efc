// A host process exits quietly (status 0, nothing on stderr, no hang) in whatever order it ends: with
// instances still open, closed, the module unloaded or not; so does one that closes its instance from an exit
// handler. The host runs as a child process (tests/shells/vst2/ExitWithOpenInstanceHost.cpp).
#include "presets/record/ZvGenericPreset.h"
#include "presets/record/ZvGenericPresetStream.h"
#include "shells/common/ZvVst2Chunk.h"
#include "tests/shells/vst2/GroltReference.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
zvtest::ChildOutcome runHost(const std::vector<std::string>& arguments, std::vector<std::string> variables = {})
{
    // The host leaves its instance open on purpose: a leak checker at its exit would report just that.
    variables.emplace_back("LSAN_OPTIONS=detect_leaks=0");
    for (char** v = environ; *v != nullptr; ++v)
        if (std::strncmp(*v, "LSAN_OPTIONS=", 13) != 0)
            variables.emplace_back(*v);
    std::vector<char*> environment;
    for (std::string& v : variables)
        environment.push_back(v.data());
    environment.push_back(nullptr);
    return zvtest::runChild(ZV_EXIT_HOST, arguments, environment.data(), 60000);
}

// What the sound library prints when the machine has no MIDI sequencer is not ours.
std::string withoutSequencerNotices(const std::string& errors)
{
    std::istringstream lines(errors);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ALSA lib ", 0) != 0)
            kept += line + "\n";
    return kept;
}
}

// Every order in which a scanner or a host ends: the process exits with status 0 and writes nothing to stderr,
// whether it closed its instances or not, left through the module's exit and dlclose or not (an unload with
// instances open too), returned from main, called exit on another thread or quick_exit; the message thread
// started and stopped again before (a scan that opens the plug-in twice), or never started.
TEST(ExitWithOpenInstance, EveryExitOrderEndsQuietly)
{
    struct Case
    {
        const char* module;
        std::vector<std::string> steps;
    };
    const std::vector<std::string> vst2Orders[] = {
        {"vst2-open"},
        {"vst2-open", "vst2-close", "vst2-open"},
        {"vst2-open", "vst2-close", "vst2-open", "vst2-close"},
        {"vst2-open", "vst2-open", "vst2-close"},
        {"vst2-open", "vst2-close", "dlclose"},
        {"vst2-open", "dlclose"},
        {"vst2-open", "vst2-close", "vst2-open", "dlclose"},
        {"vst2-open", "vst2-close", "vst2-open", "exit-from-thread"},
        {"vst2-open", "vst2-close", "vst2-open", "quick-exit"},
        {"dlclose"},
    };
    const std::vector<std::string> vst3Orders[] = {
        {"vst3-entry", "vst3-open"},
        {"vst3-entry", "vst3-open", "vst3-close", "vst3-open"},
        {"vst3-entry", "vst3-open", "vst3-close"},
        {"vst3-entry", "vst3-open", "vst3-close", "vst3-exit", "dlclose"},
        {"vst3-entry", "vst3-open", "dlclose"},
        {"vst3-entry", "vst3-open", "vst3-open", "vst3-close", "vst3-exit"},
        {"vst3-entry", "vst3-open", "vst3-close", "vst3-exit", "vst3-entry", "vst3-open", "vst3-close", "vst3-exit",
         "dlclose"},
        {"vst3-entry", "vst3-open", "vst3-close", "vst3-open", "exit-from-thread"},
        {"vst3-entry", "vst3-exit", "dlclose"},
    };
    const std::vector<std::string> aaxOrders[] = {
        {"aax-start", "aax-open"},
        {"aax-start", "aax-open", "aax-close", "aax-open"},
        {"aax-start", "aax-open", "aax-close", "aax-shutdown", "dlclose"},
        {"aax-start", "aax-open", "dlclose"},
        {"aax-start", "aax-open", "aax-open", "aax-close", "exit-from-thread"},
        {"vst2-open", "vst2-close", "vst3-entry", "vst3-open", "aax-start", "aax-open", "vst2-open"},
    };
    std::vector<Case> cases;
    for (const char* module : {ZV_GROLT_VST2_MODULE, ZV_GROLT_COMBINED_MODULE})
        for (const auto& steps : vst2Orders)
            cases.push_back({module, steps});
    for (const char* module : {ZV_GROLT_VST3_MODULE, ZV_GROLT_COMBINED_MODULE})
        for (const auto& steps : vst3Orders)
            cases.push_back({module, steps});
    for (const auto& steps : aaxOrders)
        cases.push_back({ZV_GROLT_COMBINED_MODULE, steps});
    for (const Case& c : cases)
    {
        std::string trace = c.module;
        std::vector<std::string> arguments{c.module};
        for (const std::string& step : c.steps)
        {
            trace += " " + step;
            arguments.push_back(step);
        }
        SCOPED_TRACE(trace);
        // Freed memory is overwritten, so a use after free shows without a sanitizer too.
        const zvtest::ChildOutcome outcome = runHost(arguments, {"MALLOC_PERTURB_=165"});
        ASSERT_TRUE(outcome.finished) << "the host hung at exit";
        EXPECT_TRUE(WIFEXITED(outcome.status))
            << "signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0);
        EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0);
        EXPECT_EQ(withoutSequencerNotices(outcome.errors), "");
    }
}

namespace
{
// A VST2 chunk whose preset record assigns a MIDI controller to the gain.
std::vector<std::uint8_t> chunkWithAMidiAssignment()
{
    zvtest::GroltReference reference(2, 48000.0);
    ZvGenericPreset record = reference.plugIn->getCurrentPreset(1);
    record.getPayload()["j_parameterMap"] = {
        {"gain", {{"source_type", "MIDI"}, {"fields", {{"Port", ""}, {"Channel", -1}, {"Type", 2}, {"Index", 7}}}}}};
    ::MemoryStream bytes(1024);
    EXPECT_TRUE(record.writeToStream(bytes));
    std::vector<std::uint8_t> chunk;
    EXPECT_TRUE(ZvVst2Chunk::write(chunk, {}, {}, bytes.getBuffer(), bytes.length()));
    return chunk;
}
}

// The host's exit handler, registered after the module was loaded, closes an instance whose state holds a MIDI
// assignment: nothing the module owns is gone by then.
TEST(ExitWithOpenInstance, AnExitHandlerClosesAnInstanceHoldingAMidiAssignment)
{
    const std::vector<std::uint8_t> chunk = chunkWithAMidiAssignment();
    char chunkPath[] = "/tmp/zv-exit-chunk-XXXXXX";
    const int chunkFile = mkstemp(chunkPath);
    ASSERT_GE(chunkFile, 0);
    ASSERT_EQ(write(chunkFile, chunk.data(), chunk.size()), ssize_t(chunk.size()));
    close(chunkFile);
    for (const char* module : {ZV_GROLT_VST2_MODULE, ZV_GROLT_COMBINED_MODULE})
    {
        SCOPED_TRACE(module);
        // Freed memory is overwritten, so a use after free shows without a sanitizer too.
        const zvtest::ChildOutcome outcome = runHost({"vst2-close-at-exit", module, chunkPath}, {"MALLOC_PERTURB_=165"});
        ASSERT_TRUE(outcome.finished) << "the host hung at exit";
        EXPECT_TRUE(WIFEXITED(outcome.status))
            << "signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0);
        EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0);
        EXPECT_EQ(withoutSequencerNotices(outcome.errors), "");
    }
    std::remove(chunkPath);
}

// What the module does once per load stays once: the exit handlers it registers (its own and its static objects'
// destructors) do not grow with the instances a host opens and closes one after another.
TEST(ExitWithOpenInstance, ExitHandlersDoNotGrowWithInstanceLifetimes)
{
    struct Case
    {
        const char* module;
        std::vector<std::string> start;
        const char* lifetime[2];
    };
    const Case cases[] = {
        {ZV_GROLT_VST2_MODULE, {}, {"vst2-open", "vst2-close"}},
        {ZV_GROLT_COMBINED_MODULE, {}, {"vst2-open", "vst2-close"}},
        {ZV_GROLT_VST3_MODULE, {"vst3-entry"}, {"vst3-open", "vst3-close"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.module) + " " + c.lifetime[0]);
        // Two lifetimes make the module's first-use objects; twelve more register at most what the toolkit makes
        // on a first use that comes late (its thread holder, after some time), never one a lifetime.
        std::vector<std::string> arguments{c.module};
        arguments.insert(arguments.end(), c.start.begin(), c.start.end());
        for (int lifetimes : {2, 12})
        {
            for (int i = 0; i < lifetimes; ++i)
                arguments.insert(arguments.end(), {c.lifetime[0], c.lifetime[1]});
            arguments.push_back("exit-handlers");
        }
        const zvtest::ChildOutcome outcome = runHost(arguments);
        ASSERT_TRUE(outcome.finished) << "the host hung";
        EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0) << outcome.errors;
        std::vector<int> counts;
        std::istringstream lines(outcome.errors);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("exit handlers ", 0) == 0)
                counts.push_back(std::stoi(line.substr(14)));
        ASSERT_EQ(counts.size(), 2u) << outcome.errors;
        EXPECT_GT(counts[0], 0) << "the host counted none: its __cxa_atexit is not the one the module calls";
        EXPECT_LE(counts[1] - counts[0], 2) << counts[0] << " after two lifetimes, " << counts[1] << " after 14";
    }
}
