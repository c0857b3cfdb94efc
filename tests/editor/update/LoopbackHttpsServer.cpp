#include "tests/editor/update/LoopbackHttpsServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zvtest
{
namespace
{
// The certificate is passed as both issuer and subject because it signs itself. Adding an
// extension stores a copy, so the local one is freed here.
void addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr)
        throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Waits until fd is readable or the server stops; false when it stops.
bool waitReadable(int fd, int wakeFd)
{
    pollfd fds[2] = { { fd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
    for (;;)
    {
        // No time limit. A hang-up on fd also ends the wait and counts as readable; the read that
        // follows then reports it.
        const int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 && (fds[1].revents & POLLIN) == 0;
    }
}
}

LoopbackHttpsServer::LoopbackHttpsServer(const std::filesystem::path& folder) : certificate(folder / "loopback.pem")
{
    // A client that gives up mid-answer must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The stored number is one less than the version, so 2 means version 3, the one that allows
    // extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts an hour back, so a small clock difference does not make the certificate not yet
    // valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer equals subject, so a client that trusts the written PEM file needs no other
    // certificate.
    X509_set_issuer_name(cert, name);
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    // Clients reaching a server by IP address match it against this entry.
    addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
    // Comes after all fields are set, since the signature covers them.
    X509_sign(cert, key, EVP_sha256());
    FILE* pem = std::fopen(certificate.c_str(), "w");
    PEM_write_X509(pem, cert);
    std::fclose(pem);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    // The context holds its own references to certificate and key, so both can be released.
    X509_free(cert);
    EVP_PKEY_free(key);
    context = ctx;

    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname() below finds out which.
    address.sin_port = 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 8) != 0)
        throw std::runtime_error("loopback listen");
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    if (::pipe(wake) != 0)
        throw std::runtime_error("pipe");
    // Started last, because serve() uses the context, the listener and the pipe at once.
    thread = std::thread([this] { serve(); });
}

LoopbackHttpsServer::~LoopbackHttpsServer()
{
    stopping = true;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wake[1], &byte, 1);
    // The thread must be gone before the descriptors and the context it uses are released. The
    // flag is set before the byte is written, so the woken loop sees it.
    thread.join();
    ::close(listener);
    ::close(wake[0]);
    ::close(wake[1]);
    SSL_CTX_free(static_cast<SSL_CTX*>(context));
}

void LoopbackHttpsServer::setMode(Mode m, std::string text)
{
    // Mode and text change together, and apply to requests recorded after this point.
    const std::lock_guard<std::mutex> guard(lock);
    mode = m;
    reply = std::move(text);
}

std::string LoopbackHttpsServer::endpoint() const
{
    return "https://127.0.0.1:" + std::to_string(port) + "/check";
}

std::vector<LoopbackHttpsServer::Request> LoopbackHttpsServer::requests() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return received;
}

// The count runs from the server's start, not from this call. A request counts once it has been
// read, before its answer goes out. A stop also ends the wait, possibly with fewer.
void LoopbackHttpsServer::waitForRequests(std::size_t count) const
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return received.size() >= count || stopping; });
}

// Counts failed handshakes and incomplete requests too, so it can exceed the number of recorded
// requests.
void LoopbackHttpsServer::waitForConnectionsClosed(std::size_t count) const
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return closed >= count || stopping; });
}

void LoopbackHttpsServer::serve()
{
    while (!stopping)
    {
        if (!waitReadable(listener, wake[0]))
            break;
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // The next client is not accepted until this returns; meanwhile it waits in the listen
        // queue.
        handle(fd);
        ::close(fd);
        {
            const std::lock_guard<std::mutex> guard(lock);
            ++closed;
        }
        changed.notify_all();
    }
    changed.notify_all();
}

void LoopbackHttpsServer::handle(int fd)
{
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context));
    SSL_set_fd(ssl, fd);
    // A client that refuses the certificate ends here: no request is recorded, though serve()
    // still counts the connection as closed.
    if (SSL_accept(ssl) != 1)
    {
        SSL_free(ssl);
        return;
    }
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t contentLength = 0;
    char buffer[4096];
    for (;;)
    {
        // The 4 is the blank line's "\r\n\r\n". With it at offset 100 and a body of 20, reading
        // ends at 124 bytes. Without a length header the body counts as empty.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
            break;
        // Bytes already decrypted inside the TLS layer are invisible to poll(), so they are
        // checked first; otherwise the wait could block on data that has arrived.
        if (SSL_pending(ssl) == 0 && !waitReadable(fd, wake[0]))
            break;
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos)
        {
            // Matches this exact spelling, and only before the blank line, so a body containing
            // the words has no effect. The name with its colon and space is 16 characters.
            const std::size_t at = data.find("Content-Length: ");
            if (at != std::string::npos && at < headerEnd)
                contentLength = std::stoul(data.substr(at + 16));
        }
    }
    if (headerEnd == std::string::npos)
    {
        SSL_free(ssl);
        return;
    }
    Request request;
    const std::size_t firstSpace = data.find(' ');
    request.method = data.substr(0, firstSpace);
    // For "POST /check HTTP/1.1" the spaces are at 4 and 11, so 11 - 4 - 1 = 6 characters from
    // offset 5 give "/check".
    request.path = data.substr(firstSpace + 1, data.find(' ', firstSpace + 1) - firstSpace - 1);
    request.headers = data.substr(0, headerEnd);
    request.body = data.substr(headerEnd + 4, contentLength);
    Mode m;
    std::string text;
    {
        // Recording the request and copying mode and reply happen under one lock, so a later
        // setMode() cannot alter this answer.
        const std::lock_guard<std::mutex> guard(lock);
        received.push_back(request);
        m = mode;
        text = reply;
    }
    changed.notify_all();

    // Repeats until all bytes are written, and gives up quietly when the client has gone.
    auto send = [&](const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const int n = SSL_write(ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    };
    // The length is whatever the caller states, which lets two modes promise more than they send.
    auto head = [&](const char* status, std::size_t length) {
        return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    };
    switch (m)
    {
    case Mode::Reply:
        send(head("200 OK", text.size()) + text);
        // Tells the client that the data ended on purpose.
        SSL_shutdown(ssl);
        break;
    case Mode::Status500:
        send(head("500 Internal Server Error", text.size()) + text);
        SSL_shutdown(ssl);
        break;
    case Mode::Stall:
        // Promises 1000 bytes and sends none, so the client is left waiting for the body.
        send(head("200 OK", 1000));
        // Until the client gives up or the server stops.
        while (waitReadable(fd, wake[0]) && SSL_read(ssl, buffer, sizeof buffer) > 0)
        {
        }
        break;
    case Mode::CloseEarly:
        break;
    case Mode::Truncated:
        // A text of 2 bytes is announced as 102, and the connection then ends without a TLS
        // shutdown.
        send(head("200 OK", text.size() + 100) + text);
        break;
    }
    SSL_free(ssl);
}
}
