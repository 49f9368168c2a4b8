#pragma once

#include "models/bundles/bundle_author.h"
#include "models/identity/device_identity.h"

#include <functional>
#include <optional>

// A fingerprint on imported work is only a claim. What proves an author is a public signing key
// whose signature over the bundle was `verified`. Keys are base64 texts.

namespace orvel {

/// The author of imported work to which nobody can be bound. Never a real fingerprint.
inline constexpr QStringView unattributedAuthorFingerprint = u"unattributed";

[[nodiscard]] bool isUnattributedAuthorFingerprint(QStringView fingerprint);

/// The English fingerprint; none for a text that holds no key.
[[nodiscard]] std::optional<QString> fingerprintOfPublicKey(const QString& publicKey);

/// The claim, if the key proves it.
[[nodiscard]] std::optional<QString>
bundleAuthorFingerprintToTeach(const QString& claim, bool verified, const QString& publicKey);

/// The proven claim, else the verified key's own fingerprint, else "unattributed".
[[nodiscard]] QString boundAuthorFingerprintToStamp(const QString& claim, bool verified,
                                                    const QString& publicKey);

/// What a bundle says about who made it.
struct BundleOrigin {
    std::optional<BundleAuthor> manifestAuthor;
    /// Only an encrypted bundle has one.
    std::optional<BundleEnvelopeSender> sender;
    bool verified = false;

    /// The key that the signature is checked against; empty when there is none.
    [[nodiscard]] QString signingKey() const;
};

/// The author to show. A signer whose claim is not proven is shown by key, without a name.
[[nodiscard]] std::optional<BundleAuthor> boundDisplayAuthor(const BundleOrigin& origin);

struct ImportSheetAuthor {
    BundleAuthor author;
    bool trusted = false;

    bool operator==(const ImportSheetAuthor&) const = default;
};

/// None when there is neither a name nor a fingerprint to show. Unverified is never trusted.
[[nodiscard]] std::optional<ImportSheetAuthor>
importSheetAuthor(const BundleOrigin& origin,
                  const std::function<bool(const BundleAuthor&)>& isTrusted);

/// Whether a full project state is this install's own: encrypted, verified and signed by its keys.
[[nodiscard]] bool ownFullStateSignerIsLocal(const BundleEnvelopeSender& signer,
                                             bool fullStateFromEncryptedBundle, bool verified,
                                             const std::optional<DeviceIdentity>& identity);

/// What decides whether an imported take is believed about its own author and times.
struct TakeProvenance {
    bool signerTrusted = false;
    QString takeAuthorFingerprint;
    /// Empty without an identity.
    QString identityFingerprint;
    QString localFingerprint;
    /// The bundle is a full project state that this install signed itself.
    bool ownFullState = false;
};

/// A trusted signer may bring takes by others, but none that claim to be this install's work.
[[nodiscard]] bool keepPerTakeFieldsForTake(const TakeProvenance& provenance);

} // namespace orvel
