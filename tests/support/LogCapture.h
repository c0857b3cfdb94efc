#pragma once

// The debug log's lines written while a capture lives: its second output, into memory (no descriptor needed, so
// it also records what is logged while the process has none left). Header only.

#include "core/log/ZvDebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zvtest
{
class LogCapture
{
public:
    LogCapture() : stream(open_memstream(&buffer, &size)) { setLogSecondOutput(stream, 0); }
    ~LogCapture()
    {
        setLogSecondOutput(nullptr, 0);
        if (stream != nullptr)
            std::fclose(stream);
        std::free(buffer);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text()
    {
        if (stream == nullptr)
            return {};
        std::fflush(stream);
        return {buffer, size};
    }

private:
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = nullptr;
};
}
