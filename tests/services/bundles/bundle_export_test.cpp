/*
 * Runs bundle exports on real files and judges them by what lands on disk: the entries of the
 * archive, the manifest read back through the import, the progress reported and what remains in
 * the temporary folder. Most tests fill a BundleFixture with takes, turn it into a request and
 * options, and wait for the export; the tests of size limits call planExport directly, and one
 * goes through the cloud backup exporter. Failures come back as the text of a BundleException, so
 * the wording of those messages is part of what is tested. Several tests hook the service's
 * progress signal to act at a chosen moment of a running export. A replacement for unlink counts
 * deletions of partial bundles by thread, in counters that the whole test program shares.
 */
#include "services/bundles/bundle_export.h"
#include "services/bundles/bundle_limits.h"
#include "services/bundles/cloud_backup_bundle_exporter.h"
#include "services/file_delivery/export_cleanup.h"

#include "bundle_fixture.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

/// Deletions of partial bundles, by whether the window's thread waited for them.
std::atomic<int> partialsDeletedOnTheWindowThread = 0;
// Atomic, since workers and the window's thread may both delete files while a test reads the
// counts.
std::atomic<int> partialsDeletedOnWorkers = 0;

} // namespace

// Stands in for the system's call, to tell who waits for it: deleting a large file takes long.
extern "C" int unlink(const char* path) {
    // The other deletions of the program pass through uncounted. A finished bundle ends in .orvel,
    // so only the name a bundle has while it is being written matches.
    if (QByteArrayView(path).endsWith(".orvel.tmp")) {
        // Files may be deleted before the application object exists or after it is gone. The null
        // check then counts the call as a worker's instead of following a null pointer.
        const QCoreApplication* application = QCoreApplication::instance();
        ++(application && QThread::currentThread() == application->thread()
               ? partialsDeletedOnTheWindowThread
               : partialsDeletedOnWorkers);
    }
    // Goes to the kernel directly, because calling unlink by name would land in this function
    // again. The result and errno are those of the real call, so callers notice no difference.
    return static_cast<int>(::syscall(SYS_unlink, path));
}

namespace orvel::test {
namespace {

// Gives the message of the BundleException that stops the export, or an empty string when the
// export succeeds. A test that expects a message therefore also fails when nothing is thrown.
// Exceptions of other types, such as Cancelled, pass through to the test.
QString failureOf(BundleFixture& bundles, BundleExportRequest request,
                  BundleExportOptions options) {
    try {
        (void)bundles.exportBundle(std::move(request), std::move(options));
    } catch (const BundleException& error) {
        return error.message();
    }
    return {};
}

TEST(BundleExport, WritesTheManifestFirstAndEachTakeByteForByte) {
    BundleFixture bundles;
    const Sender ana(u"Ana"_s);
    bundles.addTake(u"t1"_s, "first take");
    bundles.addTake(u"t2"_s, QByteArray(700'000, 'b'));
    // The spy must be in place before the export starts, or the first fractions would be missed.
    QSignalSpy progress(&bundles.service, &BundleService::progress);
    const QString path = bundles.exportBundle(
        bundles.request(BundleType::refine, SecurityLevel::signedOnly), bundles.signedBy(ana));

    const auto entries = readArchive(path);
    // An ASSERT, because the indexes below would reach past the end of a shorter list.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].first, u"manifest.json"_s);
    EXPECT_EQ(entries[1], std::pair(u"audio/t1.m4a"_s, QByteArray("first take")));
    EXPECT_EQ(entries[2].second, QByteArray(700'000, 'b'));

    const Json json = parseJson(entries[0].second);
    // Pins the layout as text: two spaces of indent and the version as the first key. Parsing the
    // JSON would hide a change in either.
    EXPECT_TRUE(entries[0].second.startsWith("{\n  \"version\": 2,\n"));
    const BundleManifest manifest = BundleManifest::fromJson(json);
    EXPECT_EQ(manifest.recordings[0].checksum, sha256Hex(QByteArrayView("first take")));
    EXPECT_EQ(manifest.recordings[1].checksum, sha256Hex(QByteArray(700'000, 'b')));
    // The 10 bytes of "first take" and the 700,000 of the second take; the manifest itself is not
    // in the sum.
    EXPECT_EQ(manifest.totalSizeBytes, 700'010);
    EXPECT_EQ(manifest.fileCount, 2);
    EXPECT_EQ(manifest.author->fingerprint, ana.identity.fingerprint);
    EXPECT_TRUE(manifest.isSigned());
    EXPECT_TRUE(manifest.id.startsWith(u"mrk_"_s));

    QList<double> fractions;
    for (const auto& call : progress) {
        fractions.append(call[0].toDouble());
    }
    // The takes share the span from 0.1 to 0.9 by number and not by size: with two of them each
    // gets 0.4, so the tiny first take alone moves the progress from 0.1 to 0.5.
    EXPECT_EQ(fractions, (QList<double>{0.0, 0.1, 0.5, 0.9, 1.0}));
}

/// A take with every field that travels set, and set apart from its default.
TranslationRecording fullTake(BundleFixture& bundles) {
    // The milliseconds are there on purpose: a time written in whole seconds would not compare
    // equal after the import.
    const Timestamp at = *Timestamp::tryParse(u"2025-02-03T04:05:06.789Z"_s);
    TranslationRecording take = bundles.addTake(u"t1"_s, "audio");
    take.label = u"Second try"_s;
    take.status = RecordingStatus::refined;
    take.purpose = RecordingPurpose::source;
    // As long as a SHA-256 digest in hex, yet unlike the digest of the take's own bytes, so the
    // two checksums cannot be confused unnoticed.
    take.sourceFileChecksum = QString(64, u'c');
    take.verseMarkers = {{.verseStart = 1001,
                          .verseEnd = 1003,
                          .positionMs = 40,
                          .backTranslation = u"in the beginning"_s,
                          .transcription = u"tx"_s}};
    take.createdAt = at;
    take.statusChangedBy = take.btUpdatedBy = take.txUpdatedBy = take.labelUpdatedBy =
        take.referenceUpdatedBy = take.verseMarkersUpdatedBy = take.sourceExportedBy = u"Owl"_s;
    take.statusChangedAt = take.btUpdatedAt = take.txUpdatedAt = take.labelUpdatedAt =
        take.referenceUpdatedAt = take.verseMarkersUpdatedAt = take.sourceExportedAt =
            take.termMarksUpdatedAt = at;
    // The eight counts run from 1 to 8 without a repeat, so a count written under another field's
    // name shows up as a wrong number.
    take.statusEditCount = 1;
    take.btEditCount = 2;
    take.txEditCount = 3;
    take.labelEditCount = 4;
    take.referenceEditCount = 5;
    take.verseMarkersEditCount = 6;
    take.sourceExportedEditCount = 7;
    take.termMarksEditCount = 8;
    take.stage = 3;
    take.countsTowardProgress = false;
    take.termMarks = {{.termId = u"k1"_s, .positionMs = 90}};
    take.termDenials = {{.termId = u"k2"_s}};
    // addTake has already stored its own copy of the take with the default fields. Replacing the
    // list puts the filled one in its place, while the map of files still leads from t1 to the
    // audio.
    bundles.takes = {take};
    return take;
}

// What the export writes is what the import reads: every field of a take, and what a resource
// bundle changes of it.
TEST(BundleExport, WritesEveryFieldOfATakeAsTheImportReadsIt) {
    const Sender ana(u"Ana"_s);
    // The same take travels in both types, so each difference checked below comes from the type
    // alone.
    for (const BundleType type : {BundleType::refine, BundleType::resources}) {
        BundleFixture bundles;
        const TranslationRecording take = fullTake(bundles);
        const QString path = bundles.exportBundle(bundles.request(type, SecurityLevel::signedOnly),
                                                  bundles.signedBy(ana));
        // An unencrypted bundle has its manifest as the first entry, in plain JSON, so it can be
        // read here without the import.
        const Json written = parseJson(readArchive(path).first().second);
        const BundleImportResult result = bundles.importBundle(path, bundles.freshImportFolder());
        EXPECT_EQ(result.signatureValid, true);
        // Compares the whole document, so a field that the import drops or alters fails here even
        // if no line below names it.
        EXPECT_EQ(result.manifest.toJson(), written);

        const BundleRecording& read = result.manifest.recordings.first();
        const bool resources = type == BundleType::resources;
        // A resource bundle presents the take as affirmed and drops its back translation, together
        // with who edited it, when and how often. A refine bundle keeps all of these as they were.
        EXPECT_EQ(read.workflowState, resources ? WorkflowState::affirmed : WorkflowState::refined);
        EXPECT_EQ(read.verseMarkers.first().backTranslation,
                  resources ? QString() : u"in the beginning"_s);
        EXPECT_EQ(read.btUpdatedBy, resources ? QString() : u"Owl"_s);
        EXPECT_EQ(read.btUpdatedAt, resources ? std::nullopt : take.btUpdatedAt);
        EXPECT_EQ(read.btEditCount, resources ? 0 : 2);
        // The id is made of the author's fingerprint and the take's own id: Eagle-Falcon-Hawk and
        // t1 give Eagle-Falcon-Hawk-t1. Only the resource bundle carries it.
        EXPECT_EQ(read.sourceRecordingId,
                  resources ? std::optional(u"Eagle-Falcon-Hawk-t1"_s) : std::nullopt);
        EXPECT_EQ(read.verseMarkers.first().verseEnd, 1003);
        EXPECT_EQ(read.verseMarkers.first().transcription, u"tx"_s);
        EXPECT_EQ(read.purpose, u"source"_s);
        EXPECT_EQ(read.label, take.label);
        EXPECT_EQ(read.stage, 3);
        EXPECT_FALSE(read.countsTowardProgress);
        EXPECT_EQ(read.termMarks, take.termMarks);
        EXPECT_EQ(read.termDenials, take.termDenials);
        EXPECT_EQ(read.termMarksUpdatedAt, take.termMarksUpdatedAt);
        EXPECT_EQ(read.createdAt, take.createdAt);
        EXPECT_EQ(read.sourceFileChecksum, take.sourceFileChecksum);
        // The back translation's count of 2 is left out because it depends on the type and is
        // checked above; the other seven are the same for both.
        EXPECT_EQ((std::array{read.statusEditCount, read.txEditCount, read.labelEditCount,
                              read.referenceEditCount, read.verseMarkersEditCount,
                              read.sourceExportedEditCount, read.termMarksEditCount}),
                  (std::array{1, 3, 4, 5, 6, 7, 8}));
    }
}

// With no takes, the share of the progress that belongs to media is skipped: an open bundle goes
// from 0.1 straight to 1.0, and a sealed one reports 0.2 in between.
TEST(BundleExport, WritesAnEmptyProjectAsAValidBundle) {
    BundleFixture bundles;
    const Sender ana(u"Ana"_s);
    // Ana is both sender and recipient, so her one exchange key pair is enough to open the bundle
    // again.
    auto sealed = bundles.sealed(ana, ana);
    const std::tuple<SecurityLevel, BundleExportOptions, QList<double>> cases[] = {
        {SecurityLevel::open, {}, {0.0, 0.1, 1.0}},
        {SecurityLevel::trusted, sealed, {0.0, 0.1, 0.2, 1.0}},
    };
    for (const auto& [level, options, expected] : cases) {
        // A new spy for each case, or the second list would begin with the fractions of the first
        // export.
        QSignalSpy progress(&bundles.service, &BundleService::progress);
        const QString path =
            bundles.exportBundle(bundles.request(BundleType::refine, level), options);
        QList<double> fractions;
        for (const auto& call : progress) {
            fractions.append(call[0].toDouble());
        }
        EXPECT_EQ(fractions, expected);
        const auto result = level == SecurityLevel::open
                                ? bundles.importBundle(path, bundles.freshImportFolder())
                                : await(bundles.service.importEncryptedBundle(
                                      path, bundles.freshImportFolder(), ana.exchange,
                                      ana.identity.fingerprint, ana.exchange.publicKey));
        EXPECT_EQ(result.manifest.fileCount, 0);
        EXPECT_EQ(result.manifest.totalSizeBytes, 0);
        // An open bundle holds just its manifest; a sealed one holds the envelope and the
        // encrypted manifest.
        EXPECT_EQ(readArchive(path).size(), level == SecurityLevel::open ? 1 : 2);
    }
}

// One data key seals every entry of a bundle, so each entry needs a nonce of its own.
TEST(BundleExport, SealsEachEntryWithANonceOfItsOwnAndNothingInTheClear) {
    BundleFixture bundles;
    const Sender ana(u"Ana"_s);
    const Sender ben(u"Ben"_s);
    // Both takes have the same bytes, and both rounds export the same request, so the content
    // gives no difference that could excuse a repeated nonce.
    const QByteArray audio(300'000, 'a');
    bundles.addTake(u"t1"_s, audio);
    bundles.addTake(u"t2"_s, audio);
    const auto request = bundles.request(BundleType::refine, SecurityLevel::trusted);
    // Lives outside the loop, so that the nonces of the second bundle are also compared with those
    // of the first.
    QSet<QByteArray> nonces;
    for (int round = 0; round < 2; ++round) {
        const QString path = bundles.exportBundle(request, bundles.sealed(ana, ben));
        const auto entries = readArchive(path);
        ASSERT_EQ(entries.size(), 4);
        EXPECT_EQ(entries[0].first, u"envelope.json"_s);
        EXPECT_EQ(entries[1].first, u"manifest.enc"_s);
        for (const auto& [name, bytes] : entries.mid(2)) {
            // Sealing makes an entry 28 bytes longer, and 12 of these are the nonce at its start.
            // Here 300,000 bytes become 300,028.
            EXPECT_EQ(bytes.size(), audio.size() + 28) << qPrintable(name);
        }
        // Starts after the envelope, which is not sealed with the data key. That leaves the
        // manifest and two takes, so the set holds 3 nonces after the first round and 6 after the
        // second.
        for (const auto& [name, bytes] : entries.mid(1)) {
            EXPECT_FALSE(nonces.contains(bytes.first(12))) << qPrintable(name);
            nonces.insert(bytes.first(12));
        }
        EXPECT_EQ(nonces.size(), 3 * (round + 1));
        // Searches the raw file and not the entries, so that entry names and the archive's own
        // records are covered as well.
        const QByteArray whole = readFile(path);
        EXPECT_FALSE(whole.contains(audio.first(64)));
        EXPECT_FALSE(whole.contains(bundles.project.name.toUtf8()));
    }
}

// The file name is made of the project's name, the bundle type and a time down to the minute, with
// "Mark's Gospel" turned into mark-s-gospel. Two exports within a minute thus have the same name,
// and only their separate folders keep the second from replacing the first.
TEST(BundleExport, StagesEachExportInAFolderOfItsOwn) {
    BundleFixture bundles;
    bundles.addTake(u"t1"_s, "audio");
    const auto request = bundles.request(BundleType::delivery, SecurityLevel::open);
    const QString first = bundles.exportBundle(request, {});
    const QString second = bundles.exportBundle(request, {});
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), QFileInfo(second).fileName());
    EXPECT_EQ(QFileInfo(first).fileName(),
              u"orvel_mark-s-gospel_delivery_2025-03-01_0815Z.orvel"_s);
    EXPECT_EQ(QDir(QFileInfo(first).absolutePath()).entryList(QDir::Files).size(), 1);

    // Once delivered, the bundle goes with its folder.
    await(deleteExportStagingFile(first));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));
    // The other export must survive, which it would not if the two shared a folder.
    EXPECT_TRUE(QFile::exists(second));
}

// A kill may come at any moment: what it leaves must not carry the name of a finished bundle.
TEST(BundleExport, GivesTheBundleItsNameOnlyOnceItIsWhole) {
    // Runs at both levels, since an open and a sealed bundle each have to be written under the
    // temporary name.
    const Sender ana(u"Ana"_s);
    for (const SecurityLevel level : {SecurityLevel::open, SecurityLevel::trusted}) {
        BundleFixture bundles;
        bundles.addTake(u"t1"_s, QByteArray(300'000, 'a'));
        bundles.addTake(u"t2"_s, QByteArray(300'000, 'b'));
        const QString temporary = bundles.profile.folders().orvelTempDirectory();
        QStringList whileWriting;
        // Connected without a receiver object, the lambda runs directly within the emit, so the
        // export stands still while the folder is listed.
        QObject::connect(&bundles.service, &BundleService::progress, [&](double fraction) {
            // Leaves out the steps before the first take is written and those around the end, when
            // the file may already have its final name. With two takes in an open bundle, the step
            // at 0.5 falls inside.
            if (fraction > 0.2 && fraction < 0.9) {
                whileWriting += filesBelow(temporary);
            }
        });
        const QString path = bundles.exportBundle(bundles.request(BundleType::refine, level),
                                                  bundles.sealed(ana, ana));
        // Without this check the loop below would pass on an empty list, should no progress step
        // fall into the range.
        ASSERT_FALSE(whileWriting.isEmpty());
        for (const QString& file : std::as_const(whileWriting)) {
            EXPECT_TRUE(file.endsWith(u".orvel.tmp"_s)) << file.toStdString();
        }
        // The finished bundle is the only file left, so the partial one was renamed or removed and
        // not left beside it.
        EXPECT_EQ(filesBelow(temporary).size(), 1);
        EXPECT_TRUE(QFile::exists(path));
    }
}

// The backup must open for each member. Ben, who is not the sender, opens it with his own key, and
// a single member without a usable key makes the whole export fail.
TEST(CloudBackupBundleExporter, SealsTheWholeProjectForEveryRecipientOrNone) {
    BundleFixture bundles;
    const Sender ana(u"Ana"_s);
    const Sender ben(u"Ben"_s);
    bundles.addTake(u"t1"_s, "audio");
    BundleServiceManagedCloudBackupBundleExporter exporter(bundles.profile.folders(),
                                                           bundles.clock);
    SyncCheckpoint checkpoint{.checkpointId = u"checkpoint-7"_s,
                              .snapshot = {.project = bundles.project,
                                           .recordings = bundles.takes,
                                           .recordingFiles = bundles.files},
                              .identity = ana.identity,
                              .signingKeyPair = ana.signing,
                              .exchangeKeyPair = ana.exchange,
                              .recipientMembers = {ana.asRecipient(), ben.asRecipient()}};
    const QString path = await(exporter.exportSyncBundle(checkpoint));
    const auto result = await(
        bundles.service.importEncryptedBundle(path, bundles.freshImportFolder(), ben.exchange,
                                              ben.identity.fingerprint, ana.exchange.publicKey));
    // The checkpoint's id becomes the id of the bundle, in place of a generated one such as those
    // that begin with mrk_.
    EXPECT_EQ(result.manifest.id, u"checkpoint-7"_s);
    EXPECT_EQ(result.manifest.bundleType, BundleType::sync);
    EXPECT_EQ((*result.manifest.fullProjectState)["id"], "project-1");

    // This member has no exchange key, so the data key cannot be wrapped for it. The rest of the
    // checkpoint is the one that has just been exported with success.
    checkpoint.recipientMembers.append({.displayName = u"Old phone"_s, .fingerprint = u"F"_s});
    try {
        (void)await(exporter.exportSyncBundle(checkpoint));
        // Reached only if the export did not throw; without it the test would pass in silence.
        ADD_FAILURE();
    } catch (const BundleException& error) {
        EXPECT_EQ(error.message(), u"Cannot wrap for: Old phone"_s);
    }
}

TEST(BundleExport, SealsForTheOthersWhenAMembersExchangeKeyCannotMakeASecret) {
    const Sender ana(u"Ana"_s);
    const Sender ben(u"Ben"_s);
    // A key of low order gives every sender the same shared secret, which the key exchange refuses.
    const BundleRecipient weak{.displayName = u"Zed"_s,
                               .fingerprint = u"Zed-Yak-Elk"_s,
                               .publicExchangeKey = encodeBase64(QByteArray(32, '\0'))};
    // requireAllRecipients decides between the two outcomes. When it is false, the member is
    // passed over and Ben can still open the bundle; when it is true, the export fails and names
    // the member.
    for (const bool requireAll : {false, true}) {
        BundleFixture bundles;
        bundles.addTake(u"t1"_s, "audio");
        BundleExportOptions options = bundles.signedBy(ana);
        options.recipientMembers = QList{ben.asRecipient(), weak};
        options.requireAllRecipients = requireAll;
        try {
            const QString bundle = bundles.exportBundle(
                bundles.request(BundleType::refine, SecurityLevel::trusted), options);
            // Each branch checks the flag, so neither a success nor a failure can pass in the
            // wrong round.
            EXPECT_FALSE(requireAll);
            const auto result = await(bundles.service.importEncryptedBundle(
                bundle, bundles.freshImportFolder(), ben.exchange, ben.identity.fingerprint,
                ana.exchange.publicKey));
            EXPECT_EQ(result.decrypted, true);
        } catch (const BundleException& error) {
            EXPECT_TRUE(requireAll) << error.what();
            EXPECT_EQ(error.message(), u"Cannot wrap for: Zed"_s);
        }
    }
}

TEST(BundleExport, RefusesRequestsThatNoBundleMaySatisfy) {
    BundleFixture bundles;
    const Sender ana(u"Ana"_s);
    bundles.addTake(u"t1"_s, "audio");
    auto sealed = bundles.sealed(ana, ana);
    // The variants are copies of options that work, each changed in one respect, so that the
    // refusal can be traced to that change.
    auto terms = sealed;
    terms.includeProjectKeyTerms = true;
    auto fullState = bundles.signedBy(ana);
    fullState.includeFullProjectState = true;
    auto extra = sealed;
    extra.extraArchiveFiles.insert(u"starter.json"_s, "{}");
    auto noRecipients = sealed;
    // A list that is present but empty, which must be refused: a bundle sealed for nobody could be
    // opened by nobody.
    noRecipients.recipientMembers = QList<BundleRecipient>();
    // Has the same switches as the starter that may carry its key terms openly, but the extension
    // begins with a dot. That is enough for the export not to take it for a starter.
    BundleExportOptions notStarter{.includeProjectKeyTerms = true,
                                   .fileExtension = u".orvel-starter"_s};
    notStarter.extraArchiveFiles.insert(u"starter.json"_s, "{}");
    BundleExportOptions otherExtra;
    otherExtra.extraArchiveFiles.insert(u"notes.txt"_s, "x");
    // The same take listed twice leads to the same archive path twice, audio/t1.m4a, and the
    // export refuses this instead of writing two entries with one name.
    auto twice = bundles.request(BundleType::refine, SecurityLevel::open);
    twice.recordings.append(twice.recordings.first());

    const std::tuple<BundleExportRequest, BundleExportOptions, QString> cases[] = {
        {bundles.request(BundleType::sync, SecurityLevel::signedOnly), bundles.signedBy(ana),
         u"sync bundles must be encrypted (security level 1 is insufficient)"_s},
        {bundles.request(BundleType::delivery, SecurityLevel::trusted), sealed,
         u"delivery bundles cannot be encrypted"_s},
        {bundles.request(BundleType::refine, SecurityLevel::trusted), terms,
         u"includeProjectKeyTerms is only valid for sync bundles (got refine)"_s},
        {bundles.request(BundleType::refine, SecurityLevel::signedOnly), fullState,
         u"includeFullProjectState requires an encrypted bundle (security level 1 would expose "
         u"project data)"_s},
        {bundles.request(BundleType::contribute, SecurityLevel::open), notStarter,
         u"includeProjectKeyTerms requires an encrypted bundle (security level 0 would expose "
         u"project data)"_s},
        {bundles.request(BundleType::refine, SecurityLevel::signedOnly),
         {},
         u"Signing keypair required for security level 1"_s},
        {bundles.request(BundleType::refine, SecurityLevel::trusted), noRecipients,
         u"At least one recipient required for encryption"_s},
        {bundles.request(BundleType::refine, SecurityLevel::trusted), extra,
         u"extraArchiveFiles is only valid on an open bundle"_s},
        {bundles.request(BundleType::refine, SecurityLevel::open), otherExtra,
         u"extraArchiveFiles only accepts starter.json (got notes.txt)"_s},
        {twice, {}, u"Duplicate archive file: audio/t1.m4a"_s},
    };
    for (const auto& [request, options, message] : cases) {
        EXPECT_EQ(failureOf(bundles, request, options), message);
    }
    // Checked once after all cases, since they share the fixture: a file left by any of them would
    // show here.
    EXPECT_EQ(filesBelow(bundles.profile.folders().orvelTempDirectory()), QStringList());
}

// The exception to the rule that key terms need encryption: with the extension orvel-starter, an
// open contribute bundle may hold them, along with the extra file starter.json.
TEST(BundleExport, LetsAStarterCarryItsKeyTermsOpenly) {
    BundleFixture bundles;
    bundles.project.keyTerms.insert(u"k1"_s, ProjectKeyTerm{.id = u"k1"_s});
    BundleExportOptions starter{.includeProjectKeyTerms = true,
                                .fileExtension = u"orvel-starter"_s};
    starter.extraArchiveFiles.insert(u"starter.json"_s, "{\"starter\": true}");
    const QString path =
        bundles.exportBundle(bundles.request(BundleType::contribute, SecurityLevel::open), starter);
    EXPECT_TRUE(path.endsWith(u".orvel-starter"_s));
    const auto entries = readArchive(path);
    // The extra file comes after everything else, so the manifest keeps its place as the first
    // entry.
    EXPECT_EQ(entries.last(), std::pair(u"starter.json"_s, QByteArray("{\"starter\": true}")));
    EXPECT_TRUE(parseJson(entries.first().second)["projectKeyTerms"].contains("k1"));
}

// A take whose file is gone, a deleted term and a term whose id would lead out of the folder are
// left out without failing the export. An unusable take id is treated more strictly and stops the
// export.
TEST(BundleExport, LeavesOutWhatIsMissingAndWhatNoLiveTermOwns) {
    BundleFixture bundles;
    const Sender ana(u"Ana"_s);
    bundles.addTake(u"t1"_s, "audio");
    bundles.addTake(u"gone"_s, "audio");
    // The take and its path stay in the request; only the file disappears, as when audio is
    // removed between listing and export.
    QFile::remove(bundles.files.value(u"gone"_s));
    const QString secret = makeFile(bundles.path(u"private/notes.txt"_s), "private");
    const QString rendering = makeFile(bundles.path(u"terms/k1.m4a"_s), "rendering");
    ProjectKeyTerm live{.id = u"k1"_s};
    live.translation.audioPath = rendering;
    // The term is deleted but still points to a file on the sender's disk. If the export followed
    // that path, the file would travel with the bundle although no live term uses it.
    ProjectKeyTerm deleted{.id = u"k2"_s,
                           .deletedAt = *Timestamp::tryParse(u"2025-01-01T00:00:00Z"_s)};
    deleted.translation.audioPath = secret;
    // Its audio is the same valid file that k1 uses, so the id is the only reason to leave it out.
    ProjectKeyTerm unsafe{.id = u"../k3"_s};
    unsafe.translation.audioPath = rendering;
    bundles.project.keyTerms = {{live.id, live}, {deleted.id, deleted}, {unsafe.id, unsafe}};

    auto options = bundles.sealed(ana, ana);
    options.includeProjectKeyTerms = true;
    const QString path =
        bundles.exportBundle(bundles.request(BundleType::sync, SecurityLevel::trusted), options);
    QStringList names;
    // The names of the entries can be read without a key even in a sealed bundle; only their bytes
    // are encrypted.
    for (const auto& [name, bytes] : readArchive(path)) {
        names.append(name);
    }
    EXPECT_EQ(names, (QStringList{u"envelope.json"_s, u"manifest.enc"_s, u"audio/t1.m4a"_s,
                                  u"key_terms/k1.translation.m4a"_s}));
}

TEST(BundleExport, RefusesIdsThatWouldNameAPathOutsideTheBundle) {
    BundleFixture bundles;
    bundles.addTake(u"../../evil"_s, "audio");
    // The id goes into the path as it is, between audio/ and .m4a, and the complete path is then
    // checked.
    EXPECT_EQ(failureOf(bundles, bundles.request(BundleType::refine, SecurityLevel::open), {}),
              u"Unsafe archive path detected: audio/../../evil.m4a"_s);
}

TEST(BundleExport, FailsWithoutALeftoverWhenATakeChangesMeanwhile) {
    BundleFixture bundles;
    bundles.addTake(u"t1"_s, "audio");
    const QString file = bundles.files.value(u"t1"_s);
    QObject::connect(&bundles.service, &BundleService::progress, [&](double fraction) {
        // By 0.1 the plan has recorded the take's size, but no take has been copied yet. Growing
        // the file from 5 to 12 bytes at this point makes the copy disagree with the plan.
        if (fraction == 0.1) {
            writeFileDurably(file, QByteArrayView("longer audio"));
        }
    });
    // Counted since the test began: other tests clear their own partial bundles away.
    const int onTheWindowThread = partialsDeletedOnTheWindowThread;
    const int onWorkers = partialsDeletedOnWorkers;
    EXPECT_EQ(failureOf(bundles, bundles.request(BundleType::refine, SecurityLevel::open), {}),
              u"File changed during export: audio/t1.m4a"_s);
    EXPECT_EQ(filesBelow(bundles.profile.folders().orvelTempDirectory()), QStringList());
    EXPECT_EQ(partialsDeletedOnTheWindowThread, onTheWindowThread);
    // Exactly one deletion, and on a worker: the partial bundle is removed once, and the window's
    // thread did not have to wait for it.
    EXPECT_EQ(partialsDeletedOnWorkers, onWorkers + 1);
}

// Each file is read once, for its copy and its digest together, so a rewrite of the same length
// while the export runs can leave no manifest that disagrees with the bytes it lists.
TEST(BundleExport, ListsTheBytesItWroteWhenATakeIsRewrittenInPlace) {
    const Sender ana(u"Ana"_s);
    for (const SecurityLevel level : {SecurityLevel::signedOnly, SecurityLevel::trusted}) {
        BundleFixture bundles;
        // As long as the "new audio" written later, 9 bytes each, so a check of the size cannot
        // notice the rewrite.
        bundles.addTake(u"t1"_s, "old audio");
        const QString file = bundles.files.value(u"t1"_s);
        // The last step reported before the first take is read. A sealed bundle has one more step
        // ahead of its takes, hence 0.2 instead of 0.1.
        const double firstMediaStep = level == SecurityLevel::trusted ? 0.2 : 0.1;
        QObject::connect(&bundles.service, &BundleService::progress, [&](double fraction) {
            if (fraction == firstMediaStep) {
                writeFileDurably(file, QByteArrayView("new audio"));
            }
        });
        auto options = bundles.sealed(ana, ana);
        const QString path =
            bundles.exportBundle(bundles.request(BundleType::refine, level), options);

        const auto result = level == SecurityLevel::trusted
                                ? await(bundles.service.importEncryptedBundle(
                                      path, bundles.freshImportFolder(), ana.exchange,
                                      ana.identity.fingerprint, ana.exchange.publicKey))
                                : bundles.importBundle(path, bundles.freshImportFolder());
        EXPECT_EQ(result.signatureValid, true);
        // The manifest has to list the digest of the bytes that were copied. A digest taken in
        // advance would belong to "old audio", and the import would find a mismatch.
        EXPECT_EQ(result.manifest.recordings[0].checksum, sha256Hex(QByteArrayView("new audio")));
        EXPECT_EQ(readFile(result.audioFiles.value(u"t1"_s)), QByteArray("new audio"));
    }
}

TEST(BundleExport, ACancelledExportLeavesNothingBehind) {
    const Sender ana(u"Ana"_s);
    for (const SecurityLevel level : {SecurityLevel::open, SecurityLevel::trusted}) {
        BundleFixture bundles;
        // Ten takes give enough progress steps for the deletion to arrive while some are still to
        // be written.
        for (int index = 0; index < 10; ++index) {
            bundles.addTake(u"t%1"_s.arg(index), QByteArray(300'000, char('a' + index)));
        }
        auto options = bundles.sealed(ana, ana);
        // Not the fixture's own service: this one has to be destroyed while its export is running.
        auto service = std::make_unique<BundleService>(bundles.profile.folders(), bundles.clock);
        QObject::connect(service.get(), &BundleService::progress, service.get(),
                         [&service](double fraction) {
                             // A worker that ends before the flow waits for it lets the flow
                             // report again before the deletion is delivered.
                             if (fraction > 0.3 && fraction < 1.0 && service) {
                                 // Deletes the service only when control is back in the event
                                 // loop. Deleting it here would destroy the object while it is
                                 // still emitting the signal.
                                 service.release()->deleteLater();
                             }
                         });
        bool cancelled = false;
        try {
            (void)await(service->exportBundle(bundles.request(BundleType::refine, level), options));
        } catch (const Cancelled&) {
            cancelled = true;
        }
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(filesBelow(bundles.profile.folders().orvelTempDirectory()), QStringList());
        // filesBelow lists files only, so an empty staging folder would go unnoticed without this
        // second look.
        EXPECT_EQ(QDir(bundles.profile.folders().orvelTempDirectory())
                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

TEST(BundleExport, CountsEveryEntryAgainstTheLimitsBeforeWriting) {
    BundleFixture bundles;
    const Sender ana(u"Ana"_s);
    // Sparse files: nothing of them is read while the plan is made.
    for (const auto& [id, size] : {std::pair(u"exact"_s, maxBundleEntryBytes),
                                   std::pair(u"over"_s, maxBundleEntryBytes + 1)}) {
        QFile file(bundles.path(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    // Makes the plan alone, for one take, and returns the reason for refusing it or an empty
    // string. Nothing is exported, so the huge files are never copied.
    const auto planFor = [&](const QString& id, SecurityLevel level) {
        BundleExportRequest request{.bundleType = BundleType::refine,
                                    .project = bundles.project,
                                    .recordingFiles = {{id, bundles.path(id)}},
                                    .recordings = {{.id = id}},
                                    .securityLevel = level};
        try {
            (void)planExport(request, {}, bundles.clock.now(), bundles.path(u"tmp"_s));
        } catch (const BundleException& error) {
            return error.message();
        }
        return QString();
    };
    // The manifest counts too, so even the exact size leaves no room for it in an open bundle.
    EXPECT_EQ(planFor(u"exact"_s, SecurityLevel::open), u"Bundle exceeds maximum allowed size"_s);
    // Sealing adds its overhead to the entry, so a take of exactly the maximum size goes over the
    // limit of a single entry. In an open bundle the same take passes that check and fails on the
    // total.
    EXPECT_EQ(planFor(u"exact"_s, SecurityLevel::trusted),
              u"Archive entry too large: audio/exact.m4a"_s);
    EXPECT_EQ(planFor(u"over"_s, SecurityLevel::open),
              u"Archive entry too large: audio/over.m4a"_s);
    // The plan is given a folder but must not create it: a refused export has then touched nothing
    // on disk.
    EXPECT_FALSE(QFile::exists(bundles.path(u"tmp"_s)));
}

// The plan counts the takes and the manifest but not the envelope. A sealed bundle can therefore
// pass the plan with one byte to spare and must still be refused once the envelope is added.
TEST(BundleExport, LeavesRoomForTheEnvelopeBelowTheTotalLimit) {
    BundleFixture bundles;
    const Sender ana(u"Ana"_s);
    bundles.addTake(u"t1"_s, "audio");
    auto options = bundles.sealed(ana, ana);
    const auto request = bundles.request(BundleType::refine, SecurityLevel::trusted);
    // A failed ASSERT leaves only this lambda, not the test, which would then go on with the old
    // size.
    const auto resize = [&](qint64 size) {
        QFile take(bundles.files.value(u"t1"_s));
        ASSERT_TRUE(take.open(QIODevice::ReadWrite));
        ASSERT_TRUE(take.resize(size));
    };
    // A sparse take that, with the sealed manifest, fills the archive to one byte below 4 GiB.
    resize(maxBundleTotalBytes - 100'000);
    // Serialized with the same two-space indent that exports use, since the length has to match to
    // the byte.
    const qint64 manifestSize =
        toJsonBytes(planExport(request, options, bundles.clock.now(), bundles.path(u"tmp"_s))
                        .manifest.toJson(),
                    JsonStyle::twoSpaces)
            .size();
    // Solved for the take: its bytes, the manifest's bytes and the overhead of two sealed entries
    // add up to the limit less one.
    resize(maxBundleTotalBytes - 1 - 2 * encryptedEntryOverhead - manifestSize);
    // Confirms the sum before the real export, so that the failure below can only come from what
    // the plan did not count.
    EXPECT_EQ(
        planExport(request, options, bundles.clock.now(), bundles.path(u"tmp"_s)).countedBytes,
        maxBundleTotalBytes - 1);

    EXPECT_EQ(failureOf(bundles, request, options), u"Bundle exceeds maximum allowed size"_s);
    EXPECT_EQ(filesBelow(bundles.profile.folders().orvelTempDirectory()), QStringList());
}

} // namespace
} // namespace orvel::test
