/*
 * Writes and opens the encrypted archive of a user's collaborators, then plans and applies their
 * restore. The writer signs the canonical JSON, encrypts it with a fresh data key and wraps that
 * key for the recipient; the opener undoes these steps in reverse and gives nothing if one fails.
 * Its result feeds planCollaboratorRestore, which only decides, and applyCollaboratorRestore
 * carries the plan out. The writer and opener must agree on the entry names, the nonce length and
 * the signed bytes.
 */
#include "services/backup/recovery_collaborator_snapshot.h"

#include "models/bundles/manifest/bundle_envelope.h"
#include "models/bundles/manifest/canonical_json.h"
#include "models/identity/trust_recipients.h"
#include "services/bundles/stored_zip_writer.h"
#include "services/security/crypto_service.h"
#include "services/security/trust_circle_service.h"
#include "utils/base64.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QFile>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcSnapshot, "orvel.backup.recovery.collaborators")

constexpr qsizetype nonceBytes = 12;
constexpr QStringView envelopeName = u"envelope.json";
constexpr QStringView snapshotName = u"snapshot.enc";

} // namespace

// All checks and cryptography come before the archive is opened, so a failure there creates no
// file. The opener looks up the wrapped key by its own identity's fingerprint, so the recipient
// must carry that fingerprint for the archive to open again.
void writeCollaboratorSnapshot(const QString& path, const RecoveryCollaborators& collaborators,
                               const ExchangeKeyPair& exchangeKeyPair,
                               const DeviceIdentity& identity, const TrustMember& recipient,
                               const SigningKeyPair& signingKeyPair) {
    const auto recipientKey = decodeBase64(recipient.publicExchangeKey);
    if (!memberCanReceive(recipient) || !recipientKey) {
        throw RecoveryPackageException(
            u"Cannot encrypt the collaborator snapshot for this identity"_s);
    }
    const SecretKey dataKey = CryptoService::generateDek();
    const QString wrapped =
        CryptoService::wrapDek(dataKey, ExchangePublicKey{*recipientKey}, exchangeKeyPair);
    // The same bytes are signed and encrypted, so the opener can verify exactly what it decrypts
    // without serialising again.
    const QByteArray plaintext = canonicalJsonBytes(collaborators.toJson());
    const QString signature = CryptoService::sign(plaintext, signingKeyPair);
    const EncryptedData sealed = CryptoService::encrypt(plaintext, dataKey);
    // The nonce length is not stored in the archive. The opener always cuts after 12 bytes, so
    // another length would make the entry unreadable.
    if (sealed.iv.size() != nonceBytes) {
        throw RecoveryPackageException(
            u"Collaborator snapshot encryption produced an unexpected IV"_s);
    }
    const BundleEnvelope envelope{
        .sender = {.publicKey = encodeBase64(identity.publicSigningKey),
                   .fingerprint = identity.fingerprint,
                   .publicExchangeKey = encodeBase64(identity.publicExchangeKey)},
        .encryption = {.recipientKeys = {{.fingerprint = recipient.fingerprint,
                                          .encryptedKey = wrapped}}},
        .signature = signature};

    const auto zip = StoredZipWriter::open(path);
    try {
        // Access is narrowed to the owner before any entry is added.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        zip->addBytes(envelopeName.toString(),
                      toJsonBytes(envelope.toJson(), JsonStyle::twoSpaces));
        // The nonce goes first, with no separator: 100 bytes of ciphertext give an entry of 112
        // bytes.
        zip->addBytes(snapshotName.toString(), sealed.iv + sealed.ciphertext);
        zip->finish();
    } catch (...) {
        zip->abort();
        throw;
    }
}

std::optional<RecoveryCollaborators>
openCollaboratorSnapshot(const QByteArray& archiveBytes, const ExchangeKeyPair& exchangeKeyPair,
                         const DeviceIdentity& identity, Timestamp now) {
    try {
        ZipReader archive = ZipReader::fromBytes(archiveBytes);
        const ZipEntry* envelopeEntry = archive.findFile(envelopeName);
        const ZipEntry* snapshotEntry = archive.findFile(snapshotName);
        if (!envelopeEntry || !snapshotEntry) {
            return std::nullopt;
        }
        const auto envelopeJson = tryParseJson(
            archive.read(*envelopeEntry, maxCollaboratorSnapshotBytes), mostOutsideJsonValues);
        if (!envelopeJson || !envelopeJson->is_object()) {
            return std::nullopt;
        }
        const BundleEnvelope envelope = BundleEnvelope::fromJson(*envelopeJson);
        // Only the recovered identity's own keys are believed: a key in the envelope proves
        // nothing by itself.
        const BundleEnvelopeSender& sender = envelope.sender;
        // The empty check stops an identity without a fingerprint from matching an envelope that
        // also has none. A key that is not valid base64 decodes to no value and so compares
        // unequal. The last test ties the key pair used for unwrapping to the same identity.
        if (identity.fingerprint.isEmpty() || sender.fingerprint != identity.fingerprint ||
            decodeBase64(sender.publicKey) != identity.publicSigningKey ||
            decodeBase64(sender.publicExchangeKey) != identity.publicExchangeKey ||
            exchangeKeyPair.publicKey.bytes != identity.publicExchangeKey) {
            return std::nullopt;
        }
        const auto recipientKey = envelope.encryption.getKeyForRecipient(identity.fingerprint);
        if (!recipientKey) {
            return std::nullopt;
        }
        // The sender's key comes from the identity, not from the envelope, because the exporter
        // wrapped the data key for itself.
        const SecretKey dataKey =
            CryptoService::unwrapDek(exchangeKeyPair, ExchangePublicKey{identity.publicExchangeKey},
                                     recipientKey->encryptedKey);
        const QByteArray sealed = archive.read(*snapshotEntry, maxCollaboratorSnapshotBytes);
        // An entry of 12 bytes or fewer has no ciphertext after the nonce, and the slices below
        // need at least 12 bytes.
        if (sealed.size() <= nonceBytes) {
            return std::nullopt;
        }
        const QByteArray plaintext =
            CryptoService::decrypt(QByteArrayView(sealed).sliced(nonceBytes),
                                   QByteArrayView(sealed).first(nonceBytes), dataKey);
        // The signature covers the plaintext, so it can only be checked after decryption; it is
        // checked before parsing, so unverified content never reaches the JSON reader.
        if (!CryptoService::verify(plaintext, envelope.signature,
                                   SigningPublicKey{identity.publicSigningKey})) {
            return std::nullopt;
        }
        const auto snapshot = tryParseJson(plaintext, mostOutsideJsonValues);
        return snapshot ? RecoveryCollaborators::tryParse(*snapshot, now) : std::nullopt;
    } catch (const std::exception& error) {
        qCDebug(lcSnapshot) << "The collaborator snapshot cannot be read:" << error.what();
        return std::nullopt;
    }
}

// A snapshot replaces the circles even when its own list is empty, and asks for no new pairing.
// Without one, nothing is replaced, and pairing is asked for only if the device has no circles.
CollaboratorRestorePlan
planCollaboratorRestore(const std::optional<RecoveryCollaborators>& snapshot,
                        bool hasExistingCircles) {
    if (!snapshot) {
        return {.rePairPeople = !hasExistingCircles};
    }
    CollaboratorRestorePlan plan{.replacesCircles = true,
                                 .knownIdentities = snapshot->knownIdentities};
    for (const TrustCircle& circle : snapshot->circles) {
        // Each circle is rebuilt from its JSON form instead of being copied, with its own creation
        // time passed along.
        plan.circles.append(TrustCircle::fromJson(circle.toJson(), circle.createdAt));
    }
    return plan;
}

QCoro::Task<> applyCollaboratorRestore(TrustCircleService& circles,
                                       std::optional<RecoveryCollaborators> snapshot,
                                       CollaboratorRestoreTargets targets) {
    // The service must be initialised before its circles are read, since the plan depends on
    // whether there are any.
    co_await circles.initialize();
    const CollaboratorRestorePlan plan =
        planCollaboratorRestore(snapshot, !circles.circles().isEmpty());
    bool replaced = false;
    std::exception_ptr failure;
    try {
        if (plan.replacesCircles) {
            co_await circles.replaceCircles(plan.circles);
            // Set only once the replacement has finished, so the failure path can tell a failed
            // replacement from a later error.
            replaced = true;
        }
        if (!plan.knownIdentities.isEmpty()) {
            targets.mergeKnownIdentities(plan.knownIdentities);
        }
        // Runs for false as well, so a restore with a snapshot also clears a notice set earlier.
        targets.setRePairPeopleAfterBackup(plan.rePairPeople);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!replaced && circles.circles().isEmpty()) {
            try {
                // An error here is only logged, so that the caller gets the original failure and
                // not this one.
                targets.setRePairPeopleAfterBackup(true);
            } catch (const std::exception&) {
                qCDebug(lcSnapshot) << "The re-pair notice could not be set";
            }
        }
        std::rethrow_exception(failure);
    }
}

} // namespace orvel
