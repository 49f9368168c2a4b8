/*
 * Checks the manifest that describes a bundle, the envelope around an encrypted one, and the rule
 * for paths inside it. One fully filled manifest serves the tests for round trips, left-out keys
 * and the canonical form, while small JSON texts drive the tests for odd input. Reading sorts bad
 * values into three groups: those replaced by a default, those held at the end of their range, and
 * those refused with JsonError. The version decides which of two layouts is read.
 */
#include "models/bundles/manifest/bundle_manifest.h"

#include "models/bundles/manifest/bundle_envelope.h"
#include "models/bundles/manifest/bundle_paths.h"
#include "models/identity/fingerprint_words.h"
#include "utils/literals.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace orvel {
namespace {

Json parse(const char* text) {
    return parseJson(QByteArrayView(text));
}

// Fills fields with values other than their defaults, so that one lost on the way shows up. A
// status count of 0 stands beside a txEditCount that is not set, because the writer must tell the
// two apart.
BundleManifest fullManifest() {
    const Timestamp at = *Timestamp::tryParse(u"2025-03-01T08:15:00.250Z"_s);
    BundleManifest manifest{
        .bundleType = BundleType::refine,
        .id = u"mrk_1"_s,
        .createdAt = at,
        .project = {.id = u"p1"_s,
                    .name = u"Mark"_s,
                    .bookCodes = {u"MRK"_s},
                    .projectType = u"health"_s,
                    .colorIndex = 3,
                    .creatorFingerprint = u"Eagle-Falcon-Hawk"_s,
                    .publishedRecordings = {{u"mrk-1"_s, u"t1"_s}}},
        .author = BundleAuthor{.displayName = u"Ana"_s,
                               .publicKey = u"cGs="_s,
                               .fingerprint = u"Eagle-Falcon-Hawk"_s},
        .signature = u"c2ln"_s,
        .recordings = {{.id = u"t1"_s,
                        .pericopeId = u"mrk-1"_s,
                        .filename = u"audio/t1.m4a"_s,
                        .durationMs = 1500,
                        .fileSizeBytes = 10,
                        .checksum = QString(64, u'a'),
                        .verseMarkers = {{.verseStart = 1001,
                                          .verseEnd = 1002,
                                          .positionMs = 20,
                                          .backTranslation = u"bt"_s}},
                        .workflowState = WorkflowState::refined,
                        .label = u"First"_s,
                        .btUpdatedAt = at,
                        .btEditCount = 4,
                        .statusEditCount = 0,
                        .countsTowardProgress = false,
                        .stage = 2,
                        .termMarks = {{.termId = u"k1"_s, .positionMs = 7}}}},
        .comments = {{.id = u"c1"_s,
                      .recordingId = u"t1"_s,
                      .filename = u"comments/c1.m4a"_s,
                      .text = u"Good"_s,
                      .reactions = {{u"like"_s, {u"Eagle-Falcon-Hawk"_s}}},
                      .createdAt = at,
                      .round = 2,
                      .images = {{.id = u"i1"_s, .filename = u"comment_images/i1.jpg"_s}}}},
        .keyTermAudio = {{.termId = u"k1"_s,
                          .field = u"translation"_s,
                          .filename = u"key_terms/k1.translation.m4a"_s}},
        .totalSizeBytes = 10,
        .fileCount = 3,
        .projectKeyTerms = parse(R"({"k1": {"id": "k1"}})"),
    };
    return manifest;
}

TEST(BundleManifest, ReadsBackWhatItWrites) {
    const BundleManifest manifest = fullManifest();
    const Json json = manifest.toJson();
    const BundleManifest read = BundleManifest::fromJson(json);
    EXPECT_EQ(read.toJson(), json);
    // Equal JSON alone would not reveal a field that both writing and reading leave out; comparing
    // the records does.
    EXPECT_EQ(read.recordings, manifest.recordings);
    EXPECT_EQ(read.comments, manifest.comments);
    EXPECT_EQ(read.project, manifest.project);
    EXPECT_EQ(read.author, manifest.author);
    EXPECT_EQ(read.keyTermAudio, manifest.keyTermAudio);
    // Milliseconds and the UTC mark are kept.
    EXPECT_EQ(json["createdAt"], "2025-03-01T08:15:00.250Z");
    EXPECT_FALSE(manifest.toJson(false).contains("signature"));
}

TEST(BundleManifest, WritesOnlyWhatIsKnown) {
    const Json json = fullManifest().toJson();
    const Json& take = json["recordings"][0];
    EXPECT_FALSE(take.contains("purpose"));
    EXPECT_FALSE(take.contains("version"));
    EXPECT_FALSE(take.contains("txEditCount")) << "an absent count is left out";
    // A known count of 0 is written, while a count that was never set has no key, so 0 must not be
    // used to mean unknown.
    EXPECT_EQ(take["statusEditCount"], 0);
    EXPECT_EQ(take["countsTowardProgress"], false);
    EXPECT_FALSE(json["comments"][0].contains("audioDurationMs"));
    EXPECT_FALSE(json.contains("customPassages"));
    EXPECT_FALSE(json.contains("bundleVersion"));
    // A creation time that is not known is left out instead of being written as some placeholder
    // date.
    EXPECT_FALSE(BundleManifest{.id = u"x"_s}.toJson().contains("createdAt"));
}

TEST(BundleManifest, ReadsLenientlyWhereTheFormatAllows) {
    const BundleManifest manifest = BundleManifest::fromJson(parse(R"({
        "version": 3, "bundleType": "refine_response", "id": "b", "createdAt": "soon",
        "author": null, "recordings": [
            {"id": "a", "stage": 0, "countsTowardProgress": "no", "txEditCount": 2000000,
             "btEditCount": "3", "sourceFileChecksum": 5},
            {"id": "b", "stage": "3", "workflowState": "approved"},
            {"id": "c", "stage": 10}],
        "comments": [{"id": "c1", "authorIsImported": "true", "reactions": {"x": null}}],
        "keyTermAudio": [{"termId": "k", "filename": ""}, 4, {"termId": 5, "filename": "f"},
                         {"termId": "k", "filename": "key_terms/k.remark.m4a", "field": 7}],
        "projectKeyTerms": []})"));
    EXPECT_EQ(manifest.version, 3);
    EXPECT_EQ(manifest.bundleType, BundleType::refine);
    // A time that cannot be parsed becomes the known marker for an unknown time and does not spoil
    // the rest of the manifest.
    EXPECT_EQ(manifest.createdAt, unknownTimestamp);
    EXPECT_FALSE(manifest.author);
    ASSERT_EQ(manifest.recordings.size(), 3);
    // The three stages fail in different ways: 0 is too low, "3" is a text and 10 is too high.
    // Each is dropped, not moved to the nearest allowed stage.
    for (const BundleRecording& take : manifest.recordings) {
        EXPECT_FALSE(take.stage) << take.id.toStdString();
    }
    // The text "no" is not a boolean, so the default of true stands.
    EXPECT_TRUE(manifest.recordings[0].countsTowardProgress);
    // A count that is present but unusable, here one far too large and one given as a text, reads
    // as 0. A count that is missing reads as -1, which keeps "not known" apart from "damaged".
    EXPECT_EQ(manifest.recordings[0].txEditCount, 0);
    EXPECT_EQ(manifest.recordings[0].btEditCount, 0);
    EXPECT_EQ(manifest.recordings[0].labelEditCount, -1);
    EXPECT_EQ(manifest.recordings[0].sourceFileChecksum, QString());
    // An older or foreign word for a state can map to a current one: "approved" is read as
    // affirmed.
    EXPECT_EQ(manifest.recordings[1].workflowState, WorkflowState::affirmed);
    EXPECT_FALSE(manifest.comments[0].authorIsImported);
    // The reaction keeps its key although its list was null, so the lookup finds an entry with
    // nobody in it.
    EXPECT_EQ(manifest.comments[0].reactions.find(u"x"_s)->size(), 0);
    // Of four entries one is kept. An empty file name, an entry that is no object and a term id
    // that is a number each cost the entry, but a wrong field name only leaves that field empty.
    ASSERT_EQ(manifest.keyTermAudio.size(), 1);
    EXPECT_EQ(manifest.keyTermAudio[0].field, QString());
    EXPECT_FALSE(manifest.projectKeyTerms);
    // An unknown type falls back to delivery, so a manifest never lacks one.
    EXPECT_EQ(BundleManifest::fromJson(parse(R"({"version": 2, "bundleType": "x"})")).bundleType,
              BundleType::delivery);
}

TEST(BundleManifest, HoldsAColourOrRoundBeyondAllMeasureAtItsEnd) {
    // Plain narrowing to 32 bits would turn 4294967296 and its negative into 0, and 2147483648
    // into the lowest int. Holding them at the ends keeps the sign and leaves the rest of the
    // record readable.
    const BundleManifest manifest = BundleManifest::fromJson(parse(R"({
        "version": 2, "project": {"id": "p", "colorIndex": 4294967296},
        "comments": [{"id": "c1", "text": "t", "round": -4294967296},
                     {"id": "c2", "round": 2147483648}]})"));
    EXPECT_EQ(manifest.project.id, u"p"_s);
    EXPECT_EQ(manifest.project.colorIndex, std::numeric_limits<int>::max());
    ASSERT_EQ(manifest.comments.size(), 2);
    EXPECT_EQ(manifest.comments[0].text, u"t"_s);
    EXPECT_EQ(manifest.comments[0].round, std::numeric_limits<int>::min());
    EXPECT_EQ(manifest.comments[1].round, std::numeric_limits<int>::max());
}

TEST(BundleManifest, RefusesValuesOfTheWrongType) {
    // These are refused although similar values are tolerated elsewhere: a duration given as a
    // text throws where an edit count given as a text becomes 0, and a reaction list holding a
    // number throws where a null list is read as empty.
    for (const char* text : {R"({"version": 2, "id": 5})", R"({"version": 2, "recordings": {}})",
                             R"({"version": 2, "recordings": [{"id": "a", "durationMs": "1"}]})",
                             R"({"version": 2, "project": {"bookCodes": [1]}})",
                             R"({"version": 2, "project": "Mark"})",
                             R"({"version": 2, "comments": [{"reactions": {"x": [1]}}]})"}) {
        EXPECT_THROW((void)BundleManifest::fromJson(parse(text)), JsonError) << text;
    }
}

TEST(BundleManifest, RefusesAuthorsLongerThanAnyFingerprint) {
    // Both readers are wrapped to one signature so that the table can pair each shape with the
    // type that reads it; the result is dropped because only throwing matters.
    const auto manifest = [](const Json& json) { (void)BundleManifest::fromJson(json); };
    const auto envelope = [](const Json& json) { (void)BundleEnvelope::fromJson(json); };
    // One shape for each field that can hold a fingerprint, with %1 as the place for a text of
    // chosen length.
    const std::pair<const char*, std::function<void(const Json&)>> shapes[] = {
        {R"({"version": 2, "comments": [{"authorFingerprint": "%1"}]})", manifest},
        {R"({"version": 2, "recordings": [{"authorFingerprint": "%1"}]})", manifest},
        {R"({"version": 2, "recordings": [{"btUpdatedBy": "%1"}]})", manifest},
        {R"({"version": 2, "recordings": [{"statusChangedBy": "%1"}]})", manifest},
        {R"({"version": 2, "project": {"creatorFingerprint": "%1"}})", manifest},
        {R"({"version": 2, "author": {"fingerprint": "%1"}})", manifest},
        {R"({"sender": {"fingerprint": "%1"}})", envelope},
    };
    for (const auto& [shape, read] : shapes) {
        const auto with = [shape](qsizetype length) {
            return parseJson(QString::fromUtf8(shape).arg(QString(length, u'w')).toUtf8());
        };
        // An empty field is what a bundle holds where its author is not known.
        EXPECT_NO_THROW(read(with(0))) << shape;
        // The limit itself is still accepted and one more is refused, not shortened. Only the
        // length is judged here, since a run of the same letter is no real fingerprint.
        EXPECT_NO_THROW(read(with(longestFingerprint))) << shape;
        EXPECT_THROW(read(with(longestFingerprint + 1)), JsonError) << shape;
    }
}

TEST(BundleManifest, ReadsTheFirstLayout) {
    // Without a version even keys of the second layout are read as the first.
    const BundleManifest manifest = BundleManifest::fromJson(parse(R"({
        "id": "old", "name": "Old project", "authorName": "Ana", "bundleType": "refine",
        "items": [{"id": "t", "filename": "audio/t.m4a", "fileSizeBytes": 3}]})"));
    EXPECT_EQ(manifest.version, 1);
    // The "refine" in the text is ignored, because the first layout is read as a delivery whatever
    // it says.
    EXPECT_EQ(manifest.bundleType, BundleType::delivery);
    EXPECT_EQ(manifest.project.id, u"old"_s);
    EXPECT_EQ(manifest.project.name, u"Old project"_s);
    EXPECT_EQ(manifest.author->displayName, u"Ana"_s);
    // No count is given in the text; the one item supplies it.
    EXPECT_EQ(manifest.fileCount, 1);
    ASSERT_EQ(manifest.recordings.size(), 1);
    EXPECT_EQ(manifest.recordings[0].fileSizeBytes, 3);
    EXPECT_EQ(manifest.recordings[0].statusEditCount, 0);
}

TEST(BundleManifest, SignsItsCanonicalFormWithoutTheSignature) {
    BundleManifest manifest = fullManifest();
    const QByteArray canonical = manifest.toCanonicalJson();
    EXPECT_FALSE(canonical.contains("signature"));
    EXPECT_TRUE(canonical.startsWith(R"({"author":{"displayName":"Ana")"));
    // The signature must not influence the bytes it signs, or storing it in the manifest would
    // make those bytes differ from the ones that were signed.
    manifest.signature = u"other"_s;
    EXPECT_EQ(manifest.toCanonicalJson(), canonical);
}

TEST(BundleEncryption, FindsARecipientByExactFingerprint) {
    const BundleEncryption encryption{
        .recipientKeys = {{u"Eagle-Falcon-Hawk"_s, u"k1"_s}, {u"Owl-Wren-Kite"_s, u"k2"_s}}};
    EXPECT_EQ(encryption.getKeyForRecipient(u"Owl-Wren-Kite")->encryptedKey, u"k2"_s);
    // Letter case matters, so a fingerprint has to be passed in exactly as it was written.
    EXPECT_FALSE(encryption.getKeyForRecipient(u"eagle-falcon-hawk"));
}

TEST(BundleEnvelope, FillsInWhatIsMissing) {
    // Only the sender's fingerprint is given. Note that an envelope without a version is taken as
    // version 2, while a manifest without one is read as version 1.
    const BundleEnvelope envelope =
        BundleEnvelope::fromJson(parse(R"({"sender": {"fingerprint": "F"}})"));
    EXPECT_EQ(envelope.version, 2);
    EXPECT_EQ(envelope.format, u"orvel-envelope"_s);
    EXPECT_EQ(envelope.hint, u"Open in Orvel"_s);
    EXPECT_EQ(envelope.sender.fingerprint, u"F"_s);
    EXPECT_EQ(envelope.encryption.algorithm, u"AES-256-GCM"_s);
    EXPECT_EQ(BundleEnvelope::fromJson(envelope.toJson()), envelope);
    // The version is written first, so the keys are not in alphabetical order.
    EXPECT_EQ(envelope.toJson().begin().key(), "version");
}

TEST(BundlePaths, KeepEntriesInsideTheirFolder) {
    // Spaces and dots within a name are fine. Refused are an absolute path, a backslash, a colon,
    // an empty part as in a double or trailing slash, and the parts "." and "..". Even "..x",
    // which would not leave the folder, is turned down.
    const std::pair<QStringView, bool> cases[] = {
        {u"audio/t1.m4a", true}, {u"key_terms/k.remark.m4a", true},
        {u"a b/c", true},        {u"", false},
        {u"/etc/passwd", false}, {u"../x", false},
        {u"audio/../x", false},  {u"audio/..x", false},
        {u"a\\b", false},        {u"C:x", false},
        {u"audio//t", false},    {u"audio/./t", false},
        {u"audio/", false},      {u".", false},
    };
    for (const auto& [path, safe] : cases) {
        EXPECT_EQ(isSafeBundlePath(path), safe) << path.toString().toStdString();
    }
}

} // namespace
} // namespace orvel
