// A copy of the VST3 bundle and of the VST2 module with its folder, as a copy cut short or a damaged disk leaves
// them: pictures cut short (the ones decoded ahead when a plug-in is made among them), a bad checksum, a FIFO,
// a link to /dev/zero, another format, huge dimensions, an empty file and a folder in place of images. A host
// that only scans (makes an instance, resumes and suspends it, quits) and a host that plays and opens the editor
// both end normally; each is a child process, so a crash or a hang shows as its status.
#include "tests/support/ChildProcess.h"
#include "tests/support/DamagedImageBytes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replace(const fs::path& file, const Bytes& bytes)
{
    fs::remove(file);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void cut(const fs::path& file, std::size_t length)
{
    Bytes bytes = readAll(file);
    bytes.resize(std::min(length, bytes.size()));
    replace(file, bytes);
}

// The shipped picture names this host test damages, and how.
void damage(const fs::path& resources)
{
    ASSERT_TRUE(fs::is_regular_file(resources / "UIBackground.png")) << resources;
    cut(resources / "UIBackground.png", 3000);
    cut(resources / "UIBackgroundDark.png", 3000);
    cut(resources / "knobs_alpha_128.webp", 5000);
    cut(resources / "HelpButtonOff.png", 100);
    Bytes logo = readAll(resources / "GroltLogoForDark.png");
    logo[logo.size() / 2] ^= 0x55;
    replace(resources / "GroltLogoForDark.png", logo);
    fs::remove(resources / "HelpButtonOn.png");
    ASSERT_EQ(::mkfifo((resources / "HelpButtonOn.png").c_str(), 0600), 0);
    fs::remove(resources / "GroltLogoForLight.png");
    fs::create_symlink("/dev/zero", resources / "GroltLogoForLight.png");
    replace(resources / "glass_left.png", zvtest::gifWithCodeSize(13));
    // A 30000 x 30000 header and nothing after it.
    Bytes huge = readAll(resources / "glass_middle.png");
    huge.resize(33);
    for (int i = 0; i < 2; ++i)
    {
        huge[std::size_t(16 + 4 * i)] = 0;
        huge[std::size_t(17 + 4 * i)] = 0;
        huge[std::size_t(18 + 4 * i)] = 30000 >> 8;
        huge[std::size_t(19 + 4 * i)] = 30000 & 0xff;
    }
    replace(resources / "glass_middle.png", huge);
    replace(resources / "glass_right.png", {});
    fs::remove(resources / "faderknob.png");
    fs::create_directory(resources / "faderknob.png");
}

void expectEndsNormally(const std::string& what, const zvtest::ChildOutcome& outcome)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(outcome.finished) << "the host did not end within 120 s\n" << outcome.errors;
    EXPECT_TRUE(WIFEXITED(outcome.status))
        << "signal " << (WIFSIGNALED(outcome.status) ? WTERMSIG(outcome.status) : 0) << "\n" << outcome.errors;
    EXPECT_EQ(WIFEXITED(outcome.status) ? WEXITSTATUS(outcome.status) : -1, 0) << outcome.errors;
}

void runHosts(const std::string& format, const std::string& module)
{
    // Opened and left open at exit, as a scanner does.
    const std::vector<std::string> scan = format == "vst3" ? std::vector<std::string>{module, "vst3-entry", "vst3-open"}
                                                             : std::vector<std::string>{module, "vst2-open"};
    expectEndsNormally(format + " scan", zvtest::runChild(ZV_EXIT_HOST, scan));
    expectEndsNormally(format + " play and open",
                       zvtest::runChild(ZV_STRICT_X_HOST, {format, module, "2", "polite", "play"}));
}
}

TEST(DamagedResources, HostsThatScanOrPlayAndOpenTheEditorEndNormally)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    zvtest::TempFolder folder;

    const fs::path bundle(ZV_GROLT_VST3_BUNDLE);
    const fs::path bundleCopy = folder.path() / bundle.filename();
    fs::copy(bundle, bundleCopy, fs::copy_options::recursive);
    damage(bundleCopy / "Contents" / "Resources");
    const std::string stem = bundle.stem().string();
    runHosts("vst3", (bundleCopy / "Contents" / "x86_64-linux" / (stem + ".so")).string());

    const fs::path module(ZV_GROLT_VST2_MODULE);
    const fs::path moduleCopy = folder.path() / module.filename();
    const fs::path resources = module.parent_path() / (module.stem().string() + ".resources");
    fs::copy(module, moduleCopy);
    fs::copy(resources, folder.path() / resources.filename(), fs::copy_options::recursive);
    damage(folder.path() / resources.filename());
    runHosts("vst2", moduleCopy.string());
}
