/*
 * Checks the helpers that turn answers, addresses and headers into text fit to be shown. Each pair
 * in the table holds a raw body and the exact text expected, so the tests fix what is hidden and
 * also what must stay readable.
 */
#include "services/backup/backend/safe_text.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SafeText, KeepsTokensOutOfWhatIsShown) {
    // The value goes and its name, quotes and spacing around it stay. Names match in either case,
    // an escaped quote does not end a value, and a value cut off before its closing quote is
    // hidden too. "token_type=bearer" stays whole, since it only begins like a token. Runs of
    // white space shrink to one space.
    const std::pair<QString, QString> bodies[] = {
        {R"({"Access_Token": "abc", "other": "x"})",
         R"({"Access_Token": "<redacted>", "other": "x"})"},
        {"url?token=abc&apikey=k x Authorization=t}", "url?token=<redacted>&apikey=<redacted> x "
                                                      "Authorization=<redacted>}"},
        {R"({"token": "a\"b", "apikey":"cut-off)",
         R"({"token": "<redacted>", "apikey":"<redacted>")"},
        // Headers that an answer echoes back, and a bearer token in other words.
        {"Authorization: Bearer eyJ.a-b_c\napikey:k1 Authorization=Bearer t",
         "Authorization: Bearer <redacted> apikey:<redacted> Authorization=<redacted> <redacted>"},
        {R"({"message":"bad header value bearer eyJ.x"})",
         R"({"message":"bad header value bearer <redacted>"})"},
        // Headers as a function's log or error prints them, their values in quotes.
        {R"(Headers { apikey: "k1", authorization: "Bearer eyJ.x" })",
         R"(Headers { apikey: "<redacted>", authorization: "Bearer <redacted>" })"},
        {R"({'apikey': 'k1', 'token':'t2'})", R"({'apikey': '<redacted>', 'token':'<redacted>'})"},
        {R"(upstream said {\"apikey\":\"k1\"})", R"(upstream said {\"apikey\":\"<redacted>\"})"},
        {R"(token="abc" x {\"apikey=\"k1\"\"})",
         R"(token="<redacted>" x {\"apikey=\"<redacted>\"\"})"},
        {"token_type=bearer expires_in=3600", "token_type=bearer expires_in=3600"},
        {"Bearer abc== x", "Bearer <redacted> x"},
        {"  \n\t ", "<empty>"},
        {"a \n  b", "a b"},
    };
    for (const auto& [body, safe] : bodies) {
        EXPECT_EQ(safeResponseBody(body), safe) << body.toStdString();
    }
    // Long text is cut to 320 characters, with three dots added.
    EXPECT_EQ(safeResponseBody(QString(1000, u'x')), QString(320, u'x') + "...");

    // Query values are dropped and their names kept, here with b before token.
    EXPECT_EQ(safeAddress(QUrl("https://h.example:8443/p/a?token=secret&b=2")),
              "https://h.example:8443/p/a?b&token");
    EXPECT_EQ(safeAddress(QUrl("https://h.example/p")), "https://h.example/p");
    // Says whether a key is there and which scheme is used, without either value.
    EXPECT_EQ(authSummary({{"ApiKey", "k"}, {"authorization", "Bearer t"}}),
              "apikey=yes authorization=Bearer");
    EXPECT_EQ(authSummary({}), "apikey=no authorization=no");
}

} // namespace
} // namespace orvel
