/*
 * Drives the debug log through its calls and compares what lands on disk with text whose
 * timestamps are replaced by <T>. The fixture points the log at a folder of its own before a test
 * and undoes the second output, the threshold and the redirection afterwards; the size cap is not
 * among them, so a test that changes it in this process puts it back itself. Later tests also run
 * ZvLogWriter children on the same folder, sort the resulting lines by tag with linesOf, and check
 * that the numbers of a run have no gaps.
 */
#include "core/log/ZvDebugLog.h"
#include "tests/core/LogIntoTempFolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DescriptorsUsedUp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <numeric>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Matches 28 characters, as in "2024-01-31 12:00:00.000042: ". The fraction must have exactly six
// digits, so a small one has to be padded with zeros.
const std::string prefixPattern = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}: )";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes log text comparable by turning each timestamp at the start of a line into <T>. The newline
// before it is captured and put back through $1, so line breaks survive. Text without a timestamp
// stays as it is, which is how continued lines and lines from an earlier run are told apart from
// new ones.
std::string withoutPrefixes(const std::string& text)
{
    return std::regex_replace(text, std::regex("(^|\n)" + prefixPattern), "$1<T>");
}

// Uses lstat, so a symbolic link reports its own mode and not that of its target. If the path is
// missing the check fails without stopping the test, and the zeroed struct makes the result 0.
unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Each test logs into a fresh state folder with the threshold at its default.
class DebugLog : public testing::Test
{
protected:
    // The folder "state" does not exist yet at this point; only its temporary parent does. Tests
    // rely on that to see whether the log creates anything.
    void SetUp() override { redirectLogForTesting(state().c_str()); }
    void TearDown() override
    {
        // The second output belongs to the test that opened it, so the log must let go of it
        // before the next test starts.
        setLogSecondOutput(nullptr, 0);
        setLogLevelThresholdForTesting(1);
        zvtest::LogIntoTempFolder::restore();
    }

    fs::path state() const { return temp.path() / "state"; }
    fs::path logFolder() const { return state() / "ZvShell"; }
    fs::path logPath() const { return logFolder() / "ZvShell.log"; }

    zvtest::TempFolder temp;
};

TEST_F(DebugLog, LevelLowByteDecidesAgainstThresholdAndNothingIsCreatedForSkippedLines)
{
    // Both levels are above the default threshold of 1, and they come before anything that passes,
    // so a folder or file found afterwards could only come from a skipped line.
    logMessage(4, "trace %d\n", 4);
    logMessage(2, "two\n");
    EXPECT_FALSE(fs::exists(state())) << "a line that does not pass must not create the folder or the file";

    struct Case
    {
        int level;
        bool written;
    };
    // Only the low byte is compared with the threshold. 257 is 0x101, low byte 1, so it passes;
    // 0x104 has low byte 4 and is skipped; -255 is 0xFFFFFF01 as a 32-bit pattern, low byte 1, so
    // it passes although it is negative.
    const Case cases[] = { { 0, true }, { 1, true }, { 2, false }, { 3, false }, { 4, false },
                           { 257, true }, { 0x104, false }, { -255, true } };
    std::string expected;
    for (const Case& c : cases)
    {
        logMessage(c.level, "level %d\n", c.level);
        if (c.written)
            expected += "<T>level " + std::to_string(c.level) + "\n";
    }
    EXPECT_EQ(withoutPrefixes(readFile(logPath())), expected);
}

TEST_F(DebugLog, FirstLineCreatesPrivateFileInPrivateFolders)
{
    // Neither "a" nor "b" exists, so the log has to create several levels by itself. The checks
    // cover the base folder as well as the log's own folder below it.
    const fs::path nested = temp.path() / "a" / "b";
    redirectLogForTesting(nested.c_str());
    logMessage(1, "hello %s\n", "world");

    const fs::path file = nested / "ZvShell" / "ZvShell.log";
    EXPECT_EQ(modeOf(nested / "ZvShell"), 0700u);
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    // regex_match has to cover the whole file, so extra text before or after the one line would
    // fail too.
    EXPECT_TRUE(std::regex_match(readFile(file), std::regex(prefixPattern + "hello world\n")));
}

TEST_F(DebugLog, EarlierFileIsKeptAndMadePrivate)
{
    fs::create_directories(logFolder());
    // create_directories leaves the mode to the umask. Setting 0700 here means the file, given
    // mode 0604 below, is the part whose permissions the log has to tighten.
    fs::permissions(logFolder(), fs::perms::owner_all);
    std::ofstream(logPath()) << "old run\nold run\n";
    fs::permissions(logPath(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    logMessage(1, "new run\n");
    logMessage(1, "second\n");
    // The old lines carry no timestamp and so stay without <T>. That shows they were kept as they
    // were and that the new lines were appended after them.
    EXPECT_EQ(withoutPrefixes(readFile(logPath())), "old run\nold run\n<T>new run\n<T>second\n");
    EXPECT_EQ(modeOf(logPath()), 0600u);
}

// Runs the log without a folder override, so that XDG_STATE_HOME and HOME decide. An absolute
// XDG_STATE_HOME is used as the base; unset, empty and relative values all lead to .local/state
// below HOME.
TEST_F(DebugLog, FolderComesFromTheEnvironment)
{
    struct Case
    {
        const char* name;
        const char* xdg;           // nullptr: unset; "@": the temp folder's "xdg"
        const char* expectedBase;  // below the temp folder
    };
    const Case cases[] = {
        { "absolute XDG_STATE_HOME", "@", "xdg" },
        { "unset XDG_STATE_HOME", nullptr, "home/.local/state" },
        { "empty XDG_STATE_HOME", "", "home/.local/state" },
        { "relative XDG_STATE_HOME is ignored", "relative/state", "home/.local/state" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        zvtest::TempFolder root;
        std::string xdg = c.xdg == nullptr ? "" : c.xdg;
        if (xdg == "@")
            xdg = (root.path() / "xdg").string();
        // Both variables have to be in place before the override is dropped and the first line is
        // logged, since that line opens the file. They are scoped to one case, so the next one
        // starts from the process's own environment.
        zvtest::ScopedEnv home("HOME", (root.path() / "home").c_str());
        zvtest::ScopedEnv state("XDG_STATE_HOME", c.xdg == nullptr ? nullptr : xdg.c_str());
        redirectLogForTesting(nullptr);
        logMessage(1, "%s\n", c.name);

        const fs::path file = root.path() / c.expectedBase / "ZvShell" / "ZvShell.log";
        EXPECT_EQ(withoutPrefixes(readFile(file)), std::string("<T>") + c.name + "\n");
        EXPECT_FALSE(fs::exists("relative")) << "nothing may land in the current folder";
        // Points the log back at the fixture's folder while this case's folder still exists. The
        // local variable named state hides the fixture's method, hence this->.
        redirectLogForTesting(this->state().c_str());
    }
}

// Plants an obstacle where the log wants its folder or file, then logs two lines. The log has to
// report one failed open, leave the target's content alone and still serve the second output.
TEST_F(DebugLog, PlantedLinksAndForeignFoldersAreRefusedOnceWithoutTouchingTheirTargets)
{
    struct Case
    {
        const char* name;
        // Gets the log's own folder, not yet created, and the file that must stay unchanged. An
        // ASSERT inside such a function leaves only that function, not the test.
        void (*plant)(const fs::path& folder, const fs::path& target);
        bool needsRoot;
    };
    const Case cases[] = {
        { "symlink at the file", [](const fs::path& folder, const fs::path& target) {
              fs::create_directories(folder);
              fs::create_symlink(target, folder / "ZvShell.log");
          }, false },
        { "hard link at the file", [](const fs::path& folder, const fs::path& target) {
              fs::create_directories(folder);
              fs::create_hard_link(target, folder / "ZvShell.log");
          }, false },
        { "symlinked folder", [](const fs::path& folder, const fs::path& target) {
              fs::create_directories(folder.parent_path());
              fs::create_directory_symlink(target.parent_path(), folder);
          }, false },
        { "folder of another user", [](const fs::path& folder, const fs::path&) {
              fs::create_directories(folder);
              ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
          }, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Giving a folder to another user takes root. The case is passed over with continue, so
        // the rest of the table still runs for an ordinary user.
        if (c.needsRoot && geteuid() != 0)
            continue;
        zvtest::TempFolder root;
        // The target has the log's own file name on purpose: in the symlinked folder case,
        // following the link to "victim" would lead straight to this file.
        const fs::path target = root.path() / "victim" / "ZvShell.log";
        fs::create_directories(target.parent_path());
        std::ofstream(target) << "keep me\n";
        const fs::path base = root.path() / "state";
        c.plant(base / "ZvShell", target);
        redirectLogForTesting(base.c_str());

        std::FILE* second = std::tmpfile();
        ASSERT_NE(second, nullptr);
        setLogSecondOutput(second, 0);
        testing::internal::CaptureStderr();
        logMessage(1, "first\n");
        logMessage(1, "second\n");
        const std::string errors = testing::internal::GetCapturedStderr();
        setLogSecondOutput(nullptr, 0);

        EXPECT_EQ(readFile(target), "keep me\n");
        EXPECT_EQ(errors.rfind("Opening Log File: ", 0), 0u) << errors;
        // The search starts at position 1 to step over the message expected at position 0. Two
        // lines were logged, so a second message would mean that the open was tried again for the
        // second line.
        EXPECT_EQ(errors.find("Opening Log File", 1), std::string::npos) << "one open attempt only: " << errors;

        std::rewind(second);
        std::string written(256, '\0');
        written.resize(std::fread(written.data(), 1, written.size(), second));
        std::fclose(second);
        EXPECT_EQ(withoutPrefixes(written), "<T>first\n<T>second\n") << "the second output still gets every line";
        redirectLogForTesting(state().c_str());
    }
}

TEST_F(DebugLog, PrefixHasSixDigitMicrosecondsAndContinuedLinesHaveNone)
{
    for (int i = 0; i < 20; ++i)
        logMessage(1, "line %d\n", i);
    // Continuations nest. After the inner end the outer one is still open, so "c" also gets no
    // timestamp and the three calls join into the line "abc". Only after the outer end does
    // "after" get a timestamp again.
    beginLogContinuation();
    logMessage(1, "a");
    beginLogContinuation();
    logMessage(1, "b");
    endLogContinuation();
    logMessage(1, "c\n");
    endLogContinuation();
    logMessage(1, "after\n");

    std::istringstream lines(readFile(logPath()));
    std::string line;
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_TRUE(std::regex_match(line, std::regex(prefixPattern + "line " + std::to_string(i)))) << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "abc");
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_TRUE(std::regex_match(line, std::regex(prefixPattern + "after"))) << line;
}

TEST_F(DebugLog, PacketDumpsInRowsOfSixteenOnlyAboveTheDefaultThreshold)
{
    unsigned char payload[20];
    // The largest value is 19 * 13 = 247, or f7, so nothing wraps. The second row starts with byte
    // 16, which is 16 * 13 = 208, or d0.
    for (int i = 0; i < 20; ++i)
        payload[i] = static_cast<unsigned char>(i * 13);

    logPacket(payload, sizeof payload);
    EXPECT_FALSE(fs::exists(logPath())) << "dumps are level 3";

    setLogLevelThresholdForTesting(3);
    logPacket(payload, sizeof payload);
    // The rows are continued lines without a timestamp and end in a space, also the short one. The
    // dump closes with an empty line that has a timestamp of its own.
    EXPECT_EQ(withoutPrefixes(readFile(logPath())),
              "<T>Packet Len: 20\n"
              "0000: 00 0d 1a 27 34 41 4e 5b 68 75 82 8f 9c a9 b6 c3 \n"
              "0010: d0 dd ea f7 \n"
              "<T>\n");
}

TEST_F(DebugLog, SecondOutputTakesLinesWhoseLevelSharesABitWithItsMask)
{
    struct Case
    {
        std::uint32_t mask;
        int level;
        bool written;
    };
    // A mask of 0 takes whatever passes the threshold; any other mask needs a bit in common with
    // the full level, not just its low byte. So 257 (0x101) goes out under 0x100 but not under
    // 0x200. Level 4 shares its bit with mask 4 and is still dropped, because the threshold of 1
    // is applied as well.
    const Case cases[] = { { 0, 1, true }, { 0, 0, true }, { 1, 1, true }, { 2, 1, false }, { 0x100, 257, true },
                           { 0x200, 257, false }, { 0, 4, false }, { 4, 4, false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " level " << c.level);
        std::FILE* second = std::tmpfile();
        ASSERT_NE(second, nullptr);
        setLogSecondOutput(second, c.mask);
        logMessage(c.level, "x%d\n", c.level);
        beginLogContinuation();
        logMessage(c.level, "y\n");
        endLogContinuation();
        // The stream is taken away from the log before it is read and closed, so that no later
        // line is written to a closed FILE.
        setLogSecondOutput(nullptr, 0);

        std::rewind(second);
        std::string written(256, '\0');
        written.resize(std::fread(written.data(), 1, written.size(), second));
        std::fclose(second);
        EXPECT_EQ(withoutPrefixes(written), c.written ? "<T>x" + std::to_string(c.level) + "\ny\n" : "");
    }
}

TEST_F(DebugLog, TheFileTurnsOverAtItsCapAndOneOlderFileIsKept)
{
    constexpr std::size_t cap = 4096;
    // The setter returns the cap it replaces. It is put back right after the flood, ahead of the
    // checks, because a failing ASSERT would leave the test early.
    const std::size_t previousCap = setLogSizeCapForTesting(cap);
    // A link planted at the older file's name is replaced, its target left alone.
    const fs::path target = temp.path() / "victim";
    std::ofstream(target) << "keep me\n";
    logMessage(1, "first\n");
    // The link can only be planted after the first line, which creates the folder it goes into.
    fs::create_symlink(target, logFolder() / "ZvShell.log.1");

    constexpr int lines = 2000;
    for (int i = 0; i < lines; ++i)
        logMessage(1, "line %05d of a flood that would fill the disk\n", i);
    setLogSizeCapForTesting(previousCap);

    const fs::path older = logFolder() / "ZvShell.log.1";
    // The sum, 75 bytes, is one whole line of the flood: 28 for the timestamp and 47 for the text
    // with its newline. A file turns over once it has reached the cap, so it may exceed it by one
    // line: 55 lines make 4125 bytes, the first multiple of 75 above 4096.
    const std::size_t longest = 27 + 48;
    EXPECT_EQ(readFile(target), "keep me\n");
    // symlink_status does not follow links, so a planted link still in place would fail here even
    // though its target is a regular file.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(older)));
    EXPECT_LE(fs::file_size(logPath()), cap + longest);
    EXPECT_GE(fs::file_size(older), cap);
    EXPECT_LE(fs::file_size(older), cap + longest);
    EXPECT_EQ(modeOf(older), 0600u);
    EXPECT_EQ(modeOf(logPath()), 0600u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(logFolder()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 2u);

    // The two files hold the latest lines, the older one those just before.
    const std::string text = withoutPrefixes(readFile(older) + readFile(logPath()));
    char last[64];
    std::snprintf(last, sizeof last, "<T>line %05d of a flood that would fill the disk\n", lines - 1);
    ASSERT_GE(text.size(), std::strlen(last));
    EXPECT_EQ(text.substr(text.size() - std::strlen(last)), last);
    std::istringstream in(text);
    int expected = -1;
    for (std::string line; std::getline(in, line);)
    {
        // After "<T>line ", which is 8 characters, come the five digits. The line "<T>first" would
        // leave an empty string, and stoi would throw, so this also relies on that line having
        // been turned out long before.
        const int number = std::stoi(line.substr(8, 5));
        if (expected >= 0)
        {
            EXPECT_EQ(number, expected) << line;
        }
        expected = number + 1;
    }
}

// In the file, equal lines in a row are held back and counted, and the count is written when a
// different line, a continuation or the closing of the file ends the row. Of 1000 equal lines one
// is written and 999 are counted; of two, the count reads "once more".
TEST_F(DebugLog, ALineRepeatedAtOnceIsWrittenOnceWithItsCount)
{
    std::FILE* second = std::tmpfile();
    ASSERT_NE(second, nullptr);
    setLogSecondOutput(second, 0);
    for (int i = 0; i < 1000; ++i)
        logMessage(1, "state refused (%s)\n", "damaged");
    logMessage(1, "other\n");
    logMessage(1, "other %d\n", 2);
    for (int i = 0; i < 3; ++i)
        logMessage(1, "other %d\n", 2);
    // Continued lines are written each time.
    beginLogContinuation();
    logMessage(1, "row\n");
    logMessage(1, "row\n");
    endLogContinuation();
    for (int i = 0; i < 2; ++i)
        logMessage(1, "last\n");
    setLogSecondOutput(nullptr, 0);
    // Closing the file writes the count still owed.
    redirectLogForTesting(state().c_str());

    EXPECT_EQ(withoutPrefixes(readFile(logPath())),
              "<T>state refused (damaged)\n<T>(the line before repeated 999 more times)\n"
              "<T>other\n<T>other 2\n<T>(the line before repeated 3 more times)\n"
              "row\nrow\n"
              "<T>last\n<T>(the line before repeated once more)\n");
    std::rewind(second);
    std::string all;
    // The character is kept in an int so that EOF stays distinct from every byte value.
    for (int c = std::fgetc(second); c != EOF; c = std::fgetc(second))
        all += char(c);
    std::fclose(second);
    // The sum is 1000 refusals, one "other", four "other 2", two "row" and two "last". The count
    // lines are not in it, since this output gets the repeats themselves.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1000 + 1 + 4 + 2 + 2) << "the second output gets every line";
}

TEST_F(DebugLog, AnOpenRefusedForWantOfADescriptorIsTriedAgainLater)
{
    // Capturing needs descriptors of its own, so it starts before they are used up and is read
    // after the inner scope has given them back.
    testing::internal::CaptureStderr();
    {
        zvtest::DescriptorsUsedUp used;
        logMessage(1, "lost\n");
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Too many open files"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(logPath()));
    // Tried again at most once a second: lines until one finds the file open, with a long limit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(logPath()) && std::chrono::steady_clock::now() < until)
    {
        logMessage(1, "later\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    logMessage(1, "written\n");
    const std::string text = withoutPrefixes(readFile(logPath()));
    // The file begins with "later", so the line logged while no descriptor was free is gone for
    // good and was not saved up for the next open.
    EXPECT_EQ(text.rfind("<T>later\n", 0), 0u) << text;
    EXPECT_NE(text.find("<T>written\n"), std::string::npos) << text;
}

// Other processes of the user writing the same log (tests/core/log/ZvLogWriter.cpp).
struct WriterRun
{
    std::string tag;
    int lines;
};

// Runs one writer to its end and blocks meanwhile. The arguments are positional and must keep the
// order that ZvLogWriter reads from argv: a cap of "0" selects the default, and "-" as the FIFO
// stem skips both meetings.
zvtest::ChildOutcome runWriter(const fs::path& state, const WriterRun& run, std::size_t cap, const std::string& fifo,
                               const char* side)
{
    return zvtest::runChild(ZV_LOG_WRITER,
                            { state.string(), run.tag, std::to_string(run.lines), std::to_string(cap), fifo, side });
}

// The exit code means something only after a normal exit, so WIFEXITED is asked first. The writer
// returns 1 when a meeting fails and 2 on a wrong argument count, and its error output is shown
// with the failure.
void expectEndedWell(const zvtest::ChildOutcome& outcome)
{
    EXPECT_TRUE(outcome.finished) << outcome.errors;
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.errors;
}

// Two writers at once, met through FIFOs so that their runs overlap and their last lines follow both runs.
void runTwoWritersAtOnce(const fs::path& state, const WriterRun (&runs)[2], std::size_t cap, const fs::path& fifo)
{
    for (const char* which : { ".1", ".2" })
        ASSERT_EQ(mkfifo((fifo.string() + which).c_str(), 0600), 0);
    zvtest::ChildOutcome outcomes[2];
    // runChild blocks, so one of the two runs needs a thread of its own. The sides must differ:
    // opening a FIFO waits for the other end, and two writers on the same side would wait for each
    // other without end. Each thread fills its own outcome, read only after the join.
    std::thread second([&] { outcomes[1] = runWriter(state, runs[1], cap, fifo.string(), "r"); });
    outcomes[0] = runWriter(state, runs[0], cap, fifo.string(), "w");
    second.join();
    expectEndedWell(outcomes[0]);
    expectEndedWell(outcomes[1]);
}

// Each tag's numbered lines in the text, its "starts" and "ends" lines, and every line that is neither.
struct Lines
{
    std::map<std::string, std::vector<int>> numbers;
    // Marks are joined in file order, so a complete run reads "starts;ends;".
    std::map<std::string, std::string> marks;
    std::vector<std::string> other;
};

// Needs text with its timestamps still in place, because both patterns begin with one. regex_match
// must cover the whole line, so a line cut short or run into another one matches neither pattern
// and ends up in other.
Lines linesOf(const std::string& text)
{
    const std::regex numbered(prefixPattern + R"((\w+) line (\d{6}) of a run of lines from one process)");
    const std::regex mark(prefixPattern + R"((\w+) (starts|ends))");
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        std::smatch match;
        if (std::regex_match(line, match, numbered))
            lines.numbers[match[1]].push_back(std::stoi(match[2]));
        else if (std::regex_match(line, match, mark))
            lines.marks[match[1]] += std::string(match[2]) + ";";
        else
            lines.other.push_back(line);
    }
    return lines;
}

TEST_F(DebugLog, TwoProcessesLoggingAtOnceKeepEveryLineOfEachAndWhatWasThere)
{
    fs::create_directories(logFolder());
    fs::permissions(logFolder(), fs::perms::owner_all);
    std::ofstream(logPath()) << "an earlier process\n";
    fs::permissions(logPath(), fs::perms::owner_read | fs::perms::owner_write);

    // Only ZvShell.log is read afterwards, so the default cap must hold both runs: 3000 lines of
    // 81 bytes and 3000 of 82 come to 489000 bytes.
    const WriterRun runs[2] = { { "first", 3000 }, { "second", 3000 } };
    runTwoWritersAtOnce(state(), runs, 0, temp.path() / "meet");

    const std::string text = readFile(logPath());
    EXPECT_EQ(text.rfind("an earlier process\n", 0), 0u) << text.substr(0, 200);
    const Lines lines = linesOf(text);
    // The earlier line has no timestamp and is therefore the one entry expected in other.
    EXPECT_EQ(lines.other, std::vector<std::string> { "an earlier process" }) << "every line whole";
    for (const WriterRun& run : runs)
    {
        SCOPED_TRACE(run.tag);
        EXPECT_EQ(lines.marks.count(run.tag) != 0 ? lines.marks.at(run.tag) : "", "starts;ends;");
        // The two runs may interleave freely, but within one tag the numbers must be 0 to 2999 in
        // order, none missing or doubled.
        std::vector<int> expected(static_cast<std::size_t>(run.lines));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(lines.numbers.count(run.tag) != 0 ? lines.numbers.at(run.tag) : std::vector<int> {}, expected);
    }
}

TEST_F(DebugLog, TwoProcessesTurningTheFileOverHoldItsCapAndKeepTheirLatestLines)
{
    constexpr std::size_t cap = 8192;
    const WriterRun runs[2] = { { "first", 3000 }, { "second", 3000 } };
    runTwoWritersAtOnce(state(), runs, cap, temp.path() / "meet");

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(logFolder()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string> { "ZvShell.log", "ZvShell.log.1" }));
    // Past the cap by at most the line each process had under way.
    const std::size_t longest = 27 + 60;
    const fs::path older = logFolder() / "ZvShell.log.1";
    EXPECT_LE(fs::file_size(logPath()), cap + 2 * longest);
    EXPECT_GE(fs::file_size(older), cap);
    EXPECT_LE(fs::file_size(older), cap + 2 * longest);

    // The two files hold the latest lines: both processes' last ones, after the latest of each run without a
    // gap (the run that ended first may have been turned out whole).
    Lines lines = linesOf(readFile(older) + readFile(logPath()));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(lines.other.empty()) << lines.other.front();
    EXPECT_FALSE(lines.numbers.empty());
    for (const WriterRun& run : runs)
    {
        SCOPED_TRACE(run.tag);
        // Only "ends;" is looked for, since "starts" is usually turned out long before. The second
        // meeting puts both last lines after both runs, where the small cap cannot push them out.
        EXPECT_NE(lines.marks[run.tag].find("ends;"), std::string::npos);
        if (lines.numbers.count(run.tag) == 0)
            continue;
        const std::vector<int>& numbers = lines.numbers.at(run.tag);
        EXPECT_EQ(numbers.back(), run.lines - 1);
        for (std::size_t i = 1; i < numbers.size(); ++i)
            ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "a gap in the kept lines";
    }
}

// This process has the log open while something else changes what the name refers to. Its next
// lines must go to the file now at that name and not into the one it opened earlier.
TEST_F(DebugLog, AProcessWhoseFileWasTurnedOverOrRemovedWritesTheFileNowAtTheName)
{
    struct Case
    {
        const char* name;
        void (*act)(const fs::path& state);
    };
    const Case cases[] = {
        { "turned over by a busy process", [](const fs::path& state) {
              // 400 lines of 80 bytes are 32000 bytes against a cap of 4096, so the file turns
              // over several times and the one opened here is no longer at either name. The cap
              // applies to the child only.
              expectEndedWell(runWriter(state, { "busy", 400 }, 4096, "-", "-"));
          } },
        { "removed", [](const fs::path& state) { fs::remove(state / "ZvShell" / "ZvShell.log"); } },
        { "replaced by another file", [](const fs::path& state) {
              const fs::path log = state / "ZvShell" / "ZvShell.log";
              const fs::path other = state / "ZvShell" / "other";
              std::ofstream(other) << "another file\n";
              fs::permissions(other, fs::perms::owner_read | fs::perms::owner_write);
              fs::rename(other, log);
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(state());
        redirectLogForTesting(state().c_str());
        // Opens the file in this process before the name is changed; without it the case would
        // only test a first open.
        logMessage(1, "quiet starts\n");
        c.act(state());
        for (int i = 0; i < 100; ++i)
            logMessage(1, "quiet line %06d of a run of lines from one process\n", i);

        // Only the file at the name is read, so each of the 100 lines must have gone there,
        // beginning with the very first one after the change.
        const Lines lines = linesOf(readFile(logPath()));
        std::vector<int> expected(100);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(lines.numbers.count("quiet") != 0 ? lines.numbers.at("quiet") : std::vector<int> {}, expected);
    }
}
}
