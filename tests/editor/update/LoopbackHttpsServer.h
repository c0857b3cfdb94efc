#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zvtest
{
// An HTTPS server on 127.0.0.1 (an ephemeral port) with a throw-away self-signed certificate for 127.0.0.1,
// written to a file the test hands to the client as its trusted certificate. It answers every request in one
// of a few ways and records what it received. Stops (and unblocks a stalled answer) when it goes.
class LoopbackHttpsServer
{
public:
    enum class Mode
    {
        Reply,      // 200 with the reply text
        Status500,  // 500 with the reply text
        Stall,      // reads the request, sends the headers, then nothing until stopped
        CloseEarly, // reads the request and closes without a word
        Truncated,  // announces more bytes than it sends, then closes
    };

    struct Request
    {
        std::string method;
        std::string path;
        std::string headers;
        std::string body;
    };

    explicit LoopbackHttpsServer(const std::filesystem::path& folder);
    ~LoopbackHttpsServer();

    void setMode(Mode m, std::string reply = {});
    std::string endpoint() const; // https://127.0.0.1:<port>/check
    const std::filesystem::path& certificateFile() const { return certificate; }

    std::vector<Request> requests() const;
    // Blocks until `count` requests have been read (or the server stops).
    void waitForRequests(std::size_t count) const;
    // Blocks until `count` connections have ended on the server's side.
    void waitForConnectionsClosed(std::size_t count) const;

private:
    void serve();
    void handle(int fd);

    std::filesystem::path certificate;
    void* context = nullptr; // SSL_CTX
    int listener = -1;
    int wake[2] = { -1, -1 };
    int port = 0;
    std::atomic<bool> stopping{ false };
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    Mode mode = Mode::Reply;
    std::string reply;
    std::vector<Request> received;
    std::size_t closed = 0;
    std::thread thread;
};
}
