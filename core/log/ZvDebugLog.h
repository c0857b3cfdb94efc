#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The process-wide debug log. A line is written when the low byte of its level is at or below the
// threshold (1): level 1 carries errors and state notes, 3 packet dumps, 4 object traces. The file is
// $XDG_STATE_HOME/ZvShell/ZvShell.log (default ~/.local/state), opened once for appending on the first line that
// passes (an open that failed for want of a descriptor is tried again at a later line, at most once a second);
// each line starts with "YYYY-MM-DD HH:MM:SS.uuuuuu: " unless a continuation is raised.
// The format carries its own "\n". Every process of the user shares the file: a line is one write at its end,
// nothing another process wrote is emptied, and a process whose file another one turned over (or removed) writes
// the file now at the name from its next line. Bounded across processes: once the file holds 2 MiB it becomes
// ZvShell.log.1 (replacing the one before) and a new file starts; a file that cannot be turned takes no more
// lines. A line that repeats the one before it word for word is not written again;
// "(the line before repeated N more times)" ("once more" for one) follows with the next other line, once a minute while the repeats
// go on, and when the file closes. The second output receives every line.
//
// Thread contract: every function may be called from any thread, including from static initialisers
// and destructors; not from the audio thread (the file write is a system call).

// Writes one line when the level passes the threshold.
void logMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Raise / lower the process-wide continuation counter; while it is above 0 lines carry no time prefix.
void beginLogContinuation();
void endLogContinuation();

// Dumps a DSP message payload at level 3: its length, rows of 16 bytes in hex, and a closing line.
void logPacket(const void* data, std::size_t bytes);

// Attaches (or, with nullptr, detaches) a second output that receives every written line whose level
// shares a bit with the mask, or every line when the mask is 0. The caller owns the stream and keeps it
// open until it is detached. Waits for lines being written to the previous second output.
void setLogSecondOutput(std::FILE* stream, std::uint32_t levelMask);

// Test hooks; call only while no other thread logs.
// Sets the threshold and returns the previous one.
int setLogLevelThresholdForTesting(int threshold);
// Sets the file's size cap (0: the default, 2 MiB) and returns the previous one.
std::size_t setLogSizeCapForTesting(std::size_t bytes);
// Closes the log file and arms a new open attempt. The next file lies in stateFolder/ZvShell/, or, with
// nullptr, in the folder taken from the environment again.
void redirectLogForTesting(const char* stateFolder);
