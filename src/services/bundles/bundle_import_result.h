#pragma once

#include "models/bundles/manifest/bundle_envelope.h"
#include "models/bundles/manifest/bundle_manifest.h"

namespace orvel {

/// What reading a bundle gave: its manifest, where its media were extracted, and how far it could
/// be checked. A probe of an encrypted bundle has `envelope` set, `decrypted` false, a placeholder
/// manifest naming the sender, and nothing extracted.
struct BundleImportResult {
    BundleManifest manifest;
    /// Take id to file.
    OrderedMap<QString, QString> audioFiles;
    /// Comment id to file.
    OrderedMap<QString, QString> commentFiles;
    /// Entry name to file.
    OrderedMap<QString, QString> commentImageFiles;
    OrderedMap<QString, QString> imageReferenceFiles;
    OrderedMap<QString, QString> keyTermFiles;
    /// None when there was no signature to check.
    std::optional<bool> signatureValid;
    /// None for a bundle that was never encrypted.
    std::optional<bool> decrypted;
    std::optional<BundleEnvelope> envelope;

    [[nodiscard]] bool isProbe() const { return envelope && decrypted == false; }
    /// Every file that the import wrote.
    [[nodiscard]] QStringList extractedFiles() const;
};

} // namespace orvel
