// Bundles and starters going between two installs through the Share tab, signed, encrypted and
// one after another.

#include "providers/comments/comment_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/security/secure_store_keys.h"
#include "services/share/share_flows.h"
#include "utils/async.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using testing::Contains;
using testing::ElementsAre;

TEST_F(ShareFlows, ASignedReviewGoesOutAndItsCommentComesBackAlone) {
    const QString toBola =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    // The file name stands between U+2066 and U+2069, which keep it left to right inside a message
    // in a right-to-left language.
    EXPECT_THAT(amina.view.successes,
                ElementsAre(u"Bundle exported! 2 recordings\n\u2066export_1.orvel\u2069"_s));
    ASSERT_TRUE(QFileInfo::exists(toBola));

    await(bola.imports.importFromPath(toBola));
    ASSERT_EQ(bola.view.results.size(), 1);
    const auto& [received, author] = bola.view.results.first();
    // The signature and the trust are separate answers: the first says the bundle is signed
    // correctly, the second whether its signer is in one of Bola's circles.
    EXPECT_EQ(received.signatureValid, true);
    ASSERT_TRUE(author);
    EXPECT_FALSE(author->trusted) << "Bola has not added Amina";
    EXPECT_THAT(bola.view.successes, ElementsAre(u"2 recordings imported"_s));
    EXPECT_EQ(bola.imports.lastImportRecordings(), 2);
    ASSERT_EQ(received.manifest.recordings.size(), 2);
    for (const BundleRecording& take : received.manifest.recordings) {
        const auto stored = bola.install->takes().recordingById(take.id);
        ASSERT_TRUE(stored);
        // Amina's takes say they last 10 s; their audio lasts 300 ms, and that is what is shown.
        EXPECT_EQ(take.durationMs, stored->durationMs) << take.id.toStdString();
        // Between 250 and 350 ms passes, so the 10 s that the sender's record claims would fail.
        EXPECT_NEAR(double(take.durationMs), 300, 50) << take.id.toStdString();
    }
    // Either no import folder is left, or a stored take uses audio inside it. The order matters,
    // as `first()` may not be called on an empty list.
    EXPECT_TRUE(bola.importFolders().isEmpty() ||
                bola.install->isAudioReferencedWithin(
                    bola.install.supportPath(u"recordings/"_s + bola.importFolders().first())));

    RefineComment note = test::makeComment(u"c1"_s, u"rec_a"_s);
    note.authorFingerprint = bola.own.fingerprint;
    note.text = u"Slower at verse 2"_s;
    bola.install->comments().addRefineComment(note);
    bola.install->projects().setActiveProject(project.id);
    // Bola sends back the takes she received along with her comment, so Amina's import meets takes
    // she already has.
    const QString toAmina =
        bola.exportBundle({.format = ExportFormat::bundle,
                           .recordings = bola.install->takes().recordingsForProjectId(project.id),
                           .security = SecurityLevel::signedOnly,
                           .type = BundleType::refine});

    // The view keeps adding to its messages, so the one from the export is cleared to leave only
    // what the import says.
    amina.view.successes.clear();
    await(amina.imports.importFromPath(toAmina));
    EXPECT_THAT(amina.view.successes, Contains(u"1 comment imported"_s));
    // Still two: the takes that came back were matched with Amina's own and not stored a second
    // time.
    EXPECT_EQ(amina.install->takes().recordingsForProjectId(project.id).size(), 2);
    EXPECT_TRUE(amina.view.errors.isEmpty()) << amina.view.errors.join(u'\n').toStdString();
}

TEST_F(ShareFlows, AnEncryptedSyncOpensOnlyForATrustedSenderAndAfterThePreview) {
    amina.addToCircle(bola);
    const QString sync = amina.exportBundle(
        bundleOf(BundleType::sync, SecurityLevel::trusted, amina.circles.circles().first()));
    ASSERT_TRUE(QFileInfo::exists(sync)) << amina.view.errors.join(u'\n').toStdString();

    // Bola has no circle with Amina yet, so the import is refused before any preview is shown or
    // any folder is left behind.
    await(bola.imports.importFromPath(sync));
    EXPECT_THAT(bola.view.errors,
                ElementsAre(u"The sender of this encrypted bundle is not in your trust circles"_s));
    EXPECT_EQ(bola.view.previews, 0);
    EXPECT_TRUE(bola.importFolders().isEmpty());

    bola.addToCircle(amina);
    bola.view.errors.clear();
    // Answered ahead of time, so the preview closes as soon as it opens and the import can be
    // awaited in one go.
    bola.view.previewAnswer.resolve(false);
    await(bola.imports.importFromPath(sync));
    // One in total, which also confirms that the refused attempt above never got as far as a
    // preview.
    EXPECT_EQ(bola.view.previews, 1);
    EXPECT_TRUE(bola.view.errors.isEmpty());
    EXPECT_TRUE(bola.view.results.isEmpty());
    EXPECT_TRUE(bola.importFolders().isEmpty()) << "a declined preview leaves nothing";
    EXPECT_FALSE(bola.imports.isImporting());

    // The old promise is already settled with false, so another answer needs a new one.
    bola.view.previewAnswer = {};
    bola.view.previewAnswer.resolve(true);
    await(bola.imports.importFromPath(sync));
    ASSERT_EQ(bola.view.results.size(), 1);
    EXPECT_EQ(bola.view.results.first().first.decrypted, true);
    EXPECT_EQ(bola.install->takes().recordingsForProjectId(project.id).size(), 2);
}

// The identity may be deleted while an encrypted bundle waits for its keys: it then goes to no one.
TEST_F(ShareFlows, AnEncryptedExportWhoseIdentityIsDeletedMeanwhileFails) {
    amina.addToCircle(bola);
    const TrustCircle circle = amina.circles.circles().first();
    amina.secrets.stickyKeys = {secure_keys::signingSeed, secure_keys::exchangeSeed};
    const QString exchangeSeedRead = u"read "_s + secure_keys::exchangeSeed;
    // Runs at calls to the secret store and deletes the identity once the exchange seed is read,
    // in the middle of the export. `cleared` is set before the deletion starts, since that may
    // call the store itself and come back in here.
    amina.secrets.onCall = [this, &exchangeSeedRead, cleared = false]() mutable {
        if (!cleared && amina.secrets.calls.last() == exchangeSeedRead) {
            cleared = true;
            // Launched and not awaited, so the deletion goes on beside the export that is still
            // under way.
            launch(amina.identity.clearIdentity());
        }
    };
    const QString target =
        amina.exportBundle(bundleOf(BundleType::sync, SecurityLevel::trusted, circle));
    // Makes sure that the deletion really happened, as otherwise the failed export would prove
    // nothing about it.
    EXPECT_FALSE(amina.identity.identity());
    EXPECT_THAT(amina.view.errors, ElementsAre(u"Export failed. Please try again."_s));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(amina.exports.isRunning());
}

TEST_F(ShareFlows, AFileThatArrivesDuringAnImportWaitsForIt) {
    // Both directions are needed: Amina must have a circle to encrypt for, and Bola must have
    // Amina in one to accept what she sends.
    amina.addToCircle(bola);
    bola.addToCircle(amina);
    const QString sync = amina.exportBundle(
        bundleOf(BundleType::sync, SecurityLevel::trusted, amina.circles.circles().first()));
    const QString review =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));

    // Held without awaiting, because it can't finish until the preview is answered below. The wait
    // for the preview makes sure that this import is well under way before the second file
    // arrives.
    auto first = bola.imports.importFromPath(sync);
    ASSERT_TRUE(test::waitUntil([&] { return bola.view.previews == 1; }));
    auto second = bola.imports.importFromPath(review);
    // There is no event to wait for when nothing should happen, so the loop gives the second
    // import twenty turns in which it could wrongly push ahead.
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(bola.view.results.isEmpty()) << "the second file waits for the open preview";
    EXPECT_TRUE(bola.install->takes().recordingsForProjectId(project.id).isEmpty());

    bola.view.previewAnswer.resolve(true);
    await(std::move(first));
    await(std::move(second));
    ASSERT_EQ(bola.view.results.size(), 2);
    // The sync came first and the review second, so the results must stand in that order too.
    EXPECT_EQ(bola.view.results[0].first.manifest.bundleType, BundleType::sync);
    EXPECT_EQ(bola.view.results[1].first.manifest.bundleType, BundleType::refine);
}

// A file handed over while the picker is open imports at once; closing the picker then leaves
// its status and the busy state standing until it ends.
TEST_F(ShareFlows, AFileHandedOverWhileThePickerIsOpenStaysBusyWhenThePickerCloses) {
    auto [picking, handedOver] = pickWhileAFileIsHandedOver();
    ASSERT_EQ(bola.view.previews, 1);

    // Closes the picker with no file chosen. The other import still waits at its preview, so
    // neither the busy state nor the status may go with the picker.
    bola.dialogs.answerOpenPicker(std::nullopt);
    await(std::move(picking));
    EXPECT_TRUE(bola.imports.isImporting());
    EXPECT_EQ(bola.imports.statusText(), bola.localization.l10n().importingBundle());

    bola.view.previewAnswer.resolve(true);
    await(std::move(handedOver));
    EXPECT_FALSE(bola.imports.isImporting());
    EXPECT_EQ(bola.view.results.size(), 1);
}

// And one that ends before the picker closes leaves the picker's busy state standing, so that no
// second picker opens over it.
TEST_F(ShareFlows, AFileHandedOverThatEndsWhileThePickerIsOpenLeavesThePickerBusy) {
    auto [picking, handedOver] = pickWhileAFileIsHandedOver();
    ASSERT_EQ(bola.view.previews, 1);
    bola.view.previewAnswer.resolve(true);
    await(std::move(handedOver));
    EXPECT_EQ(bola.view.results.size(), 1);
    // Busy but without a status text: the import has taken its message with it, while the open
    // picker still holds the tab. Only closing the picker below ends that.
    EXPECT_TRUE(bola.imports.isImporting());
    EXPECT_EQ(bola.imports.statusText(), QString());

    bola.dialogs.answerOpenPicker(std::nullopt);
    await(std::move(picking));
    EXPECT_FALSE(bola.imports.isImporting());
}

TEST_F(ShareFlows, TheExportMessageCountsOnlyTheTakesWhoseAudioWentIn) {
    // Only the audio goes; the take itself stays in Amina's store. The message must therefore say
    // one recording, although two takes were handed to the export.
    QFile::remove(takes.last().filePath);
    // Both takes get the same status, so the missing audio is all that tells them apart.
    for (TranslationRecording& take : takes) {
        take.status = RecordingStatus::affirmed;
    }
    amina.exportBundle(bundleOf(BundleType::delivery, SecurityLevel::open));
    EXPECT_THAT(amina.view.successes,
                ElementsAre(u"Bundle exported! 1 recording\n\u2066export_1.orvel\u2069"_s));
}

TEST_F(ShareFlows, TheLastImportCountsTheTakesThatLandedNotTheFilesThatCame) {
    // Has neither a passage nor an index reference, so the receiver can't tell where it belongs.
    // Its audio is real, which is why the file still travels in the bundle.
    TranslationRecording loose = test::makeTake(u"rec_loose"_s, {}, project.id);
    loose.indexReference.clear();
    loose.authorFingerprint = amina.own.fingerprint;
    loose.filePath = test::writeTakeAudio(amina.install, loose.id, test::tone(330, 300ms));
    takes.append(amina.install.addTake(loose));
    const QString bundle =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));

    await(bola.imports.importFromPath(bundle));
    ASSERT_EQ(bola.view.results.size(), 1);
    // Three audio files came, but the counts below stop at two, as the loose take did not land.
    EXPECT_EQ(bola.view.results.first().first.audioFiles.size(), 3);
    EXPECT_EQ(bola.imports.lastImportRecordings(), 2) << "a take without a passage has no place";
    EXPECT_EQ(bola.imports.lastImportTakesHere(), 2);
    EXPECT_THAT(bola.view.successes, ElementsAre(u"2 recordings imported"_s));
}

// A second copy of takes that came from one source changes nothing here, yet the sheet that lists
// them still counts them.
TEST_F(ShareFlows, TheSheetCountsTheTakesABundleHoldsThatWereHereAlready) {
    for (TranslationRecording& take : takes) {
        // Gives each take a source of its own, such as `source_rec_a` for `rec_a`. It has to be
        // set before the export for the bundle to carry it.
        take.sourceRecordingId = u"source_"_s + take.id;
    }
    const QString bundle =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    await(bola.imports.importFromPath(bundle));
    bola.view.successes.clear();

    await(bola.imports.importFromPath(bundle));
    // The two counts part here: nothing new was stored, yet both takes of the bundle are present,
    // and the sheet goes by the second number.
    EXPECT_EQ(bola.imports.lastImportRecordings(), 0);
    EXPECT_EQ(bola.imports.lastImportTakesHere(), 2);
    EXPECT_THAT(bola.view.successes, ElementsAre(u"2 recordings unchanged"_s));
}

// When a take was recorded is the sender's word: it is kept only from someone this install trusts,
// and a take from anyone else is dated when it arrived.
TEST_F(ShareFlows, AReceivedTakeKeepsItsRecordingTimeOnlyFromATrustedSender) {
    const QString bundle =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    // Thirty days after the usual recording time, so a date taken from the arrival can't be
    // mistaken for the one the sender gave.
    const Timestamp arrival = test::recordTime() + std::chrono::days(30);
    Person carol{u"Carol"_s};
    carol.addToCircle(amina);
    // Both receive the very same bundle at the same time; only Carol has Amina in a circle, so any
    // difference between their takes comes from trust. Each clock is set before the import that
    // reads it.
    for (Person* receiver : {&bola, &carol}) {
        receiver->install.clock().set(arrival);
        await(receiver->imports.importFromPath(bundle));
        ASSERT_THAT(receiver->view.successes, ElementsAre(u"2 recordings imported"_s));
    }
    for (const TranslationRecording& sent : takes) {
        const auto untrusted = bola.install->takes().recordingById(sent.id);
        const auto trusted = carol.install->takes().recordingById(sent.id);
        // Both takes must exist before their dates are read below, as an empty optional has none
        // to give.
        ASSERT_TRUE(untrusted && trusted) << sent.id.toStdString();
        EXPECT_TRUE(untrusted->createdAt.isSameInstant(arrival)) << sent.id.toStdString();
        EXPECT_TRUE(trusted->createdAt.isSameInstant(sent.createdAt)) << sent.id.toStdString();
    }
}

TEST_F(ShareFlows, AStarterMakesACopyAndLaterUpdatesIt) {
    const QString target = amina.exportStarter(u"first.orvel-starter"_s);
    ASSERT_THAT(amina.view.successes, ElementsAre(u"Starter copy ready to share."_s));

    await(bola.imports.importFromPath(target));
    EXPECT_THAT(bola.view.successes,
                ElementsAre(u"This copy is yours."_s, u"2 recordings imported"_s));

    // Added after the first starter went out, so it is the only thing in the second one that Bola
    // lacks.
    TranslationRecording third = test::makeTake(u"rec_c"_s, u"passage-2"_s, project.id);
    third.authorFingerprint = amina.own.fingerprint;
    amina.install.addTake(third);
    const QString again = amina.exportStarter(u"second.orvel-starter"_s);

    bola.view.successes.clear();
    // Answers the question about the copy that Bola already has; left empty, the view would give
    // no choice.
    bola.view.starterChoice = StarterExistingCopyChoice::update;
    await(bola.imports.importFromPath(again));
    // One recording, not three: the two takes from the first starter are already in her copy and
    // are not counted again.
    EXPECT_THAT(bola.view.successes,
                ElementsAre(u"This copy was updated."_s, u"1 recording imported"_s));
    EXPECT_TRUE(bola.view.errors.isEmpty()) << bola.view.errors.join(u'\n').toStdString();
}

} // namespace
} // namespace orvel::test
