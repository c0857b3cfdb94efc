/*
 * Stresses the log with eight writing threads and one that keeps changing the second output, then
 * reads the log file back. A shared countdown releases the threads together, and a second one
 * tells the swapper when the writers are done. Each line carries its thread and number, so the
 * file alone shows whether lines were lost, mixed or reordered.
 */
#include "core/log/ZvDebugLog.h"
#include "tests/core/LogIntoTempFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The first lines arrive on many threads at once while another thread swaps the second output: the
// file is opened once, no line is lost or torn, and each thread's lines keep their order.
TEST(DebugLogThreads, FirstLinesFromManyThreadsOpenTheFileOnceAndStayWhole)
{
    zvtest::TempFolder temp;
    redirectLogForTesting(temp.path().c_str());

    constexpr int threadCount = 8;
    constexpr int linesPerThread = 200;
    // The extra one is the swapper. Writers spin until the count reaches 0, so none logs before
    // all nine threads are running.
    std::atomic<int> waiting { threadCount + 1 };
    std::atomic<int> writersLeft { threadCount };
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int i = 0; i < linesPerThread; ++i)
                logMessage(1, "thread %d line %d\n", t, i);
            --writersLeft;
        });

    std::FILE* outputs[2] = { std::tmpfile(), std::tmpfile() };
    ASSERT_NE(outputs[0], nullptr);
    ASSERT_NE(outputs[1], nullptr);
    std::thread swapper([&] {
        --waiting;
        for (int round = 0; writersLeft.load() > 0; ++round)
        {
            // The rounds go first, second, none, second, first, none, and then repeat.
            setLogSecondOutput(round % 3 == 2 ? nullptr : outputs[round % 2], 0);
            std::this_thread::yield();
        }
        // Detaches the temporary files before they are closed below.
        setLogSecondOutput(nullptr, 0);
    });
    for (auto& thread : threads)
        thread.join();
    swapper.join();
    std::fclose(outputs[0]);
    std::fclose(outputs[1]);

    std::ifstream in(temp.path() / "ZvShell" / "ZvShell.log");
    const std::regex line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}: thread (\d) line (\d+))");
    // The line number expected next from each thread; a gap or a swap breaks the match.
    std::vector<int> next(threadCount, 0);
    int lines = 0;
    for (std::string text; std::getline(in, text); ++lines)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        const int t = std::stoi(match[1]);
        EXPECT_EQ(std::stoi(match[2]), next[static_cast<std::size_t>(t)]++) << text;
    }
    // The total of 1600 also catches lines missing at a thread's end, which the running numbers
    // cannot show.
    EXPECT_EQ(lines, threadCount * linesPerThread);
    zvtest::LogIntoTempFolder::restore();
}
}
