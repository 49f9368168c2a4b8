/*
 * Checks how a snapshot of trust circles and known names is sealed into a small archive, opened
 * again and applied to a device. The first fixture writes one snapshot in its constructor and
 * keeps the archive's parts in memory; tests change a copy of those parts, rebuild the archive,
 * and expect a damaged one to open as nothing rather than to throw. A plain test covers the
 * lenient reading of the JSON form. The second fixture runs the restore against a circle service
 * on a scripted store and records what the callbacks receive, so a test judges a restore by the
 * last values recorded and the circles left.
 */
#include "services/backup/recovery_collaborator_snapshot.h"

#include "models/bundles/manifest/bundle_envelope.h"
#include "models/bundles/manifest/canonical_json.h"
#include "models/identity/trust_recipients.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/crypto_service.h"
#include "services/security/trust_circle_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using Person = test::KeyedInstall;

// The peer appears twice, as a consultant in the circle "team_1" and as a known name under the
// same fingerprint, so a test can follow both halves of the data.
RecoveryCollaborators someCollaborators(const Person& peer, Timestamp now) {
    TrustMember member = selfRecipient(peer.identity, now);
    member.role = TrustRole::consultant;
    RecoveryCollaborators collaborators{
        .circles = {{.id = u"team_1"_s, .name = u"Team"_s, .members = {member}, .createdAt = now}}};
    collaborators.knownIdentities.insert(peer.identity.fingerprint, peer.identity.displayName);
    return collaborators;
}

// The members' initialisers depend on declaration order: `_sent` reads `_peer` and `_clock`, and
// `_path` reads `_profile`, so those must stay above them. The constructor body then runs with all
// of them ready.
class CollaboratorSnapshot : public ::testing::Test {
protected:
    CollaboratorSnapshot() {
        writeCollaboratorSnapshot(_path, _sent, _own.exchange, _own.identity,
                                  selfRecipient(_own.identity, _clock.now()), _own.signing);
        ZipReader archive(_path);
        for (const ZipEntry& entry : archive.entries()) {
            _parts.append({entry.name, archive.read(entry, 1 << 20)});
        }
    }

    // Keys and identity both come from `as`, so a test can pass a person whose fingerprint matches
    // but whose keys do not.
    std::optional<RecoveryCollaborators> open(const QByteArray& archive, const Person& as) {
        return openCollaboratorSnapshot(archive, as.exchange, as.identity, _clock.now());
    }

    // The change is applied to a copy of the parts, so `_parts` stays whole and several damaged
    // archives can be built in one test. Both name and bytes are passed by reference, which lets a
    // change rename an entry as well as alter it.
    QByteArray changed(const std::function<void(QString&, QByteArray&)>& change) {
        QList<std::pair<QString, QByteArray>> parts = _parts;
        for (auto& [name, bytes] : parts) {
            change(name, bytes);
        }
        return buildZipInMemory(parts);
    }

    test::TempProfile _profile;
    test::ManualClock _clock;
    Person _own{u"Amina"_s};
    Person _peer{u"Bola"_s};
    RecoveryCollaborators _sent = someCollaborators(_peer, _clock.now());
    QString _path = _profile.outsidePath(u"collaborators.zip"_s);
    QList<std::pair<QString, QByteArray>> _parts;
};

TEST_F(CollaboratorSnapshot, OpensOnlyForTheIdentityThatSealedIt) {
    QStringList names;
    for (const auto& part : _parts) {
        names.append(part.first);
    }
    // The order matters too, since the envelope is taken from `_parts[0]` just below.
    EXPECT_EQ(names, (QStringList{u"envelope.json"_s, u"snapshot.enc"_s}));
    const Json envelope = parseJson(_parts[0].second);
    EXPECT_EQ(envelope["format"], "orvel-envelope");
    EXPECT_EQ(envelope["sender"]["fingerprint"].get<QString>(), _own.identity.fingerprint);

    const auto opened = open(readFile(_path), _own);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->toJson(), _sent.toJson());

    EXPECT_FALSE(open(readFile(_path), _peer));
    // Someone who claims the fingerprint, with keys of their own.
    Person impostor(u"Amina"_s);
    // The name and fingerprint now match the owner's while the key pairs remain the impostor's, so
    // a check of the fingerprint alone would let this one through.
    impostor.identity.fingerprint = _own.identity.fingerprint;
    EXPECT_FALSE(open(readFile(_path), impostor));
}

TEST_F(CollaboratorSnapshot, GivesNothingForDamage) {
    const QByteArray cases[] = {
        changed([](QString& name, QByteArray& bytes) {
            if (name == u"snapshot.enc") {
                bytes.truncate(12);
            }
        }),
        changed([](QString& name, QByteArray& bytes) {
            if (name == u"snapshot.enc") {
                // Flips the lowest bit of the last byte, so the length stays right and a check of
                // the size cannot be what refuses it.
                bytes.back() = char(bytes.back() ^ 1);
            }
        }),
        changed([this](QString& name, QByteArray& bytes) {
            if (name == u"envelope.json") {
                Json envelope = parseJson(bytes);
                // This is a genuine signature by the right key, but over different bytes. It is
                // refused only if the signature is checked against the snapshot's own content.
                envelope["signature"] = CryptoService::sign("other bytes", _own.signing);
                bytes = toJsonBytes(envelope);
            }
        }),
        changed([](QString& name, QByteArray&) {
            if (name == u"envelope.json") {
                name = u"other.json"_s;
            }
        }),
        "not an archive",
    };
    for (const QByteArray& archive : cases) {
        EXPECT_FALSE(open(archive, _own));
    }
}

TEST_F(CollaboratorSnapshot, GivesNothingForASealedSnapshotOfTooManyValues) {
    // Sealed and signed as the identity's own, within the size bound, with `values` more numbers.
    const auto sealedWith = [this](int values) {
        QByteArray plaintext = canonicalJsonBytes(_sent.toJson());
        // Drops the closing brace so that another member can be appended to the same object. With
        // `values` = 1 the text ends in `,"padding":[0,0]}`: one repeated zero and the final one.
        plaintext.chop(1);
        plaintext += R"(,"padding":[)" + QByteArray("0,").repeated(values) + "0]}";
        EXPECT_LT(plaintext.size(), maxCollaboratorSnapshotBytes);
        const SecretKey dataKey = CryptoService::generateDek();
        const EncryptedData sealed = CryptoService::encrypt(plaintext, dataKey);
        return changed([&](const QString& name, QByteArray& bytes) {
            if (name == u"snapshot.enc") {
                bytes = sealed.iv + sealed.ciphertext;
                return;
            }
            BundleEnvelope envelope = BundleEnvelope::fromJson(parseJson(bytes));
            // The content was encrypted under a new data key, so that key has to be wrapped again
            // for the owner. Otherwise the archive would fail for its key and never reach the
            // count of values.
            envelope.encryption.recipientKeys[0].encryptedKey = CryptoService::wrapDek(
                dataKey, ExchangePublicKey{_own.identity.publicExchangeKey}, _own.exchange);
            // The signature covers the plaintext, not the encrypted bytes, so it must be made anew
            // whenever the padding changes.
            envelope.signature = CryptoService::sign(plaintext, _own.signing);
            bytes = toJsonBytes(envelope.toJson());
        });
    };
    // The control case: it shows that the resealed archive is valid in itself, so the refusal
    // below comes from the number of values.
    EXPECT_TRUE(open(sealedWith(1), _own));
    EXPECT_FALSE(open(sealedWith(int(mostOutsideJsonValues)), _own));
}

TEST(RecoveryCollaborators, KeepOnlyReadableCirclesAndNames) {
    // The circle that is plain text is dropped without costing the one beside it. Of the four
    // names, the empty fingerprint, the empty name and the number 7 are dropped, which leaves
    // "fp-3".
    const Json json = parseJson(QByteArrayView(R"({
        "circles": ["text", {"id": "c1", "name": "Team", "members": [], "createdAt": "2025-01-01T00:00:00.000"}],
        "knownIdentities": {"": "Nobody", "fp-1": "", "fp-2": 7, "fp-3": "Bola"}})"));
    const auto read = RecoveryCollaborators::tryParse(json, test::recordTime());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->circles.size(), 1);
    EXPECT_EQ(read->circles[0].name, u"Team");
    EXPECT_EQ(read->knownIdentities.size(), 1);
    EXPECT_EQ(read->knownIdentities.value(u"fp-3"_s), u"Bola");
    // Bad entries are skipped, but a root that is not an object gives no result at all.
    EXPECT_FALSE(RecoveryCollaborators::tryParse(Json::array(), test::recordTime()));
}

class CollaboratorRestore : public ::testing::Test {
protected:
    // Waits for the restore to end before returning, so the recorded values are final. An
    // exception from the restore passes through to the caller, which the failing store's test
    // relies on.
    void restore(std::optional<RecoveryCollaborators> snapshot) {
        test::await(applyCollaboratorRestore(
            _circles, std::move(snapshot),
            {.mergeKnownIdentities = [this](const auto& names) { _merged = names; },
             .setRePairPeopleAfterBackup = [this](bool value) { _rePair = value; }}));
    }

    void storeCircle() { (void)test::await(_circles.createCircle(u"Old"_s, std::nullopt)); }

    test::ManualClock _clock;
    test::ScriptedSecureStore _secrets;
    TrustCircleService _circles{_secrets, _clock};
    Person _peer{u"Bola"_s};
    OrderedMap<QString, QString> _merged;
    // Stays empty until the callback runs, so "never called" can be told from "called with false".
    std::optional<bool> _rePair;
};

TEST_F(CollaboratorRestore, WithoutASnapshotAsksForPairingOnlyOnADeviceWithoutCircles) {
    restore(std::nullopt);
    EXPECT_EQ(_rePair, true);

    // The same call now finds a circle on the device: the notice turns false and the circle is
    // kept.
    storeCircle();
    restore(std::nullopt);
    EXPECT_EQ(_rePair, false);
    EXPECT_EQ(_circles.circles().size(), 1);
    EXPECT_TRUE(_merged.isEmpty());
}

TEST_F(CollaboratorRestore, ReplacesEveryCircleWithTheSnapshots) {
    storeCircle();
    const RecoveryCollaborators snapshot = someCollaborators(_peer, _clock.now());
    restore(snapshot);
    EXPECT_EQ(_rePair, false);
    ASSERT_EQ(_circles.circles().size(), 1);
    EXPECT_EQ(_circles.circles()[0].id, u"team_1");
    EXPECT_EQ(_merged, snapshot.knownIdentities);

    // An empty snapshot is not the same as none: it replaces the circles with nothing, where
    // `std::nullopt` leaves them alone.
    restore(RecoveryCollaborators{});
    EXPECT_TRUE(_circles.circles().isEmpty());
}

TEST_F(CollaboratorRestore, LeavesTheNoticeSetWhenTheCirclesCannotBeStored) {
    _secrets.failingCalls = {u"write"_s};
    EXPECT_ANY_THROW(restore(someCollaborators(_peer, _clock.now())));
    // A restore that succeeds ends with false, so true here means that the notice was not cleared
    // before the circles were stored. Clearing it earlier would leave a device without circles and
    // without a prompt to pair again.
    EXPECT_EQ(_rePair, true);
    EXPECT_TRUE(_circles.circles().isEmpty());
}

} // namespace
} // namespace orvel
