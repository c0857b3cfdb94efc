// A host process that returns from main with an instance still open exits quietly: status 0, nothing on
// stderr, no hang; so does one that closes its instance from an exit handler. The host runs as a child
// process (tests/shells/vst2/ExitWithOpenInstanceHost.cpp).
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
}

TEST(ExitWithOpenInstance, TheProcessExitsQuietlyForEveryFormat)
{
    struct Case
    {
        const char* format;
        const char* module;
    };
    const Case cases[] = {
        {"vst2", ZV_GROLT_VST2_MODULE},
        {"vst3", ZV_GROLT_VST3_MODULE},
        {"vst2", ZV_GROLT_COMBINED_MODULE},
        {"vst3", ZV_GROLT_COMBINED_MODULE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " " + c.module);
        const zvtest::ChildOutcome outcome = runHost({c.format, c.module});
        ASSERT_TRUE(outcome.finished) << "the host hung at exit";
        EXPECT_TRUE(WIFEXITED(outcome.status)) << "signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0);
        EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0);
        EXPECT_EQ(outcome.errors, "");
    }
}

namespace
{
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
