#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One POST of a version-check form to an https:// endpoint, with certificates verified, connect and read
// timeouts and a cap on the reply. Used from the update-check threads only; never on the message thread.

// Form fields in their order; the body is built as the toolkit builds a URL's parameters.
using ZvFormFields = std::vector<std::pair<std::string, std::string>>;

struct ZvVersionCheckTransport
{
    std::string endpoint;                     // empty: no request
    long connectTimeoutMs = 4000;
    long readTimeoutMs = 6000;                // no byte for this long ends the request
    long totalTimeoutMs = 15000;
    std::size_t maxReplyBytes = 1u << 20;     // a longer reply is refused whole
    std::string certificateFile;              // extra trusted certificates (tests); empty: the system's
    bool allowLoopbackHttp = false;           // http://127.0.0.1 (tests only)
};

// Any thread: "k1=v1&k2&k3=v3" with each key and value escaped as juce::URL::addEscapeChars(text, true);
// an empty value sends the bare key.
std::string encodeFormBody(const ZvFormFields& fields);

// Any thread: true when the endpoint may be asked: https://, or http://127.0.0.1 with allowLoopbackHttp.
bool isUsableEndpoint(const ZvVersionCheckTransport& transport);

// Request thread: the reply body of a POST of `body`, or nothing on any failure (refused endpoint, connection,
// certificate, HTTP status other than 2xx, timeout, reply over the cap, `abort` set). `abort` is polled while
// the request waits, so setting it ends the call within a fraction of a second.
std::optional<std::string> postVersionCheck(const ZvVersionCheckTransport& transport, const std::string& body,
                                            const std::atomic<bool>& abort);
