#pragma once

#include "models/bundles/bundle_author.h"
#include "models/bundles/manifest/bundle_records.h"

namespace orvel {

/// The readable part of an encrypted bundle: who sent it, for whom its key is wrapped, and the
/// sender's signature over the manifest.
struct BundleEnvelope {
    int version = 2;
    QString format = QStringLiteral("orvel-envelope");
    /// For a person who opens the file elsewhere; no reader acts on it.
    QString hint = QStringLiteral("Open in Orvel");
    BundleEnvelopeSender sender;
    BundleEncryption encryption;
    /// Base64 Ed25519 signature over the canonical form of the manifest.
    QString signature;

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` for a value of the wrong type.
    [[nodiscard]] static BundleEnvelope fromJson(const Json& json);

    bool operator==(const BundleEnvelope&) const = default;
};

[[nodiscard]] Json envelopeSenderToJson(const BundleEnvelopeSender& sender);
[[nodiscard]] BundleEnvelopeSender envelopeSenderFromJson(const Json& json);

} // namespace orvel
