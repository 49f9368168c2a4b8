#include "utils/json_record.h"
#include "utils/literals.h"

#include <QMap>
#include <QSet>
#include <gmock/gmock.h>

namespace orvel {
namespace {

struct Mark {
    std::chrono::milliseconds position{};

    [[nodiscard]] Json toJson() const { return JsonWriter().set("at", position).take(); }
    static Mark fromJson(const Json& json) {
        return {JsonReader(json).require<std::chrono::milliseconds>("at")};
    }
};

TEST(Json, KeepsKeyOrderAndTheKindOfNumbers) {
    const QByteArray text = R"({"z":5.0,"a":5,"é":["\n",null,{}]})";
    EXPECT_EQ(toJsonBytes(parseJson(text)), text);
    const QByteArray siblings = R"([{"a":1,"b":{"c":2}},{"d":[3,{"e":4}]},{},[{"a":5}]])";
    EXPECT_EQ(toJsonBytes(parseJson(siblings)), siblings);
    EXPECT_EQ(toJsonText(parseJson(R"({"a":1,"b":[],"a":[2]})"), JsonStyle::twoSpaces),
              u"{\n  \"a\": [\n    2\n  ],\n  \"b\": []\n}"_s);
    EXPECT_EQ(parseJson(uR"("\ufeffx")"_s).get<QString>(), u"\ufeffx"_s);
}

TEST(Json, RefusesMalformedAndBottomlessText) {
    for (const QByteArray& text : {""_ba, "{"_ba, "1 2"_ba, "1\0 2"_ba, "\"\xff\""_ba, "1e999"_ba,
                                   QByteArray(100'000, '[') + QByteArray(100'000, ']')}) {
        EXPECT_THROW(std::ignore = parseJson(text), JsonError) << text.left(9).toStdString();
        EXPECT_FALSE(tryParseJson(text).has_value());
    }
}

TEST(Json, ReadsAWideObjectWithRepeatedKeys) {
    QByteArray text = "{";
    for (int i = 0; i < 50'000; ++i) {
        text += '"' + QByteArray::number(i) + "\":0,";
    }
    const Json json = parseJson(QByteArray(text + "\"0\":1}"));
    EXPECT_EQ(json.size(), 50'000U);
    EXPECT_EQ(json.front(), 1);
}

TEST(JsonReader, DefaultsWhatIsMissingAndFailsWhatIsWronglyTyped) {
    const Json json = parseJson(R"({"null":null,"real":5.0,"big":3000000000,"text":"x",
                                    "marks":[{"at":1},7,{"at":2}],"map":{"b":1,"a":"2"}})");
    const JsonReader reader(json);
    EXPECT_EQ(reader.get<int>("null", 4), 4);
    EXPECT_EQ(reader.optional<QString>("missing"), std::nullopt);
    EXPECT_EQ(reader.get<qint64>("big"), 3'000'000'000);
    for (const char* key : {"real", "big", "text"}) {
        EXPECT_THROW(std::ignore = reader.get<int>(key), JsonError) << key;
        EXPECT_EQ(reader.lenient(key, -1), -1);
    }
    EXPECT_THROW(std::ignore = reader.require<int>("null"), JsonError);
    EXPECT_THROW(std::ignore = reader.get<QList<Mark>>("marks"), JsonError);
    EXPECT_THROW(std::ignore = reader.get<QSet<QString>>("marks"), JsonError);
    EXPECT_THROW((std::ignore = reader.get<QMap<QString, int>>("map")), JsonError);
    EXPECT_THROW(std::ignore = reader.optional<Timestamp>("text"), JsonError);
    EXPECT_EQ(reader.timeIfValid("text"), std::nullopt);
    EXPECT_EQ(reader.validItems<Mark>("marks").size(), 2);
    EXPECT_EQ(reader.validEntries<int>("map").keys(), QStringList{u"b"_s});
}

TEST(JsonWriter, WritesInOrderAndKeepsUnknownKeys) {
    const Json json = parseJson(R"({"new":{"a":1},"id":"p","later":2})");
    const JsonReader reader(json);
    const auto id = reader.require<QString>("id");
    const UnknownFields unknown = reader.unknownFields();
    EXPECT_EQ(unknown, UnknownFields(parseJson(R"({"later":2,"new":{"a":1}})")));

    EXPECT_EQ(toJsonBytes(JsonWriter(unknown).set("id", id).set("later", "v").take()),
              R"({"new":{"a":1},"later":"v","id":"p"})"_ba);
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
    const auto copy = map;
    map.insert(1, 11);
    map.remove(3);
    map[3] = 31;
    map.removeIf([](int key, int) { return key == 2; });
    EXPECT_EQ(map.values(), (QList{11, 50, 31}));
    EXPECT_EQ(map.value(5), 50);
    EXPECT_EQ(copy, (OrderedMap<int, int>{{1, 10}, {2, 20}, {3, 30}, {5, 50}}));
}

} // namespace
} // namespace orvel
