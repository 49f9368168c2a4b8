/*
 * Reads the same documents through JsonReader, which works on a parsed tree, and JsonTextReader,
 * which works on the text itself, and expects the same answers from both. The tree reader's answer
 * is the expected value, so no result is written out by hand. Each read is turned into a string,
 * with a JsonError becoming its message, so values, absent values and failures are compared alike.
 * One test covers reads by key, the other the refusal of whole documents.
 */
#include "utils/json_record.h"
#include "utils/json_text_reader.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

/// What a read gives, or how it fails, in words.
template <typename Read>
std::string outcomeOf(const Read& read) {
    try {
        return "gives " + read();
    } catch (const JsonError& error) {
        // The differing prefixes keep a text value that happens to equal an error message from
        // matching that error. Exceptions other than JsonError pass through and fail the test.
        return std::string("fails: ") + error.what();
    }
}

// The quotes tell the text "nothing" from an optional that holds no value. A null and an empty
// QString look the same here.
std::string shown(const QString& text) {
    return '"' + text.toStdString() + '"';
}

// An int argument would be ambiguous between the qint64, bool and double overloads, so the int
// reads below are widened with qint64{...} first.
std::string shown(qint64 number) {
    return std::to_string(number);
}

std::string shown(bool truth) {
    return truth ? "true" : "false";
}

// The suffix keeps a time that is not UTC from matching a UTC one.
std::string shown(const Timestamp& time) {
    return time.toIso8601().toStdString() + (time.isUtc() ? "" : " local");
}

std::string shown(const QList<double>& numbers) {
    std::string text;
    for (const double number : numbers) {
        text += std::to_string(number) + ' ';
    }
    return text;
}

// std::to_string rounds to six decimals, so smaller differences do not show.
std::string shown(double number) {
    return std::to_string(number);
}

std::string shown(const Json& json) {
    return json.dump();
}

// Must stay below the other overloads: for types such as qint64 and QString, the call inside this
// template finds only those declared before it.
template <typename T>
std::string shown(const std::optional<T>& value) {
    return value ? shown(*value) : "nothing";
}

/// Every way of reading a key that records use, each as the reader of the tree and the reader of
/// the text would answer it.
template <typename Reader>
std::vector<std::string> readingsOf(const Reader& in, std::string_view key) {
    // Each read waits in a lambda until outcomeOf runs it, so one that throws fills its own entry
    // and the rest still run. The std::uint8_t read shows only whether a value came, not which.
    const std::function<std::string()> reads[] = {
        [&] { return shown(in.template require<QString>(key)); },
        [&] { return shown(in.template get<QString>(key, u"fallback"_s)); },
        [&] { return shown(in.template optional<QString>(key)); },
        [&] { return shown(in.template lenient<QString>(key)); },
        [&] { return shown(in.template tryGet<QString>(key)); },
        [&] { return shown(in.template require<qint64>(key)); },
        [&] { return shown(qint64{in.template get<int>(key, -7)}); },
        [&] { return shown(in.template optional<qint64>(key)); },
        [&] { return shown(qint64{in.template lenient<int>(key, -7)}); },
        [&] { return shown(in.template optional<std::uint8_t>(key).has_value()); },
        [&] { return shown(in.template require<bool>(key)); },
        [&] { return shown(in.template lenient<bool>(key, true)); },
        [&] { return shown(in.template require<Timestamp>(key)); },
        [&] { return shown(in.template optional<Timestamp>(key)); },
        [&] { return shown(in.template tryGet<Timestamp>(key)); },
        [&] { return shown(in.timeIfValid(key)); },
        [&] { return shown(in.template get<QList<double>>(key)); },
        [&] { return shown(in.template optional<double>(key)); },
        [&] { return shown(in.has(key)); },
        [&] { return shown(in.raw(key)); },
    };
    std::vector<std::string> readings;
    for (const auto& read : reads) {
        readings.push_back(outcomeOf(read));
    }
    return readings;
}

// A refusal may come from the parse or from the reader's constructor; both count. An accepted
// document yields just "gives ".
std::string refusalOfTree(const QByteArray& text) {
    return outcomeOf([&] {
        const Json tree = parseJson(text);
        const JsonReader reader(tree);
        return std::string();
    });
}

// No key is read, so a refusal has to come from the constructor.
std::string refusalOfText(const QByteArray& text) {
    return outcomeOf([&] {
        const JsonTextReader reader(text);
        return std::string();
    });
}

TEST(JsonTextReader, ReadsAndFailsAsTheReaderOfTheTree) {
    const QByteArray documents[] = {
        R"({"a":"text","b":42,"c":null,"d":true,"e":"2025-03-01T08:15:00.123Z"})",
        R"({"a":"","b":-0,"c":false,"d":"false","e":"2025-03-01T08:15:00"})",
        R"({"a":"\u0041\n\"","b":9223372036854775807,"c":-9223372036854775808,"d":1.0,"e":5e0})",
        R"({"a":"\ufeffx","b":9223372036854775808,"c":18446744073709551616,"d":-1e-400,"e":"soon"})",
        "{\"a\":\"\xEF\xBB\xBFx\",\"b\":255,\"c\":256,\"d\":-1,\"e\":\"2025-02-29T00:00:00Z\"}",
        R"({"a":"تسجيل ١","b":[1,2.5,-3],"c":{"x":1},"d":[],"e":"2024-02-29T23:59:60.5Z"})",
        R"({"a":1,"a":"later","b":"1","b":null,"c":[1,"2"],"d":"true","e":"2025-03-01T08:15Z"})",
        R"({"\u0061":"escaped key","b\u0000":1,"":"empty key","e":"2025-03-01T08:15:00.000Z"})",
        " \t\n{ \"a\" : \"spaced\" , \"e\" : \"2025-03-01 08:15:00Z\" } \r\n",
        "\xEF\xBB\xBF{\"a\":\"after a byte order mark\"}",
        R"({"e":1,"b":2,"e":"3","c":4,"b":5,"e":null,"d":[6],"b":"seven","a":8})",
        "{}",
    };
    for (const QByteArray& document : documents) {
        // Stops here if the text reader refuses the document, since building fromText below would
        // then throw out of the test.
        ASSERT_EQ(refusalOfText(document), "gives ") << document.toStdString();
        const Json tree = parseJson(document);
        const JsonReader fromTree(tree);
        const JsonTextReader fromText(document);
        for (const std::string_view key : {"a", "b", "c", "d", "e", "", "missing"}) {
            EXPECT_EQ(readingsOf(fromText, key), readingsOf(fromTree, key))
                << document.toStdString() << " key " << key;
        }
    }
}

TEST(JsonTextReader, RefusesWhatTheReaderOfTheTreeRefusesWithItsMessage) {
    // The NUL case gives its length of 9 because a QByteArray made from a plain literal ends at
    // the first NUL. In the last two cases the object is the first level, so 127 and 128 arrays
    // reach depths of 128 and 129.
    const QByteArray documents[] = {
        "",
        "  ",
        "[]",
        "null",
        "\"text\"",
        "12",
        "true",
        "{",
        "{\"a\":}",
        "{\"a\":1,}",
        "{} {}",
        "{\"a\":\"\xC3\"}",
        QByteArray("{\"a\":\"\0\"}", 9),
        "{\"a\":01}",
        "{\"a\":\"\\x\"}",
        "\xEF\xBB{}",
        QByteArray(200, '[') + QByteArray(200, ']'),
        "{\"a\":" + QByteArray(127, '[') + QByteArray(127, ']') + "}",
        "{\"a\":" + QByteArray(128, '[') + QByteArray(128, ']') + "}",
    };
    for (const QByteArray& document : documents) {
        EXPECT_EQ(refusalOfText(document), refusalOfTree(document)) << document.toStdString();
    }
}

} // namespace
} // namespace orvel
