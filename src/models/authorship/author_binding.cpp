/*
 * Decides under which author imported work is shown and stamped, and whether a take's own claims
 * are kept. The rules start from a claimed fingerprint, a public key and a verification result
 * that the caller supplies; no signature is checked here. The import sheet builds on the display
 * author, which in turn rests on the same proof of a claim as the stamp.
 */
#include "models/authorship/author_binding.h"

#include "models/identity/fingerprint_words.h"
#include "utils/base64.h"
#include "utils/text.h"

namespace orvel {
namespace {

bool claimIsProven(const QString& claim, bool verified, const QString& publicKey) {
    return bundleAuthorFingerprintToTeach(claim, verified, publicKey).has_value();
}

// The display name is left unset, because nothing ties a name to this key. An unproven fingerprint
// is replaced by the one derived from the key, or by an empty text if the key does not decode.
BundleAuthor namelessSigner(const BundleEnvelopeSender& signer, bool verified) {
    return {
        .publicKey = signer.publicKey,
        .fingerprint = claimIsProven(signer.fingerprint, verified, signer.publicKey)
                           ? signer.fingerprint
                           : fingerprintOfPublicKey(signer.publicKey).value_or(QString()),
        .publicExchangeKey = signer.publicExchangeKey,
    };
}

// A matching signing key is not enough: the exchange key must match too, and the claim be proven.
// Without verification this is therefore always false.
bool isTheSigner(const BundleAuthor& author, const BundleEnvelopeSender& signer, bool verified) {
    return author.publicKey == signer.publicKey &&
           author.publicExchangeKey == signer.publicExchangeKey &&
           claimIsProven(author.fingerprint, verified, signer.publicKey);
}

} // namespace

bool isUnattributedAuthorFingerprint(QStringView fingerprint) {
    return fingerprint == unattributedAuthorFingerprint;
}

std::optional<QString> fingerprintOfPublicKey(const QString& publicKey) {
    const auto key = decodeBase64(publicKey);
    if (!key || key->isEmpty()) {
        return std::nullopt;
    }
    return deriveFingerprint(*key);
}

std::optional<QString> bundleAuthorFingerprintToTeach(const QString& claim, bool verified,
                                                      const QString& publicKey) {
    // An unverified claim proves nothing, whatever its key, so it is turned away before anything
    // is decoded.
    if (!verified || claim.isEmpty() || publicKey.isEmpty()) {
        return std::nullopt;
    }
    const auto key = decodeBase64(publicKey);
    return key ? resolveReceivedFingerprint(*key, claim) : std::nullopt;
}

// An unverified bundle always gives "unattributed", even if its key is readable. A verified one
// with a wrong claim gives the key's own fingerprint.
QString boundAuthorFingerprintToStamp(const QString& claim, bool verified,
                                      const QString& publicKey) {
    if (claimIsProven(claim, verified, publicKey)) {
        return claim;
    }
    const auto ofKey = verified ? fingerprintOfPublicKey(publicKey) : std::nullopt;
    return ofKey.value_or(unattributedAuthorFingerprint.toString());
}

// A sender takes precedence even if its key is empty; the manifest is then not consulted.
QString BundleOrigin::signingKey() const {
    if (sender) {
        return sender->publicKey;
    }
    return manifestAuthor ? manifestAuthor->publicKey : QString();
}

std::optional<BundleAuthor> boundDisplayAuthor(const BundleOrigin& origin) {
    // These names bind by position and so depend on the member order of BundleOrigin.
    const auto& [author, sender, verified] = origin;
    // With no signer to bind to, the manifest's author is returned as it stands, or none. Past
    // this point a missing sender means that there is an author, which the next step dereferences.
    if (!sender && (!verified || !author)) {
        return author;
    }
    // A signer made from the manifest gets no fingerprint, so namelessSigner has to derive it from
    // the key.
    const BundleEnvelopeSender signer =
        sender ? *sender
               : BundleEnvelopeSender{.publicKey = author->publicKey,
                                      .publicExchangeKey = author->publicExchangeKey};
    if (author && isTheSigner(*author, signer, verified)) {
        return author;
    }
    return namelessSigner(signer, verified);
}

std::optional<ImportSheetAuthor>
importSheetAuthor(const BundleOrigin& origin,
                  const std::function<bool(const BundleAuthor&)>& isTrusted) {
    const auto author = boundDisplayAuthor(origin);
    if (!author || (isBlank(author->displayName) && isBlank(author->fingerprint))) {
        return std::nullopt;
    }
    // The verification result is tested first, so isTrusted is not even asked about an unverified
    // author.
    return ImportSheetAuthor{.author = *author, .trusted = origin.verified && isTrusted(*author)};
}

bool ownFullStateSignerIsLocal(const BundleEnvelopeSender& signer,
                               bool fullStateFromEncryptedBundle, bool verified,
                               const std::optional<DeviceIdentity>& identity) {
    return fullStateFromEncryptedBundle && verified &&
           authorIsLocalIdentity(signer.fingerprint, identity, signer.publicExchangeKey,
                                 signer.publicKey);
}

// With local fingerprint A and identity B, a trusted signer's take by C keeps its fields, while
// one by A or B does so only in this install's own full state. An empty author is accepted before
// the comparisons, since it would equal the empty identity fingerprint of an install without an
// identity.
bool keepPerTakeFieldsForTake(const TakeProvenance& provenance) {
    if (!provenance.signerTrusted) {
        return false;
    }
    const QString& author = provenance.takeAuthorFingerprint;
    return provenance.ownFullState || author.isEmpty() ||
           (author != provenance.localFingerprint && author != provenance.identityFingerprint);
}

} // namespace orvel
