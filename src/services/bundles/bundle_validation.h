#pragma once

#include "models/bundles/manifest/bundle_envelope.h"
#include "models/bundles/manifest/bundle_manifest.h"
#include "utils/zip/zip_reader.h"

// The checks that a received bundle passes before anything of it is written. Each throws
// `BundleException` with the message of the first rule that fails.

namespace orvel {

/// The entry count, each declared size and their total.
void validateArchiveBounds(const QList<ZipEntry>& entries);

/// The manifest's own rules. `fromEnvelope` for a manifest that was sealed in an envelope.
void validateManifest(const BundleManifest& manifest, bool fromEnvelope);

/// Every file entry is safe and expected, and every expected entry is there as a file, not as a
/// link.
void validateArchiveEntries(const QList<ZipEntry>& entries, const BundleManifest& manifest,
                            bool isEnvelope);

/// None when unsigned; otherwise whether the signature covers the manifest as it was read, keys
/// unknown here included.
[[nodiscard]] std::optional<bool> verifyManifestSignature(const BundleManifest& manifest,
                                                          const Json& decoded);

/// Whether the envelope's signature covers the decrypted manifest as it was read.
[[nodiscard]] bool verifyEnvelopeSignature(const BundleEnvelope& envelope, const Json& decoded);

} // namespace orvel
