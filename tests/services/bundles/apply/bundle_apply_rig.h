/*
 * Builds bundle manifests in memory, writes the media they name into an extraction folder, and
 * hands the result straight to the apply service, with no archive exported or opened. A test
 * starts from the refine manifest, fills in its takes, comments, images or key term audio, passes
 * it through extraction and then applies it. The fixture's install is shared by the service and
 * the assertions, so whatever applying stores can be read back from it.
 */
#pragma once

#include "models/identity/fingerprint_words.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "support/audio/sound.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/base64.h"

#include <gtest/gtest.h>

namespace orvel {

/// Keys of the signer of the bundles these tests apply.
inline const QByteArray signingKey(32, 'k');
// Shared by every signer built here: signers made from different keys differ in signing key and
// fingerprint but keep the same exchange key.
inline const QByteArray exchangeKey(32, 'e');

inline BundleAuthor signer(const QByteArray& key = signingKey) {
    return {.displayName = u"Amina"_s,
            .publicKey = encodeBase64(key),
            .fingerprint = deriveFingerprint(key),
            .publicExchangeKey = encodeBase64(exchangeKey)};
}

// The id feeds the entry name, checksum and label, so takes with different ids differ in all of
// these. For "rec_a" the checksum is "sum-rec_a", a plain text that is not computed from the
// audio.
inline BundleRecording bundleTake(const QString& id, const QString& passage = u"passage-1"_s) {
    return {.id = id,
            .pericopeId = passage,
            .filename = BundleRecording::entryNameFor(id),
            .indexReference = u"41001001-41001008"_s,
            .durationMs = 1000,
            .checksum = u"sum-"_s + id,
            .verseMarkers = {{.verseStart = 1,
                              .verseEnd = 1,
                              .positionMs = 0,
                              .backTranslation = u"In the beginning"_s}},
            .label = u"Take "_s + id};
}

inline BundleManifest refineManifest() {
    return {.bundleType = BundleType::refine,
            .id = u"bundle-1"_s,
            .createdAt = test::recordTime(),
            .project = {.id = u"p1"_s, .name = u"Mark"_s, .bookCodes = {u"MRK"_s}},
            .author = signer()};
}

// Works on its own copy, so the caller's result keeps its durations while the remaining fields can
// be compared as a whole.
inline BundleImportApplyResult countsOf(BundleImportApplyResult applied) {
    applied.storedDurationsMs.clear();
    return applied;
}

class BundleApply : public testing::Test {
protected:
    // Declared ahead of the service, which is built from this install's state and preferences and
    // is destroyed before it.
    test::TestInstall install;
    BundleImportApplyService service{install.state(), install.preferences(), Ffmpeg::locate()};
    int extractions = 0;

    /// Extracts the manifest's media as the import would: into a fresh "import_" folder.
    BundleImportResult extracted(const BundleManifest& manifest) {
        // The counter rises before use, so the first extraction goes to import_1, which is what
        // extractionFolder(1) names.
        const QString folder = install.supportPath(u"recordings/import_%1"_s.arg(++extractions));
        BundleImportResult result{.manifest = manifest};
        for (const BundleRecording& take : manifest.recordings) {
            result.audioFiles.insert(
                take.id, test::writeAudioFile(folder + u'/' + take.filename,
                                              test::tone(440, std::chrono::milliseconds(400))));
        }
        for (const BundleComment& comment : manifest.comments) {
            // A comment without a filename gets no file and no entry in the result.
            if (comment.filename) {
                result.commentFiles.insert(
                    comment.id,
                    test::writeAudioFile(folder + u'/' + *comment.filename,
                                         test::tone(660, std::chrono::milliseconds(300))));
            }
        }
        for (const BundleImageReference& image : manifest.imageReferences) {
            result.imageReferenceFiles.insert(image.filename,
                                              test::makeFile(folder + u'/' + image.filename));
        }
        for (const BundleKeyTermAudio& audio : manifest.keyTermAudio) {
            result.keyTermFiles.insert(
                audio.filename,
                test::writeAudioFile(folder + u'/' + audio.filename,
                                     test::tone(550, std::chrono::milliseconds(300))));
        }
        return result;
    }

    // Without the optional arguments, the bundle is applied with no local identity and an empty
    // trust test.
    BundleImportApplyResult apply(BundleImportResult result,
                                  std::optional<DeviceIdentity> identity = {},
                                  SignerTrustTest trust = {}) {
        return test::await(
            service.applyImportResult(std::move(result), std::move(identity), std::move(trust)));
    }

    /// The take as it is stored once a signed refine bundle of it alone is applied.
    std::optional<TranslationRecording> appliedAlone(const BundleRecording& take) {
        BundleManifest manifest = refineManifest();
        manifest.recordings = {take};
        BundleImportResult result = extracted(manifest);
        result.signatureValid = true;
        std::ignore = apply(result);
        return install->takes().recordingById(take.id);
    }

    [[nodiscard]] QString extractionFolder(int number) const {
        return install.supportPath(u"recordings/import_%1"_s.arg(number));
    }
};

} // namespace orvel
