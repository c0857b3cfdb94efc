// A second process for the log's tests: logs a first line, meets its partner, logs a run of numbered lines, meets
// its partner again and logs a last line.
// Arguments: state folder, tag, line count, size cap (0: the default), meeting FIFOs' stem ("-": none; the FIFOs
// are stem.1 and stem.2), side ("w"/"r").

#include "core/log/ZvDebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 7)
    {
        std::fprintf(stderr, "usage: %s state tag lines cap fifo side\n", argv[0]);
        return 2;
    }
    redirectLogForTesting(argv[1]);
    setLogSizeCapForTesting(std::strtoull(argv[4], nullptr, 10));
    const char* tag = argv[2];
    const int lines = std::atoi(argv[3]);
    logMessage(1, "%s starts\n", tag);
    const std::string fifo = argv[5];
    const bool writes = std::string(argv[6]) == "w";
    // A FIFO opens only once both ends are opened: the two writers go on together. A FIFO of its own for each
    // meeting, as one end still open from the one before would let the other through at once.
    const auto meet = [&](const char* which) {
        if (fifo == "-")
            return true;
        const int meeting = open((fifo + which).c_str(), writes ? O_WRONLY : O_RDONLY);
        if (meeting < 0)
            std::perror("meeting");
        return meeting >= 0 && close(meeting) == 0;
    };
    if (!meet(".1"))
        return 1;
    for (int i = 0; i < lines; ++i)
        logMessage(1, "%s line %06d of a run of lines from one process\n", tag, i);
    if (!meet(".2"))
        return 1;
    logMessage(1, "%s ends\n", tag);
    return 0;
}
