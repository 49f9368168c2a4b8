// The assistant's clients against a server on this computer, over real TLS, that answers as no
// honest backend would: cut, endless, oversized, undecodable, redirected or from a certificate
// that the application does not trust. Each answer must end as a failure the caller can show,
// without holding the window's thread and without the session's token in any message.

#include "platform/network/http_client.h"
#include "services/assist/ai_service.h"
#include "services/assist/helper_chat_service.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/records/backup_errors.h"
#include "support/manual_clock.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <vector>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::ScriptedResponse;

const QString sessionToken = u"session-token-that-never-leaves"_s;

QCoro::Task<QString> issuedToken() {
    co_return sessionToken;
}

/// How a call ended: the exception's type and what it says.
struct Ending {
    enum class Kind { answered, unreadable, refused, transport, timedOut, other };
    Kind kind = Kind::other;
    int status = 0;
    HttpFailure failure = HttpFailure::other;
    QString message;
};

Ending endingOf(QCoro::Task<> task) {
    try {
        test::await(std::move(task));
        return {.kind = Ending::Kind::answered};
    } catch (const ManagedCloudBackupApiException& error) {
        return {.kind = Ending::Kind::refused,
                .status = error.statusCode(),
                .message = QString::fromUtf8(error.what())};
    } catch (const HttpError& error) {
        return {.kind = Ending::Kind::transport,
                .failure = error.failure(),
                .message = QString::fromUtf8(error.what())};
    } catch (const HelperChatTimedOutException& error) {
        return {.kind = Ending::Kind::timedOut, .message = QString::fromUtf8(error.what())};
    } catch (const JsonError& error) {
        return {.kind = Ending::Kind::unreadable, .message = QString::fromUtf8(error.what())};
    } catch (const std::exception& error) {
        return {.kind = Ending::Kind::other, .message = QString::fromUtf8(error.what())};
    }
}

/// Runs `start`'s task to its end and gives the longest time that the window's thread did not get
/// to its events meanwhile.
template <typename Start>
std::pair<Ending, std::chrono::milliseconds> timed(Start start) {
    test::WindowBeat beat;
    Ending ending = endingOf(start());
    beat.stop();
    return {ending, std::chrono::milliseconds(beat.longestPause())};
}

QByteArray jsonBody(const QByteArray& inside) {
    return "{\"summary\":\"" + inside + "\",\"responses\":[\"" + inside + "\"]}";
}

QCoro::Task<> explainThrough(std::unique_ptr<ManagedCloudBackupApiClient> api) {
    CloudAiClient ai(std::move(api));
    co_await ai.explainPassage({.passageText = u"p"_s, .reference = u"Mark 1:1"_s});
}

QCoro::Task<> askThrough(std::unique_ptr<ManagedCloudBackupApiClient> api,
                         std::chrono::milliseconds timeLimit = 120s) {
    CloudHelperChatClient chat(std::move(api), timeLimit);
    co_await chat.ask({.conversationId = u"c"_s, .message = u"Why?"_s});
}

class HostileAssistant : public ::testing::Test {
protected:
    /// A backend client at `base`, through `http`.
    std::unique_ptr<ManagedCloudBackupApiClient> api(HttpClient& http, const QUrl& base) {
        return std::make_unique<ManagedCloudBackupApiClient>(
            ManagedCloudBackupApiClient::Options{.functionsBaseUrl = base,
                                                 .backendUrl = base,
                                                 .anonKey = u"anon"_s,
                                                 .http = http,
                                                 .clock = _clock},
            ManagedCloudBackupApiClient::Session{.accessToken = &issuedToken,
                                                 .refuse = [](const QString&) {}});
    }

    QUrl base() const { return _server.url(u"/functions/v1"_s); }

    Ending explain(HttpClient& http, const QUrl& at) {
        return endingOf(explainThrough(api(http, at)));
    }

    /// An answer that no honest backend gives, and how the call must end.
    struct Broken {
        const char* name;
        ScriptedResponse reply;
        Ending::Kind kind;
        /// Both attempts of the chat, where the failure may pass.
        qsizetype chatAttempts;
    };

    std::vector<Broken> brokenAnswers() const {
        using Kind = Ending::Kind;
        const QByteArray errorWords(10 * 1024 * 1024, 'e');
        // The stand-in shares the window's thread: it sends a large body in pieces, so that only
        // the client's work is measured.
        constexpr qsizetype piece = 256 * 1024;
        const QByteArray hugeText(17 * 1024 * 1024, 'a');
        // "é" is two bytes: the cut falls between them.
        const QByteArray accented = jsonBody("caf\xc3\xa9 au lait");
        return {
            {"truncated JSON", {.body = R"({"summary":"Jes)"}, Kind::refused, 1},
            {"cut inside a character",
             {.body = accented, .cutAfter = accented.indexOf('\xc3') + 1},
             Kind::transport,
             2},
            {"invalid UTF-8",
             {.body = jsonBody("\xff\xfe\xc0\xaf"),
              .headers = {{"Content-Type", "application/json"}}},
             Kind::refused,
             1},
            {"no JSON object", {.body = R"(["a"])"}, Kind::refused, 1},
            {"100 MB said, more than any answer sent",
             {.body = jsonBody(hugeText),
              .declaredLength = 100 * 1024 * 1024,
              .dripEvery = 1ms,
              .dripBytes = piece},
             Kind::transport,
             2},
            {"10 MB error",
             {.status = 500,
              .body = R"({"error":")" + errorWords + R"("})",
              .dripEvery = 1ms,
              .dripBytes = piece},
             Kind::refused,
             2},
            {"redirect elsewhere",
             {.status = 302,
              .headers = {{"Location", _elsewhere.url(u"/functions/v1/ai-assist"_s).toEncoded()}}},
             Kind::refused,
             1},
        };
    }

    test::ManualClock _clock;
    ScriptedResponse _reply;
    test::ScriptedHttpsServer _server{[this](const test::ReceivedRequest&) { return _reply; }};
    test::ScriptedHttpsServer _elsewhere{
        [](const test::ReceivedRequest&) { return ScriptedResponse{.body = jsonBody("Here")}; }};
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
};

TEST_F(HostileAssistant, EndsEveryBrokenAnswerAsAFailureWithoutHoldingTheWindow) {
    for (const Broken& item : brokenAnswers()) {
        SCOPED_TRACE(item.name);
        _reply = item.reply;
        const qsizetype before = _server.requests().size();
        const auto [explained, explainHeld] =
            timed([&] { return explainThrough(api(_http, base())); });
        EXPECT_EQ(explained.kind, item.kind) << explained.message.left(200).toStdString();
        EXPECT_LT(explainHeld, 100ms);
        EXPECT_EQ(_server.requests().size() - before, 1) << "the assistant's call is made once";

        const qsizetype chatBefore = _server.requests().size();
        const auto [asked, askHeld] = timed([&] { return askThrough(api(_http, base())); });
        EXPECT_EQ(asked.kind, item.kind) << asked.message.left(200).toStdString();
        EXPECT_LT(askHeld, 100ms);
        EXPECT_EQ(_server.requests().size() - chatBefore, item.chatAttempts);

        for (const QString& message : {explained.message, asked.message}) {
            EXPECT_LT(message.size(), 1000) << "a message shows only the start of the backend's";
            EXPECT_FALSE(message.contains(sessionToken));
        }
    }
    EXPECT_TRUE(_elsewhere.requests().isEmpty()) << "nothing follows a redirect";
}

TEST_F(HostileAssistant, RefusesAServerThatTheApplicationDoesNotTrust) {
    _reply = {.body = jsonBody("Trusted?")};
    // Neither the system's authorities nor another private one signed the server's certificate.
    const test::TestAuthority another;
    HttpClient trustingAnother{{.extraAuthorities = {another.certificate()}}};
    HttpClient systemOnly;
    for (HttpClient* client : {&trustingAnother, &systemOnly}) {
        const Ending ending = explain(*client, base());
        EXPECT_EQ(ending.kind, Ending::Kind::transport);
        EXPECT_EQ(ending.failure, HttpFailure::tls);
    }
    EXPECT_TRUE(_server.requests().isEmpty()) << "no request went over a refused connection";
    EXPECT_EQ(explain(_http, base()).kind, Ending::Kind::answered);
}

// A server that keeps sending a little more than the idle limit allows never falls silent; the
// chat's own limit on an attempt ends the question.
TEST_F(HostileAssistant, EndsAChatAnswerThatNeverEnds) {
    _reply = {.body = QByteArray(4 * 1024 * 1024, ' '), .dripEvery = 20ms, .dripBytes = 64};
    QElapsedTimer elapsed;
    elapsed.start();
    const Ending ending = endingOf(askThrough(api(_http, base()), 500ms));
    EXPECT_EQ(ending.kind, Ending::Kind::timedOut);
    EXPECT_EQ(_server.requests().size(), 2);
    EXPECT_LT(elapsed.elapsed(), 10'000);
    _server.dropConnections();
}

} // namespace
} // namespace orvel
