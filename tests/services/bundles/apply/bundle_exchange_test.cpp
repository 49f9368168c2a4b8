// Two installs pass work back and forth through bundles, as two people would.

#include "models/authorship/author_binding.h"
#include "models/identity/trust_recipients.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/bundle_service.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "support/audio/sound.h"
#include "support/platform/scripted_secure_store.h"
#include "support/security/team_circle.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/zip/zip_reader.h"

#include <QFile>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;

/// A person's install: its state, identity, trust circles and bundle services.
struct Person {
    // The member services exist before this body runs. The identity is created first because its
    // fingerprint is what the install is then told to treat as local.
    explicit Person(const QString& name) {
        own = await(identity.createIdentity(name, u"en"_s));
        install->identities().setLocalFingerprint(own.fingerprint);
        await(circles.initialize());
    }

    test::TestInstall install;
    // One store backs both the identity and the trust circles, and each Person has its own, so
    // what Amina keeps here is not visible to Bola.
    test::ScriptedSecureStore secrets;
    IdentityService identity{secrets, install.clock()};
    TrustCircleService circles{secrets, install.clock()};
    BundleService bundles{install.folders(), install.clock()};
    BundleImportApplyService apply{install.state(), install.preferences(), Ffmpeg::locate()};
    DeviceIdentity own;
    int imports = 0;

    // Each call names a new folder, so a second import by the same person does not land among the
    // files of the first.
    QString importFolder() { return install.supportPath(u"recordings/import_%1"_s.arg(++imports)); }

    [[nodiscard]] bool trusts(const BundleEnvelopeSender& sender) const {
        return isTrustedAuthor(sender.fingerprint, sender.publicExchangeKey, sender.publicKey,
                               identity.identity(), circles);
    }

    // Applies with this person's identity and circles, so the same bundle can be judged
    // differently by Amina and Bola.
    BundleImportApplyResult applyResult(BundleImportResult result) {
        const SignerTrustTest trust = [this](const QString& fingerprint, const QString& signing,
                                             const QString& exchange) {
            // The test receives the signing key before the exchange key, but the circles expect
            // the exchange key first. All three are strings, so the compiler would not notice if
            // the two were swapped.
            return std::optional(circles.isTrustedIdentity(fingerprint, exchange, signing));
        };
        return await(apply.applyImportResult(std::move(result), identity.identity(), trust));
    }

    // Enough for a signed bundle; a test that encrypts adds the exchange key pair and the
    // recipients to these options.
    BundleExportOptions signedOptions() {
        return {.identity = own, .signingKeyPair = await(identity.getSigningKeyPair())};
    }

    /// Adds the other person's code to a circle, as the key exchange does.
    void addToCircle(const Person& other) {
        // Works one way: this person's circles gain the other, while the other's circles stay as
        // they were.
        test::addToTeam(circles, own, other.own, install.clock().now());
    }
};

QStringList entryNames(const QString& bundle) {
    QStringList names;
    const ZipReader archive(bundle);
    for (const ZipEntry& entry : archive.entries()) {
        names.append(entry.name);
    }
    return names;
}

/// Each take's place among its passage's takes, by id.
QHash<QString, int> placesOf(const QList<TranslationRecording>& takes) {
    // Keyed by id so that a comparison does not depend on the order in which the store lists the
    // takes.
    QHash<QString, int> places;
    for (const TranslationRecording& take : takes) {
        places.insert(take.id, take.orderIndex);
    }
    return places;
}

// Amina starts with a project and two takes, while Bola's install holds neither. Project, takes
// and files are the fixture's own record of Amina's work and are what gets exported, so a change
// made to her install alone would not reach a bundle.
class BundleExchange : public testing::Test {
protected:
    Person amina{u"Amina"_s};
    Person bola{u"Bola"_s};
    Project project;
    QList<TranslationRecording> takes;
    QHash<QString, QString> files;

    void SetUp() override {
        project = test::makeProject(u"p1"_s);
        project.creatorFingerprint = amina.own.fingerprint;
        amina.install->projects().createProject(project);
        for (const QString& id : {u"rec_a"_s, u"rec_b"_s}) {
            recordTake(id);
        }
    }

    /// The next take of the passage, as Amina records it.
    void recordTake(const QString& id) {
        TranslationRecording take = test::makeTake(id, u"passage-1"_s, u"p1"_s);
        take.authorFingerprint = amina.own.fingerprint;
        // Read before the take is appended, so rec_a gets place 0, rec_b 1 and a later rec_c 2.
        take.orderIndex = int(takes.size());
        take.filePath = test::writeTakeAudio(amina.install, id, test::tone(440, 300ms));
        takes.append(amina.install.addTake(take));
        files.insert(id, take.filePath);
    }

    /// Amina's takes with their audio, signed, for a review.
    QString refineBundleOfAmina() {
        return await(amina.bundles.exportBundle({.bundleType = BundleType::refine,
                                                 .project = project,
                                                 .recordingFiles = files,
                                                 .recordings = takes,
                                                 .securityLevel = SecurityLevel::signedOnly},
                                                amina.signedOptions()));
    }

    void sendTakesToBola() {
        // The outcome is dropped; tests that use this look at what Bola's install holds
        // afterwards.
        bola.applyResult(await(
            bola.bundles.importBundle(refineBundleOfAmina(), {.extractDir = bola.importFolder()})));
    }
};

TEST_F(BundleExchange, TakesThatArriveTakeTheNextPlacesOfTheirPassage) {
    sendTakesToBola();
    EXPECT_EQ(placesOf(bola.install->takes().recordingsForProjectId(u"p1"_s)),
              (QHash<QString, int>{{u"rec_a"_s, 0}, {u"rec_b"_s, 1}}))
        << "two takes that came together must not both be the passage's first";

    // The second bundle carries all three takes again, so rec_a and rec_b arrive as ones Bola
    // already holds and rec_c is the newcomer that should get place 2.
    recordTake(u"rec_c"_s);
    sendTakesToBola();
    EXPECT_EQ(placesOf(bola.install->takes().recordingsForProjectId(u"p1"_s)),
              (QHash<QString, int>{{u"rec_a"_s, 0}, {u"rec_b"_s, 1}, {u"rec_c"_s, 2}}))
        << "the takes held already keep their places";
}

TEST_F(BundleExchange, AReviewerCommentsOnSignedTakesAndTheCommentComesBackAlone) {
    const QString toBola = refineBundleOfAmina();

    BundleImportResult received =
        await(bola.bundles.importBundle(toBola, {.extractDir = bola.importFolder()}));
    EXPECT_EQ(received.signatureValid, true);
    // Marked verified by hand, which the signature expectation just above backs up.
    const BundleOrigin origin{.manifestAuthor = received.manifest.author, .verified = true};
    const auto shown = importSheetAuthor(origin, [&](const BundleAuthor& author) {
        return isTrustedAuthor(author.fingerprint, author.publicExchangeKey, author.publicKey,
                               bola.identity.identity(), bola.circles);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->author.fingerprint, amina.own.fingerprint);
    EXPECT_FALSE(shown->trusted) << "Bola has not added Amina yet";
    // Both takes are added although Bola does not trust Amina: a valid signature from an unknown
    // author is enough for a refine bundle. The result is passed as a copy.
    EXPECT_EQ(bola.applyResult(received).added, 2);

    RefineComment note = test::makeComment(u"c1"_s, u"rec_a"_s);
    note.authorFingerprint = bola.own.fingerprint;
    note.authorName = u"Bola"_s;
    note.text = u"Slower at verse 2"_s;
    bola.install->comments().addRefineComment(note);
    // The takes are listed so the comment has something to refer to, but no recording files are
    // given, which is what keeps the audio out of the bundle.
    const QString toAmina = await(bola.bundles.exportBundle(
        {.bundleType = BundleType::refine,
         .comments = bola.install->comments().refineCommentsFor(u"rec_a"_s),
         .project = *bola.install->projects().findProject(u"p1"_s),
         .recordings = bola.install->takes().recordingsForProjectId(u"p1"_s),
         .securityLevel = SecurityLevel::signedOnly},
        bola.signedOptions()));
    for (const QString& name : entryNames(toAmina)) {
        EXPECT_FALSE(name.startsWith(u"audio/")) << name.toStdString();
    }

    BundleImportResult back =
        await(amina.bundles.importBundle(toAmina, {.extractDir = amina.importFolder()}));
    const auto result = amina.applyResult(back);
    EXPECT_EQ(result.commentsImported, 1);
    // Amina already holds rec_a and rec_b, so the takes listed in the returning bundle must add
    // nothing and her count stays at two.
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(amina.install->takes().recordingsForProjectId(u"p1"_s).size(), 2);
    const auto comments = amina.install->comments().refineCommentsFor(u"rec_a"_s);
    // Stops the test here if the comment is missing, since first() on an empty list is not
    // allowed.
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments.first().text, u"Slower at verse 2"_s);
    EXPECT_EQ(comments.first().authorFingerprint, bola.own.fingerprint);
}

TEST_F(BundleExchange, AFullSyncOpensOnlyOnceTheReceiverHasTheSendersCode) {
    const QString termAudio = test::writeAudioFile(
        amina.install.supportPath(u"key_terms/grace.m4a"_s), test::tone(523, 400ms));
    project.keyTerms.insert(u"grace"_s,
                            {.id = u"grace"_s,
                             .term = {.label = u"grace"_s},
                             .translation = {.text = u"favour"_s, .audioPath = termAudio},
                             .updatedAt = test::recordTime()});
    // The term goes into both the fixture's project, which is exported below, and Amina's install,
    // so the two agree.
    amina.install->projects().updateProject(project);
    // Has to come before the recipients are gathered: it gives Amina the circle that first() reads
    // below, with Bola in it.
    amina.addToCircle(bola);

    QList<BundleRecipient> recipients;
    const TrustCircle circle = amina.circles.circles().first();
    // Recipients come from the circle as it stands at the install clock's time, and each is
    // reduced to the name, fingerprint and public exchange key that the export takes.
    for (const TrustMember& member :
         encryptionRecipients(amina.own, &circle, amina.install.clock().now())) {
        recipients.append({.displayName = member.displayName,
                           .fingerprint = member.fingerprint,
                           .publicExchangeKey = member.publicExchangeKey});
    }
    BundleExportOptions sealed = amina.signedOptions();
    // Sealing needs Amina's exchange key pair on top of her signing pair; Bola later opens the
    // bundle with his own pair and her public exchange key.
    sealed.exchangeKeyPair = await(amina.identity.getExchangeKeyPair());
    sealed.recipientMembers = recipients;
    sealed.includeFullProjectState = true;
    sealed.includeProjectKeyTerms = true;
    const QString sync = await(amina.bundles.exportBundle({.bundleType = BundleType::sync,
                                                           .project = project,
                                                           .recordingFiles = files,
                                                           .recordings = takes,
                                                           .securityLevel = SecurityLevel::trusted},
                                                          sealed));

    // No keys are passed, so the import comes back as a probe whose envelope names the sender
    // while the content stays closed.
    const BundleImportResult probe =
        await(bola.bundles.importBundle(sync, {.extractDir = bola.importFolder()}));
    ASSERT_TRUE(probe.isProbe());
    const BundleEnvelopeSender sender = probe.envelope->sender;
    EXPECT_EQ(sender.fingerprint, amina.own.fingerprint);
    EXPECT_FALSE(bola.trusts(sender)) << "nothing is opened for a sender Bola does not know";

    // Amina adding Bola earlier did not touch his circles, so he must add her himself before the
    // same sender counts as trusted.
    bola.addToCircle(amina);
    ASSERT_TRUE(bola.trusts(sender));
    // The sender's exchange key is taken from the envelope, which is why trust in that sender is
    // asserted first. The archive is read again from the start, into a second folder.
    BundleImportResult opened = await(bola.bundles.importEncryptedBundle(
        sync, bola.importFolder(), await(bola.identity.getExchangeKeyPair()), bola.own.fingerprint,
        ExchangePublicKey{*decodeBase64(sender.publicExchangeKey)}));
    EXPECT_EQ(opened.decrypted, true);
    EXPECT_EQ(opened.signatureValid, true);
    EXPECT_EQ(bola.applyResult(opened).added, 2);

    const Project* received = bola.install->projects().findProject(u"p1"_s);
    ASSERT_TRUE(received);
    ASSERT_TRUE(received->keyTerms.contains(u"grace"_s));
    const QString heard = received->keyTerms.value(u"grace"_s).translation.audioPath;
    // The stored path must lie in Bola's install; one still pointing at Amina's file would play in
    // this test but not on a separate device.
    EXPECT_TRUE(heard.startsWith(bola.install.supportPath()));
    // The tone was written 400 ms long; asking for more than 300 ms shows that real audio arrived
    // while leaving room for the codec to shift the length.
    EXPECT_GT(test::lengthOf(test::decodeAudioFile(heard)), 300ms);
}

} // namespace
} // namespace orvel
