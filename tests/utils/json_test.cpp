/*
 * Holds the JSON code to a reference library and to itself. Fixed and random texts go through
 * several readers, and each must accept, refuse and produce what the library does; reading in
 * pieces must match reading the whole text. Further tests cover the layer above: typed reading
 * with defaults and refusals, writing in order, and carrying unknown fields from a record that was
 * read to one that is written. Many texts are malformed on purpose, and where the readers run on
 * an exactly sized buffer, a read past its end can be caught.
 */
#include "support/json/library_json.h"
#include "utils/json_member_stream.h"
#include "utils/json_parser.h"
#include "utils/json_record.h"
#include "utils/literals.h"

#include <QMap>
#include <QSet>
#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <span>

namespace orvel {
namespace {

// A small type with its own toJson() and fromJson(), which lets the reader and writer tests use
// lists of a type that JSON does not know.
struct Mark {
    std::chrono::milliseconds position{};

    // The position is written as a bare count of milliseconds, so 3ms becomes {"at":3}.
    [[nodiscard]] Json toJson() const { return JsonWriter().set("at", position).take(); }
    static Mark fromJson(const Json& json) {
        return {JsonReader(json).require<std::chrono::milliseconds>("at")};
    }
};

TEST(Json, KeepsKeyOrderAndTheKindOfNumbers) {
    const QByteArray text = R"({"z":5.0,"a":5,"é":["\n",null,{}]})";
    // The round trip is exact: 5.0 stays a real number, 5 an integer, and the keys keep the order
    // z, a, é.
    EXPECT_EQ(toJsonBytes(parseJson(text)), text);
    const QByteArray siblings = R"([{"a":1,"b":{"c":2}},{"d":[3,{"e":4}]},{},[{"a":5}]])";
    EXPECT_EQ(toJsonBytes(parseJson(siblings)), siblings);
    // A repeated key takes the last value but keeps its first place, so "a" holds [2] and still
    // comes before "b".
    EXPECT_EQ(toJsonText(parseJson(R"({"a":1,"b":[],"a":[2]})"), JsonStyle::twoSpaces),
              u"{\n  \"a\": [\n    2\n  ],\n  \"b\": []\n}"_s);
    EXPECT_EQ(parseJson(uR"("\ufeffx")"_s).get<QString>(), u"\ufeffx"_s);
}

TEST(Json, RefusesMalformedAndBottomlessText) {
    // The 100'000 open brackets have to end in a JsonError; a parser that went one call deeper for
    // each of them could run out of stack.
    for (const QByteArray& text : {""_ba, "{"_ba, "1 2"_ba, "1\0 2"_ba, "\"\xff\""_ba, "1e999"_ba,
                                   QByteArray(100'000, '[') + QByteArray(100'000, ']')}) {
        EXPECT_THROW(std::ignore = parseJson(text), JsonError) << text.left(9).toStdString();
        EXPECT_FALSE(tryParseJson(text).has_value());
    }
}

// Every key and value inside a container counts, at any depth; scalars standing alone build nothing
// worth counting.
TEST(Json, RefusesMoreKeysAndValuesThanItIsReadWith) {
    // The outermost value is free. In [[0],{"b":[]}] the inner array, its 0, the object, its key
    // and the empty array make 5. A repeated key and its value count again, so the last text has
    // 4.
    const std::pair<QByteArray, std::size_t> counted[] = {{"7"_ba, 0},
                                                          {"[]"_ba, 0},
                                                          {"[0,0,0]"_ba, 3},
                                                          {"{\"a\":1}"_ba, 2},
                                                          {"[[0],{\"b\":[]}]"_ba, 5},
                                                          {"{\"a\":1,\"a\":2}"_ba, 4}};
    for (const auto& [text, values] : counted) {
        EXPECT_EQ(parseJson(text, values), parseJson(text)) << text.toStdString();
        if (values > 0) {
            // The limit is inclusive: a text with 5 passes when read with 5 and is refused with 4.
            EXPECT_THROW(std::ignore = parseJson(text, values - 1), JsonError)
                << text.toStdString();
        }
    }
}

TEST(Json, ReadsAWideObjectWithRepeatedKeys) {
    QByteArray text = "{";
    for (int i = 0; i < 50'000; ++i) {
        text += '"' + QByteArray::number(i) + "\":0,";
    }
    // The comma left by the loop leads into this last member, which repeats the very first key.
    // The size therefore stays at 50'000 and the first value changes from 0 to 1.
    const Json json = parseJson(QByteArray(text + "\"0\":1}"));
    EXPECT_EQ(json.size(), 50'000U);
    EXPECT_EQ(json.front(), 1);
}

// Puts the inner text inside that many arrays, so nested(2, "1", "x") gives [[1]]x.
QByteArray nested(int depth, const QByteArray& inside, const QByteArray& after = {}) {
    return QByteArray(depth, '[') + inside + QByteArray(depth, ']') + after;
}

TEST(Json, AcceptsAndRefusesAsTheLibraryDoes) {
    // The deepest texts here have 128 levels: nested(128, "1"), and 64 repeats of an array holding
    // an object. One more array, or one more repeat, is in the refused list.
    const QByteArray accepted[] = {
        // Numbers of each kind, at the edges of each.
        "0", "-0", "-0.0", "0.0", "1E5", "1e+5", "-1.5e-3", "18446744073709551615",
        "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
        "123456789012345678901234567890", "3.14159265358979323846264338327950",
        "1.7976931348623157e308", "2.2250738585072011e-308", "4e-324", "2.4703282292062327e-324",
        "1e-400", "-1e-400", "0.000001e-320", "10000e-5000", "0e99999999999999999999",
        // Structure, whitespace and repeated keys.
        " \t\r\n[ true , false , null ]\n ", "{ \"a\" : { } , \"b\" : [ ] }",
        R"({"a":1,"b":2,"a":[3]})", R"([{"k":1,"k":{"k":2,"k":3}}])", "\xEF\xBB\xBF{}",
        // Escapes, and raw bytes that are well-formed UTF-8.
        R"("\"\\\/\b\f\n\r\t")", R"("\u0000\u001f\u00e9\u20AC\uFFFF")",
        R"("\uD83D\uDE00\uDBFF\uDFFF")", "\"\x7F\"", "\"\xEF\xBB\xBFx\"",
        "\"\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF\"",
        "\"\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"", nested(128, "1"),
        // Long plain runs before each kind of byte that ends one.
        '"' + QByteArray(40, 'a') + "\\n" + QByteArray(20, 'b') + "\xC3\xA9" + QByteArray(17, 'c') +
            '"',
        "[\"" + QByteArray(31, 'a') + "\",\"" + QByteArray(15, 'b') + "\"]",
        QByteArray("[{\"a\":").repeated(64) + "1" + QByteArray("}]").repeated(64)};
    const QByteArray refused[] = {
        // Numbers out of range or outside the grammar.
        "1e400", "-1e400", "1.7976931348623159e308", "0.5e309", '1' + QByteArray(400, '0'), "01",
        "-01", "+1", ".5", "1.", "1.e5", "1e", "1e+", "-", "--1", "0x10", "NaN", "-Infinity",
        "[1.5x]", "[-]",
        // Literals, structure and whitespace.
        "tru", "truex", "True", "[nul]", "", " ", "{", "[", "]", "[1,]", "[,1]", "[1 2]", "1 2",
        "{}x", "[]]", "\"a\"\"b\"", "{\"a\":1,}", "{,}", "{\"a\"}", "{\"a\" 123}", "{123:1}",
        "{\"a\":1 \"b\":2}", "{\"a\":1]", "[1}", "[1]//c", "/*c*/1", "\f1", "\xC2\xA0[]", "1\0"_ba,
        "\"a\0\""_ba, "\0"_ba,
        // A byte order mark only before the document, and only a whole one.
        "\xEF\xBB\xBF", "\xEF\xBB", "\xEF\xBF\xBF[]", " \xEF\xBB\xBF[]",
        "\xEF\xBB\xBF\xEF\xBB\xBF[]",
        // Escapes, lone and misordered surrogates.
        R"("\a")", R"("\u12")", R"("\u12G4")", R"("\uD800")", R"("\uD800x")", R"("\uD800\n")",
        R"("\uD800\u0041")", R"("\uDC00")", R"("\uDC00\uD800")", "\"\\", "\"\\u", "\"abc",
        // Raw control characters, and UTF-8 that is overlong, a surrogate, too large or cut.
        "\"\x01\"", "\"\x1F\"", "\"\t\"", "\"\n\"", "\"\x80\"", "\"\xC0\x80\"", "\"\xC1\xBF\"",
        "\"\xE0\x80\x80\"", "\"\xE0\x9F\xBF\"", "\"\xED\xA0\x80\"", "\"\xF0\x8F\xBF\xBF\"",
        "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"", "\"\xFF\"", "\"\xC3\"", "\"\xE2\x82\"",
        "\"\xE2\x82", "\xC3\xA9", '"' + QByteArray(40, 'a') + "\x01\"",
        '"' + QByteArray(33, 'a') + "\xC0\x80\"", '"' + QByteArray(47, 'a') + "\n\"",
        '"' + QByteArray(31, 'a'),
        // Too deep, which is told before any later fault; a fault before that depth is told.
        nested(129, "1"), nested(130, "", "x"), QByteArray(129, '[') + "x",
        QByteArray(100, '[') + "x", QByteArray(200, '[') + "[,",
        QByteArray("[{\"a\":").repeated(65)};
    // Runs each text through four comparisons with the library, which give an empty string when
    // the two sides agree.
    const auto check = [](std::span<const QByteArray> texts, bool accepts) {
        for (const QByteArray& text : texts) {
            const std::string context = text.left(40).toStdString();
            EXPECT_EQ(differenceFromLibrary(text), "") << context;
            EXPECT_EQ(differenceWhenLeavingOut(text, "a"), "") << context;
            EXPECT_EQ(differenceWhenReadByMember(text), "") << context;
            EXPECT_EQ(differenceWhenCheckedByMember(text), "") << context;
            // Agreement alone would also hold if both sides were wrong about a text, so the
            // verdict itself is checked against the list it stands in.
            EXPECT_EQ(tryParseJson(text).has_value(), accepts) << context;
        }
    };
    check(accepted, true);
    check(refused, false);
}

/// Where any of the four readers differs from the library over `text`, held in a heap block of
/// exactly its size so that the sanitizer stops a read past its end.
std::string differenceAtTheEndOfItsBuffer(const QByteArray& text) {
    // An empty text still gets a block of one byte, but the view below has length zero, so reading
    // that byte would be out of bounds for the reader.
    const auto bytes = std::make_unique_for_overwrite<char[]>(std::max<qsizetype>(text.size(), 1));
    std::memcpy(bytes.get(), text.data(), text.size());
    const QByteArrayView view(bytes.get(), text.size());
    // All four comparisons run before the loop starts; the first one that found something is
    // reported.
    for (const std::string& difference :
         {differenceFromLibrary(view), differenceWhenLeavingOut(view, "a"),
          differenceWhenReadByMember(view), differenceWhenCheckedByMember(view)}) {
        if (!difference.empty()) {
            return difference;
        }
    }
    return {};
}

/// `string` as a member's value, a key and an element.
QByteArray inEveryPlace(const QByteArray& string) {
    // For "x" this gives {"a":"x","x":["x"]}, so a fault in the string has to be met first as a
    // value.
    return "{\"a\":" + string + ',' + string + ":[" + string + "]}";
}

TEST(Json, ReadsAStringAsTheLibraryDoesWhereverItsPlainRunEndsOrItsTextIsCut) {
    // What ends a run of bytes that stand for themselves: the closing quote, an escape, a
    // character of several bytes, or a byte that is refused there; and the last plain byte.
    const QByteArray stops[] = {"\"",   "\\n",  "\x7F", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                "\x01", "\x1F", "\x80", "\xC0\x80", "\xC3",
                                "\0"_ba};
    // Plain runs that put the stop at every offset of a block of sixteen bytes, and at the edges
    // of the next two; plain bytes after it that end inside a block, at its edge or past it.
    std::vector<int> runs(18);
    // Runs of 0 to 17 follow the opening quote, which puts the stop at offsets 1 to 18 of the text
    // and so at each position within sixteen bytes.
    std::iota(runs.begin(), runs.end(), 0);
    runs.insert(runs.end(), {23, 24, 31, 32, 33});
    const int tails[] = {0, 1, 8, 15, 16, 17};
    for (const QByteArray& stop : stops) {
        for (const int run : runs) {
            const QByteArray opened = '"' + QByteArray(run, 'a');
            for (const int tail : tails) {
                // With the quote as the stop, the string closes early and the rest is a fault
                // after the document; the readers have to refuse it just as the library does.
                const QByteArray text = opened + stop + QByteArray(tail, 'b') + '"';
                ASSERT_EQ(differenceAtTheEndOfItsBuffer(text), "") << text.toStdString();
            }
            const QByteArray inPlaces = inEveryPlace(opened + stop + '"');
            ASSERT_EQ(differenceAtTheEndOfItsBuffer(inPlaces), "") << inPlaces.toStdString();
            // Cut where the text ends before the stop, inside it, or in the plain bytes after it.
            const QByteArray longest = opened + stop + QByteArray(tails[std::size(tails) - 1], 'b');
            for (const qsizetype after : {0, 1, 2, 3, 4, 5, 9, 16, 17, 18}) {
                // The shortest stop is one byte and the tail has 17, so a cut of 18 still fits.
                // The min() keeps first() within its range should the tails get shorter.
                const QByteArray cut =
                    longest.first(std::min(opened.size() + after, longest.size()));
                ASSERT_EQ(differenceAtTheEndOfItsBuffer(cut), "") << cut.toStdString();
            }
        }
    }
}

TEST(Json, LeavesOutAMemberButRefusesWhatTheWholeDocumentRefuses) {
    const QByteArray texts[] = {
        R"({"a":[{"x":"y"}],"b":1})",
        R"({"b":1,"a":null})",
        R"({"a":1,"b":2,"a":[3]})",
        R"({"\u0061":"escaped name","b":{"a":"not at the top"}})",
        R"([{"a":1}])",
        R"("a")",
        R"({"a":"\uD83D\uDE00 \" \\ ] }"})",
        R"({ "a" : [ 1 , { } ] , "b" : 2 })",
        "{\"a\":" + nested(127, "1") + "}",
        "{\"a\":" + nested(128, "1") + "}",
        R"({"a":1e400})",
        R"({"a":[1,]})",
        R"({"a":"\uD800"})",
        "{\"a\":\"\xC3\"}",
        R"({"a":tru})",
        R"({"a":{"b" 1}})",
        R"({"a":)",
        R"({"a":1,"b":})",
        R"({"a":[1])",
        R"({"a":[1,{"b":2,"b":3},[{}],{"\u0062":{"c":[]}},null],"a":[{"c":1}]})",
        R"({"a":[{"b":[{"c":1}]},"x"],"b":[{"d":1}]})",
        R"({"a": [ { "b" : 1 } , { } ] })",
        R"({"a":[{"b":1},{"c":]})",
        R"({"a":[{"b":tru}]})",
        R"({"a":[{"b" 1}]})",
        R"({"a":[{"b":1}})",
        R"({"a":[{"b":1}],"a":"x","a":[],"b":[{"c":2}]})",
        R"({"a":[{"b":1}],"a":null})",
        "{\"a\":[" + nested(126, "{}") + "]}",
        "{\"a\":[{\"b\":" + nested(126, "1") + "}]}"};
    for (const QByteArray& text : texts) {
        EXPECT_EQ(differenceWhenLeavingOut(text, "a"), "") << text.left(40).toStdString();
        // This check looks inside the value of "a" as well, which is why many of the texts give it
        // arrays of objects, some with a fault in a later element.
        EXPECT_EQ(differenceWhenCheckedByMember(text), "") << text.left(40).toStdString();
    }
    // The value comes back as written in the source, with the space inside the array but not the
    // one after it, and the document is left without the member.
    const auto [document, value] = parseJsonWithout(R"({"a":[1, 2] ,"b":1})", "a");
    EXPECT_EQ(value, "[1, 2]");
    EXPECT_EQ(toJsonBytes(document), R"({"b":1})");
}

/// What reading an object member by member gave: the answer, or the refusal, and the members
/// handed on, until `stopAt` names a key that stops the reading.
struct MemberReading {
    // Empty when the reader threw a JsonError; otherwise the value it returned.
    std::optional<bool> answer;
    // A list, not a map, so that the order and repeated keys take part in the comparison.
    std::vector<std::pair<std::string, std::string>> members;

    bool operator==(const MemberReading&) const = default;
};

using MemberReader = std::function<bool(const JsonMemberStream::Take&)>;

// Gives the reader a callback that records members, and turns a refusal into an empty answer, so
// that two ways of reading can be compared with one ==.
MemberReading readMembersWith(const MemberReader& read, std::string_view stopAt = {}) {
    MemberReading reading;
    try {
        // Returning false asks the reader to stop. The member is recorded before that, so the one
        // that stops the reading is part of the result.
        reading.answer = read([&](std::string_view key, Json value) {
            reading.members.emplace_back(key, value.dump());
            return key != stopAt;
        });
    } catch (const JsonError&) {
        reading.answer.reset();
    }
    // Of a refused document, the members before the fault may or may not have been handed on.
    if (!reading.answer) {
        reading.members.clear();
    }
    return reading;
}

MemberReading readWhole(const QByteArray& text, std::string_view stopAt = {}) {
    return readMembersWith(
        [&text](const JsonMemberStream::Take& take) { return readJsonMembers(text, take); },
        stopAt);
}

// Feeds the same text in pieces of a fixed size, the last one shorter if need be. The result
// should not depend on where the cuts fall, even inside an escape or a character of several bytes.
MemberReading readInPieces(const QByteArray& text, qsizetype pieceSize,
                           std::string_view stopAt = {}) {
    return readMembersWith(
        [&](const JsonMemberStream::Take& take) {
            JsonMemberStream stream(take);
            for (qsizetype at = 0; at < text.size(); at += pieceSize) {
                if (!stream.feed(QByteArrayView(text).sliced(at).first(
                        std::min(pieceSize, text.size() - at)))) {
                    // Once feed() returns false no more text is given, but finish() is still
                    // called, as the answer comes from there.
                    break;
                }
            }
            return stream.finish();
        },
        stopAt);
}

/// Random documents that use every part of the grammar, a few bytes off it when mutated.
class DocumentMaker {
public:
    // The seed fixes the whole sequence, so within one build a failing document comes up again on
    // the next run.
    explicit DocumentMaker(std::uint32_t seed) : _random(seed) {}

    QByteArray document() {
        QByteArray text;
        if (chance(30)) {
            // One document in thirty is wrapped in 120 to 135 arrays, on both sides of the limit
            // of 128 levels.
            text = nested(pick(120, 135), value(0));
        } else {
            text = value(0);
        }
        // About a quarter of the documents stay as made. The check for empty text is needed
        // because a cut may remove everything, and mutate() needs at least one byte to pick from.
        for (int mutations = pick(0, 3); mutations > 0 && !text.isEmpty(); --mutations) {
            mutate(text);
        }
        return text;
    }

private:
    QByteArray value(int depth) {
        // From depth 4 on only the scalar cases 0 to 3 can be drawn, which ends the recursion.
        // Strings own two cases and so come up twice as often as numbers.
        const int kinds = depth < 4 ? 6 : 4;
        QByteArray text = space();
        switch (pick(0, kinds - 1)) {
        case 0:
            text += std::array{"true", "false", "null"}[pick(0, 2)];
            break;
        case 1:
            text += number();
            break;
        case 2:
        case 3:
            text += string();
            break;
        case 4:
            text += '[' + items(depth, [&] { return value(depth + 1); }) + ']';
            break;
        default:
            text += '{' +
                    items(depth, [&] { return string() + space() + ':' + value(depth + 1); }) + '}';
        }
        return text + space();
    }

    // Makes up to 8 items at the top and up to 4 further down, which keeps the size in check.
    // Without items the brackets hold at most one blank.
    QByteArray items(int depth, const std::function<QByteArray()>& item) {
        QByteArrayList list;
        for (int count = pick(0, depth == 0 ? 8 : 4); count > 0; --count) {
            list += item();
        }
        return list.isEmpty() ? space() : list.join(',');
    }

    // Follows the grammar, but not always the range: a large exponent, or one of the edge values,
    // can make a number that is refused.
    QByteArray number() {
        static const QByteArray edges[] = {
            "18446744073709551615",    "18446744073709551616",    "-9223372036854775808",
            "-9223372036854775809",    "1.7976931348623157e308",  "1.7976931348623159e308",
            "2.4703282292062327e-324", "2.4703282292062328e-324", "4.9406564584124654e-324",
            "2.2250738585072014e-308", "9007199254740993",        "-0"};
        if (chance(10)) {
            return edges[pick(0, std::size(edges) - 1)];
        }
        QByteArray text = chance(3) ? "-" : "";
        // A zero stands alone, since JSON allows no digit after a leading zero. Otherwise a digit
        // from 1 to 9 is followed by up to 24 more, far beyond what 64 bits hold.
        text += chance(4) ? QByteArray("0") : QByteArray::number(pick(1, 9)) + digits(0, 24);
        if (chance(2)) {
            text += '.' + digits(1, 20);
        }
        if (chance(3)) {
            // The exponent mostly stays within 30; one time in five it may reach 400, past the
            // range of a double in either direction.
            text += (chance(2) ? "e" : "E") + QByteArray(std::array{"", "+", "-"}[pick(0, 2)]) +
                    QByteArray::number(pick(0, chance(5) ? 400 : 30));
        }
        return text;
    }

    // Both bounds are inclusive; a least of 0 may give no digits at all, which would be wrong
    // after a decimal point, so the fraction asks for at least 1.
    QByteArray digits(int least, int most) {
        QByteArray text;
        for (int count = pick(least, most); count > 0; --count) {
            text += char('0' + pick(0, 9));
        }
        return text;
    }

    // Joins whole escapes and whole characters, so a string is well formed until mutate() damages
    // it. The pieces "a" and "key" can form a key on their own, which the tests then leave out by
    // name.
    QByteArray string() {
        static const QByteArray pieces[] = {"a",
                                            "key",
                                            " ",
                                            "\\\"",
                                            "\\\\",
                                            "\\/",
                                            "\\b",
                                            "\\f",
                                            "\\n",
                                            "\\r",
                                            "\\t",
                                            "\\u0000",
                                            "\\u00e9",
                                            "\\u20AC",
                                            "\\uD83D\\uDE00",
                                            "\\uDBFF\\uDFFF",
                                            "\xC3\xA9",
                                            "\xE2\x82\xAC",
                                            "\xF0\x9F\x98\x80",
                                            "\xF4\x8F\xBF\xBF",
                                            "\xEF\xBB\xBF",
                                            "\x7F"};
        QByteArray text = "\"";
        for (int count = pick(0, 6); count > 0; --count) {
            text += pieces[pick(0, std::size(pieces) - 1)];
        }
        return text + '"';
    }

    // Leaves three places in four without whitespace and puts a single blank in the others.
    QByteArray space() {
        static const char blanks[] = {' ', '\t', '\n', '\r'};
        return chance(4) ? QByteArray(1, blanks[pick(0, 3)]) : QByteArray();
    }

    // Inserts, removes or overwrites one byte, or cuts the text at a random place. The text must
    // not be empty, as the position is drawn from 0 to its size less one.
    void mutate(QByteArray& text) {
        // The _ba literal takes its length from the compiler, so the nul in the middle does not
        // end the list and is drawn like the other bytes.
        static const QByteArray bytes =
            "{}[],:\"\\-+.eE0159tfnu \t\n\r\x7F\x00\x1F\x80\xBF\xC0\xC3\xE0\xED\xEF\xF0\xF4\xF5\xFF"_ba;
        const auto at = static_cast<qsizetype>(pick(0, text.size() - 1));
        const char byte = bytes[pick(0, bytes.size() - 1)];
        switch (pick(0, 3)) {
        case 0:
            text.insert(at, byte);
            break;
        case 1:
            text.remove(at, 1);
            break;
        case 2:
            text[at] = byte;
            break;
        default:
            text.truncate(at);
        }
    }

    // Both ends can be drawn, hence the "- 1" wherever a size is passed. The highest must not be
    // below the lowest, as the distribution is undefined for that.
    int pick(std::integral auto least, std::integral auto most) {
        return std::uniform_int_distribution<int>(static_cast<int>(least),
                                                  static_cast<int>(most))(_random);
    }
    // True one time in oneIn, so chance(4) holds for a quarter of the calls; oneIn must be at
    // least 1.
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    std::mt19937 _random;
};

TEST(Json, ReadsRandomDocumentsAsTheLibraryDoes) {
    DocumentMaker maker(20'261'228);
    int accepted = 0;
    constexpr int count = 4000;
    for (int i = 0; i < count; ++i) {
        const QByteArray text = maker.document();
        ASSERT_EQ(differenceFromLibrary(text), "") << text.toStdString();
        // Both keys are pieces that DocumentMaker builds strings from, so they do turn up as
        // members.
        for (const std::string_view key : {"a", "key"}) {
            ASSERT_EQ(differenceWhenLeavingOut(text, key), "") << key << ": " << text.toStdString();
        }
        ASSERT_EQ(differenceWhenReadByMember(text), "") << text.toStdString();
        for (const std::string_view key : {"a", "key"}) {
            ASSERT_EQ(differenceWhenCheckedByMember(text, key), "")
                << key << ": " << text.toStdString();
        }
        // The whole text is read once and serves as the measure for the three piece sizes.
        const MemberReading whole = readWhole(text);
        for (const qsizetype pieceSize : {1, 3, 16}) {
            ASSERT_EQ(readInPieces(text, pieceSize), whole)
                << pieceSize << ": " << text.toStdString();
        }
        accepted += tryParseJson(text).has_value();
    }
    // Both sides of the grammar get their share.
    EXPECT_GT(accepted, count / 5);
    // Of 4000 documents, 801 to 3199 have to be accepted. A change to DocumentMaker that makes
    // nearly all of them valid or broken fails here, though the comparisons would still pass.
    EXPECT_LT(accepted, count * 4 / 5);
}

TEST(JsonMemberStream, ReadsInPiecesWhatTheWholeTextGives) {
    // Commas, quotes and brackets inside strings, and escaped quotes before them, are there to
    // mislead a reader that looks for the end of a member. Others put a fault between members,
    // after the document or inside a value.
    const QByteArray texts[] = {
        R"({})",
        R"( { } )",
        R"({"a":1})",
        R"({"a":1,"b":[1,2,{"c":","}],"a":"again"})",
        R"({ "a" : { "x" : [ 1 , 2 ] } , "b" : "\\", "c" : "\",\"" })",
        R"({"a\",":1,"b":"\\\"}"})",
        "\xEF\xBB\xBF{\"a\":1,\"b\":2}",
        R"({"a":1,})",
        R"({,"a":1})",
        R"({"a":1,,"b":2})",
        R"({"a":1, })",
        R"({ ,})",
        R"({"a":1}})",
        R"({"a":1},{"b":2})",
        R"({"a":1,"b":2} x)",
        R"({"a":[1},"b":2]})",
        R"({"a":1,"b")",
        R"({"a":1,"b":2)",
        R"([{"a":1},{"b":2}])",
        R"("a,b")",
        R"(]{"a":1,"b":2})",
        "{\"a\":1,\"b\":\"\0\"}"_ba,
        "{\"a\":1,\"b\":\"\xC3\"}",
        R"({"a":1,"stop":2,"c":})",
        "",
    };
    for (const QByteArray& text : texts) {
        // With "stop" the text that breaks off after "c": has its fault behind the member that
        // ends the reading, and both ways have to treat that alike.
        for (const std::string_view stopAt : {std::string_view(), std::string_view("stop")}) {
            const MemberReading whole = readWhole(text, stopAt);
            // Pieces of one byte cut at every place, while 1000 is longer than each text and feeds
            // it in one go. For the empty text feed() is not called at all.
            for (const qsizetype pieceSize : {1, 2, 3, 7, 1000}) {
                EXPECT_EQ(readInPieces(text, pieceSize, stopAt), whole)
                    << text.toStdString() << " in pieces of " << pieceSize;
            }
        }
    }
    EXPECT_EQ(readWhole(R"({"a":1,"b":[2,3]})").members,
              (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "[2,3]"}}));
}

TEST(JsonReader, DefaultsWhatIsMissingAndFailsWhatIsWronglyTyped) {
    const Json json = parseJson(R"({"null":null,"real":5.0,"big":3000000000,"text":"x",
                                    "marks":[{"at":1},7,{"at":2}],"map":{"b":1,"a":"2"}})");
    const JsonReader reader(json);
    // A null counts like a missing member: get() falls back to the given default, while require()
    // below refuses it.
    EXPECT_EQ(reader.get<int>("null", 4), 4);
    EXPECT_EQ(reader.optional<QString>("missing"), std::nullopt);
    // 3'000'000'000 is above the highest 32-bit int, so it can be read as qint64, but the loop
    // below expects a refusal as int.
    EXPECT_EQ(reader.get<qint64>("big"), 3'000'000'000);
    for (const char* key : {"real", "big", "text"}) {
        EXPECT_THROW(std::ignore = reader.get<int>(key), JsonError) << key;
        // Where get() throws for a value of the wrong type or range, lenient() gives the fallback.
        EXPECT_EQ(reader.lenient(key, -1), -1);
    }
    EXPECT_THROW(std::ignore = reader.require<int>("null"), JsonError);
    // A typed list is all or nothing: the 7 between the two marks makes the whole read fail, while
    // validItems() below skips it and keeps two.
    EXPECT_THROW(std::ignore = reader.get<QList<Mark>>("marks"), JsonError);
    EXPECT_THROW(std::ignore = reader.get<QSet<QString>>("marks"), JsonError);
    // The extra parentheses keep the comma of the template arguments from splitting the macro's
    // arguments.
    EXPECT_THROW((std::ignore = reader.get<QMap<QString, int>>("map")), JsonError);
    EXPECT_THROW(std::ignore = reader.optional<Timestamp>("text"), JsonError);
    EXPECT_EQ(reader.timeIfValid("text"), std::nullopt);
    EXPECT_EQ(reader.validItems<Mark>("marks").size(), 2);
    // Only "b" holds an integer; the "2" under "a" is text and is not converted.
    EXPECT_EQ(reader.validEntries<int>("map").keys(), QStringList{u"b"_s});
}

// Keys of every length and many last letters, so that some share the reader's quick test for
// absent keys with present ones and some do not.
TEST(JsonReader, ReadsAnOutsideIntegerOnlyWithinItsRange) {
    const Json record = parseJson(QByteArrayView(
        R"({"int": 40, "whole": 40.0, "cut": 40.9, "text": " 40 ", "beyond": 18446744073709551616,
            "unsigned": 18446744073709551615, "lowest": -9223372036854775808, "half": 0.5,
            "huge": 1e300, "word": "forty", "list": [40]})"));
    const JsonReader reader(record);
    // A stricter reading than the default one: from 0 to 999, and a number with a fraction is
    // refused instead of cut.
    const OutsideInteger book{.lowest = 0, .highest = 999, .truncatesFractions = false};
    // Each row gives a key, the default result and the strict one. 40.9 is cut to 40 by default
    // and refused by the strict reading, while 40.0 loses nothing and passes both. The unsigned
    // maximum does not fit a qint64, so it gives nothing rather than a wrapped number.
    const std::tuple<const char*, std::optional<qint64>, std::optional<qint64>> cases[] = {
        {"int", 40, 40},
        {"whole", 40, 40},
        {"cut", 40, std::nullopt},
        {"text", 40, 40},
        {"beyond", std::nullopt, std::nullopt},
        {"unsigned", std::nullopt, std::nullopt},
        {"lowest", std::numeric_limits<qint64>::min(), std::nullopt},
        {"half", 0, std::nullopt},
        {"huge", std::nullopt, std::nullopt},
        {"word", std::nullopt, std::nullopt},
        {"list", std::nullopt, std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const auto& [key, loose, asBook] : cases) {
        EXPECT_EQ(reader.outsideInteger(key), loose) << key;
        EXPECT_EQ(reader.outsideInteger(key, book), asBook) << key;
    }
    // The same member gave 40 above; with text switched off it counts as no integer.
    EXPECT_EQ(reader.outsideInteger("text", {.readsText = false}), std::nullopt);
}

TEST(Json, ReadsKeysAndTextsAsWritten) {
    // Qt's own decoding would drop the leading byte-order marks.
    const Json json =
        parseJson(QByteArrayView("{\"\xEF\xBB\xBFkey\": \"\xEF\xBB\xBF\xEF\xBB\xBFtext\"}"));
    // Dropping the marks would make the key a different one, so that two keys could fall together
    // and a record would not be written back as it was read. Reading the map as a whole and entry
    // by entry must both keep them.
    const auto map = decodeJson<QMap<QString, QString>>(json);
    EXPECT_EQ(map, (QMap<QString, QString>{{u"\uFEFFkey"_s, u"\uFEFF\uFEFFtext"_s}}));
    EXPECT_EQ(decodeValidEntries<QString>(json).keys(), QList<QString>{u"\uFEFFkey"_s});
    EXPECT_EQ(jsonText("plain"), u"plain"_s);
}

// UTF-8 has no form for half a surrogate pair; a "?" in its place would read as typed.
TEST(Json, WritesHalfASurrogatePairAsTheReplacementCharacter) {
    // Holds a high half before "b" and a low half at the end, so neither has a partner and each is
    // replaced on its own.
    const QString lone = u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00);
    const QString read = u"a\uFFFDb\uFFFD"_s;
    const QString pair = u"\U0001F600"_s;
    EXPECT_EQ(Json(lone).get<QString>(), read);
    EXPECT_EQ(Json(pair).get<QString>(), pair);
    EXPECT_EQ(decodeJson<QString>(JsonWriter().set("name", lone).take()["name"]), read);
    const auto map = decodeJson<QMap<QString, QString>>(
        parseJson(toJsonBytes(encodeJson(QMap<QString, QString>{{lone, pair}}))));
    // Keys go through the same replacement as values, and the complete pair comes back unchanged.
    EXPECT_EQ(map, (QMap<QString, QString>{{read, pair}}));
}

TEST(JsonReader, FindsEveryKeyThatIsThereAndNoOther) {
    std::vector<std::string> keys;
    for (std::size_t length = 0; length <= 70; ++length) {
        // The seven endings include a byte above 0x7F, which is negative where char is signed and
        // would go wrong as an unconverted index or shift.
        for (const char last : std::string_view("adtsA_\xA9")) {
            keys.push_back(std::string(length, 'k') + last);
        }
    }
    // With 71 lengths of seven endings each, the empty key brings the list to 498.
    keys.emplace_back();
    for (std::size_t first = 0; first < keys.size(); ++first) {
        // Pairs each key with one some way off in the list, so index 0 goes with 3 and index 1
        // with 10.
        const std::size_t second = (first * 7 + 3) % keys.size();
        Json object = Json::object();
        object[keys[first]] = 1;
        object[keys[second]] = 2;
        const JsonReader reader(object);
        EXPECT_EQ(reader.require<int>(keys[second]), 2);
        // Requiring a key marks it as known, so of the two members just the one that was not asked
        // for is left over.
        EXPECT_EQ(reader.unknownFields().json().size(), first == second ? 0 : 1);
        for (const std::string& key : keys) {
            ASSERT_EQ(reader.containsKey(key), key == keys[first] || key == keys[second]) << key;
        }
    }
}

TEST(JsonWriter, WritesInOrderAndKeepsUnknownKeys) {
    const Json json = parseJson(R"({"new":{"a":1},"id":"p","later":2})");
    const JsonReader reader(json);
    const auto id = reader.require<QString>("id");
    // Has to come after the reads, because a key that was not yet asked for would count as
    // unknown. The comparison below also shows that the order of unknown fields does not affect
    // equality.
    const UnknownFields unknown = reader.unknownFields();
    EXPECT_EQ(unknown, UnknownFields(parseJson(R"({"later":2,"new":{"a":1}})")));

    // The unknown fields go in first and keep their places. Setting "later" then replaces its 2
    // where it stands, and "id" is added at the end.
    EXPECT_EQ(toJsonBytes(JsonWriter(unknown).set("id", id).set("later", "v").take()),
              R"({"new":{"a":1},"later":"v","id":"p"})"_ba);
    // set() writes an empty optional as null, while the three conditional calls leave their key
    // out. The unknown fields come last here and must not override: "later" stays null despite the
    // unknown 2, and only "new" is added.
    EXPECT_EQ(toJsonBytes(JsonWriter()
                              .set("later", std::optional<int>())
                              .setIfPresent("absent", std::optional<int>())
                              .setIfNotEmpty("empty", QString())
                              .setUnless("round", 0, 0)
                              .set("marks", QList<Mark>{{3ms}})
                              .set("map", OrderedMap<QString, double>{{u"k"_s, 1}})
                              .set("sorted", QMap<QString, QStringList>{{u"k"_s, {id}}})
                              .setUtc("at", Timestamp().toLocal())
                              .addUnknownFields(unknown)
                              .take()),
              R"({"later":null,"marks":[{"at":3}],"map":{"k":1.0},"sorted":{"k":["p"]},)"
              R"("at":"1970-01-01T00:00:00.000Z","new":{"a":1}})"_ba);
}

TEST(OrderedMap, KeepsPlacesThroughReplacementAndRemoval) {
    OrderedMap<int, int> map{{3, 30}, {1, 10}, {2, 20}, {5, 50}};
    // The copy is taken before the changes and must not show them, even if the two share storage
    // until one is written to.
    const auto copy = map;
    map.insert(1, 11);
    map.remove(3);
    // Replacing 1 kept its place, but 3 was removed first, so setting it again puts it at the end.
    // From 3, 1, 2, 5 the order becomes 1, 2, 5, 3, and without 2 the values are 11, 50, 31.
    map[3] = 31;
    map.removeIf([](int key, int) { return key == 2; });
    EXPECT_EQ(map.values(), (QList{11, 50, 31}));
    EXPECT_EQ(map.value(5), 50);
    // The expected map lists its keys in another order than the copy, so equality of two maps
    // depends on their entries and not on their places.
    EXPECT_EQ(copy, (OrderedMap<int, int>{{1, 10}, {2, 20}, {3, 30}, {5, 50}}));
}

} // namespace
} // namespace orvel
