/*
 * Checks how an imported take is matched to the file it came from, before and after its stored
 * checksum is replaced by that of the converted file. The first test moves one take through these
 * states in order, so its steps depend on each other; the second checks the repair by itself.
 */
#include "models/takes/translation_recording.h"
#include "models/tool_imports/import_source.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Checksums are 64 hex digits, as SHA-256 gives; the last refusal below passes a shorter one.
const QString source(64, u'a');
const QString converted(64, u'b');

TEST(ImportSource, IsFoundBeforeAndAfterTheChecksumRepair) {
    TranslationRecording take;
    // An empty source must match nothing, although the take's own fields are empty too.
    EXPECT_FALSE(recordingMatchesImportSource(take, {}));
    take.checksum = source;
    EXPECT_FALSE(importedChecksumNeedsFile(take));
    take.sourceRecordingId = u"rec_1"_s;
    EXPECT_FALSE(importedChecksumNeedsFile(take));

    take.sourceRecordingId = toolImportSourceId(source, u"F"_s, u"ptfimport"_s, u"p1/m2"_s);
    EXPECT_EQ(take.sourceRecordingId, u"F-ptfimport-%1-%2"_s.arg(sha256Hex("p1/m2"), source));
    EXPECT_TRUE(importedChecksumNeedsFile(take));
    EXPECT_TRUE(recordingMatchesImportSource(take, source));

    take.sourceFileChecksum = source;
    EXPECT_FALSE(importedChecksumNeedsFile(take));
    take.checksum = converted;
    // The checksum now belongs to the converted file, so the match has to come from the recorded
    // source.
    EXPECT_TRUE(recordingMatchesImportSource(take, source));
    EXPECT_FALSE(recordingMatchesImportSource(take, converted));
}

TEST(ImportSource, RepairsOnlyAnImportedTakeWhoseFileDiffers) {
    const QString id = u"id"_s;
    const QString earlier(64, u'c');
    // With no source recorded, the old stored checksum becomes the source; in the next call the
    // recorded one is kept and the stored value is simply replaced.
    EXPECT_EQ(repairedStoredChecksum(source, converted, {}, id),
              (RepairedChecksums{converted, source}));
    EXPECT_EQ(repairedStoredChecksum(earlier, converted, source, id),
              (RepairedChecksums{converted, source}));

    EXPECT_FALSE(repairedStoredChecksum(source, converted, {}, std::nullopt));
    EXPECT_FALSE(repairedStoredChecksum(source, converted, {}, QString()));
    EXPECT_FALSE(repairedStoredChecksum(source, std::nullopt, {}, id));
    // Nothing is repaired when the stored checksum already equals the file's, nor, in the next
    // call, when the file is still the source itself.
    EXPECT_FALSE(repairedStoredChecksum(converted, converted, source, id));
    EXPECT_FALSE(repairedStoredChecksum(earlier, source, source, id));
    EXPECT_FALSE(repairedStoredChecksum(u"short"_s, converted, {}, id));
}

} // namespace
} // namespace orvel
