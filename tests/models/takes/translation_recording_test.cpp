/*
 * Pins down how a take is read from JSON, written back, compared and shown. Rows come in by two
 * ways: fromJson reads a parsed tree, while fromStored reads the text itself and puts off decoding
 * the verse markers, and the tests hold the second to the results and messages of the first. Many
 * rows start from bareRow, either merged with further members as a tree or cut before the closing
 * brace and extended as text, which also allows duplicate keys and broken JSON. Copies of a take
 * share its stored markers and its waveform source, so those tests check state before they ask for
 * anything that would decode or load.
 */
#include "models/takes/recent_recording.h"
#include "models/takes/term_mark_take_view.h"
#include "support/records/builders.h"
#include "support/records/round_trip.h"
#include "utils/text_pool.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvel {
namespace {

using test::at;
using test::json;

// Holds just the keys a row cannot be read without. Tests that build text drop its last character
// and append more members, so it must end in the closing brace with nothing after it.
constexpr auto bareRow =
    R"({"id":"a","pericopeId":"p","filePath":"f","durationMs":1,"createdAt":"2025-03-01T08:00:00Z"})";

// Reads bareRow with the given members put over it. A key that is already there is replaced whole,
// and a null stays in the row as a null instead of removing its key, which is how the strict cases
// can test a null id.
TranslationRecording readWith(std::string_view members) {
    Json row = json(bareRow);
    row.update(json(members));
    return TranslationRecording::fromJson(row);
}

// The keys stand in the order in which toJson writes them, so a new key has to be added here at
// its written place. Some values are chosen for their form: a file size beyond 32 bits, a creation
// time with microseconds, stamps with and without Z, and a second marker whose missing verseEnd
// must stay missing.
TEST(TakeRecord, RoundTripsEveryKeyInItsOrder) {
    const Json row = json(R"({
        "id": "rec_1", "projectId": "pr", "pericopeId": "pe", "filePath": "recordings/a.m4a",
        "durationMs": 65000, "fileSizeBytes": 5000000000, "createdAt": "2025-03-01T08:00:00.000123Z",
        "label": "First", "orderIndex": 2, "indexReference": "43003016-43003018",
        "waveformSamples": [0.0, 0.25, 1.0], "waveformEnvelopeKnown": true,
        "verseMarkers": [{"verseStart": 16, "verseEnd": 16, "positionMs": 0,
                          "backTranslation": "bt", "transcription": "tx"},
                         {"verseStart": 17, "positionMs": 900}],
        "deletedAt": "2025-03-02T08:00:00.000", "checksum": "c", "sourceFileChecksum": "sc",
        "sourceRecordingId": "s", "authorFingerprint": "A", "purpose": "source",
        "status": "affirmed",
        "statusChangedBy": "B", "statusChangedAt": "2025-03-03T08:00:00.000", "statusEditCount": 1,
        "btUpdatedBy": "C", "btUpdatedAt": "2025-03-04T08:00:00.000", "btEditCount": 2,
        "txUpdatedBy": "D", "txUpdatedAt": "2025-03-05T08:00:00.000", "txEditCount": 3,
        "labelUpdatedAt": "2025-03-06T08:00:00.000", "labelUpdatedBy": "E", "labelEditCount": 4,
        "referenceUpdatedBy": "F", "referenceUpdatedAt": "2025-03-07T08:00:00.000Z",
        "referenceEditCount": 5,
        "verseMarkersUpdatedAt": "2025-03-08T08:00:00.000Z", "verseMarkersUpdatedBy": "G",
        "verseMarkersEditCount": 6,
        "sourceExportedAt": "2025-03-09T08:00:00.000Z", "sourceExportedBy": "H",
        "sourceExportedEditCount": 7,
        "stage": 9, "countsTowardProgress": false,
        "termMarks": [{"termId": "t", "positionMs": 5}], "termDenials": [{"termId": "u"}],
        "termMarksUpdatedAt": "2025-03-10T08:00:00.000Z", "termMarksEditCount": 8})");
    const auto take = TranslationRecording::fromJson(row);
    // Comparing texts makes the order of the keys and the written form of numbers and stamps
    // count, not just their values.
    EXPECT_EQ(toJsonText(take.toJson()), toJsonText(row));
    EXPECT_EQ(take, TranslationRecording::fromJson(row));
    // 65000 ms are 65 seconds, shown as one minute and 05.
    EXPECT_EQ(take.durationFormatted(), u"1:05");

    // The view takes isDeleted from the presence of deletedAt and isSource from the purpose. Its
    // points put the position first, so the marker for verse 17 at 900 ms becomes {900, 17, {}},
    // still without an end.
    const TermMarkTakeView view = termMarkTakeViewOf(take);
    EXPECT_TRUE(view.isDeleted && view.isSource);
    EXPECT_EQ(view.versePoints, (QList<TermMarkVersePoint>{{0, 16, 16}, {900, 17, {}}}));
}

// Reading must not invent edit counts, or a row that is only read and written back would change.
// The file size, label and order are written even when the row lacks them, and the unknown key
// "future" is dropped.
TEST(TakeRecord, AbsentEditCountsStayAbsentButNewTakesWriteZero) {
    EXPECT_EQ(toJsonText(readWith(R"({"future":1})").toJson()),
              uR"({"id":"a","pericopeId":"p","filePath":"f","durationMs":1,"fileSizeBytes":0,)"
              uR"("createdAt":"2025-03-01T08:00:00.000Z","label":null,"orderIndex":0})");
    // The eight are the counts for status, bt, tx, label, reference, verse markers, source export
    // and term marks. A new kind of count written by makeTake changes this number.
    EXPECT_EQ(toJsonText(test::makeTake().toJson()).count(u"EditCount\":0"_s), 8);
}

// A bad value under these keys costs only that value: it reads as if the key were absent, and the
// rest of the row survives.
TEST(TakeRecord, BadValuesOfLenientKeysGiveDefaults) {
    // A count has to be a JSON integer in range. 5.0 is refused for being written as a fraction,
    // and 1000001 and 99999999999 fall back to 0 instead of being held at the limit.
    for (const char* count : {"1000001", "5.0", "-1", "\"3\"", "true", "99999999999"}) {
        EXPECT_EQ(TranslationRecording::editCountFromJson(json(count)), 0) << count;
    }
    // Stages 0 and 10 lie just outside the range, while the round trip above keeps 9. Status is
    // matched by case, so "Affirmed" is not "affirmed".
    for (const char* members :
         {R"({"stage":0})", R"({"stage":10})", R"({"stage":"3"})", R"({"stage":3.0})",
          R"({"countsTowardProgress":"false"})", R"({"sourceFileChecksum":4})",
          R"({"waveformEnvelopeKnown":1})", R"({"termMarks":3,"termDenials":[7]})",
          R"({"termMarksUpdatedAt":"soon"})", R"({"status":"Affirmed","purpose":"other"})"}) {
        // Comparing whole takes also shows that the bad value disturbed no other field.
        EXPECT_EQ(readWith(members), readWith("{}")) << members;
    }
}

// Here a bad value refuses the whole row instead of giving a default. A label may be null but not
// a number, a duration of 1.0 is no integer, and one marker without a position or one sample that
// is text is enough to fail the row.
TEST(TakeRecord, BadValuesOfStrictKeysFailTheRow) {
    for (const char* members :
         {R"({"id":null})", R"({"durationMs":1.0})", R"({"createdAt":"soon"})", R"({"label":1})",
          R"({"status":1})", R"({"deletedAt":"soon"})", R"({"waveformSamples":[1,"2"]})",
          R"({"verseMarkers":[{"verseStart":1}]})"}) {
        EXPECT_THROW(readWith(members), JsonError) << members;
    }
}

// An order outside the range of int is clamped, not cut to its low 32 bits. Cutting would turn
// 2147483648 into the smallest int, and -1099511627776, which is -2^40, into 0, so both would sort
// in the wrong place.
TEST(TakeRecord, AnOrderBeyondAnyTakesIsHeldAtItsEnd) {
    const std::pair<const char*, int> cases[] = {
        {"2147483648", std::numeric_limits<int>::max()},
        {"-1099511627776", std::numeric_limits<int>::min()},
        {"7", 7}};
    for (const auto& [order, read] : cases) {
        EXPECT_EQ(readWith(std::string(R"({"orderIndex":)") + order + "}").orderIndex, read)
            << order;
    }
}

// The number is the order plus one, held between 1 and the largest int. Adding one to the largest
// int would overflow, so that order gives itself, and negative orders give 1.
TEST(TakeRecord, CountsItsPlaceFromOneWithoutPassingTheLastNumber) {
    const std::pair<int, int> cases[] = {
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::min(), 1},
        {-1, 1},
        {0, 1},
        {6, 7}};
    for (const auto& [order, number] : cases) {
        EXPECT_EQ(TranslationRecording{.orderIndex = order}.numberWhenMade(), number) << order;
    }
}

// A stored take is read from its text without a tree, which must read and refuse every row
// exactly as reading its tree does, with the same message. Its markers have a test of their own.
TEST(TakeRecord, AStoredTakeReadsAndFailsAsItsTree) {
    // The first five rows cover the bare row, a full one with bad edit counts, escapes and nulls,
    // duplicate keys, and names in fingerprint fields. Among duplicates the last value counts, so
    // an id of 1 followed by "a" is no fault. The remaining rows hold bad or missing strict
    // values, an order past int, a root that is an array, text after the object, and bytes that
    // are not valid UTF-8.
    const QByteArray rows[] = {
        bareRow,
        R"({"id":"rec_1","projectId":"pr","pericopeId":"pe","filePath":"recordings/a.m4a",
            "durationMs":65000,"fileSizeBytes":5000000000,"createdAt":"2025-03-01T08:00:00.000123Z",
            "label":"First","orderIndex":2,"indexReference":"43003016-43003018",
            "waveformSamples":[0.0,0.25,1.0],"waveformEnvelopeKnown":true,
            "verseMarkers":[{"verseStart":16,"positionMs":0,"backTranslation":"bt"}],
            "deletedAt":"2025-03-02T08:00:00.000","checksum":"c","sourceFileChecksum":"sc",
            "sourceRecordingId":"s","authorFingerprint":"A","purpose":"source","status":"affirmed",
            "statusChangedBy":"B","statusChangedAt":"2025-03-03T08:00:00.000","statusEditCount":1,
            "btEditCount":1000001,"txEditCount":"3","labelEditCount":-1,"stage":9,
            "countsTowardProgress":false,"termMarks":[{"termId":"t","positionMs":5}],
            "termDenials":[{"termId":"u"}],"termMarksUpdatedAt":"2025-03-10T08:00:00.000Z"})",
        R"({"id":"\u0061\"\\","pericopeId":"تسجيل","filePath":"\ufeff/f","durationMs":-0,
            "createdAt":"2025-03-01T08:00:00Z","label":null,"stage":null,"deletedAt":null})",
        R"({"id":1,"id":"a","pericopeId":"p","filePath":"f","durationMs":1.0,"durationMs":1,
            "createdAt":"2025-03-01T08:00:00Z","future":[{"x":null}],"verseMarkers":7,
            "verseMarkers":null})",
        R"({"id":"b","projectId":"\u0070r","pericopeId":"pe","filePath":"f","durationMs":1,
            "createdAt":"2025-03-01T08:00:00Z","authorFingerprint":"A","statusChangedBy":"A",
            "btUpdatedBy":"تسجيل","txUpdatedBy":null,"labelUpdatedBy":""})",
        R"({"id":"a","pericopeId":"p","filePath":"f","durationMs":1,"createdAt":"soon"})",
        R"({"id":"a","pericopeId":"p","filePath":"f","durationMs":1.0,"createdAt":"2025-03-01"})",
        R"({"id":"a","pericopeId":"p","filePath":"f","durationMs":1,"createdAt":"2025-03-01",
            "orderIndex":2147483648})",
        R"({"id":"a","pericopeId":"p","filePath":"f","durationMs":1,"createdAt":"2025-03-01",
            "label":1})",
        R"({"id":"a","pericopeId":"p","filePath":"f","durationMs":1,"createdAt":"2025-03-01",
            "waveformSamples":[1,"2"]})",
        R"({"pericopeId":"p","filePath":"f","durationMs":1,"createdAt":"2025-03-01"})",
        R"({"id":"a","pericopeId":"p","filePath":null,"durationMs":1,"createdAt":"2025-03-01"})",
        R"([1])",
        R"({"id":"a"} x)",
        "{\"id\":\"\xED\xA0\x80\"}",
    };
    // One pool serves the whole loop, so a row is also read with texts left by the rows before it,
    // which must not change its outcome.
    TextPool texts;
    for (const QByteArray& row : rows) {
        // The outcome is a text either way: the JSON of the take that was read, or "fails: " and
        // the message of the error. One comparison therefore covers both successes and refusals.
        const std::string fromTree =
            test::readOutcome([&] { return TranslationRecording::fromJson(parseJson(row)); });
        EXPECT_EQ(test::readOutcome([&] { return TranslationRecording::fromStored(row); }),
                  fromTree)
            << row.toStdString();
        EXPECT_EQ(test::readOutcome([&] { return TranslationRecording::fromStored(row, &texts); }),
                  fromTree)
            << row.toStdString();
    }
}

// Though the markers are decoded later, fromStored has to judge them at once, since a later reader
// of the list could no longer refuse the row.
TEST(TakeRecord, AStoredTakeReadsAndRefusesExactlyTheMarkersThatDecodingDoes) {
    // The flag tells whether the row is accepted. Limits are tested on both sides: verse numbers
    // must fit 32 bits and positions 64, so 9223372036854775807 passes and one more fails. With
    // duplicate keys only the last value is judged, and a key written with escapes is the same
    // key. Brackets and braces inside strings or nested values must not be taken for the end of
    // the markers.
    const std::pair<QByteArray, bool> cases[] = {
        {"null", true},
        {" [ ] ", true},
        {R"([{"verseStart":1,"verseEnd":null,"positionMs":0,"transcription":null}])", true},
        {R"([{"verseStart":1,"verseEnd":2,"positionMs":5,"backTranslation":"b","x":1}])", true},
        {R"([ { "verseStart" : -0 , "positionMs" : 9223372036854775807 } ])", true},
        {R"([{"verseStart":2147483647,"positionMs":-9223372036854775808},
             {"verseStart":-2147483648,"verseEnd":43003016,"positionMs":1}])",
         true},
        {R"([{"verseStart":1,"positionMs":0,"backTranslation":"\ufeff\u00e9\"\\ ]}","x":
             {"y":["]}\"",{},[[]],true,null,-1.5e3]}}])",
         true},
        {R"([{"verseStart":"1","verseStart":1,"positionMs":0,"positionMs":7}])", true},
        {R"([{"verse\u0053tart":3,"positionMs":0,"transcri\u0070tion":"t"}])", true},
        {"{}", false},
        {"3", false},
        {R"("[]")", false},
        {"[1]", false},
        {"[null]", false},
        {"[[]]", false},
        {R"([{"verseStart":"1","positionMs":0}])", false},
        {R"([{"verseStart":1}])", false},
        {R"([{"verseStart":1,"positionMs":null}])", false},
        {R"([{"verseStart":1,"positionMs":1.0}])", false},
        {R"([{"verseStart":1e10,"positionMs":0}])", false},
        {R"([{"verseStart":true,"positionMs":0}])", false},
        {R"([{"verseStart":2147483648,"positionMs":0}])", false},
        {R"([{"verseStart":1,"positionMs":9223372036854775808}])", false},
        {R"([{"verseStart":1,"positionMs":-9223372036854775809}])", false},
        {R"([{"verseStart":1,"positionMs":18446744073709551616}])", false},
        {R"([{"verseStart":1,"verseEnd":"2","positionMs":0}])", false},
        {R"([{"verseStart":1,"verseEnd":1.5,"positionMs":0}])", false},
        {R"([{"verseStart":1,"positionMs":0,"backTranslation":5}])", false},
        {R"([{"verseStart":1,"positionMs":0,"backTranslation":{}}])", false},
        {R"([{"verseStart":1,"verseStart":null,"positionMs":0}])", false},
        {R"([{"verse\u0053tart":"1","positionMs":0}])", false},
        {R"([{"verseStart":1,"positionMs":0},{"verseStart":2,"positionMs":0,"transcription":false}])",
         false},
        // Damaged text inside the markers fails the whole row, as it did before.
        {"[{\"verseStart\":1,\"positionMs\":0,\"transcription\":\"\xC3\"}]", false},
        {R"([{"verseStart":1,"positionMs":0}])"
         "]",
         false},
    };
    for (const auto& [markers, accepted] : cases) {
        // The label comes after the markers, so it is read correctly only if the reader found
        // exactly where they end.
        const QByteArray stored = QByteArray(bareRow).chopped(1) + R"(,"verseMarkers":)" + markers +
                                  R"(,"label":"after"})";
        // Stays empty when the tree reader refuses the row.
        std::optional<TranslationRecording> decoded;
        try {
            decoded = TranslationRecording::fromJson(parseJson(stored));
        } catch (const JsonError&) {
        }
        // Checking the tree reader against the table first keeps the two readers from agreeing on
        // a wrong answer.
        EXPECT_EQ(decoded.has_value(), accepted) << markers.toStdString();
        if (decoded) {
            const auto take = TranslationRecording::fromStored(stored);
            EXPECT_EQ(take.label, u"after"_s);
            // Asking for the list decodes the stored markers, so the accepted text is proved to
            // decode to the same markers as the tree.
            EXPECT_EQ(take.verseMarkers.list(), decoded->verseMarkers.list())
                << markers.toStdString();
            EXPECT_EQ(take, *decoded) << markers.toStdString();
        } else {
            // The throw must come from fromStored itself, before anyone asks for the markers.
            EXPECT_THROW(std::ignore = TranslationRecording::fromStored(stored), JsonError)
                << markers.toStdString();
        }
    }
}

// An edit count reads as its value's count, whichever reader reads the row.
TEST(TakeRecord, EditCountsReadAsTheirValues) {
    // These mix integers in and out of range with values of other types, so both the accepting and
    // the defaulting paths are taken.
    const std::string_view values[] = {"null", "0",   "1",          "1000001", "\"3\"",
                                       "-1",   "1.5", "2147483648", "true",    "[2]"};
    for (const std::string_view value : values) {
        const QByteArray stored = QByteArray(bareRow).chopped(1) + R"(,"btEditCount":)" +
                                  QByteArray(value.data(), std::ssize(value)) + '}';
        // The expected count comes from the function that defines the rule, so this checks that
        // the readers agree with it, not what the rule is.
        const int expected = TranslationRecording::editCountFromJson(json(value));
        EXPECT_EQ(TranslationRecording::fromStored(stored).btEditCount, expected) << value;
        EXPECT_EQ(TranslationRecording::fromJson(parseJson(stored)).btEditCount, expected) << value;
    }
    // A row without the key must give the same count as a null value.
    EXPECT_EQ(TranslationRecording::fromStored(bareRow).btEditCount,
              TranslationRecording::editCountFromJson(Json()));
}

// A row refused at load is logged with its message, which names the first fault of the markers
// that hold, and only after the whole row has been found to be JSON.
TEST(TakeRecord, AStoredTakeNamesTheFirstFaultOfItsMarkers) {
    // Faults are named in reading order: with 7 followed by a bad marker, 7 is named, and a marker
    // fault comes before a bad id later in the row. Only the last "verseMarkers" key counts, so an
    // earlier faulty one is forgotten when a good list or null follows. A verseStart under another
    // key is no marker and is not judged.
    const std::pair<QByteArray, std::string> cases[] = {
        {R"("verseMarkers":"x")", "fails: \"verseMarkers\": expected array, found \"x\""},
        {R"("verseMarkers":{"verseStart":1})",
         "fails: \"verseMarkers\": expected array, found {\"verseStart\":1}"},
        {R"("verseMarkers":[{"verseStart":1,"positionMs":0},7,{"verseStart":"a"}])",
         "fails: \"verseMarkers\": expected an array of objects, found 7"},
        {R"("verseMarkers":[{"positionMs":0}])",
         "fails: \"verseStart\": expected integer, found nothing"},
        {R"("verseMarkers":[{"verseStart":1.5,"positionMs":0}])",
         "fails: \"verseStart\": expected an integer in range, found 1.5"},
        {R"("verseMarkers":[{"verseStart":1,"verseEnd":"2","positionMs":0}])",
         "fails: \"verseEnd\": expected an integer in range, found \"2\""},
        {R"("verseMarkers":[{"verseStart":1,"positionMs":99999999999999999999}])",
         "fails: \"positionMs\": expected an integer in range, found 99999999999999999999"},
        {R"("verseMarkers":[{"verseStart":1,"positionMs":0,"transcription":[1]}])",
         "fails: \"transcription\": expected string, found [1]"},
        {R"("verseMarkers":[{"verseStart":1,"positionMs":0,"backTranslation":"a","backTranslation":2}])",
         "fails: \"backTranslation\": expected string, found 2"},
        {R"("verseMarkers":[{"verseStart":"a"}],"verseMarkers":[{"verseStart":1,"positionMs":0}])",
         "{\"id\":\"a\",\"pericopeId\":\"p\",\"filePath\":\"f\",\"durationMs\":1,\"fileSizeBytes\":"
         "0,\"createdAt\":\"2025-03-01T08:00:00.000Z\",\"label\":null,\"orderIndex\":0,"
         "\"verseMarkers\":[{\"verseStart\":1,\"positionMs\":0}]}"},
        {R"("verseMarkers":[{"verseStart":1,"positionMs":0}],"verseMarkers":[{"verseStart":"b"}])",
         "fails: \"verseStart\": expected an integer in range, found \"b\""},
        {R"("verseMarkers":[{"verseStart":"a"}],"verseMarkers":"y")",
         "fails: \"verseMarkers\": expected array, found \"y\""},
        {R"("verseMarkers":[{"verseStart":"a"}],"verseMarkers":null)",
         "{\"id\":\"a\",\"pericopeId\":\"p\",\"filePath\":\"f\",\"durationMs\":1,\"fileSizeBytes\":"
         "0,\"createdAt\":\"2025-03-01T08:00:00.000Z\",\"label\":null,\"orderIndex\":0}"},
        {R"("verse\u004Darkers":[{"verse\u0053tart":"a","positionMs":0}])",
         "fails: \"verseStart\": expected an integer in range, found \"a\""},
        {R"("verseMarkers":[{"verseStart":"a"}],"id":7)",
         "fails: \"verseStart\": expected an integer in range, found \"a\""},
        {R"("verseMarkers":[{"verseStart":"a"}],"x":tru)", "fails: invalid JSON at byte 136"},
        {R"("verseMarkers":[{"verseStart":"a"}],"x":[{"verseStart":"b"}])",
         "fails: \"verseStart\": expected an integer in range, found \"a\""},
    };
    for (const auto& [members, message] : cases) {
        // The byte in the expected message for broken JSON depends on the length of bareRow. Its
        // 91 bytes without the brace, the comma and the 43 bytes up to "tru" make 135, so the
        // fault is found at byte 136, the closing brace. Changing bareRow moves that number.
        const QByteArray stored = QByteArray(bareRow).chopped(1) + ',' + members + '}';
        EXPECT_EQ(test::readOutcome([&] { return TranslationRecording::fromStored(stored); }),
                  message)
            << members.toStdString();
    }
}

// Whether a take has a back translation or a transcription is answered from the stored text, and
// must match what the decoded markers say.
TEST(TakeVerseMarkers, StoredOnesTellWhetherTheyHaveTextsAsTheirDecodingDoes) {
    // Blank texts come as spaces, as escapes and as raw UTF-8, because a text of white space alone
    // may not count as one. Further cases give a duplicate key, whose last value decides, a key
    // written with an escape, and the key's name inside a nested object or a string, where it must
    // not be found.
    const std::string_view cases[] = {
        "null",
        "[]",
        R"([{"verseStart":1,"positionMs":0}])",
        R"([{"verseStart":1,"positionMs":0,"backTranslation":"bt"}])",
        R"([{"verseStart":1,"positionMs":0,"transcription":null,"backTranslation":""},
            {"verseStart":2,"positionMs":5,"transcription":"tx"}])",
        R"([{"verseStart":1,"positionMs":0,"backTranslation":" \t\n "}])",
        R"([{"verseStart":1,"positionMs":0,"backTranslation":"\u0020\n\r\ufeff"}])",
        R"([{"verseStart":1,"positionMs":0,"backTranslation":"\u3000 ","transcription":"\u00a0."}])",
        "[{\"verseStart\":1,\"positionMs\":0,\"backTranslation\":\"\xE3\x80\x80\xC2\xA0\"}]",
        "[{\"verseStart\":1,\"positionMs\":0,\"transcription\":"
        "\"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\"}]",
        R"([{"verseStart":1,"positionMs":0,"backTranslation":"\""}])",
        R"([{"verseStart":1,"positionMs":0,"backTranslation":"x","backTranslation":" "}])",
        R"([{"verseStart":1,"positionMs":0,"transcription":" ","transcription":"x"}])",
        R"([{"verseStart":1,"positionMs":0,"back\u0054ranslation":"x","x":{"backTranslation":"y"}}])",
        R"([{"verseStart":1,"positionMs":0,"note":"\"backTranslation\":\"x\""}])",
    };
    for (const std::string_view markers : cases) {
        const QByteArray row = QByteArray(bareRow).chopped(1) + R"(,"verseMarkers":)" +
                               QByteArray(markers.data(), std::ssize(markers)) + "}";
        const TranslationRecording decoded = TranslationRecording::fromJson(parseJson(row));
        const auto stored = TranslationRecording::fromStored(row);
        EXPECT_EQ(stored.hasBackTranslation(), decoded.hasBackTranslation()) << markers;
        EXPECT_EQ(stored.hasTranscription(), decoded.hasTranscription()) << markers;
        // Both questions have been asked by now, so this proves that neither decoded the markers.
        // Lists of takes can ask them without paying for decoding.
        EXPECT_FALSE(stored.verseMarkers.isDecoded()) << markers;
    }
}

// The steps below depend on their order: the checks that nothing is decoded must come before the
// first call of list().
TEST(TakeVerseMarkers, StoredOnesAreDecodedOnceWhenFirstReadAndSharedByCopies) {
    Json row = json(bareRow);
    row["verseMarkers"] = json(R"([{"verseStart":16,"positionMs":0,"backTranslation":"bt"},
                                   {"verseStart":17,"positionMs":900}])");
    const TranslationRecording decoded = TranslationRecording::fromJson(row);
    const auto take = TranslationRecording::fromStored(toJsonBytes(row));
    const TranslationRecording copy = take;

    // Takes that share the same stored markers compare equal without decoding them, as the next
    // line confirms.
    EXPECT_EQ(copy, take);
    EXPECT_FALSE(take.verseMarkers.isDecoded());
    // The list is asked of the copy, and the original then counts as decoded too, since both hold
    // the same shared state.
    EXPECT_EQ(copy.verseMarkers.list(), decoded.verseMarkers.list());
    EXPECT_TRUE(take.verseMarkers.isDecoded());
    // Equal addresses show one list, not two equal ones.
    EXPECT_EQ(&take.verseMarkers.list(), &copy.verseMarkers.list());
    EXPECT_EQ(toJsonText(take.toJson()), toJsonText(decoded.toJson()));
    EXPECT_TRUE(take.hasBackTranslation());

    // Writing through a copy must give it a list of its own first. Otherwise the new transcription
    // would also appear in take, which is compared with the untouched decoding at the end.
    TranslationRecording edited = take;
    edited.verseMarkers[1].transcription = u"tx"_s;
    EXPECT_NE(edited, take);
    EXPECT_TRUE(edited.hasTranscription());
    EXPECT_EQ(take, decoded);
}

// Eight threads ask for the list while eight more ask about texts, on copies that share one stored
// form. Whichever comes first, they must end up with the same list.
TEST(TakeVerseMarkers, ThreadsThatReadAtOnceShareOneDecoding) {
    Json row = json(bareRow);
    row["verseMarkers"] = json(R"([{"verseStart":1,"positionMs":0,"backTranslation":"b"}])");
    const auto take = TranslationRecording::fromStored(toJsonBytes(row));
    // Sized before the threads start and never resized, since each thread keeps a reference to its
    // own slot.
    std::vector<const QList<TranslationVerseMarker>*> seen(8);
    // Others ask only whether there is a text, reading the stored form while it may be dropped.
    std::vector<int> answers(8);
    {
        // The threads join when this vector is destroyed at the end of the block, so the slots can
        // be read below without a race.
        std::vector<std::jthread> readers;
        for (size_t reader = 0; reader < seen.size(); ++reader) {
            // The markers are copied into the closure by the starting thread, so readers share
            // only the state behind the copies. The address stored here stays good after the
            // thread ends because take still holds that state.
            readers.emplace_back(
                [&list = seen[reader], markers = take.verseMarkers] { list = &markers.list(); });
            // The answer goes into an int because a vector of bool packs its elements into shared
            // bytes, where threads writing neighbours would race. It is 1 only when the back
            // translation is found and no transcription is.
            readers.emplace_back([&answer = answers[reader], markers = take.verseMarkers] {
                answer = markers.anyHasText(&TranslationVerseMarker::backTranslation) &&
                         !markers.anyHasText(&TranslationVerseMarker::transcription);
            });
        }
    }
    for (const auto* list : seen) {
        // The list seen now must be the very one each thread saw, which fails if two threads
        // decoded separately or a later call decoded again.
        EXPECT_EQ(list, &take.verseMarkers.list());
    }
    EXPECT_EQ(answers, std::vector<int>(8, 1));
    EXPECT_EQ(take.verseMarkers.first().backTranslation, u"b"_s);
}

// A denial outweighs a mark for the same term in the same row. Term a is denied and loses its mark
// at 1, while b keeps its mark at 2.
TEST(TakeRecord, DeniedTermsLoseTheirMarksOnReading) {
    const auto take = readWith(R"({"termDenials":[{"termId":"a"}],
        "termMarks":[{"termId":"a","positionMs":1},{"termId":"b","positionMs":2}]})");
    EXPECT_EQ(take.termMarks, (QList<TakeTermMark>{{u"b"_s, 2}}));
}

// Stamps differ in how they are written: some are turned into UTC and end in Z, others keep local
// time without a zone. Writing them all one way would change rows that are only read and saved.
TEST(TakeRecord, OnlySomeStampsAreWrittenInUtc) {
    auto take = test::makeTake();
    // Without a Z the time is local, so a Z in the output can only come from the writing.
    const Timestamp local = at("2025-03-01T08:00:00");
    take.createdAt = local;
    take.btUpdatedAt = take.referenceUpdatedAt = take.verseMarkersUpdatedAt = local;
    take.sourceExportedAt = take.termMarksUpdatedAt = local;
    const QString text = toJsonText(take.toJson());
    // Six stamps were set and five become UTC: creation, reference, verse markers, source export
    // and term marks. The sixth, btUpdatedAt, keeps its local form, as the next line checks.
    EXPECT_EQ(text.count(u"Z\""_s), 5);
    EXPECT_TRUE(text.contains(uR"("btUpdatedAt":"2025-03-01T08:00:00.000")"));
}

// Stands in for a stored waveform and counts how often it is read.
struct CountingSource : Waveform::Source {
    QList<double> load() const override {
        ++loads;
        return {0.5};
    }
    // Mutable because load() is const. It is a plain int, so it suits only tests that load from
    // one thread.
    mutable int loads = 0;
};

// Comparing, copying and writing without the waveform must leave the source unread, so the count
// is checked before the samples are first needed.
TEST(TakeWaveform, IsReadOnceAndOnlyWhenItsSamplesAreNeeded) {
    // The test keeps its own pointer to the source to read the count after the takes have used it.
    const auto source = std::make_shared<CountingSource>();
    auto take = test::makeTake();
    take.waveformSamples = Waveform(source);
    const auto copy = take;

    EXPECT_EQ(copy, take);
    // A waveform still unread is found to differ from one given as samples without loading it.
    EXPECT_FALSE(take.waveformSamples == Waveform(QList{0.25}));
    EXPECT_FALSE(take.toJsonWithoutWaveform().contains("waveformSamples"));
    EXPECT_EQ(source->loads, 0);

    // Writing the full take needs the samples and causes the single load. The copy then gets them
    // from the same shared waveform, so the count stays at one.
    EXPECT_EQ(take.toJson()["waveformSamples"], json("[0.5]"));
    EXPECT_EQ(copy.waveformSamples.samples(), QList{0.5});
    EXPECT_EQ(source->loads, 1);
}

// The flag vouches for particular samples, so it has to fall when others take their place.
TEST(TakeWaveform, OtherSamplesAreNoLongerAKnownEnvelope) {
    auto take = readWith(R"({"waveformSamples":[1],"waveformEnvelopeKnown":true})");
    // Giving a take its own waveform back leaves the flag alone, and so does giving it an empty
    // one.
    take.replaceWaveform(take.waveformSamples);
    take.replaceWaveform({});
    EXPECT_TRUE(take.waveformEnvelopeKnown);
    // The value equals the one first read, but it arrives as a new waveform, so it is no longer
    // known to be an envelope.
    take.replaceWaveform(Waveform(QList{1.0}));
    EXPECT_FALSE(take.waveformEnvelopeKnown);
}

// Position decides first, which puts verse 9 at 0 ms ahead of verse 1 at 5 ms. Then come the first
// and last verse, where a missing end counts as the first verse: {1, 1} and {1, {}} are therefore
// a tie and must stay in the order given.
TEST(VerseMarkers, SortByPositionThenVersesAndKeepTies) {
    const QList<TranslationVerseMarker> sorted = {
        {9, {}, 0}, {1, 1, 5, u"first"_s}, {1, {}, 5}, {1, 2, 5}, {2, {}, 5}};
    EXPECT_EQ(sortTranslationVerseMarkersByPosition(
                  {sorted[4], sorted[3], sorted[1], sorted[2], sorted[0]}),
              sorted);
}

// Order and texts do not matter, and {2, 2} equals a 2 without an end. A moved position, a longer
// range or a missing marker makes the structures differ.
TEST(VerseMarkers, StructureIsVersesAndPositions) {
    const QList<TranslationVerseMarker> markers = {{1, {}, 0}, {2, {}, 5}};
    EXPECT_TRUE(translationVerseMarkerStructureEqual(markers, {{2, 2, 5, u"text"_s}, {1, {}, 0}}));
    EXPECT_FALSE(translationVerseMarkerStructureEqual(markers, {{1, {}, 0}, {2, {}, 6}}));
    EXPECT_FALSE(translationVerseMarkerStructureEqual(markers, {{1, {}, 0}, {2, 3, 5}}));
    EXPECT_FALSE(translationVerseMarkerStructureEqual(markers, {{1, {}, 0}}));
}

// Verse numbers above a thousand carry the chapter in front of the last three digits: 3016 is 3:16
// and 4002 is 4:2. A number such as 16 has no chapter and is shown alone, once when both ends are
// the same.
TEST(VerseMarkers, LabelsTextsAndTheWholeTakeLayout) {
    EXPECT_EQ((TranslationVerseMarker{16, 16}).label(), u"16");
    EXPECT_EQ((TranslationVerseMarker{3016, 4002}).label(), u"3:16–4:2");
    EXPECT_TRUE(isWholeTakeVerseTextLayout({{1, {}, 0}}));
    // Unlike in the comparison of structures, an end equal to the start matters here: only a
    // marker without any end stands for the whole take.
    EXPECT_FALSE(isWholeTakeVerseTextLayout({{1, 1, 0}}));

    auto take = test::makeTake();
    // A transcription of a single space does not count as a text.
    take.verseMarkers = {{.backTranslation = u"a"_s, .transcription = u" "_s}};
    EXPECT_TRUE(take.hasBackTranslation());
    EXPECT_FALSE(take.hasTranscription());
}

// A take from another install may be named anything: its shown name is one line that draws as
// its letters read, but keeps the marks by which a right-to-left name reads as it was typed.
TEST(TakeName, ShowsOnOneLineAndCannotTurnItselfAround) {
    // Drawn with its override, the first name would read "exe.png", so the override is dropped and
    // the letters stay as stored. Embeddings and isolates go too, line breaks and tabs become
    // spaces, and the bell character vanishes. The right-to-left mark at the start of the Arabic
    // name is kept. A label with nothing left to show gives no name instead of an empty one.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {u"\u202Egnp.exe"_s, u"gnp.exe"_s},
        {u"\u2067\u202Bname\u202C\u2069"_s, u"name"_s},
        {u"first\nsecond\tthird\u0007"_s, u"first second third"_s},
        {u"\u200Fشكرا"_s, u"\u200Fشكرا"_s},
        {u"\u202E\u2069 "_s, std::nullopt},
        {std::nullopt, std::nullopt}};
    for (const auto& [label, shown] : cases) {
        auto take = test::makeTake();
        take.label = label;
        EXPECT_EQ(shownTakeName(take), shown) << label.value_or(u"none"_s).toStdString();
    }
}

// A name of megabytes from another install would be laid out on every card and chip of the take.
TEST(TakeName, ShowsOnlyTheStartOfANameTooLongToRead) {
    auto take = test::makeTake();
    // Six UTF-16 units repeated 200,000 times make 1.2 million, with an override before every
    // word, so cutting and cleaning have to work together.
    take.label = u"\u202EMusa "_s.repeated(200'000);
    const auto shown = shownTakeName(take);
    // The checks below dereference the name, so the test stops here when there is none.
    ASSERT_TRUE(shown);
    // The limit counts the text kept from the name, and the ellipsis may add one more.
    EXPECT_LE(shown->size(), longestShownTakeName + 1) << "with its ellipsis";
    EXPECT_TRUE(shown->startsWith(u"Musa Musa"_s)) << shown->left(20).toStdString();
    EXPECT_TRUE(shown->endsWith(QChar(0x2026))) << shown->right(20).toStdString();
}

// The latest of several stamps wins, but not every stamp is counted.
TEST(LastActivity, IsTheLatestInstantAndKeepsItsZone) {
    auto take = test::makeTake();
    // A change of the verse markers is left out: even in 2030 it does not move the last activity
    // past the creation.
    take.verseMarkersUpdatedAt = at("2030-01-01T00:00:00Z");
    EXPECT_EQ(lastActivityOf(take), take.createdAt);

    take.labelUpdatedAt = at("2025-04-01T00:00:00Z");
    // The same instant as the label's stamp but in local time, so the two differ only in zone. The
    // result is compared with this one.
    take.statusChangedAt = take.labelUpdatedAt->toLocal();
    EXPECT_EQ(lastActivityOf(take), *take.statusChangedAt);
}

} // namespace
} // namespace orvel
