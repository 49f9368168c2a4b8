/*
 * Covers how comments, the sessions that hold them and user image references pass between JSON and
 * memory, and the rules worked out from them: audio reference ranges, authorship, unread counts
 * and the choice between two labels. Reading forgives a time that cannot be understood, but throws
 * JsonError for most values of a wrong type. A comment can be read from a parsed tree with
 * fromJson or straight from its bytes with fromStored, and both must agree. The second can take a
 * TextPool, and the id of the take the comment is filed under, to share strings.
 */
#include "models/comments/refine_session.h"
#include "models/comments/user_image_reference.h"
#include "support/records/round_trip.h"

#include "utils/text_pool.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::json;

TEST(CommentRecords, RoundTripInTheirKeyOrder) {
    test::expectRoundTrip<RefineSession>(R"({"recordingId":"r","comments":[
        {"id":"a","recordingId":"r","authorName":"n","authorFingerprint":"f","text":"t",
         "audioPath":"p","audioDurationMs":1,"audioReferenceMs":2,"audioReferenceEndMs":3,
         "textReference":"q","audioReferenceVerseLabel":"4","textReferenceVerseLabel":"5",
         "createdAt":"2025-03-01T08:00:00.000Z","authorIsImported":true,
         "waveformSamples":[0,1,128,255],"reactions":{"z":2,"a":1},"round":6,
         "images":[{"id":"i","path":"p","label":"l","width":7,"height":8,"byteSize":9}]},
        {"id":"b","recordingId":"","authorName":"","authorFingerprint":"","text":"",
         "audioDurationMs":0}],
        "lastViewedAt":"2025-03-02T08:00:00.000Z"})");
    // This time has no "Z", unlike those above, so the form without a zone is covered too.
    test::expectRoundTrip<UserImageReference>(R"({"projectId":"p","referenceId":"r",
        "image":{"id":"i","path":""},"labelUpdatedAt":"2025-03-01T08:00:00.000"})");
}

TEST(CommentRecords, ForgiveBadTimesButNotWrongTypes) {
    const auto comment = RefineComment::fromJson(
        json(R"({"createdAt":"soon","authorIsImported":"yes","reactions":{"a":2.7,"b":1e300}})"));
    // A text that is no time reads as unknownTimestamp, so one bad date does not cost the whole
    // comment.
    EXPECT_EQ(comment.createdAt, unknownTimestamp);
    EXPECT_FALSE(comment.authorIsImported);
    // Fractions are cut, not rounded: 2.7 gives 2. The 1e300 beside it lies far beyond any integer
    // type and must not make the read fail.
    EXPECT_EQ(comment.reactions.value(u"a"_s), 2);

    // A round written as 1.0 is refused although a reaction count of 2.7 is accepted: round has to
    // be written as an integer, while a reaction may be any kind of number.
    for (const char* row : {R"({"createdAt":5})", R"({"round":1.0})", R"({"images":[1]})",
                            R"({"reactions":{"a":"1"}})", R"({"waveformSamples":{}})"}) {
        EXPECT_THROW(std::ignore = RefineComment::fromJson(json(row)), JsonError) << row;
    }
    const Json imageless = json(R"({"labelUpdatedAt":5})");
    // A reference without an image still gets one with a newly made id, so two reads of the same
    // text do not compare equal.
    EXPECT_NE(UserImageReference::fromJson(imageless).image.id,
              UserImageReference::fromJson(imageless).image.id);
}

TEST(CommentRecords, ThreadsAndImagesFailOnlyForAValueOfAnotherType) {
    for (const char* row : {R"({"recordingId":1})", R"({"comments":{}})", R"({"comments":[1]})",
                            R"({"lastViewedAt":5})"}) {
        EXPECT_THROW(std::ignore = RefineSession::fromJson(json(row)), JsonError) << row;
    }
    const auto session =
        RefineSession::fromJson(json(R"({"comments":null,"lastViewedAt":"soon"})"));
    EXPECT_TRUE(session.comments.isEmpty());
    EXPECT_FALSE(session.lastViewedAt);
    // The unreadable lastViewedAt is left out on writing, while recordingId and comments are
    // written even when empty.
    EXPECT_EQ(toJsonText(session.toJson()), uR"({"recordingId":"","comments":[]})");

    for (const char* row : {R"({"projectId":1})", R"({"image":[]})", R"({"image":{"path":2}})",
                            R"({"image":{"width":1.5}})", R"({"image":{"byteSize":"9"}})"}) {
        EXPECT_THROW(std::ignore = UserImageReference::fromJson(json(row)), JsonError) << row;
    }
    // Unlike a comment's createdAt, where the number 5 throws, labelUpdatedAt reads as unset for a
    // number or an array as well as for a text that is no time.
    for (const char* time : {"5", R"("")", R"("soon")", "[]"}) {
        const auto reference =
            UserImageReference::fromJson(json(std::string(R"({"labelUpdatedAt":)") + time + "}"));
        EXPECT_FALSE(reference.labelUpdatedAt) << time;
    }
    // An empty id is replaced by a new one. The negative width, the zero height and the empty
    // label do not come back in the output, which holds just id and path.
    const auto image = ImageAsset::fromJson(json(R"({"id":"","width":-3,"height":0,"label":""})"));
    EXPECT_FALSE(image.id.isEmpty());
    EXPECT_EQ(toJsonText(image.toJson()), uR"({"id":")"_s + image.id + uR"(","path":""})"_s);
}

TEST(CommentRecords, ARoundOrAnImageSizeBeyondAllMeasureIsHeldAtItsEnd) {
    // 4294967296 is 2^32, whose low 32 bits are all zero: a plain narrowing to int would give 0.
    // The values are held at the ends of int instead, and the rest of the comment is kept.
    const auto comment = RefineComment::fromJson(json(
        R"({"text":"t","round":4294967296,"images":[{"path":"p","width":4294967296,"height":-4294967296}]})"));
    EXPECT_EQ(comment.text, u"t");
    EXPECT_EQ(comment.round, std::numeric_limits<int>::max());
    ASSERT_EQ(comment.images.size(), 1);
    EXPECT_EQ(comment.images[0].width, std::numeric_limits<int>::max());
    EXPECT_EQ(comment.images[0].height, std::numeric_limits<int>::min());
}

// A stored comment is read from its text without a tree, which must read and refuse every row
// exactly as reading its tree does, with the same message.
TEST(CommentRecords, StoredOnesReadAndFailAsTheirTrees) {
    // The rows gather the places where two readers could part: repeated and escaped keys, a byte
    // order mark inside a text, broken UTF-8, empty input, and integers at or just past their
    // limits. For example, 9223372036854775808 is one more than a qint64 holds, and 2147483648 one
    // more than an int.
    const QByteArray rows[] = {
        R"({"id":"a","recordingId":"r","authorName":"n","authorFingerprint":"f","text":"t",
            "audioPath":"p","audioDurationMs":1,"audioReferenceMs":2,"audioReferenceEndMs":3,
            "textReference":"q","audioReferenceVerseLabel":"4","textReferenceVerseLabel":"5",
            "createdAt":"2025-03-01T08:00:00.000Z","authorIsImported":true,
            "waveformSamples":[0,1,128,255],"reactions":{"z":2,"a":1.5},"round":6,
            "images":[{"id":"i","path":"p","label":"l","width":7,"height":8,"byteSize":9}]})",
        "{}",
        R"({"id":null,"text":null,"audioPath":null,"audioReferenceMs":null,"createdAt":null,
            "round":null,"images":null,"reactions":null,"authorIsImported":null})",
        R"({"text":"\"Say it\\again\"\n\u00e9\ud83d\ude00","authorName":"\ufeffName"})",
        "{\"text\":\"\xEF\xBB\xBFkept\",\"authorName\":\"\xD8\xB9\xD9\x84\xD9\x8A \xD9\xA1\"}",
        R"({"text":"first","text":"last","round":"1","round":2,"future":{"x":[1]}})",
        R"({"t\u0065xt":"escaped key","createdAt":"2025-03-01T08:00:00"})",
        R"({"createdAt":"soon","authorIsImported":"yes","reactions":{"a":2.7,"b":1e300}})",
        R"({"audioDurationMs":9223372036854775807,"audioReferenceMs":-9223372036854775808})",
        R"({"audioDurationMs":9223372036854775808})",
        R"({"round":2147483648})",
        R"({"round":1.0})",
        R"({"id":5})",
        R"({"createdAt":5})",
        R"({"audioPath":false})",
        R"({"text":"x","text":7})",
        R"({"images":[1]})",
        R"({"reactions":{"a":"1"}})",
        R"({"waveformSamples":{}})",
        R"([{"id":"a"}])",
        R"("text")",
        R"({"id":"a",})",
        "{\"text\":\"\xC3\"}",
        "",
        // Texts that other rows have, plain and escaped, to be held once.
        R"({"id":"b","recordingId":"r","authorName":"\u006e","authorFingerprint":"f"})",
        "{\"recordingId\":\"r\",\"authorName\":\"\xD8\xB9\xD9\x84\xD9\x8A \xD9\xA1\"}",
    };
    TextPool texts;
    for (const QByteArray& row : rows) {
        // The outcome is text for a success and for a failure alike, so one comparison covers the
        // values read and the error message.
        const std::string fromTree =
            test::readOutcome([&] { return RefineComment::fromJson(parseJson(row)); });
        EXPECT_EQ(test::readOutcome([&] { return RefineComment::fromStored(row); }), fromTree)
            << row.toStdString();
        EXPECT_EQ(test::readOutcome([&] { return RefineComment::fromStored(row, &texts); }),
                  fromTree)
            << row.toStdString();
        if (!fromTree.starts_with("fails")) {
            EXPECT_EQ(RefineComment::fromStored(row), RefineComment::fromJson(parseJson(row)));
        }
    }
}

TEST(CommentRecords, AStoredCommentSharesTheIdOfTheTakeItIsFiledUnder) {
    struct Case {
        QByteArray row;
        QString filedUnder;
        bool shares;
    };
    const Case cases[] = {
        {R"({"recordingId":"r1"})", QString::fromUtf8("r1"), true},
        {"{\"recordingId\":\"\xE0\xBA\xA5\xE0\xBA\xB2\"}", QString::fromUtf8("ລາ"), true},
        {R"({"recordingId":"r\u0031"})", QString::fromUtf8("r1"), true},
        {R"({"recordingId":"r2"})", QString::fromUtf8("r1"), false},
        {R"({"recordingId":"r"})", QString::fromUtf8("r1"), false},
        {R"({"text":"none"})", QString::fromUtf8("r1"), false},
    };
    TextPool texts;
    for (const auto& [row, filedUnder, shares] : cases) {
        const RefineComment comment = RefineComment::fromStored(row, &texts, filedUnder);
        EXPECT_EQ(comment, RefineComment::fromJson(parseJson(row))) << row.toStdString();
        // Equal data pointers mean that both strings use one buffer; comparing the strings
        // themselves would also pass for two separate copies.
        EXPECT_EQ(comment.recordingId.constData() == filedUnder.constData(), shares)
            << row.toStdString();
    }
    // Being filed under "5" does not excuse the number 5: the type is still checked.
    EXPECT_THROW(std::ignore = RefineComment::fromStored(R"({"recordingId":5})", &texts, u"5"_s),
                 JsonError);
}

TEST(CommentRecords, VoiceNoteSamplesAreStoredIn256Steps) {
    auto comment = test::makeComment();
    comment.waveformSamples = {0.5, 1.0};
    // A full sample gives 255, the highest value of a byte, and 0.5 gives 128.
    EXPECT_EQ(toJsonText(comment.toJson()["waveformSamples"]), u"[128,255]");
}

TEST(CommentRecords, AReferenceStartsFirstHoweverItWasStored) {
    using Ms = std::optional<qint64>;
    // An end without a start makes no reference, but a start alone does. A pair stored backwards,
    // 15000 and 2000, comes out as 2000 to 15000.
    const std::tuple<Ms, Ms, std::optional<AudioReference>> cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, 3000, std::nullopt},
        {7000, std::nullopt, AudioReference{.startMs = 7000}},
        {2000, 15000, AudioReference{.startMs = 2000, .endMs = 15000}},
        {15000, 2000, AudioReference{.startMs = 2000, .endMs = 15000}},
    };
    for (const auto& [start, end, reference] : cases) {
        const RefineComment comment{.audioReferenceMs = start, .audioReferenceEndMs = end};
        EXPECT_EQ(comment.audioReference(), reference) << start.value_or(-1) << end.value_or(-1);
    }
}

// Of a take of 20 s; a take whose length is not known shows the times as they came.
TEST(CommentRecords, AReferenceIsShownAsFarAsItsTakeGoes) {
    // Both ends are held between 0 and the length of the take, so -1000 to 90,000 becomes 0 to
    // 20,000. A range that lies wholly past the end shrinks to its start at 20,000 and loses its
    // end, like a reference that never had one.
    const std::tuple<AudioReference, qint64, AudioReference> cases[] = {
        {{.startMs = 2000, .endMs = 15'000}, 20'000, {.startMs = 2000, .endMs = 15'000}},
        {{.startMs = -1000, .endMs = 90'000}, 20'000, {.startMs = 0, .endMs = 20'000}},
        {{.startMs = 25'000, .endMs = 30'000}, 20'000, {.startMs = 20'000}},
        {{.startMs = 25'000}, 20'000, {.startMs = 20'000}},
        {{.startMs = 25'000, .endMs = 90'000}, 0, {.startMs = 25'000, .endMs = 90'000}},
    };
    for (const auto& [reference, durationMs, shown] : cases) {
        EXPECT_EQ(reference.within(durationMs), shown) << reference.startMs << ' ' << durationMs;
    }
}

TEST(CommentRecords, NewIdsOfOneMillisecondDiffer) {
    const Timestamp now = Timestamp::fromMilliseconds(1'735'000'000'123);
    const QString first = RefineComment::newId(now);
    // Both ids are made from the same time, so the difference has to come from what follows the
    // milliseconds.
    EXPECT_NE(first, RefineComment::newId(now));
    EXPECT_TRUE(first.startsWith(u"comment_1735000000123_"_s)) << first.toStdString();
}

TEST(CommentAuthorship, FollowsTheFingerprintUnlessImported) {
    auto comment = test::makeComment();
    EXPECT_EQ(authorshipOf(comment, u"Me"_s), CommentAuthorship::mine);
    comment.authorFingerprint = u"Me"_s;
    EXPECT_EQ(authorshipOf(comment, u"Me"_s), CommentAuthorship::mine);
    // A reader with an empty fingerprint of their own does not own a comment that carries one.
    EXPECT_EQ(authorshipOf(comment, {}), CommentAuthorship::other);
    // The fingerprint still matches here, so this shows that the import flag is decided before it.
    comment.authorIsImported = true;
    EXPECT_EQ(authorshipOf(comment, u"Me"_s), CommentAuthorship::imported);
}

TEST(RefineSessions, ACommentMadeAtTheLastLookIsRead) {
    RefineSession session = {.comments = {test::makeComment(), test::makeComment()}};
    session.comments[1].createdAt = test::recordTime() + 1us;
    EXPECT_EQ(session.unreadCount(), 2);
    // The first comment was made at this very instant and counts as read; the second, one
    // microsecond later, stays unread. Converting to local time shows that instants are compared,
    // whatever their zone. Before lastViewedAt was set, both counted as unread.
    session.lastViewedAt = test::recordTime().toLocal();
    EXPECT_EQ(session.unreadCount(), 1);
}

TEST(ImageLabels, TheLaterChangeWins) {
    using Stamp = std::optional<Timestamp>;
    const Stamp early = test::recordTime();
    const Stamp late = test::recordTime() + 1s;
    // The second wins if the first has no time or if its own time is strictly later. Between equal
    // times the first stays, so a repeated merge does not swap labels.
    const std::tuple<Stamp, Stamp, QStringView> cases[] = {
        {{}, {}, u"second"},   {{}, early, u"second"},   {early, late, u"second"},
        {early, {}, u"first"}, {early, early, u"first"}, {late, early, u"first"},
    };
    for (const auto& [first, second, winner] : cases) {
        EXPECT_EQ(labelWinner({.image = {.label = u"first"_s}, .labelUpdatedAt = first},
                              {.image = {.label = u"second"_s}, .labelUpdatedAt = second})
                      .image.label,
                  winner);
    }
    // The second has a time but no label, and the undated first is kept: a time alone does not
    // make an empty label win.
    EXPECT_EQ(labelWinner({}, {.labelUpdatedAt = late}).labelUpdatedAt, std::nullopt);
}

} // namespace
} // namespace orvel
