#pragma once

// A user's library as it is found on disk: presets with ids in category folders, copies of one preset (one
// id, as a backup copy of a folder holds them) and presets without ids; and what every file holds.

#include "tests/presets/PresetTestBytes.h"
#include "tests/presets/PresetTestFiles.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace presettest
{
struct FileState
{
    std::vector<uint8_t> bytes;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileState&) const = default;
};

// The pid of a process that has ended (it names none while no new process takes it); 0 when none could be made.
inline pid_t endedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    return child > 0 && ::waitpid(child, nullptr, 0) == child ? child : 0;
}

// Every file below `root` (temporary files too), by path.
inline std::map<std::string, FileState> filesBelow(const std::filesystem::path& root)
{
    std::map<std::string, FileState> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != decltype(it)(); it.increment(ec))
    {
        struct stat info {};
        if (!it->is_regular_file() || ::stat(it->path().c_str(), &info) != 0)
            continue;
        out[it->path().string()] = { fileBytes(it->path()), std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                                     std::uint64_t(info.st_ino) };
    }
    return out;
}

// `distinct` presets with ids over `folders` category folders, `copies` copies of one of them in "Backup", and
// `idless` presets without ids in "Old"; written plainly (no syncing), as a copy of a folder makes them.
struct LibraryFiles
{
    int distinct = 0, copies = 0, idless = 0;
    int total() const { return distinct + copies + idless; }

    static std::vector<uint8_t> bytesOf(const ZvGenericPreset& record)
    {
        MemoryStream stream(256);
        EXPECT_TRUE(record.writeToStream(stream));
        return { stream.getBuffer(), stream.getBuffer() + stream.length() };
    }
    void write(const std::filesystem::path& root, int folders = 10) const
    {
        for (int i = 0; i < distinct; ++i)
            writeBytes(root / ("Category " + std::to_string(i % folders)) / ("Preset " + std::to_string(i) + ".zvpreset"),
                       bytesOf(makeRecord(0.001 * i)));
        const auto copied = bytesOf(makeRecord(0.75));
        for (int i = 0; i < copies; ++i)
            writeBytes(root / "Backup" / ("Copy " + std::to_string(i) + ".zvpreset"), copied);
        for (int i = 0; i < idless; ++i)
            writeBytes(root / "Old" / ("Old " + std::to_string(i) + ".zvpreset"), version0(0.25 + 0.001 * i));
    }
};
}
