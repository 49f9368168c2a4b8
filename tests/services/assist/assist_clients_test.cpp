#include "platform/network/http_client.h"
#include "services/assist/ai_service.h"
#include "services/assist/helper_chat_service.h"
#include "services/backup/backend/api_client.h"
#include "services/backup/backend/cloud_config.h"
#include "services/backup/backend/session_service.h"
#include "services/backup/records/backup_errors.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_secure_store.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/json_codec.h"

#include <QElapsedTimer>

#include <optional>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::BackendFault;

Json json(const char* text) {
    return parseJson(QByteArray(text));
}

// The names come in the object's own order, so comparing the list checks the order in which a body
// was written as well as its content.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items()) {
        keys.append(QString::fromStdString(key));
    }
    return keys;
}

// Awaits a task that must fail and returns a copy of the exception for closer checks. An exception
// of another type passes through and fails the test. The result is assigned to std::ignore, so T
// cannot be void.
template <typename Exception, typename T>
Exception failure(QCoro::Task<T> task) {
    try {
        std::ignore = test::await(std::move(task));
    } catch (const Exception& error) {
        return error;
    }
    // This stands after the try block, so it cannot be caught there and returned as the expected
    // failure, even where Exception is one of its bases.
    throw std::runtime_error("The call did not fail as expected");
}

// The spaces around the audience show where text is trimmed: a draft read from an answer and the
// brief sent with a chat both give "Young readers".
const TranslationBrief brief = {
    .stakeholders = {u"Village elders"_s},
    .targetAudience = u"  Young readers "_s,
    .translationPhilosophy = u"Meaning first"_s,
    .keyTerms = {u"grace"_s},
    .completenessScore = 67,
    .createdAt = Timestamp::fromMilliseconds(1'740'816'900'000).toUtc(),
    .updatedAt = Timestamp::fromMilliseconds(1'740'816'900'000).toUtc(),
};

// Gives each test its own clock, backend, secrets and connection. The clients borrow the session's
// client, so they share its sign-in and its renewals.
class AssistClientsTest : public ::testing::Test {
protected:
    ManagedCloudBackupCloudConfig config() const { return _backend.config(); }

    /// The install's session, which each client is handed.
    test::BackendSession& session() {
        // The session is made on first use and then kept, so several clients in one test cause one
        // sign-up instead of one each.
        if (!_session) {
            _session.emplace(config(), _http, _secrets, _clock);
        }
        return *_session;
    }

    std::unique_ptr<AiService> ai() { return std::make_unique<CloudAiClient>(session().client()); }

    // The limit applies to a single attempt. A question that runs out of time twice therefore
    // takes about twice as long to fail.
    std::unique_ptr<HelperChatService> chat(std::chrono::milliseconds timeLimit = 120s) {
        return std::make_unique<CloudHelperChatClient>(session().client(), timeLimit);
    }

    /// A helper chat over a connection of its own and the install's session.
    std::unique_ptr<HelperChatService> connectChat() {
        return connectHelperChat(
            config(), {.extraAuthorities = {test::TestAuthority::shared().certificate()}},
            session().service(), _clock);
    }

    /// The body of the last call of `function`, which the stand-in accepted.
    Json lastBody(const QString& function) const {
        const auto calls = _backend.requestsTo(function);
        // Without a call this gives an empty value, since last() on an empty list is not allowed.
        return calls.isEmpty() ? Json() : parseJson(calls.last().body);
    }

    // Members are built in this order and destroyed in reverse. The backend refers to the clock
    // and so comes after it, and the session, which uses the connection, the secrets and the
    // clock, comes last and is gone before them.
    test::ManualClock _clock;
    test::StandInBackend _backend{_clock};
    test::ScriptedSecureStore _secrets;
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    std::optional<test::BackendSession> _session;
};

TEST_F(AssistClientsTest, SendsEachOperationWithItsKeysInOrderAndNothingEmptyThatIsLeftOut) {
    const auto service = ai();
    ASSERT_TRUE(service);
    struct Case {
        const char* operation;
        // The call is stored rather than started, because its answer has to be prepared first. The
        // stored function must also outlive the task: a coroutine lambda reaches its captures
        // through the lambda object, which a temporary would take away at the first suspension.
        std::function<QCoro::Task<>()> call;
        QStringList keys;
    };
    // The key lists show which empty fields are sent. An unset fiaContext is left out of
    // assess_back_translation but still sent with explain_passage, and an interview sends its
    // history even when that is empty.
    const Case cases[] = {
        {"assess_back_translation",
         [&]() -> QCoro::Task<> {
             co_await service->assessBackTranslation({.brief = brief,
                                                      .passageText = u"In the beginning"_s,
                                                      .backTranslation = u"At first"_s,
                                                      .reference = u"Mark 1:1"_s});
         },
         {"operation", "brief", "passageText", "backTranslation", "reference"}},
        {"assess_back_translation",
         [&]() -> QCoro::Task<> {
             co_await service->assessBackTranslation({.brief = brief,
                                                      .passageText = u"p"_s,
                                                      .backTranslation = u"b"_s,
                                                      .reference = u"Mark 1:1"_s,
                                                      .fiaContext = {u"context"_s},
                                                      .indexReference = u"MRK 1:1"_s,
                                                      .language = u"fr"_s});
         },
         {"operation", "brief", "passageText", "backTranslation", "reference", "fiaContext",
          "indexReference", "language"}},
        {"explain_passage",
         [&]() -> QCoro::Task<> {
             co_await service->explainPassage(
                 {.passageText = u"p"_s, .reference = u"Marc 1"_s, .language = u"fr"_s});
         },
         {"operation", "passageText", "fiaContext", "reference", "language"}},
        {"brief_interview",
         [&]() -> QCoro::Task<> { co_await service->conductBriefInterview({}); },
         {"operation", "history"}},
        {"brief_interview",
         [&]() -> QCoro::Task<> {
             co_await service->conductBriefInterview({.history = {{.text = u"For children"_s}},
                                                      .partialBrief = brief,
                                                      .language = u"ar"_s});
         },
         {"operation", "history", "partialBrief", "language"}},
        {"summarize_progress",
         [&]() -> QCoro::Task<> {
             co_await service->summarizeProgress(
                 {.passages = {{.reference = u"MRK 1:1-8"_s, .status = u"drafted"_s}}});
         },
         {"operation", "passages"}},
        {"translate_brief",
         [&]() -> QCoro::Task<> {
             co_await service->translateBrief({.brief = brief, .language = u"es"_s});
         },
         {"operation", "brief", "language"}},
    };
    for (const Case& item : cases) {
        // The answer is set before the call, since the request is answered while the task is
        // awaited.
        _backend.answerAi(QString::fromLatin1(item.operation), Json::object());
        test::await(item.call());
        const Json body = lastBody(u"ai-assist"_s);
        EXPECT_EQ(keysOf(body), item.keys) << item.operation;
        EXPECT_EQ(body.at("operation"), item.operation);
        for (const char* key : {"brief", "partialBrief"}) {
            if (body.contains(key)) {
                EXPECT_EQ(body.at(key), brief.toJson()) << "The brief goes whole";
            }
        }
    }
    // The last case asked for Spanish, so this is the language of translate_brief.
    EXPECT_EQ(lastBody(u"ai-assist"_s).at("language"), "es");
    const auto interviews = _backend.requestsTo(u"ai-assist"_s);
    // Index 4 is the second interview: two assessments, one explanation and the empty interview
    // come before it, so a case added ahead of it moves the index. A turn without a given role is
    // sent as the user's.
    EXPECT_EQ(parseJson(interviews[4].body).at("history"),
              json(R"([{"role":"user","text":"For children"}])"));
}

TEST_F(AssistClientsTest, ReadsEachAnswerAndRefusesWrongTypes) {
    const auto service = ai();
    // Missing fields are no error: an empty object reads as a result with its defaults.
    _backend.answerAi(u"brief_interview"_s, Json::object());
    const auto empty = test::await(service->conductBriefInterview({}));
    EXPECT_EQ(empty, BriefInterviewResult{});

    Json withDraft = json(R"({"assistantMessage":"Who will hear it?","isComplete":true})");
    withDraft["draft"] = brief.toJson();
    _backend.answerAi(u"brief_interview"_s, withDraft);
    const auto complete = test::await(service->conductBriefInterview({}));
    EXPECT_EQ(complete.assistantMessage, u"Who will hear it?");
    EXPECT_TRUE(complete.isComplete);
    ASSERT_TRUE(complete.draft);
    EXPECT_EQ(complete.draft->targetAudience, u"Young readers");

    // A null narrative counts as a missing one, unlike the values of a wrong type further down.
    _backend.answerAi(u"summarize_progress"_s, json(R"({"narrative":null})"));
    EXPECT_EQ(test::await(service->summarizeProgress({})), ProgressSummary{});
    _backend.answerAi(u"summarize_progress"_s,
                      json(R"({"narrative":"Half way","flags":["Mark 3 waits"]})"));
    EXPECT_EQ(test::await(service->summarizeProgress({})),
              (ProgressSummary{.narrative = u"Half way"_s, .flags = {u"Mark 3 waits"_s}}));

    _backend.answerAi(u"explain_passage"_s,
                      json(R"({"summary":"Jesus is baptised","keyTermNotes":["Spirit"]})"));
    EXPECT_EQ(
        test::await(service->explainPassage({.passageText = u"p"_s, .reference = u"r"_s})).summary,
        u"Jesus is baptised");

    _backend.answerAi(u"translate_brief"_s, json(R"({"targetAudience":"Jeunes lecteurs"})"));
    EXPECT_EQ(
        test::await(service->translateBrief({.brief = brief, .language = u"fr"_s})).targetAudience,
        u"Jeunes lecteurs");

    // The wrong types are text for an object, a number for text, a number inside a list of texts
    // and a list for text. Each must end in a JsonError instead of a partly filled result.
    const std::pair<const char*, const char*> wrong[] = {
        {"brief_interview", R"({"draft":"none"})"},
        {"brief_interview", R"({"assistantMessage":3})"},
        {"summarize_progress", R"({"flags":[1]})"},
        {"summarize_progress", R"({"narrative":["a"]})"},
    };
    for (const auto& [operation, answer] : wrong) {
        _backend.answerAi(QString::fromLatin1(operation), json(answer));
        // Comparing through string_view compares the characters, where two plain char pointers
        // would compare addresses.
        if (std::string_view(operation) == "brief_interview") {
            (void)failure<JsonError>(service->conductBriefInterview({}));
        } else {
            (void)failure<JsonError>(service->summarizeProgress({}));
        }
    }

    // A refusal reaches the caller as the backend gave it, after one attempt.
    const auto before = _backend.requestsTo(u"ai-assist"_s).size();
    _backend.failNext(u"ai-assist"_s, {.status = 503, .body = R"({"error":"busy"})"});
    EXPECT_EQ(failure<ManagedCloudBackupApiException>(service->summarizeProgress({})).statusCode(),
              503);
    // Counting from before the call shows that the refusal was not retried, unlike the chat, which
    // asks again after a 503.
    EXPECT_EQ(_backend.requestsTo(u"ai-assist"_s).size(), before + 1);
}

// An answer longer than the window can lay out at once is refused as one that cannot be read; the
// chat's spoken version does not count.
TEST_F(AssistClientsTest, RefusesAnAnswerTooLongToShow) {
    const auto service = ai();
    const struct {
        qsizetype length;
        // The accepted length near the limit leaves 100 characters of room, enough for the blank
        // line that joins the chat's two responses.
        bool accepted;
    } cases[] = {{1000, true},
                 {assistantAnswerLimit - 100, true},
                 {assistantAnswerLimit + 1, false},
                 {4 * assistantAnswerLimit, false}};
    for (const auto& [length, accepted] : cases) {
        SCOPED_TRACE(length);
        const QString text(length, u'a');
        Json explanation = Json::object();
        explanation["summary"] = text;
        _backend.answerAi(u"explain_passage"_s, explanation);
        Json reply = Json::object();
        // The text is cut in two so that the limit must cover the responses together. At one
        // character over the limit, each half alone would still pass.
        reply["responses"] = Json::array({text.left(length / 2), text.mid(length / 2)});
        reply["voiceAudioBase64"] = QString(2 * assistantAnswerLimit, u'A');
        _backend.answerChat(reply);
        const ExplainPassageRequest request{.passageText = u"p"_s, .reference = u"r"_s};
        const HelperChatRequest question{.conversationId = u"c"_s, .message = u"Why?"_s};
        if (accepted) {
            EXPECT_EQ(test::await(service->explainPassage(request)).summary.size(), length);
            // Joining with an empty string leaves out the blank line that text() puts between
            // responses, so the size equals the length sent.
            EXPECT_EQ(test::await(chat()->ask(question)).responses.join(QString()).size(), length);
        } else {
            EXPECT_THROW(test::await(service->explainPassage(request)), JsonError);
            EXPECT_THROW(test::await(chat()->ask(question)), JsonError);
        }
    }
}

// As a coroutine parameter the pointer lives in the coroutine's own frame, so the answer stays
// alive even if the caller that made this task is gone. The value is moved out, which leaves
// nothing for a second call.
QCoro::Task<Json> give(std::shared_ptr<Json> answer) {
    co_return std::move(*answer);
}

/// A backend that answers `answer` once, without a copy on the window's thread.
BackendFunctionCaller answering(Json answer) {
    // Copies of this function share one answer through the pointer, so handing the caller on does
    // not duplicate megabytes of JSON.
    return [answer = std::make_shared<Json>(std::move(answer))](QString, Json) {
        return give(answer);
    };
}

/// The longest time that the window's thread did not get to its events while the task that `start`
/// gives ran.
template <typename Start>
std::chrono::milliseconds longestHold(Start start) {
    // The beat starts before the task is made, so work done directly in the first call is measured
    // along with what runs later.
    test::WindowBeat beat;
    try {
        // A refusal is an expected end here, since the time counts whether or not the answer is
        // accepted. Other exceptions still reach the test.
        std::ignore = test::await(start());
    } catch (const JsonError&) {
    }
    beat.stop();
    return std::chrono::milliseconds(beat.longestPause());
}

// An answer of many megabytes, refused as too long to show, leaves the window free meanwhile.
TEST(AssistAnswers, AreReadAwayFromTheWindow) {
    Json explanation = Json::object();
    // 150,000 notes of 90 letters make 13.5 million characters. Reading them on the window's
    // thread would hold up its events, and the pause measured below must stay under 100 ms.
    explanation["keyTermNotes"] = QStringList(150'000, QString(90, u'a'));
    CloudAiClient ai(answering(std::move(explanation)));
    EXPECT_LT(longestHold(
                  [&] { return ai.explainPassage({.passageText = u"p"_s, .reference = u"r"_s}); }),
              100ms);

    // Millions of empty answers would make as many blank lines to lay out.
    Json reply = Json::object();
    reply["responses"] = QStringList(2'000'000, QString());
    // The reply is copied here because it is needed again. The second measurement needs a caller
    // of its own, as the first one's answer has been moved out.
    CloudHelperChatClient chat(answering(reply));
    EXPECT_THROW(test::await(chat.ask({.conversationId = u"c"_s, .message = u"?"_s})), JsonError);
    CloudHelperChatClient again(answering(std::move(reply)));
    EXPECT_LT(longestHold([&] { return again.ask({.conversationId = u"c"_s, .message = u"?"_s}); }),
              100ms);
}

TEST_F(AssistClientsTest, StandInRefusesBodiesThatBreakTheirForm) {
    const auto api = session().client();
    // Among the breaches are an operation that does not come first, an empty language, an
    // explanation without fiaContext, a chat brief that carries stakeholders and a passage
    // reference with an outer space.
    const std::pair<const char*, const char*> bodies[] = {
        {"ai-assist", R"({"passages":[],"operation":"summarize_progress"})"},
        {"ai-assist", R"({"operation":"summarize_progress","passages":[],"language":""})"},
        {"ai-assist", R"({"operation":"explain_passage","passageText":"p","reference":"r"})"},
        {"ai-assist", R"({"operation":"assess_back_translation","brief":{},"passageText":"p",)"
                      R"("backTranslation":"b","reference":"r","fiaContext":[]})"},
        {"assist-chat",
         R"({"conversationId":"c","message":"","messageType":"text","includeBriefContext":true,)"
         R"("brief":{"stakeholders":["Amina"]}})"},
        {"assist-chat", R"({"conversationId":"c","message":"","messageType":"text",)"
                        R"("includeBriefContext":false,"passageReference":" Mark 1"})"},
    };
    for (const auto& [function, body] : bodies) {
        const auto error = failure<ManagedCloudBackupApiException>(
            api->postFunction(QString::fromLatin1(function), json(body)));
        EXPECT_EQ(error.statusCode(), 400) << body;
    }
}

TEST_F(AssistClientsTest, ChatSendsTheReducedBriefAndJoinsTheResponses) {
    _backend.answerChat(json(R"({"responses":["First.","Second."],"responseLanguage":"en"})"));
    const auto answer = test::await(chat()->ask({.conversationId = u"conversation-1"_s,
                                                 .message = u"Is verse 2 clear?"_s,
                                                 .includeBriefContext = true,
                                                 .brief = brief,
                                                 .passageReference = u" Mark 1:1-8 "_s,
                                                 .language = u"en"_s}));
    // The responses are joined with an empty line between them.
    EXPECT_EQ(answer.text(), u"First.\n\nSecond.");
    EXPECT_FALSE(answer.voiceAudioBase64);
    // The whole text is compared, so order and omissions count too. The reference and the audience
    // are trimmed, and the brief loses its stakeholders, score and times, keeping just three
    // fields.
    EXPECT_EQ(toJsonText(lastBody(u"assist-chat"_s)),
              uR"({"conversationId":"conversation-1","message":"Is verse 2 clear?",)"
              uR"("messageType":"text","includeBriefContext":true,"language":"en",)"
              uR"("passageReference":"Mark 1:1-8","brief":{"targetAudience":"Young readers",)"
              uR"("translationPhilosophy":"Meaning first","keyTerms":["grace"]}})");

    // The transport's one renewal of the session happens inside the attempt.
    _backend.expireAccessTokens();
    _backend.answerChat(json(R"({})"));
    // An opening question needs no message, and an answer without responses gives empty text
    // rather than an error.
    EXPECT_EQ(test::await(chat()->ask({.conversationId = u"c"_s, .opening = true})).text(), u"");
    EXPECT_EQ(_backend.requestsTo(u"signup"_s).size(), 1);
    // One sign-up and one renewal show that the expired token was renewed within the same session,
    // without signing up again.
    EXPECT_EQ(_backend.requestsTo(u"token"_s).size(), 1);
}

TEST_F(AssistClientsTest, ChatAsksOnceMoreOnlyWhenTheFailureMayPass) {
    const auto busy = [](int status) {
        return BackendFault{.status = status, .body = R"({"error":"busy"})"};
    };
    struct Case {
        QList<BackendFault> faults;
        /// Zero for an answer.
        int status;
        qsizetype attempts;
    };
    // A lost connection or a 500, 502, 503 or 504 is tried once more, while 400 and 429 are final.
    // The last failure is the one reported, so 500 followed by 400 gives 400, and a 504 on the
    // second attempt becomes the helper's own timeout.
    const Case cases[] = {
        {{busy(503)}, 0, 2},
        {{{.cut = true}}, 0, 2},
        {{busy(502), busy(502)}, 502, 2},
        {{busy(500), busy(400)}, 400, 2},
        {{busy(400)}, 400, 1},
        {{busy(429)}, 429, 1},
        {{busy(504), busy(504)}, 504, 2},
    };
    const auto service = chat();
    for (const Case& item : cases) {
        const auto before = _backend.requestsTo(u"assist-chat"_s).size();
        // Each queued fault uses up one request, and the prepared answer is reached when none is
        // left. One fault with a second attempt therefore ends in "Yes.".
        for (const BackendFault& fault : item.faults) {
            _backend.failNext(u"assist-chat"_s, fault);
        }
        _backend.answerChat(json(R"({"responses":["Yes."]})"));
        // The question is asked when this is called, and just one branch below calls it, so the
        // requests counted afterwards belong to a single question.
        const auto ask = [&] {
            return service->ask({.conversationId = u"c"_s, .message = u"?"_s});
        };
        if (item.status == 0) {
            EXPECT_EQ(test::await(ask()).text(), u"Yes.");
        } else if (item.status == 504) {
            (void)failure<HelperChatTimedOutException>(ask());
        } else {
            EXPECT_EQ(failure<ManagedCloudBackupApiException>(ask()).statusCode(), item.status);
        }
        // The backend keeps its requests across the cases, so the difference gives the attempts of
        // this one.
        EXPECT_EQ(_backend.requestsTo(u"assist-chat"_s).size() - before, item.attempts)
            << item.status;
        _backend.heal();
    }
}

TEST_F(AssistClientsTest, ChatGivesUpAfterTwoAttemptsThatRanOutOfTime) {
    constexpr auto limit = 400ms;
    // Both attempts must stall, or the second would be answered and the question would succeed.
    _backend.failNext(u"assist-chat"_s, {.stall = true}, 2);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto error =
        failure<HelperChatTimedOutException>(chat(limit)->ask({.conversationId = u"c"_s}));
    EXPECT_STREQ(error.what(), "HelperChatTimedOutException");
    // Each attempt has the full limit to itself, so failing takes at least 2 * 400 = 800 ms. A
    // limit shared by both would end sooner.
    EXPECT_GE(elapsed.elapsed(), 2 * limit.count());
    EXPECT_EQ(_backend.requestsTo(u"assist-chat"_s).size(), 2);

    // The second attempt is made at once and its answer counts.
    _backend.failNext(u"assist-chat"_s, {.stall = true});
    _backend.answerChat(json(R"({"responses":["Late but here."]})"));
    EXPECT_EQ(test::await(chat(limit)->ask({.conversationId = u"c"_s})).text(), u"Late but here.");

    // A connection that falls silent is asked once more too, but it did not run out of the
    // helper's time: its failure is passed on as it came.
    const auto api = session().client();
    // The connection's 200 ms run out long before the helper's 10 s, so the failure comes from the
    // transport. The lambda refers to api, which must outlive this client.
    CloudHelperChatClient silent(
        [&api](QString name, Json body) {
            return api->postFunction(std::move(name), std::move(body), 200ms);
        },
        10s);
    const auto before = _backend.requestsTo(u"assist-chat"_s).size();
    _backend.failNext(u"assist-chat"_s, {.stall = true}, 2);
    // The type tells the two limits apart: the helper's own gives HelperChatTimedOutException,
    // while the transport's stays an HttpError with its timeout.
    EXPECT_EQ(failure<HttpError>(silent.ask({.conversationId = u"c"_s})).failure(),
              HttpFailure::timeout);
    EXPECT_EQ(_backend.requestsTo(u"assist-chat"_s).size() - before, 2);
}

TEST_F(AssistClientsTest, AClosedConnectionCancelsItsQuestionAndSendsNoMore) {
    auto connection = connectChat();
    _backend.answerChat(json(R"({"responses":["Hello."]})"));
    // A first answered question shows that the connection works, and accounts for one of the two
    // requests awaited below.
    EXPECT_EQ(test::await(connection->ask({.conversationId = u"c"_s, .opening = true})).text(),
              u"Hello.");

    _backend.failNext(u"assist-chat"_s, {.stall = true});
    auto asking = connection->ask({.conversationId = u"c"_s, .message = u"?"_s});
    // Closing has to wait until the stalled question has reached the backend. Closed sooner, the
    // test would not cover the cancelling of a request already sent.
    ASSERT_TRUE(test::waitUntil([&] { return _backend.requestsTo(u"assist-chat"_s).size() == 2; }));
    connection.reset();
    // The task outlives its connection and must still finish, with Cancelled, so that whoever
    // awaits it is not left waiting.
    EXPECT_THROW(test::await(std::move(asking)), Cancelled);
    // Pending events run first, so that a second attempt started late would still be counted.
    test::drainEvents();
    EXPECT_EQ(_backend.requestsTo(u"assist-chat"_s).size(), 2) << "no second attempt";

    // Without a whole configuration there is no connection, and the caller gets null. An address
    // alone is not enough either.
    EXPECT_FALSE(connectHelperChat({}, {}, session().service(), _clock));
    const auto partial =
        ManagedCloudBackupCloudConfig::fromSettings(u"https://b.example"_s, {}, {});
    EXPECT_FALSE(connectHelperChat(partial, {}, session().service(), _clock));
}

// The install's session is renewed beyond the connection's own transfers: a connection closed
// meanwhile sends nothing once the renewal comes back.
TEST_F(AssistClientsTest, AConnectionClosedWhileTheSessionIsRenewedSendsNothing) {
    auto connection = connectChat();
    _backend.answerChat(json(R"({"responses":["Hello."]})"));
    (void)test::await(connection->ask({.conversationId = u"c"_s, .opening = true}));
    // The count is taken after the opening question, so the check at the end shows whether the
    // closed connection sent anything more.
    const auto asked = _backend.requestsTo(u"assist-chat"_s).size();

    // Two hours on the manual clock make the access token due for renewal, so the next question
    // has to wait for a new token before it can be sent.
    _clock.advance(2h);
    // Holding the renewal's answer keeps the question at that point. The connection is closed in
    // between, and the answer is released only afterwards, which is the order this test is about.
    _backend.holdAnswers(u"token"_s);
    auto asking = connection->ask({.conversationId = u"c"_s, .message = u"?"_s});
    ASSERT_TRUE(test::waitUntil([&] { return _backend.requestsTo(u"token"_s).size() == 1; }));
    connection.reset();
    _backend.releaseHeldAnswers();
    EXPECT_THROW(test::await(std::move(asking)), Cancelled);
    // The renewed session is kept for the next client.
    EXPECT_FALSE(test::await(session().service().accessToken()).isEmpty());
    test::drainEvents();
    EXPECT_EQ(_backend.requestsTo(u"assist-chat"_s).size(), asked);
    // The count still stands at one, so the token read above came from the renewal that finished
    // after the connection had closed.
    EXPECT_EQ(_backend.requestsTo(u"token"_s).size(), 1);
}

TEST(AssistWithoutBackend, OffersNoClientAndAChatThatFailsAtOnce) {
    test::ManualClock clock;
    test::ScriptedSecureStore secrets;
    HttpClient http;
    EXPECT_FALSE(aiBackendConfigured());
    // Without a whole configuration the install has no session, so no client.
    const auto partial =
        ManagedCloudBackupCloudConfig::fromSettings(u"https://b.example"_s, {}, {});
    // An empty configuration and one with just an address are treated alike: both count as not
    // configured, and building a session from either throws.
    for (const ManagedCloudBackupCloudConfig& config : {ManagedCloudBackupCloudConfig{}, partial}) {
        EXPECT_FALSE(config.isConfigured());
        EXPECT_THROW(test::BackendSession(config, http, secrets, clock),
                     ManagedCloudBackupSessionException);
    }

    UnconfiguredHelperChatService standBy;
    try {
        std::ignore = test::await(standBy.ask({}));
        // FAIL records the failure and returns without throwing, so the handler below does not
        // take it for the expected error.
        FAIL() << "The stand-by helper answered";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "helper is not configured");
    }
}

} // namespace
} // namespace orvel
