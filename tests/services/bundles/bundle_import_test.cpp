/*
 * Exports bundles with the fixture's service, alters the finished archive where a case calls for
 * it, imports the result and checks what comes back: the manifest, the signature verdict, the
 * extracted files or the exact error. An altered bundle is made by reading its entries into
 * memory, changing the manifest, an entry or raw bytes, and writing a new file. Many cases rely on
 * the order of entries in a signed bundle: the manifest first, then the takes in the order they
 * were added. Most failing imports are also checked for what they leave in the target folder. Two
 * closing tests call the manifest and entry checks directly, without any archive.
 */
#include "bundle_fixture.h"
#include "models/bundles/manifest/canonical_json.h"
#include "services/bundles/bundle_limits.h"
#include "services/bundles/bundle_validation.h"
#include "services/security/crypto_service.h"
#include "support/content/lying_zip.h"
#include "support/content/test_archive.h"
#include "support/json/zero_list.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/base64.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

/// How often the application's own thread waited for the disk.
std::atomic<int> syncsOnTheWindowThread = 0;

} // namespace

// Stands in for the system's call, to tell who waits for it: behind a large file just written, a
// sync can take seconds, and on the window's thread those seconds freeze the window.
extern "C" int fsync(int handle) {
    // Before the application exists there is no thread to compare with, so a sync made then goes
    // through uncounted.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        ++syncsOnTheWindowThread;
    }
    // The raw system call does the real work. Calling fsync here would only enter this function
    // again. On failure it returns -1 and sets errno, so callers see errors as they would from the
    // library's function.
    return static_cast<int>(::syscall(SYS_fsync, handle));
}

namespace orvel::test {
namespace {

// Runs an import that is expected to fail and returns the message of its BundleException. An empty
// string means that the import went through, so tests use it for both outcomes. Exceptions of
// other types are not caught and fail the test.
QString importFailure(BundleFixture& bundles, const QString& bundle, const QString& folder) {
    try {
        (void)bundles.importBundle(bundle, folder);
    } catch (const BundleException& error) {
        return error.message();
    }
    return {};
}

/// A bundle whose manifest JSON was changed by `edit`, keeping everything else.
QString withManifest(BundleFixture& bundles, const QString& bundle,
                     const std::function<void(Json&)>& edit) {
    // Entry 0 has to be the manifest. The whole archive is in memory before anything is written.
    auto entries = readArchive(bundle);
    Json json = parseJson(entries[0].second);
    // The signature is left as it was, so after an edit it no longer matches unless `edit` signs
    // again. An import still goes on in that case and only reports the signature as invalid.
    edit(json);
    entries[0].second = toJsonBytes(json, JsonStyle::twoSpaces);
    // The path is the same at each call, so a second call overwrites the first result. Import an
    // edited bundle before making the next one.
    const QString path = bundles.path(u"edited.orvel"_s);
    writeArchive(path, entries);
    return path;
}

// GoogleTest builds a new object for each test, so profile, service, takes and keys are not shared
// between tests.
class BundleImport : public ::testing::Test {
protected:
    // Order and sizes matter to the tests below: t1 becomes recordings[0] and entry 1, t2 becomes
    // recordings[1] and entry 2. The ten bytes of t1 are counted in the sealed test, and t2 has to
    // be longer than the offset 1000 that is damaged in it.
    BundleImport() {
        bundles.addTake(u"t1"_s, "first take");
        bundles.addTake(u"t2"_s, QByteArray(300'000, 'b'));
    }

    // Exports the takes that the fixture holds at the time of the call, so a test that needs more
    // takes adds them first. Each call makes a bundle anew.
    QString signedRefine() {
        return bundles.exportBundle(bundles.request(BundleType::refine, SecurityLevel::signedOnly),
                                    bundles.signedBy(ana));
    }

    BundleFixture bundles;
    // The sender of the bundles here. Her signing keys are used again where a test signs a changed
    // manifest, and her exchange key where a sealed bundle is opened.
    Sender ana{u"Ana"_s};
};

TEST_F(BundleImport, ReadsASignedRefineBundleBack) {
    const QString folder = bundles.freshImportFolder();
    // The spy is in place before the export, which runs as an argument of the import below. Only
    // the last value is compared, as that one belongs to the end of the import.
    QSignalSpy progress(&bundles.service, &BundleService::progress);
    const BundleImportResult result = bundles.importBundle(signedRefine(), folder);
    EXPECT_EQ(result.signatureValid, true);
    EXPECT_FALSE(result.decrypted);
    EXPECT_EQ(result.manifest.bundleType, BundleType::refine);
    EXPECT_EQ(result.manifest.project.name, bundles.project.name);
    ASSERT_EQ(result.audioFiles.size(), 2);
    EXPECT_EQ(*result.audioFiles.find(u"t1"_s), QDir(folder).filePath(u"audio/t1.m4a"_s));
    EXPECT_EQ(readFile(*result.audioFiles.find(u"t2"_s)), QByteArray(300'000, 'b'));
    EXPECT_EQ(progress.last()[0].toDouble(), 1.0);

    // With metadataOnly no folder is given and no audio is extracted, yet the signature is still
    // checked.
    const BundleImportResult again =
        await(bundles.service.importBundle(signedRefine(), {.metadataOnly = true}));
    EXPECT_TRUE(again.audioFiles.isEmpty());
    EXPECT_EQ(again.signatureValid, true);
}

TEST_F(BundleImport, LeavesEveryWaitForTheDiskToAWorker) {
    const QString bundle = signedRefine();
    // The setup and the export before this line may sync on this thread too. Resetting here makes
    // the count cover the import alone.
    syncsOnTheWindowThread = 0;
    const BundleImportResult result = bundles.importBundle(bundle, bundles.freshImportFolder());
    // Without this check, an import that extracted nothing would also pass with a count of zero.
    EXPECT_EQ(result.audioFiles.size(), 2);
    EXPECT_EQ(syncsOnTheWindowThread, 0);
}

TEST_F(BundleImport, SignatureCoversEveryKeyAsRead) {
    const QString bundle = signedRefine();
    // A changed value does not make the import throw: the result arrives with signatureValid
    // false, and the caller has to look at it.
    const auto renamed = withManifest(
        bundles, bundle, [](Json& json) { json["project"]["name"] = "Someone else's"; });
    EXPECT_EQ(await(bundles.service.importBundle(renamed, {.metadataOnly = true})).signatureValid,
              false);
    // This key has no meaning to the reader, and adding it still breaks the signature. So the
    // check has to run over the JSON as it was read, not over a manifest rebuilt from the known
    // fields.
    const auto unknownKey = withManifest(bundles, bundle, [](Json& json) { json["extra"] = 1; });
    EXPECT_EQ(
        await(bundles.service.importBundle(unknownKey, {.metadataOnly = true})).signatureValid,
        false);
    // A key that this version does not know is covered when the sender signed it.
    const auto resigned = withManifest(bundles, bundle, [this](Json& json) {
        // The signature cannot cover itself, so it is taken out before the canonical bytes are
        // made and put back afterwards.
        json.erase("signature");
        // Key b stands before a, and one value is a fraction, so signer and reader must agree on
        // the canonical form of both. The file itself is written with indentation, which the
        // signature does not depend on.
        json["fromALaterVersion"] = {{"b", 2.5}, {"a", true}};
        json["signature"] = CryptoService::sign(canonicalJsonBytes(json), ana.signing);
    });
    EXPECT_EQ(await(bundles.service.importBundle(resigned, {.metadataOnly = true})).signatureValid,
              true);
}

TEST_F(BundleImport, ReadsAPaddedManifestWhileTheWindowGoesOn) {
    // A few kilobytes of archive may inflate to a manifest of megabytes, which take many frames
    // to read and to free.
    const QString padded = withManifest(bundles, signedRefine(), [](Json& json) {
        // 1,500,000 zeros with a comma each come to at least 3 MB of JSON. The number has to stay
        // below mostOutsideJsonValues, or the import would be refused instead of being timed.
        json["padding"] = Json::array();
        for (int index = 0; index < 1'500'000; ++index) {
            json["padding"].push_back(0);
        }
    });
    // The beat starts only now because building the padded bundle above keeps this thread busy and
    // would count as a pause.
    WindowBeat beat;
    const BundleImportResult result = bundles.importBundle(padded, bundles.freshImportFolder());
    // Stopped before the checks, so that their time does not count either.
    beat.stop();
    EXPECT_EQ(result.audioFiles.size(), 2);
    // Freeing the parsed file alone takes a fifth of the whole; the window must not wait for it.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
}

// A manifest of more values than any real bundle holds is damaged. Deflated, a file of kilobytes
// may carry one, and reading all of it would ask for gigabytes.
TEST_F(BundleImport, RefusesASmallFileWhoseManifestHoldsTooManyValues) {
    QList<LyingEntry> entries;
    for (auto& [name, bytes] : readArchive(signedRefine())) {
        // The bytes are moved out of the temporary list, which lives until the loop ends and is
        // not used again.
        entries.append({.name = name.toUtf8(), .data = std::move(bytes), .deflates = true});
    }
    // The opening brace is replaced by `{"padding":[0,0,...],`, so the manifest's own keys follow
    // and the JSON stays well formed. The array alone holds one value more than the limit, so the
    // count is the only thing wrong with it.
    entries[0].data.replace(0, 1, "{\"padding\":[" + zeroList(mostOutsideJsonValues + 1) + "],");
    const QString bomb = bundles.path(u"bomb.orvel"_s);
    writeFileDurably(bomb, lyingZip(entries));
    // Shows that the file is small on disk, so its size cannot be the reason for the refusal.
    ASSERT_LT(QFileInfo(bomb).size(), 1'000'000);

    const QString folder = bundles.freshImportFolder();
    EXPECT_EQ(importFailure(bundles, bomb, folder), u"Failed to import bundle"_s);
    EXPECT_FALSE(QFile::exists(folder));
}

TEST_F(BundleImport, ADamagedTakeFailsAndLeavesNothingExtracted) {
    auto entries = readArchive(signedRefine());
    // Entry 2 is t2, all of it the letter b. One changed byte keeps the length, so only the
    // checksum can tell. The take before it is intact and may already be written when the error
    // comes, so it has to be taken back as well.
    entries[2].second[1000] = 'x';
    writeArchive(bundles.path(u"damaged.orvel"_s), entries);
    const QString folder = bundles.freshImportFolder();
    // Only the start is compared, since the message goes on with the checksums.
    EXPECT_TRUE(importFailure(bundles, bundles.path(u"damaged.orvel"_s), folder)
                    .startsWith(u"Checksum mismatch for t2: expected "_s));
    EXPECT_FALSE(QFile::exists(folder));

    // In a folder that already held files, only this attempt's go.
    const QString shared = bundles.freshImportFolder();
    // This file has the name that t1 would get, so the import has to write its own copy under
    // another name. The clean-up must then remove that copy and not the file that was here before.
    makeFile(QDir(shared).filePath(u"audio/t1.m4a"_s), "kept");
    EXPECT_FALSE(importFailure(bundles, bundles.path(u"damaged.orvel"_s), shared).isEmpty());
    EXPECT_EQ(filesBelow(shared), QStringList{u"audio/t1.m4a"_s});
    EXPECT_EQ(readFile(QDir(shared).filePath(u"audio/t1.m4a"_s)), "kept");
}

TEST_F(BundleImport, WritesBesideAFileInsteadOfReplacingIt) {
    const QString folder = bundles.freshImportFolder();
    makeFile(QDir(folder).filePath(u"audio/t1.m4a"_s), "older");
    const auto result = bundles.importBundle(signedRefine(), folder);
    // The name t1.m4a is taken, so the copy gets the suffix _1, and the result names the path
    // really written. A caller that built the path from the id would open the older file.
    EXPECT_EQ(*result.audioFiles.find(u"t1"_s), QDir(folder).filePath(u"audio/t1_1.m4a"_s));
    EXPECT_EQ(readFile(QDir(folder).filePath(u"audio/t1.m4a"_s)), "older");

    // A later import into the same folder that fails takes back only what it wrote itself.
    const QString damaged = withManifest(bundles, signedRefine(), [](Json& json) {
        // 64 zeros have the length of a SHA-256 in hex, so the value is well formed and simply
        // does not match. It is the second take, so t1 has passed its own check.
        json["recordings"][1]["checksum"] = std::string(64, '0');
    });
    EXPECT_TRUE(importFailure(bundles, damaged, folder)
                    .startsWith("Checksum mismatch for t2: expected "_L1 + QString(64, u'0')));
    // The folder holds t1.m4a from before and t1_1.m4a and t2.m4a from the import that succeeded.
    // The failed one met all these names and may leave neither a further copy nor a gap.
    EXPECT_EQ(filesBelow(folder),
              (QStringList{u"audio/t1.m4a"_s, u"audio/t1_1.m4a"_s, u"audio/t2.m4a"_s}));
    EXPECT_EQ(readFile(QDir(folder).filePath(u"audio/t1.m4a"_s)), "older");
}

// A project's comments on audio may be thousands of small files: they are claimed a few at a
// time, so that the window goes on between them.
TEST_F(BundleImport, ExtractsThousandsOfSmallFilesWhileTheWindowGoesOn) {
    constexpr int fileCount = 5000;
    auto entries = readArchive(signedRefine());
    Json json = parseJson(entries[0].second);
    // A copy, not a reference: the list it comes from is emptied on the next line.
    const Json first = json["recordings"][0];
    json["recordings"] = Json::array();
    // Only the manifest entry stays. The audio of t1 and t2 would now be files that no recording
    // names, and a bundle with such files is refused.
    entries.resize(1);
    for (int index = 0; index < fileCount; ++index) {
        const QString id = u"small%1"_s.arg(index);
        const QString filename = u"audio/%1.m4a"_s.arg(id);
        Json take = first;
        take["id"] = id.toStdString();
        take["filename"] = filename.toStdString();
        // The content of each file is its own id, so checksum and bytes follow from the index:
        // small7 holds the text "small7", which is checked below.
        take["checksum"] = sha256Hex(id.toUtf8()).toStdString();
        json["recordings"].push_back(std::move(take));
        entries.append({filename, id.toUtf8()});
    }
    entries[0].second = toJsonBytes(json, JsonStyle::twoSpaces);
    writeArchive(bundles.path(u"small.orvel"_s), entries);

    WindowBeat beat;
    const auto result =
        bundles.importBundle(bundles.path(u"small.orvel"_s), bundles.freshImportFolder());
    beat.stop();
    ASSERT_EQ(result.audioFiles.size(), fileCount);
    EXPECT_EQ(readFile(result.audioFiles.value(u"small7"_s)), "small7");
    // The limit is a share of the whole time rather than a number of milliseconds, so it holds on
    // slow and fast machines alike. With an import of 1000 ms, no pause may reach 40 ms.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 25) << "of " << beat.elapsed() << " ms";
}

TEST_F(BundleImport, TakesNamingOneFileShareOneCopy) {
    auto entries = readArchive(signedRefine());
    ASSERT_EQ(entries[2].first, u"audio/t2.m4a"_s);
    // The entry has to go, since after the change below nothing names it and the import would
    // refuse it as unexpected.
    entries.removeAt(2);
    Json json = parseJson(entries[0].second);
    json["recordings"][1]["filename"] = "audio/t1.m4a";
    // The checksum has to change together with the filename, or t2 would be checked against the
    // sum of its old audio and fail.
    json["recordings"][1]["checksum"] = json["recordings"][0]["checksum"];
    entries[0].second = toJsonBytes(json, JsonStyle::twoSpaces);
    writeArchive(bundles.path(u"shared.orvel"_s), entries);

    const QString folder = bundles.freshImportFolder();
    const auto result = bundles.importBundle(bundles.path(u"shared.orvel"_s), folder);
    EXPECT_EQ(result.audioFiles.value(u"t1"_s), QDir(folder).filePath(u"audio/t1.m4a"_s));
    // Both ids lead to the same path. Code that deletes or moves the file of one take therefore
    // affects the other as well.
    EXPECT_EQ(result.audioFiles.value(u"t2"_s), result.audioFiles.value(u"t1"_s));
    EXPECT_EQ(filesBelow(folder), QStringList{u"audio/t1.m4a"_s});
}

TEST_F(BundleImport, CommentsThatShareAnIdTravelAndArriveUnderIdsOfTheirOwn) {
    // As an earlier version named two comments of one millisecond, or a store took in another's.
    const QString twin = u"comment_1735689600000"_s;
    // Makes a comment whose id is the shared one. A null voice gives a comment without audio;
    // otherwise the file is named after the text, so that the voices do not overwrite each other
    // on disk.
    const auto comment = [&](const QString& take, const QString& text, const char* voice) {
        RefineComment made{.id = twin, .recordingId = take, .text = text};
        if (voice) {
            made.audioPath = makeFile(bundles.path(text + u".m4a"_s), voice);
        }
        return made;
    };
    BundleExportRequest request = bundles.request(BundleType::refine, SecurityLevel::signedOnly);
    request.comments = {comment(u"t1"_s, u"first"_s, "first voice"),
                        comment(u"t1"_s, u"second"_s, "second voice"),
                        comment(u"t2"_s, u"third"_s, nullptr)};
    const QString bundle = bundles.exportBundle(request, bundles.signedBy(ana));

    const BundleImportResult result = bundles.importBundle(bundle, bundles.freshImportFolder());
    ASSERT_EQ(result.manifest.comments.size(), 3);
    QStringList ids;
    for (const BundleComment& each : result.manifest.comments) {
        ids.append(each.id);
    }
    // The first comment keeps its id and the later ones get new ones. The take does not matter
    // here: the third belongs to t2 and is renamed too.
    EXPECT_EQ(ids.first(), twin);
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), 3) << ids.join(u' ').toStdString();
    // commentFiles is keyed by comment id, so under one shared id one of the two voices would be
    // lost.
    EXPECT_EQ(readFile(result.commentFiles.value(ids[0])), "first voice");
    EXPECT_EQ(readFile(result.commentFiles.value(ids[1])), "second voice");
    EXPECT_EQ(result.signatureValid, true);
    // The new ids must come out the same at each export, so they cannot be random or depend on the
    // run.
    EXPECT_EQ(bundles
                  .importBundle(bundles.exportBundle(request, bundles.signedBy(ana)),
                                bundles.freshImportFolder())
                  .manifest.comments[2]
                  .id,
              ids[2])
        << "sent again, the same ids";

    // A bundle that an earlier version wrote with the twins as they were is taken, with the ids
    // that this version sends.
    const QString earlier = withManifest(bundles, bundle, [&twin](Json& json) {
        // Puts the shared id back on all three comments. The second also loses its filename, and
        // its voice entry is taken out of the archive below, since nothing names it any more.
        for (Json& each : json["comments"]) {
            each["id"] = twin.toStdString();
        }
        json["comments"][1].erase("filename");
    });
    auto entries = readArchive(earlier);
    entries.removeIf(
        [&ids](const auto& entry) { return entry.first == BundleComment::entryNameFor(ids[1]); });
    writeArchive(earlier, entries);
    const BundleImportResult old = bundles.importBundle(earlier, bundles.freshImportFolder());
    ASSERT_EQ(old.manifest.comments.size(), 3);
    for (qsizetype index = 0; index < 3; ++index) {
        // The import gives out the same ids as the export did for these comments, so both ways of
        // receiving them agree.
        EXPECT_EQ(old.manifest.comments[index].id, ids[index]) << index;
    }
    EXPECT_EQ(readFile(old.commentFiles.value(twin)), "first voice");
}

TEST_F(BundleImport, WritesNothingOutsideItsFolderForHostileNames) {
    const auto entries = readArchive(signedRefine());
    const QString folder = bundles.freshImportFolder();
    for (const QString& name : {u"../x"_s, u"/tmp/orvel-x"_s, u"C:x"_s, u"audio\\..\\x"_s}) {
        // As an extra entry, and as the file that the manifest names for a take.
        auto extra = entries;
        // The entry is also one that the manifest does not name, but the message is about its
        // path: the path check comes before the one for unexpected files.
        extra.append({name, "payload"});
        writeArchive(bundles.path(u"extra.orvel"_s), extra);
        EXPECT_EQ(importFailure(bundles, bundles.path(u"extra.orvel"_s), folder),
                  "Unsafe archive path detected: "_L1 + name);

        auto renamed = entries;
        // Entry 1 is the audio of t1. Entry and manifest now agree on the bad name, so a mere
        // comparison of the two would find nothing. The message shows that the manifest's names
        // are checked before the archive's paths.
        renamed[1].first = name;
        writeArchive(bundles.path(u"renamed.orvel"_s), renamed);
        const auto named = withManifest(bundles, bundles.path(u"renamed.orvel"_s), [&](Json& json) {
            json["recordings"][0]["filename"] = name;
        });
        EXPECT_EQ(importFailure(bundles, named, folder), "Invalid recording filename: "_L1 + name);
    }
    // All eight imports were given this one folder, so it stands for each of them.
    EXPECT_FALSE(QFile::exists(folder));
    EXPECT_FALSE(QFile::exists(u"/tmp/orvel-x"_s));
    // Looks from one level above the support folder, to catch a file that climbed out of it. The
    // filter keeps each path containing an x, so a profile file with that letter in its name would
    // fail here too.
    EXPECT_EQ(filesBelow(QDir(bundles.profile.supportPath()).filePath(u".."_s)).filter(u"x"_s),
              QStringList());
}

// Half a surrogate pair has no UTF-8 form: the manifest and the archive name the same stand-in.
TEST_F(BundleImport, ATakeWhoseIdHoldsHalfASurrogatePairArrivesWithItsAudio) {
    bundles.addTake(u"t"_s + QChar(0xD800), "lone");
    const BundleImportResult result =
        bundles.importBundle(signedRefine(), bundles.freshImportFolder());
    EXPECT_EQ(readFile(result.audioFiles.value(u"t\uFFFD"_s)), "lone");
    EXPECT_EQ(result.signatureValid, true);
}

// An id longer than a file's name may be, as a peer may send, names an entry that no file system
// takes: its audio arrives under a shorter name, beside the other takes.
TEST_F(BundleImport, ATakeWhoseIdIsLongerThanAFileNameArrivesWithItsAudio) {
    // With 400 letters the name passes the 255 bytes that common Linux file systems allow. The
    // result is still keyed by the full id, and only the name on disk is shorter.
    const QString longId = u"t"_s.repeated(400);
    bundles.addTake(longId, "long");
    const BundleImportResult result =
        bundles.importBundle(signedRefine(), bundles.freshImportFolder());
    EXPECT_EQ(readFile(result.audioFiles.value(longId)), "long");
    EXPECT_EQ(readFile(result.audioFiles.value(u"t1"_s)), "first take");
}

// A link holds the path that it names: unpacked, a comment's voice would be that path.
TEST_F(BundleImport, TakesNoLinkForAFileTheManifestNames) {
    BundleExportRequest request = bundles.request(BundleType::refine, SecurityLevel::signedOnly);
    request.comments = {{.id = u"c1"_s,
                         .recordingId = u"t1"_s,
                         .text = u"voice"_s,
                         .audioPath = makeFile(bundles.path(u"voice.m4a"_s), "voice")}};
    const QString voice = BundleComment::entryNameFor(u"c1"_s);
    // Once the comment's voice is the link and once the manifest itself, since the two are looked
    // up in different ways.
    for (const QString& linked : {voice, u"manifest.json"_s}) {
        QList<ArchiveEntry> entries;
        for (const auto& [name, bytes] :
             readArchive(bundles.exportBundle(request, bundles.signedBy(ana)))) {
            entries.append({.name = name,
                            .bytes = name == linked ? "/etc/passwd"_ba : bytes,
                            .isLink = name == linked});
        }
        const QString folder = bundles.freshImportFolder();
        // A link counts as if the entry were not there, so the errors are those for an absent file
        // and an absent manifest.
        EXPECT_EQ(
            importFailure(bundles, writeArchive(bundles.path(u"linked.orvel"_s), entries), folder),
            linked == voice ? "Expected file missing from bundle: "_L1 + voice
                            : u"Invalid bundle: manifest.json not found"_s);
        EXPECT_FALSE(QFile::exists(folder));
    }
}

// Readers take an entry's name up to a NUL, so a name that holds one stands for another entry's.
TEST_F(BundleImport, TakesNoOtherBytesForATakeFromANameWithANul) {
    auto entries = readArchive(signedRefine());
    const QString take = entries[1].first;
    // The forged entry stands before the real one, so a reader that cuts names at the NUL and
    // takes the first match would pick the wrong bytes.
    entries.insert(1, {take + u"#x"_s, "forged take"});
    const QString path = bundles.path(u"nul.orvel"_s);
    writeArchive(path, entries);
    QByteArray bytes = readFile(path);
    // The archive is written with # and the NUL is put in afterwards. Both names have the same
    // length, so the sizes and offsets in the archive stay right. The replacement reaches each
    // place where the name is stored.
    bytes.replace((take + u"#x"_s).toUtf8(), take.toUtf8() + QByteArray(1, '\0') + 'x');
    writeFileDurably(path, bytes);

    const QString folder = bundles.freshImportFolder();
    // Two outcomes are accepted: the import goes through with the real audio, or it is refused and
    // leaves no folder.
    try {
        const BundleImportResult result = bundles.importBundle(path, folder);
        EXPECT_EQ(readFile(result.audioFiles.value(u"t1"_s)), "first take");
    } catch (const BundleException& error) {
        EXPECT_FALSE(QFile::exists(folder)) << error.message().toStdString();
    }
}

// A recovery package names a project's bundle and its restored folder by the project's id.
TEST_F(BundleImport, RefusesAProjectIdThatIsNoFileName) {
    const QString bundle = signedRefine();
    const QString folder = bundles.freshImportFolder();
    for (const QString& id :
         {u"../../x"_s, u"/tmp/orvel-x"_s, u"a\\b"_s, u"C:x"_s, u"a/b"_s, u".."_s, u"."_s}) {
        const auto named =
            withManifest(bundles, bundle, [&](Json& json) { json["project"]["id"] = id; });
        EXPECT_EQ(importFailure(bundles, named, folder),
                  "Invalid bundle: unsafe project ID "_L1 + id);
    }
    // Two dots within a name do not climb, so a..b is accepted while .. alone is refused. Letters
    // beyond ASCII and spaces are allowed as well.
    for (const QString& id : {u"p-1"_s, u"a..b"_s, u"Ünïcode project"_s}) {
        const auto named =
            withManifest(bundles, bundle, [&](Json& json) { json["project"]["id"] = id; });
        // An empty message means success. These imports do write files, so each gets a folder of
        // its own, unlike the refused ones above.
        EXPECT_EQ(importFailure(bundles, named, bundles.freshImportFolder()), QString())
            << id.toStdString();
    }
}

TEST_F(BundleImport, StopsReadingAnEntryAtItsDeclaredSize) {
    // Declare the first take shorter than it is, in both headers.
    const QString bundle = signedRefine();
    QByteArray bytes = readFile(bundle);
    const ZipReader archive(bundle);
    const qint64 declared = archive.entries()[1].size;
    const QByteArray local = QByteArray("\x50\x4b\x03\x04", 4);
    // In a ZIP archive the name begins 30 bytes after the start of its local header, so searching
    // from 40 bytes before the name finds that header. Should the name first turn up in the
    // manifest's text, the next local header is still that of the first take.
    const qsizetype header = bytes.indexOf(local, bytes.indexOf("audio/t1.m4a") - 40);
    const QByteArray central = QByteArray("\x50\x4b\x01\x02", 4);
    const qsizetype entry = bytes.indexOf(central);
    // The first central record belongs to the manifest and the second to t1. The step of 4 moves
    // past the signature already found.
    const qsizetype second = bytes.indexOf(central, entry + 4);
    char shorter[4];
    qToLittleEndian<quint32>(quint32(declared - 4), shorter);
    // ZIP keeps the compressed and the full size at offsets 18 and 22 of the local header, and at
    // 20 and 24 of the central record. All four go from 10 to 6, in little-endian order, so the
    // two headers agree and do not give the change away.
    for (const qsizetype at : {header + 18, header + 22, second + 20, second + 24}) {
        bytes.replace(at, 4, shorter, 4);
    }
    writeFileDurably(bundles.path(u"short.orvel"_s), bytes);
    const QString folder = bundles.freshImportFolder();
    EXPECT_FALSE(importFailure(bundles, bundles.path(u"short.orvel"_s), folder).isEmpty());
    EXPECT_FALSE(QFile::exists(folder));
}

// The count is read from the archive's end: reading a record for each of millions of entries would
// take gigabytes before they could be refused.
TEST_F(BundleImport, RefusesTooManyEntriesBeforeReadingTheirRecords) {
    auto entries = readArchive(signedRefine());
    // Stops at one entry above the limit, which is the 65537 of the message. That is also more
    // than the 16-bit count of a plain ZIP end record can hold.
    while (entries.size() <= maxBundleEntries) {
        entries.append({u"x/%1"_s.arg(entries.size()), {}});
    }
    const QString many = bundles.path(u"many.orvel"_s);
    writeArchive(many, entries);
    QByteArray damaged = readFile(many);
    const QByteArray record("\x50\x4b\x01\x02", 4);
    // Breaks the signature of the second central record. A reader that walked the records before
    // checking the count would stop there with another error, so the same message shows that the
    // count came first.
    damaged[damaged.indexOf(record, damaged.indexOf(record) + 4) + 3] = 'X';
    const QString unreadable = bundles.path(u"unreadable.orvel"_s);
    writeFileDurably(unreadable, damaged);
    // A second end record behind the first, of one entry, would lead a reader to the first.
    char decoy[22] = {'\x50', '\x4b', '\x05', '\x06', 0, 0, 0, 0, 1, 0, 1};
    const QString hidden = bundles.path(u"hidden.orvel"_s);
    writeFileDurably(hidden, damaged + QByteArray(decoy, sizeof decoy));

    for (const QString& path : {many, unreadable, hidden}) {
        const QString folder = bundles.freshImportFolder();
        EXPECT_EQ(importFailure(bundles, path, folder),
                  u"Bundle has too many archive entries (65537)"_s);
        EXPECT_FALSE(QFile::exists(folder));
    }
}

TEST_F(BundleImport, ACancelledImportLeavesNoFolder) {
    // Enough for several trips off the window's thread, so that the service goes while entries
    // are still being written.
    for (int index = 0; index < 20; ++index) {
        // Twenty takes of 1.5 MB make 30 MB, each filled with a letter of its own from a to t.
        bundles.addTake(u"more%1"_s.arg(index), QByteArray(1'500'000, char('a' + index)));
    }
    const QString bundle = signedRefine();
    const QString folder = bundles.freshImportFolder();
    // A service of its own, because the one in the fixture is a plain member and cannot be
    // destroyed halfway through an import.
    auto service = std::make_unique<BundleService>(bundles.profile.folders(), bundles.clock);
    QObject::connect(service.get(), &BundleService::progress, service.get(),
                     [&service](double fraction) {
                         // A worker that ends before the flow waits for it lets the flow report
                         // again before the deletion is delivered.
                         if (fraction > 0.5 && service) {
                             // The service is still sending this signal, so deleting it at once
                             // would pull it away from under its own code. release() empties the
                             // pointer, which keeps a second report from asking for the deletion
                             // again.
                             service.release()->deleteLater();
                         }
                     });
    bool cancelled = false;
    try {
        (void)await(service->importBundle(bundle, {.extractDir = folder}));
    } catch (const Cancelled&) {
        cancelled = true;
    }
    EXPECT_TRUE(cancelled);
    // The exception may arrive before the worker has cleared up, so the folder is given time to
    // go.
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(folder); }));
}

TEST_F(BundleImport, OpensASealedBundleOnlyForItsRecipients) {
    const Sender ben(u"Ben"_s);
    const Sender carl(u"Carl"_s);
    auto options = bundles.signedBy(ana);
    // Only Ben can be sealed for. The other three lack a usable key: one has just a name, one a
    // fingerprint with a key that does not work, and one nothing at all.
    options.recipientMembers =
        QList{ben.asRecipient(), BundleRecipient{.displayName = u"Dee"_s},
              BundleRecipient{.fingerprint = u"Owl-Wren-Kite"_s, .publicExchangeKey = u"AAAA"_s},
              BundleRecipient{}};
    options.includeFullProjectState = true;
    // The name of the bundle must not take up this extension and label, as the check of its ending
    // shows. The time in that ending comes from the fixture's clock.
    options.fileExtension = u"zip"_s;
    options.fileTypeLabel = u"backup"_s;
    const QString bundle =
        bundles.exportBundle(bundles.request(BundleType::sync, SecurityLevel::trusted), options);
    EXPECT_TRUE(bundle.endsWith(u"_sync_2025-03-01_0815Z.orvel"_s)) << bundle.toStdString();

    const auto probe = await(bundles.service.importBundle(bundle, {.metadataOnly = true}));
    // Without a key, the import stops at what the envelope tells, such as the author's
    // fingerprint.
    EXPECT_TRUE(probe.isProbe());
    EXPECT_EQ(probe.manifest.author->fingerprint, ana.identity.fingerprint);
    // One key for four recipients: by default, those that cannot be sealed for are left out
    // without an error.
    ASSERT_EQ(probe.envelope->encryption.recipientKeys.size(), 1);

    const QString folder = bundles.freshImportFolder();
    // Opening needs the recipient's own key pair, the fingerprint that finds the wrapped key in
    // the envelope, and the sender's public exchange key.
    const auto openAs = [&](const Sender& recipient) {
        return await(bundles.service.importEncryptedBundle(bundle, folder, recipient.exchange,
                                                           recipient.identity.fingerprint,
                                                           ana.exchange.publicKey));
    };
    try {
        (void)openAs(carl);
        ADD_FAILURE();
    } catch (const BundleException& error) {
        EXPECT_EQ(error.message(),
                  "No encrypted key found for recipient: "_L1 + carl.identity.fingerprint);
    }
    EXPECT_FALSE(QFile::exists(folder));

    const BundleImportResult result = openAs(ben);
    EXPECT_EQ(result.decrypted, true);
    EXPECT_EQ(result.signatureValid, true);
    EXPECT_EQ(result.manifest.bundleType, BundleType::sync);
    EXPECT_TRUE(result.manifest.fullProjectState);
    EXPECT_EQ(readFile(*result.audioFiles.find(u"t2"_s)), QByteArray(300'000, 'b'));
    for (const auto& [name, bytes] : readArchive(bundle)) {
        if (name == u"audio/t1.m4a"_s) {
            // The ten bytes of "first take" take up 38 in the archive, as sealing adds 28.
            EXPECT_EQ(bytes.size(), 10 + 28);
        }
    }

    // Now the same recipients make the export fail. The message names each by the display name,
    // else by the fingerprint, else as unknown, in the order given.
    options.requireAllRecipients = true;
    try {
        (void)bundles.exportBundle(bundles.request(BundleType::sync, SecurityLevel::trusted),
                                   options);
        ADD_FAILURE();
    } catch (const BundleException& error) {
        EXPECT_EQ(error.message(), u"Cannot wrap for: Dee, Owl-Wren-Kite, unknown"_s);
    }
}

TEST_F(BundleImport, RefusesASealedManifestTooShortToHoldItsNonce) {
    const Sender ben(u"Ben"_s);
    auto options = bundles.sealed(ana, ben);
    const auto entries = readArchive(
        bundles.exportBundle(bundles.request(BundleType::refine, SecurityLevel::trusted), options));
    // At 12 bytes the length check itself refuses the manifest. At 20 bytes it passes that check
    // and fails on opening, which gives the general message.
    const std::pair<qsizetype, QString> cases[] = {{12, u"Encrypted manifest too short"_s},
                                                   {20, u"Failed to import encrypted bundle"_s}};
    for (const auto& [length, message] : cases) {
        auto cut = entries;
        // Entry 1 of a sealed bundle is the encrypted manifest; here the envelope comes first.
        cut[1].second.truncate(length);
        writeArchive(bundles.path(u"cut.orvel"_s), cut);
        try {
            (void)await(bundles.service.importEncryptedBundle(
                bundles.path(u"cut.orvel"_s), bundles.freshImportFolder(), ben.exchange,
                ben.identity.fingerprint, ana.exchange.publicKey));
            ADD_FAILURE();
        } catch (const BundleException& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
    // An envelope beside a readable manifest makes a probe; the manifest is not read.
    auto both = entries;
    // This text cannot be parsed, so an import that tried to read it would fail instead of
    // returning a probe.
    both.append({u"manifest.json"_s, "not even JSON"});
    writeArchive(bundles.path(u"both.orvel"_s), both);
    EXPECT_TRUE(
        await(bundles.service.importBundle(bundles.path(u"both.orvel"_s), {.metadataOnly = true}))
            .isProbe());
}

TEST(BundleValidation, RefusesManifestsThatBreakTheRules) {
    const auto manifest = [](const char* extra) {
        Json json = parseJson(QByteArrayView(
            R"({"version": 2, "bundleType": "refine", "id": "b", "project": {"id": "p"},
                "recordings": [{"id": "t", "filename": "audio/t.m4a"}]})"));
        // update replaces whole top-level keys and does not merge their contents: a case that
        // gives "recordings" gets just its own list, while the keys it leaves out keep the valid
        // values above.
        json.update(parseJson(QByteArrayView(extra)));
        return BundleManifest::fromJson(json);
    };
    // The exact message tells which check refused the manifest, so a case has to satisfy the
    // checks that run before its own. Key term audio counts as a duplicate by term and field
    // together, even when the filenames differ.
    const std::pair<const char*, QString> cases[] = {
        {R"({"id": ""})", u"Invalid bundle: missing manifest ID"_s},
        {R"({"project": {"id": ""}})", u"Invalid bundle: missing project ID"_s},
        {R"({"bundleType": "sync", "encryption": {"recipientKeys": [{"fingerprint": "f"}]},
             "author": {"publicExchangeKey": "k"}})",
         u"Invalid bundle: sync must be encrypted"_s},
        {R"({"bundleType": "resources", "encryption": {}})",
         u"Invalid bundle: resources cannot be encrypted"_s},
        {R"({"signature": "s", "author": {"publicKey": "k"}})",
         u"Invalid signed bundle: missing author identity metadata"_s},
        {R"({"encryption": {"recipientKeys": [{"fingerprint": "f"}], "algorithm": "ROT13"}})",
         u"Unsupported encryption algorithm: ROT13"_s},
        {R"({"recordings": [{"id": "../t", "filename": "audio/t.m4a"}]})",
         u"Invalid bundle: unsafe recording ID ../t"_s},
        {R"({"recordings": [{"id": "t", "filename": "audio/t.m4a"},
                            {"id": "t", "filename": "audio/t.m4a"}]})",
         u"Invalid bundle: duplicate recording ID t"_s},
        {R"({"recordings": [{"id": "t", "filename": "comments/t.m4a"}]})",
         u"Invalid recording filename: comments/t.m4a"_s},
        {R"({"comments": [{"id": "a:b", "recordingId": "t"}]})",
         u"Invalid bundle: unsafe comment ID a:b"_s},
        {R"({"comments": [{"id": "c"}]})", u"Invalid bundle: comment c missing recordingId"_s},
        {R"({"comments": [{"id": "c", "recordingId": "t", "images": [{"id": "i", "filename": ""}]}]})",
         u"Invalid comment image filename: "_s},
        {R"({"imageReferences": [{"id": "/i", "filename": "image_references/i.jpg"}]})",
         u"Invalid bundle: unsafe image ID /i"_s},
        {R"({"keyTermAudio": [{"termId": "k", "field": "remark", "filename": "key_terms/a"},
                              {"termId": "k", "field": "remark", "filename": "key_terms/b"}]})",
         u"Invalid bundle: duplicate key term audio for k (remark)"_s},
    };
    for (const auto& [extra, message] : cases) {
        try {
            // The second argument says whether the manifest came out of a sealed bundle. The sync
            // case above fails because of this false, although its JSON has an encryption block
            // with a recipient.
            validateManifest(manifest(extra), false);
            ADD_FAILURE() << extra;
        } catch (const BundleException& error) {
            EXPECT_EQ(error.message(), message) << extra;
        }
    }
    // The reverse of that case: with true, a sync manifest passes without any encryption block.
    EXPECT_NO_THROW(validateManifest(manifest(R"({"bundleType": "sync"})"), true));
}

TEST(BundleValidation, ExpectsExactlyTheFilesTheManifestNames) {
    const BundleManifest manifest = BundleManifest::fromJson(parseJson(QByteArrayView(
        R"({"version": 2, "id": "b", "recordings": [{"id": "t", "filename": "audio/t.m4a"}]})")));
    const auto entries = [](std::initializer_list<QString> names) {
        QList<ZipEntry> list;
        for (const QString& name : names) {
            // Size and the other fields keep their defaults, since the check under test goes by
            // names and the link flag.
            list.append({.name = name});
        }
        return list;
    };
    // An empty message means that the list is accepted. The manifest may lie in a subfolder, but
    // the files it names may not move there with it, and starter.json may come along unnamed. A
    // link is passed over: it cannot stand for an expected file, and its own bad path raises no
    // error.
    const std::pair<QList<ZipEntry>, QString> cases[] = {
        {entries({u"manifest.json"_s, u"audio/t.m4a"_s, u"starter.json"_s}), {}},
        {entries({u"inner/manifest.json"_s, u"audio/t.m4a"_s}), {}},
        {entries({u"inner/manifest.json"_s, u"inner/audio/t.m4a"_s}),
         u"Unexpected file in bundle: inner/audio/t.m4a"_s},
        {entries({u"manifest.json"_s, u"audio/t.m4a"_s, u"notes.txt"_s}),
         u"Unexpected file in bundle: notes.txt"_s},
        {entries({u"manifest.json"_s}), u"Expected file missing from bundle: audio/t.m4a"_s},
        {entries({u"audio/t.m4a"_s, u"manifest.json"_s, u"a//b"_s}),
         u"Unsafe archive path detected: a//b"_s},
        {{{.name = u"manifest.json"_s}, {.name = u"audio/t.m4a"_s, .isLink = true}},
         u"Expected file missing from bundle: audio/t.m4a"_s},
        {{{.name = u"manifest.json"_s},
          {.name = u"audio/t.m4a"_s},
          {.name = u"../x"_s, .isLink = true}},
         {}},
    };
    for (const auto& [list, message] : cases) {
        try {
            validateArchiveEntries(list, manifest, false);
            // Reached only when nothing was thrown, so it passes just for the cases whose message
            // is empty.
            EXPECT_EQ(QString(), message);
        } catch (const BundleException& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
    try {
        // With true the envelope and the encrypted manifest are expected, and a readable manifest
        // beside them is refused. A metadata import of such a bundle still returns a probe, as
        // tested above.
        validateArchiveEntries(
            entries({u"envelope.json"_s, u"manifest.enc"_s, u"manifest.json"_s, u"audio/t.m4a"_s}),
            manifest, true);
        ADD_FAILURE();
    } catch (const BundleException& error) {
        EXPECT_EQ(error.message(), u"Unexpected file in bundle: manifest.json"_s);
    }
}

} // namespace
} // namespace orvel::test
