/*
 * Encodes form fields and posts them with libcurl, blocking the calling thread until the reply, a
 * failure or an abort. During the transfer libcurl calls back into collect, which gathers the
 * reply up to a limit, and progress, which watches the caller's abort flag; both share one
 * Transfer on the stack. Any failure, including a status outside 200 to 299, yields an empty
 * result without a reason.
 */
#include "editor/update/ZvVersionCheckRequest.h"

#include <juce_core/juce_core.h>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace
{
struct Transfer
{
    std::string reply;
    std::size_t limit = 0;
    bool overLimit = false;
    const std::atomic<bool>* abort = nullptr;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The stored reply never exceeds the limit, so the subtraction cannot wrap, and no sum can
    // overflow. With a limit of 100 and 90 bytes held, a piece of 10 fits and one of 11 ends the
    // transfer.
    if (n > t.limit - t.reply.size())
    {
        t.overLimit = true;
        return 0; // ends the transfer with an error
    }
    t.reply.append(data, n);
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& t = *static_cast<Transfer*>(user);
    // A non-zero result makes libcurl abandon the transfer, which lets another thread end a
    // request that is still waiting on the network.
    return t.abort->load(std::memory_order_acquire) ? 1 : 0;
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    return juce::String(text).startsWithIgnoreCase(prefix);
}

void initialiseCurlOnce()
{
    // Several request threads may get here at once; call_once makes the others wait until the
    // global set-up is complete.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}

// Escapes names and values separately, so a separator inside a value cannot split a field: host
// with "A&B" followed by an empty comp becomes "host=A%26B&comp".
std::string encodeFormBody(const ZvFormFields& fields)
{
    juce::String body;
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        if (i > 0)
            body << '&';
        body << juce::URL::addEscapeChars(juce::String::fromUTF8(fields[i].first.c_str()), true);
        if (!fields[i].second.empty())
            body << '=' << juce::URL::addEscapeChars(juce::String::fromUTF8(fields[i].second.c_str()), true);
    }
    return body.toStdString();
}

bool isUsableEndpoint(const ZvVersionCheckTransport& transport)
{
    const std::string& e = transport.endpoint;
    // The scheme alone is 8 characters, so at least one more must follow it.
    if (startsWithIgnoringCase(e, "https://"))
        return e.size() > 8;
    if (!transport.allowLoopbackHttp)
        return false;
    return startsWithIgnoringCase(e, "http://127.0.0.1:") || startsWithIgnoringCase(e, "http://127.0.0.1/");
}

std::optional<std::string> postVersionCheck(const ZvVersionCheckTransport& transport, const std::string& body,
                                            const std::atomic<bool>& abort)
{
    if (!isUsableEndpoint(transport) || abort.load(std::memory_order_acquire))
        return std::nullopt;
    initialiseCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return std::nullopt;

    Transfer t;
    t.limit = transport.maxReplyBytes;
    t.abort = &abort;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, transport.endpoint.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, transport.allowLoopbackHttp ? "https,http" : "https");
    // A redirect is not followed; its 3xx status is then refused by the range check below.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which would disturb a process with many
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!transport.certificateFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, transport.certificateFile.c_str());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the text, so body must stay unchanged until the
    // transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, transport.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, transport.totalTimeoutMs);
    // Fewer than one byte a second for the read timeout ends the request.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // This option takes whole seconds, so milliseconds are rounded up: 1500 gives 2. The minimum
    // of 1 matters because 0 would turn the check off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, (transport.readTimeoutMs + 999) / 1000));
    // Refuses early when the server announces a larger size; collect enforces the same limit when
    // no size is announced.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transport.maxReplyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    // No "Expect: 100-continue" round trip.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, "Expect:"),
                                                                         &curl_slist_free_all);
    // The list is not copied either, so its owner has to outlive the transfer.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (curl_easy_perform(c) != CURLE_OK || t.overLimit)
        return std::nullopt;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // libcurl reports success for any completed HTTP exchange, so an error page such as a 404 has
    // to be refused here.
    if (status < 200 || status >= 300)
        return std::nullopt;
    return std::move(t.reply);
}
