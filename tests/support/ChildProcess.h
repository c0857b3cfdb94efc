#pragma once

// A host program run as a child process: its exit status and what it wrote to stderr, waited for through
// its process descriptor (no sleeping), killed when it does not end in time. Header only.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zvtest
{
struct ChildOutcome
{
    bool finished = false;
    int status = 0;
    std::string errors;
};

// Runs `program` with `arguments` (argv[1...]) and `environment` (null: this process's), at most
// `timeoutMs`.
inline ChildOutcome runChild(const std::string& program, const std::vector<std::string>& arguments,
                             char* const* environment = nullptr, int timeoutMs = 120000)
{
    ChildOutcome outcome;
    char errorsPath[] = "/tmp/zv-child-errors-XXXXXX";
    const int errorsFile = mkstemp(errorsPath);
    if (errorsFile < 0)
        return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorsFile, STDERR_FILENO);
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(),
                                    environment != nullptr ? environment : environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errorsFile);
    if (spawned == 0)
    {
        const int pidfd = int(syscall(SYS_pidfd_open, child, 0));
        pollfd p{pidfd, POLLIN, 0};
        if (pidfd >= 0 && ::poll(&p, 1, timeoutMs) == 1 && waitpid(child, &outcome.status, 0) == child)
            outcome.finished = true;
        if (!outcome.finished)
        {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (pidfd >= 0)
            close(pidfd);
    }
    std::ostringstream errors;
    errors << std::ifstream(errorsPath).rdbuf();
    outcome.errors = errors.str();
    std::remove(errorsPath);
    return outcome;
}
}
