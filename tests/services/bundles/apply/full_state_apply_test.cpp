/*
 * Applies sync bundles that carry a project's whole state or its key terms, and checks what
 * reaches the stores. The fixture builds an import result by hand, with its signature and
 * decryption flags already set, and hands it to the apply together with this install's identity.
 * Who signed the bundle, whether it was opened and which project id the state bears decide what is
 * replaced, merged or ignored. One test watches from a timer that passages do not reach the
 * preferences ahead of the project's row, and the last calls the rehoming of key term audio
 * directly.
 */
#include "models/identity/fingerprint_words.h"
#include "models/tool_imports/import_source.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/images/image_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/passages/imported_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "scripture/verse_text.h"
#include "services/bundles/apply/bundle_apply_rig.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/apply/bundle_import_journal.h"
#include "services/bundles/apply/incoming_work.h"
#include "support/audio/scripted_ffmpeg.h"
#include "support/audio/sound.h"
#include "support/platform/folder_snapshot.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/folder_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;

class FullState : public BundleApply {
protected:
    // The fingerprint is derived from the same 32 bytes as the signing key, so the two agree when
    // this identity is also used as a bundle's author.
    const DeviceIdentity own{.displayName = u"Me"_s,
                             .publicSigningKey = QByteArray(32, 'o'),
                             .publicExchangeKey = exchangeKey,
                             .fingerprint = deriveFingerprint(QByteArray(32, 'o'))};

    void SetUp() override { install->identities().setLocalFingerprint(own.fingerprint); }

    // The manifest keeps the project that refineManifest() names, whatever id the state has, so a
    // test can make the two disagree.
    BundleImportResult syncFrom(const BundleAuthor& author, const Project& state) {
        BundleManifest manifest = refineManifest();
        manifest.bundleType = BundleType::sync;
        manifest.author = author;
        manifest.fullProjectState = state.toJson();
        BundleImportResult result = extracted(manifest);
        result.signatureValid = true;
        result.decrypted = true;
        return result;
    }

    // The creator is this install even when the project stands for an incoming state. Such a state
    // claims to be ours, and only the bundle's author tells the two apart.
    [[nodiscard]] Project projectNamed(const QString& id, const QString& name) const {
        Project project = test::makeProject(id);
        project.name = name;
        project.creatorFingerprint = own.fingerprint;
        return project;
    }

    [[nodiscard]] ProjectKeyTerm term(const QString& id) const {
        return {.id = id, .term = {.label = u"grace"_s}, .updatedAt = test::recordTime()};
    }
};

// The manifest is about p1 while the state inside it is about the project other. The apply still
// brings in p1 under the manifest's name, Mark, and leaves other with its old name and no key
// terms, even though the callback answers true.
TEST_F(FullState, UnderAnotherProjectsIdIsNoFullState) {
    install->projects().createProject(projectNamed(u"other"_s, u"Other"_s));
    Project foreign = projectNamed(u"other"_s, u"Replaced"_s);
    foreign.keyTerms.insert(u"t1"_s, term(u"t1"_s));
    apply(syncFrom(signer(), foreign), own, [](auto&&...) { return true; });
    EXPECT_EQ(install->projects().projectById(u"other"_s)->name, u"Other"_s);
    EXPECT_TRUE(install->projects().projectById(u"other"_s)->keyTerms.isEmpty());
    EXPECT_EQ(install->projects().projectById(u"p1"_s)->name, u"Mark"_s);
}

// The same state is applied twice and only the author changes. From another signer, the name stays
// Ours but the new term t1 is merged in; from this install, the name becomes Theirs.
TEST_F(FullState, OfAProjectHereReplacesItOnlyWhenThisInstallSignedIt) {
    install->projects().createProject(projectNamed(u"p1"_s, u"Ours"_s));
    Project incoming = projectNamed(u"p1"_s, u"Theirs"_s);
    incoming.keyTerms.insert(u"t1"_s, term(u"t1"_s));

    apply(syncFrom(signer(), incoming), own, [](auto&&...) { return true; });
    const Project* merged = install->projects().projectById(u"p1"_s);
    EXPECT_EQ(merged->name, u"Ours"_s);
    EXPECT_TRUE(merged->keyTerms.contains(u"t1"_s));

    // The author's keys are base64 text of the same bytes that own holds raw, so this bundle
    // counts as signed by this install.
    BundleAuthor self{.displayName = own.displayName,
                      .publicKey = encodeBase64(own.publicSigningKey),
                      .fingerprint = own.fingerprint,
                      .publicExchangeKey = encodeBase64(own.publicExchangeKey)};
    apply(syncFrom(self, incoming), own);
    // Looked up again, because the pointer taken before the second apply need not outlive it.
    EXPECT_EQ(install->projects().projectById(u"p1"_s)->name, u"Theirs"_s);
}

TEST_F(FullState, ASyncBringsItsKeyTermsOnlyWhenItWasOpened) {
    // False has to come first: both passes use one install, so a term brought by the opened bundle
    // would still be there in the pass that expects none.
    for (const bool decrypted : {false, true}) {
        BundleManifest manifest = refineManifest();
        manifest.bundleType = BundleType::sync;
        // The optional must hold an object before the next line writes through it.
        manifest.projectKeyTerms = Json::object();
        (*manifest.projectKeyTerms)["t1"] = term(u"t1"_s).toJson();
        BundleImportResult result = extracted(manifest);
        result.signatureValid = true;
        result.decrypted = decrypted;
        apply(result, own);
        EXPECT_EQ(install->projects().projectById(u"p1"_s)->keyTerms.contains(u"t1"_s), decrypted)
            << decrypted;
    }
}

// The window has turns while the key terms are encoded. The passages are written straight into
// the preferences, which any save that the window makes in a turn commits: they must come after.
TEST_F(FullState, NoTurnOfTheWindowCommitsThePassagesAheadOfTheRecords) {
    BundleManifest manifest = refineManifest();
    manifest.bundleType = BundleType::sync;
    manifest.customPassages = {{.id = u"custom-1"_s, .title = u"Custom"_s}};
    manifest.projectKeyTerms = Json::object();
    // Thousands of terms make the encoding long enough for the timer to get turns in the middle of
    // it.
    for (int index = 0; index < 3000; ++index) {
        const QString id = u"t%1"_s.arg(index);
        (*manifest.projectKeyTerms)[id.toStdString()] = term(id).toJson();
    }
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    result.decrypted = true;
    int turns = 0;
    int turnsWithPassagesAlone = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A new service reads the preferences afresh each turn, and so sees passages as soon as
        // they are written there.
        CustomPassageService passages(install.preferences());
        passages.load(u"p1"_s);
        ++turns;
        // The project's row is held back until the apply ends, and then goes in with the rest.
        const bool projectIsWritten =
            install.preferences().findRow(u"projects"_s, {}, u"p1"_s).has_value();
        // Counts a turn only when the passages are there and the project's row is not. Both
        // absent, both present or the row alone add 0.
        turnsWithPassagesAlone += !passages.passages().isEmpty() && !projectIsWritten ? 1 : 0;
    });
    // An interval of 0 fires on each pass of the event loop, so the watch looks as often as the
    // window gets a turn.
    watch.start(0);
    apply(result, own);
    watch.stop();
    // Without a single turn, the count of 0 below would prove nothing.
    ASSERT_GT(turns, 0);
    EXPECT_EQ(turnsWithPassagesAlone, 0) << "of " << turns;
    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    EXPECT_EQ(passages.passages().size(), 1);
    EXPECT_EQ(install->projects().projectById(u"p1"_s)->keyTerms.size(), 3000);
}

TEST(RehomeKeyTermAudio, ATombstoneBringsNoAudioAndMissingAudioIsNamed) {
    BundleManifest manifest;
    // Three recordings are listed but only two arrive: the gloss of live has no entry in the map
    // below.
    manifest.keyTermAudio = {
        {.termId = u"live"_s, .field = u"translation"_s, .filename = u"key_terms/live.m4a"_s},
        {.termId = u"live"_s, .field = u"gloss"_s, .filename = u"key_terms/gloss.m4a"_s},
        {.termId = u"gone"_s, .field = u"translation"_s, .filename = u"key_terms/gone.m4a"_s}};
    Project project{.id = u"p1"_s};
    project.keyTerms.insert(u"live"_s,
                            {.id = u"live"_s,
                             .translation = {.text = u"favour"_s, .audioPath = u"/sender/a.m4a"_s},
                             .remark = {.text = u"say softly"_s, .audioPath = u"/sender/b.m4a"_s}});
    // A deleted term that still carries the sender's own paths, both in a field and in its
    // retained audio. Neither may survive, since here they would name files of the receiver's
    // disk.
    project.keyTerms.insert(
        u"gone"_s, {.id = u"gone"_s,
                    .translation = {.audioPath = u"/home/sender/.ssh/id_ed25519"_s},
                    .deletedAt = test::recordTime(),
                    .retainedAudio = {{.field = u"gloss"_s, .path = u"/home/sender/secret"_s}}});
    const OrderedMap<QString, QString> arrived{{u"key_terms/live.m4a"_s, u"/here/live.m4a"_s},
                                               {u"key_terms/gone.m4a"_s, u"/here/gone.m4a"_s}};

    const auto [missing, rehomed] = rehomeKeyTermAudio(project, manifest, arrived);
    // The set holds term ids, not fields: live is named for its absent gloss although its
    // translation arrived.
    EXPECT_EQ(missing, QSet<QString>{u"live"_s});
    const ProjectKeyTerm& live = rehomed.keyTerms.value(u"live"_s);
    EXPECT_EQ(live.translation.audioPath, u"/here/live.m4a"_s);
    // The manifest lists no audio for the remark, so the sender's path is cleared while the text
    // stays. Qt compares a null and an empty QString as equal, so either would pass.
    EXPECT_EQ(live.remark.audioPath, u""_s);
    EXPECT_EQ(live.remark.text, u"say softly"_s);
    EXPECT_TRUE(live.retainedAudio.isEmpty());
    const ProjectKeyTerm& gone = rehomed.keyTerms.value(u"gone"_s);
    EXPECT_TRUE(gone.isDeleted());
    // gone.m4a did arrive, yet the deleted term is not given its path either.
    EXPECT_TRUE(gone.namedAudioPaths().isEmpty());
    EXPECT_TRUE(gone.retainedAudio.isEmpty());
}

} // namespace
} // namespace orvel
