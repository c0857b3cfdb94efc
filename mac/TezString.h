#pragma once

#include "mac/ZvArchiver.h"

#include <cstdint>
#include <memory>

// An archivable string, archived as the one field "fData".
//
// Threads: one thread at a time.
class TezString final : public ZvArchivable
{
public:
    // Any thread: a new empty string.
    static std::unique_ptr<TezString> create();

    // Any thread: the text, null when none is set.
    const char* get() const { return fData.get(); }
    // Any thread: replaces the text with a copy (null clears it).
    void set(const char* text);

    const char* className() const override { return "TezString"; }
    void archive(ZvArchiver& archiver) override;

private:
    std::unique_ptr<char[]> fData;
    std::uint64_t reserved = 0;
};
