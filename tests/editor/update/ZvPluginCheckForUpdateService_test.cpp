/*
 * Runs ZvPluginCheckForUpdateService against the loopback HTTPS server and checks what it sends,
 * what it keeps of an answer and whom it tells. A request runs on its own thread and its answer is
 * handled on the message thread, so the tests start it there, wait for the thread, drain the
 * messages and then read the state on the message thread again. The service is one shared instance
 * that outlives its clients and asks once; a test that needs a further request deletes it first. A
 * file in the home folder can override parts of the answer.
 */
#include "core/framework/ZvModuleConstants.h"
#include "editor/update/ZvPluginCheckForUpdateService.h"
#include "tests/editor/update/UpdateCheckTestSupport.h"

#include <fstream>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;
using Mode = zvtest::LoopbackHttpsServer::Mode;

// A client with fixed product values that counts how often it is told. It asks the service for its
// state inside the callback, so sawUpdate holds what was true at that moment, not what the service
// says later.
class RecordingClient final : public IZvPluginCheckForUpdateServiceClient
{
public:
    RecordingClient()
    {
        info.productName = "Grolt";
        info.productCode = "ZVGRLT";
        info.productGroup = "ZvFree";
        info.productSubgroup = "ZvShell";
        info.version = "4.0.2.157";
        info.build = 157;
    }
    const ZvUpdateCheckInfo& getUpdateCheckInfo() override { return info; }
    void updateCheckFinished(ZvPluginCheckForUpdateService& service) override
    {
        ++finished;
        sawUpdate = service.isUpdateAvailable();
    }

    ZvUpdateCheckInfo info;
    int finished = 0; // message thread
    bool sawUpdate = false;
};

class UpdateServiceTest : public zvtest::UpdateCheckTest
{
protected:
    // The service goes first, on the message thread, while the transport and the settings it was
    // started with are still in place. Deleting a null pointer does nothing, so tests that already
    // deleted the service need no special case. Removing the override keeps it from reaching the
    // next test, and remove does not fail when there is no such file.
    void TearDown() override
    {
        messages.call([] { delete ZvPluginCheckForUpdateService::getInstanceWithoutCreating(); });
        std::filesystem::remove(overrideFile());
        UpdateCheckTest::TearDown();
    }

    // HOME must be set, because a path cannot be built from a null pointer.
    static std::filesystem::path overrideFile()
    {
        return std::filesystem::path(std::getenv("HOME")) / "ZvPluginUpdateOverride.json";
    }

    // Starts the request for `client`, waits until its thread ended, then until its message was handled.
    ZvPluginCheckForUpdateService* ask(RecordingClient& client)
    {
        // The order matters: the answer is posted by the request's thread, so a drain before that
        // thread has ended could return too early and miss it.
        auto* service = messages.call([&] { return ZvPluginCheckForUpdateService::getInstance(&client); });
        service->waitForRequestToEnd();
        messages.drain();
        return service;
    }

    // The counter is written by the callback on the message thread; reading it there too avoids a
    // data race with the test's thread.
    int finishedCount(RecordingClient& client)
    {
        return messages.call([&] { return client.finished; });
    }
};

TEST_F(UpdateServiceTest, PostsTheFormOnceWithTheLinuxValuesAndEmptyPersonalFields)
{
    // The name is set for the whole process, not for this service, so the test puts it back to
    // empty at its end.
    setFormatPlatformName("vst3");
    server.setMode(Mode::Reply, R"j({"updateAvailable": false})j");
    RecordingClient first;
    ask(first);
    // An assertion that ends the test, because the next line indexes the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    const auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/check");
    EXPECT_NE(request.headers.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    const std::string& body = request.body;
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // It stops at os_vers=, whose value depends on the machine.
    EXPECT_EQ(body.rfind("request=zvshell_versioncheck&product=Grolt&product_code=ZVGRLT&product_group=ZvFree"
                         "&product_sgroup=ZvShell&version=4.0.2.157&build=157&os_vers=",
                         0),
              0u)
        << body;
    EXPECT_NE(body.find("&os_platform=linux&locale"), std::string::npos) << body;
    // Fields without a value are sent as the bare name, with no equals sign: comp, un, model,
    // os_prod_vers and cpu_type. The number after num_cores= differs by machine and is left out.
    EXPECT_NE(body.find("&host=Unknown&comp&un&model&os_prod_vers&cpu_type&num_cores="), std::string::npos) << body;
    EXPECT_TRUE(body.size() > 20 && body.ends_with("&plugin_platform=vst3")) << body;
    EXPECT_EQ(finishedCount(first), 1);

    // A second header is told from the kept answer; nothing is sent again.
    RecordingClient second;
    messages.call([&] { ZvPluginCheckForUpdateService::getInstance(&second); });
    EXPECT_EQ(finishedCount(second), 1);
    EXPECT_EQ(server.requests().size(), 1u);
    setFormatPlatformName("");
}

TEST_F(UpdateServiceTest, KeepsTheAnswerAndOnlyTheUpdateFieldsOfAnAvailableUpdate)
{
    // One answer and what the service should make of it. An empty text stands for a value that was
    // absent or dropped.
    struct Case
    {
        const char* reply;
        bool available;
        const char* version;
        const char* update;
        const char* current;
        bool tips;
    };
    // In the second row updateAvailable is false, so the version and the update address are
    // withheld while the current release notes stay. The array is valid JSON but no object: it
    // counts as an answer with nothing set. In the last row 99999999999999999999 exceeds the
    // 64-bit maximum of about 9.2e18 and is expected as the floating-point text 1.0e20; its
    // updateAvailable is the number 1, which counts as true.
    const Case cases[] = {
        { R"j({"updateAvailable": true, "updateVersion": "4.1", "updateURL": "https://x.example/u?v=4.1",
             "updateReleaseNotesURL": "https://x.example/n", "currentReleaseNotesURL": "https://x.example/c",
             "tipsAndTricksURL": "https://x.example/t"})j",
          true, "4.1", "https://x.example/u?v=4.1", "https://x.example/c", true },
        { R"j({"updateAvailable": false, "updateVersion": "4.1", "updateURL": "https://x.example/u",
             "currentReleaseNotesURL": "https://x.example/c"})j",
          false, "", "", "https://x.example/c", false },
        // Addresses a shell or a browser would misuse are dropped.
        { R"j({"updateAvailable": true, "updateURL": "https://x.example/$(touch pwned)",
             "currentReleaseNotesURL": "javascript:alert(1)", "tipsAndTricksURL": "file:///etc/passwd"})j",
          true, "", "", "", false },
        { R"j({"updateAvailable": true, "updateURL": "https://x.example/a\"b c",
             "currentReleaseNotesURL": "http://x.example/plain"})j",
          true, "", "", "", false },
        { "[1, 2]", false, "", "", "", false },
        // A number too large for an integer is read as its value, never wrapped.
        { R"j({"updateAvailable": 1, "updateVersion": 99999999999999999999})j", true, "1.0e20", "", "", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        server.setMode(Mode::Reply, c.reply);
        RecordingClient client;
        auto* service = ask(client);
        // The client is told once for each of these answers, also when there is no update.
        EXPECT_EQ(finishedCount(client), 1);
        messages.call([&] {
            EXPECT_TRUE(service->hasAnswer());
            EXPECT_EQ(service->isUpdateAvailable(), c.available);
            EXPECT_EQ(service->getUpdateVersion(), c.version);
            // juce::URL splits the query off into parameters; passing true puts them back, without
            // which ?v=4.1 would be lost from the comparison.
            EXPECT_EQ(service->getUpdateURL().toString(true), c.update);
            EXPECT_EQ(service->getCurrentReleaseNotesURL().toString(true), c.current);
            EXPECT_EQ(service->hasCurrentReleaseNotes(), std::string(c.current).size() > 0);
            EXPECT_EQ(service->hasTipsAndTricks(), c.tips);
            // The next row needs a new service, as this one has its answer and would not ask
            // again. It is deleted on the message thread, before the client of this round goes out
            // of scope.
            delete service;
        });
    }
}

TEST_F(UpdateServiceTest, TheOverrideFileReplacesOnlyWhatItSetsEachTimeAClientIsTold)
{
    server.setMode(Mode::Reply, R"j({"updateAvailable": false, "currentReleaseNotesURL": "https://x.example/c"})j");
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the service reads it.
        std::ofstream(overrideFile()) << R"j({"updateAvailable": true, "updateURL": "",
            "currentReleaseNotesURL": "https://x.example/$(id)", "tipsAndTricksURL": "https://x.example/t"})j";
    }
    RecordingClient client;
    auto* service = ask(client);
    // Each field shows another rule. The file's true wins over the server's false, its empty
    // update address counts as set, its refused release notes address leaves the server's one
    // standing, and the tips address is added to an answer that had none.
    messages.call([&] {
        EXPECT_TRUE(client.sawUpdate);
        EXPECT_TRUE(service->getUpdateURL().isEmpty());
        EXPECT_EQ(service->getCurrentReleaseNotesURL().toString(true), "https://x.example/c");
        EXPECT_EQ(service->getTipsAndTricksURL().toString(true), "https://x.example/t");
    });

    // Read again for the next client: a damaged file leaves the kept values as they are.
    {
        std::ofstream(overrideFile()) << "{\"updateAvailable\": fal";
    }
    RecordingClient second;
    messages.call([&] { ZvPluginCheckForUpdateService::getInstance(&second); });
    // Neither the server's answer nor the damaged file says true, so this value comes from the
    // first reading of the override, which the service kept.
    messages.call([&] { EXPECT_TRUE(second.sawUpdate); });
}

// Reading either kind would hang the test: opening a FIFO for reading blocks until somebody writes
// to it, and /dev/zero never reaches its end. That ask returns and the server's false is reported
// shows the file was passed over.
TEST_F(UpdateServiceTest, AnOverrideThatIsNotARegularFileIsNotRead)
{
    server.setMode(Mode::Reply, R"j({"updateAvailable": false})j");
    for (const bool fifo : { true, false })
    {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
        // The FIFO of the first round has to go before the link can take its name. For a link,
        // remove deletes the link and not its target.
        fs::remove(overrideFile());
        if (fifo)
            ASSERT_EQ(::mkfifo(overrideFile().c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", overrideFile());
        RecordingClient client;
        auto* service = ask(client);
        messages.call([&] {
            EXPECT_EQ(client.finished, 1);
            EXPECT_FALSE(client.sawUpdate);
            // Makes the second round send a request and look at the override file afresh.
            delete service;
        });
    }
}

TEST_F(UpdateServiceTest, AFailedOrRefusedAnswerTellsNobodyAndIsNeverAskedAgain)
{
    // The name goes into the failure trace in place of the reply, which can be 200,000 characters
    // long.
    struct Case
    {
        const char* name;
        Mode mode;
        std::string reply;
    };
    // Most rows attack the parser. In the one with brackets in single quotes, a count that does
    // not know such strings ends at 1 - 100000 + 100060 = 61, while the real depth is 100061. The
    // pad of 1 << 20 characters alone is 1 MiB, so the JSON around it puts that reply over the
    // limit. The server error row carries a well-formed answer, so it is the status that must
    // refuse it.
    const Case cases[] = {
        { "damaged", Mode::Reply, R"j({"updateAvailable": tr)j" },
        { "empty", Mode::Reply, "" },
        { "null", Mode::Reply, "null" },
        { "nested too deep", Mode::Reply, std::string(100000, '[') + std::string(100000, ']') },
        // Texts a count of brackets outside double-quoted strings misreads.
        { "deep after a single-quoted string", Mode::Reply, "['\"'," + std::string(100000, '[') },
        { "deep after brackets in single quotes", Mode::Reply,
          "['" + std::string(100000, ']') + "'," + std::string(100060, '[') },
        { "deep after a stray byte", Mode::Reply, "[\"a\xA2," + std::string(100000, '[') },
        { "number out of range", Mode::Reply, "[1e9999999999]" },
        { "over 1 MiB", Mode::Reply, R"j({"updateAvailable": true, "pad": ")j" + std::string(1 << 20, 'x') + "\"}" },
        { "server error", Mode::Status500, R"j({"updateAvailable": true})j" },
        { "closed early", Mode::CloseEarly, "" },
        { "truncated", Mode::Truncated, R"j({"updateAvailable": true})j" },
        { "slow (the read timeout ends it)", Mode::Stall, "" },
    };
    // The server lives through the whole loop and its list of requests keeps growing, so each row
    // is expected to add exactly one.
    std::size_t sent = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        server.setMode(c.mode, c.reply);
        RecordingClient client;
        auto* service = ask(client);
        EXPECT_EQ(server.requests().size(), ++sent);
        EXPECT_EQ(finishedCount(client), 0);
        messages.call([&] {
            EXPECT_FALSE(service->hasAnswer());
            // A failed request leaves the service marked as in flight, although its thread has
            // ended. Callers must not take this flag as a sign that an answer is still to come.
            EXPECT_TRUE(service->isInFlight());
            service->requestUpdateCheck(&client); // sends nothing
        });
        // Had the call above started another request, this wait would let it finish, so the count
        // below cannot miss it.
        service->waitForRequestToEnd();
        EXPECT_EQ(server.requests().size(), sent);
        messages.call([&] { delete service; });
    }
}

TEST_F(UpdateServiceTest, SendsNothingWithoutAnHttpsEndpointOrWhenTurnedOffOrUntrusted)
{
    RecordingClient client;
    // Makes a new service under the current settings and deletes it again, so that no earlier
    // instance decides the result. The flag is read in the same call that made the service, before
    // another message can run.
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        messages.call([&] {
            auto* service = ZvPluginCheckForUpdateService::getInstance(&client);
            EXPECT_FALSE(service->isInFlight());
            delete service;
        });
    };
    setEndpoint("");
    check("empty endpoint");
    setEndpoint("http://127.0.0.1:1/check");
    check("plain http");
    setEndpoint("ftp://127.0.0.1/check");
    check("another scheme");
    // A good endpoint again, so that only the switch can hold the request back in the next check.
    setEndpoint(server.endpoint());
    messages.call([] { getShellSettings()->setValue(ZvUpdateCheckSettings::kEnabledKey, false); });
    check("turned off");
    // Covers the four checks above together: the server has seen none of them.
    EXPECT_TRUE(server.requests().empty());

    // Certificates are verified: without the test's trusted certificate the answer never comes.
    messages.call([] { getShellSettings()->setValue(ZvUpdateCheckSettings::kEnabledKey, true); });
    // A default transport names no certificate file, so the server's self-signed certificate has
    // nothing to vouch for it. The reply set below would announce an update, so an accepted
    // connection would show in the client's count.
    ZvUpdateCheckSettings::setTestTransport({});
    server.setMode(Mode::Reply, R"j({"updateAvailable": true})j");
    auto* service = ask(client);
    EXPECT_EQ(finishedCount(client), 0);
    messages.call([&] { EXPECT_FALSE(service->hasAnswer()); });
}

// An editor made ahead of an open (never shown) asks nothing; the editor of the open then does.
TEST_F(UpdateServiceTest, AnEditorMadeAheadAsksNothingAndTheOpenedOneAsks)
{
    server.setMode(Mode::Reply, R"j({"updateAvailable": false})j");
    RecordingClient ahead;
    messages.call([&] {
        // The guard lasts until the end of this lambda. The client is taken out while it is still
        // in force, and the service made here stays behind for the editor that follows.
        const ZvPluginCheckForUpdateService::ScopedNoRequests noCheck;
        EXPECT_FALSE(ZvPluginCheckForUpdateService::getInstance(&ahead)->isInFlight());
        ZvPluginCheckForUpdateService::removeClient(&ahead);
    });
    EXPECT_TRUE(server.requests().empty());
    RecordingClient opened;
    // Uses the service made under the guard, so this also shows that a suppressed request does not
    // use up the one request it may send.
    ask(opened);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(finishedCount(opened), 1);
    EXPECT_EQ(finishedCount(ahead), 0);
}

TEST_F(UpdateServiceTest, AnAnswerForAClosedEditorIsKeptButNotDelivered)
{
    server.setMode(Mode::Reply, R"j({"updateAvailable": true, "tipsAndTricksURL": "https://x.example/t"})j");
    RecordingClient gone;
    // Both calls run in one message-thread call. The answer is handled on that same thread, so it
    // cannot slip in between and reach the client before it is removed.
    auto* service = messages.call([&] {
        auto* s = ZvPluginCheckForUpdateService::getInstance(&gone);
        ZvPluginCheckForUpdateService::removeClient(&gone);
        return s;
    });
    service->waitForRequestToEnd();
    messages.drain();
    RecordingClient later;
    messages.call([&] {
        EXPECT_EQ(gone.finished, 0);
        EXPECT_TRUE(service->hasAnswer());
        EXPECT_TRUE(service->hasTipsAndTricks());
        // Once there is an answer, this call neither sends nor tells: the count stays at 0 and the
        // server has one request. A client is told of a kept answer through getInstance instead.
        service->requestUpdateCheck(&later);
        EXPECT_EQ(later.finished, 0);
    });
    EXPECT_EQ(server.requests().size(), 1u);
}

// The wait for the request makes sure the exit falls in the middle of it, with the server holding
// back its answer. After the exit the instance must be gone and the client untold.
TEST_F(UpdateServiceTest, ModuleExitDuringARequestEndsItWithoutWaitingForTheServer)
{
    server.setMode(Mode::Stall);
    ZvUpdateCheckSettings::TestTransport slow;
    slow.certificateFile = server.certificateFile().string();
    // Ten minutes, in place of the fixture's one second, so that a timeout cannot pass for a
    // proper end.
    slow.readTimeoutMs = 600000; // only the module's exit may end it
    ZvUpdateCheckSettings::setTestTransport(slow);
    RecordingClient client;
    messages.call([&] { ZvPluginCheckForUpdateService::getInstance(&client); });
    server.waitForRequests(1);
    messages.call([] { releaseModuleObjects(); });
    messages.call([&] {
        EXPECT_EQ(ZvPluginCheckForUpdateService::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ(client.finished, 0);
    });
    // Returns once the connection has ended on the server's side too, which shows that the request
    // did not linger after the exit.
    server.waitForConnectionsClosed(1);
}
}
