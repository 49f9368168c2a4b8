/*
 * Checks a received bundle in stages and throws `BundleException` at the first broken rule. The
 * bounds check needs only the archive's entry list, the manifest check only the parsed manifest,
 * and the entry check compares the two in both directions. The entry check takes the manifest's
 * filenames as they are, so the manifest must have passed its own check first. The two signature
 * checks report a result where the others throw, and share a helper that turns standard exceptions
 * into false. Nothing is kept between calls.
 */
#include "services/bundles/bundle_validation.h"

#include "models/bundles/manifest/bundle_paths.h"
#include "models/bundles/manifest/canonical_json.h"
#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_limits.h"
#include "services/security/crypto_service.h"
#include "utils/base64.h"
#include "utils/literals.h"
#include "utils/stored_path.h"

#include <QSet>

namespace orvel {
namespace {

void fail(const QString& message) {
    throw BundleException(message);
}

// The callers pass the folder with its slash, so "audio/a.wav" is under "audio/" and
// "audio2/a.wav" is not. The prefix says nothing about the rest of the name, hence the path check
// too.
bool isUnder(const QString& name, QStringView folder) {
    return isSafeBundlePath(name) && name.startsWith(folder);
}

/// The ids become file stems and entry names when the bundle is applied and passed on.
void requireSafeId(const QString& entryName, QStringView what, const QString& id) {
    if (!isSafeBundlePath(entryName)) {
        fail(u"Invalid bundle: unsafe %1 ID %2"_s.arg(what, id));
    }
}

/// An id that names a record's entry: there, once, and safe as a path.
void requireNewSafeId(QSet<QString>& seen, const QString& entryName, QStringView what,
                      const QString& id) {
    // Tested before the set and the path, so that an empty id gets its own message and not that of
    // a duplicate or unsafe one.
    if (id.isEmpty()) {
        fail(u"Invalid bundle: %1 with empty ID"_s.arg(what));
    }
    if (seen.contains(id)) {
        fail(u"Invalid bundle: duplicate %1 ID %2"_s.arg(what, id));
    }
    // The set belongs to the caller and covers one kind of record, so a recording and a comment
    // may share an id.
    seen.insert(id);
    requireSafeId(entryName, what, id);
}

bool isReserved(const QString& name) {
    return name == u"manifest.json"_s || name == u"envelope.json"_s || name == u"manifest.enc"_s ||
           name == u"starter.json"_s;
}

// The slash belongs to the suffix: "a/manifest.json" matches and "old_manifest.json" does not.
bool isManifestName(const QString& name) {
    return name == u"manifest.json"_s || name.endsWith(u"/manifest.json"_s);
}

bool verifyCanonical(const Json& json, const QString& signature, const QString& publicKey) {
    try {
        const auto key = decodeBase64(publicKey);
        // The signature is checked over a fresh canonical form of the parsed JSON, so the spacing
        // of the received text does not matter. A key that does not decode gives false before
        // anything is verified.
        return key && CryptoService::verify(canonicalJsonBytes(json), signature,
                                            CryptoService::publicKeyFromBytes(*key));
    } catch (const std::exception&) {
        // A malformed key or signature counts as a failed verification. The caller cannot tell it
        // from a signature that does not match.
        return false;
    }
}

} // namespace

// Works from the sizes the entries declare and unpacks nothing. The count takes in folders too,
// while the size rules pass over whatever is not flagged as a file.
void validateArchiveBounds(const QList<ZipEntry>& entries) {
    if (entries.size() > maxBundleEntries) {
        fail(u"Bundle has too many archive entries (%1)"_s.arg(entries.size()));
    }
    qint64 total = 0;
    for (const ZipEntry& entry : entries) {
        if (!entry.isFile) {
            continue;
        }
        // Must come before the sum: a negative size would lower the total and make room for later
        // entries above the limit.
        if (entry.size < 0) {
            fail("Invalid file size in archive: "_L1 + entry.name);
        }
        if (entry.size > maxBundleEntryBytes) {
            fail("Archive entry too large: "_L1 + entry.name);
        }
        total += entry.size;
        // Compared after each addition, and each size is already within the entry limit, so the
        // sum passes the total limit by at most one entry before the loop ends.
        if (total > maxBundleTotalBytes) {
            fail(u"Bundle exceeds maximum allowed size"_s);
        }
    }
}

namespace {

/// A manifest read in the clear must say how it was sealed and signed; one from inside an envelope
/// has its keys outside.
void validateReadableManifest(const BundleManifest& manifest) {
    const BundleType type = manifest.bundleType;
    // An "encryption" block in a readable manifest proves nothing: a sealed bundle has none.
    if (alwaysEncrypted(type)) {
        fail(u"Invalid bundle: sync must be encrypted"_s);
    }
    // A type that is neither always nor never encrypted passes this test and the one above, with
    // or without an encryption block.
    if (neverEncrypted(type) && manifest.encryption) {
        fail(u"Invalid bundle: %1 cannot be encrypted"_s.arg(codeOf(type)));
    }
    // Only the presence of the author's key and fingerprint is checked here. Whether the signature
    // matches is found by `verifyManifestSignature`, which needs that key.
    if (manifest.isSigned() && (!manifest.author || manifest.author->publicKey.isEmpty() ||
                                manifest.author->fingerprint.isEmpty())) {
        fail(u"Invalid signed bundle: missing author identity metadata"_s);
    }
    if (manifest.encryption) {
        if (manifest.encryption->recipientKeys.isEmpty()) {
            fail(u"Invalid encrypted bundle: missing recipient keys"_s);
        }
        if (manifest.encryption->algorithm != bundleEncryptionAlgorithm) {
            fail("Unsupported encryption algorithm: "_L1 + manifest.encryption->algorithm);
        }
        // The author is tested again because an unsigned manifest gets this far without one.
        if (!manifest.author || manifest.author->publicExchangeKey.isEmpty()) {
            fail(u"Invalid encrypted bundle: missing sender exchange key"_s);
        }
    }
}

void validateRecordings(const BundleManifest& manifest) {
    QSet<QString> takeIds;
    for (const BundleRecording& take : manifest.recordings) {
        requireNewSafeId(takeIds, BundleRecording::entryNameFor(take.id), u"recording", take.id);
        // The filename is a field of its own, so a good id above proves nothing about it.
        if (!isUnder(take.filename, u"audio/")) {
            fail("Invalid recording filename: "_L1 + take.filename);
        }
    }
}

void validateComments(const BundleManifest& manifest) {
    QSet<QString> commentIds;
    for (const BundleComment& comment : manifest.comments) {
        requireNewSafeId(commentIds, BundleComment::entryNameFor(comment.id), u"comment",
                         comment.id);
        // Only presence is required: the recording is not looked up among those of the manifest.
        if (comment.recordingId.isEmpty()) {
            fail(u"Invalid bundle: comment %1 missing recordingId"_s.arg(comment.id));
        }
        // The filename is optional, and a comment without one adds no expected file later.
        if (comment.filename && !isUnder(*comment.filename, u"comments/")) {
            fail("Invalid comment filename: "_L1 + *comment.filename);
        }
        for (const BundleCommentImage& image : comment.images) {
            // No set is kept for images, so an image id may recur, within a comment or across
            // comments, where a comment id may not.
            requireSafeId(BundleCommentImage::entryNameFor(image.id), u"image", image.id);
            if (!isUnder(image.filename, u"comment_images/")) {
                fail("Invalid comment image filename: "_L1 + image.filename);
            }
        }
    }
}

void validateImageReferences(const BundleManifest& manifest) {
    for (const BundleImageReference& reference : manifest.imageReferences) {
        requireSafeId(BundleImageReference::entryNameFor(reference.id), u"image", reference.id);
        if (!isUnder(reference.filename, u"image_references/")) {
            fail("Invalid image reference filename: "_L1 + reference.filename);
        }
    }
}

/// A named field has one recording per term; other fields are kept as they came.
void validateKeyTermAudio(const BundleManifest& manifest) {
    // The key is the pair, so one term may have audio for two different named fields, but not two
    // for the same field.
    QSet<std::pair<QString, QString>> namedFields;
    for (const BundleKeyTermAudio& audio : manifest.keyTermAudio) {
        if (audio.termId.isEmpty()) {
            fail(u"Invalid bundle: key term audio with empty id"_s);
        }
        if (keyTermAudioFieldFromCode(audio.field)) {
            if (namedFields.contains({audio.termId, audio.field})) {
                fail(u"Invalid bundle: duplicate key term audio for %1 (%2)"_s.arg(audio.termId,
                                                                                   audio.field));
            }
            namedFields.insert({audio.termId, audio.field});
        }
        if (!isUnder(audio.filename, u"key_terms/")) {
            fail("Invalid key term audio filename: "_L1 + audio.filename);
        }
    }
}

} // namespace

void validateManifest(const BundleManifest& manifest, bool fromEnvelope) {
    if (manifest.id.isEmpty()) {
        fail(u"Invalid bundle: missing manifest ID"_s);
    }
    if (manifest.project.id.isEmpty()) {
        fail(u"Invalid bundle: missing project ID"_s);
    }
    // A recovery package names the project's bundle and its restored folder by this id.
    if (!isSafeFileName(manifest.project.id)) {
        fail("Invalid bundle: unsafe project ID "_L1 + manifest.project.id);
    }
    // Only the rules on sealing and signing depend on where the manifest came from. The checks
    // after this apply to both kinds.
    if (!fromEnvelope) {
        validateReadableManifest(manifest);
    }
    validateRecordings(manifest);
    validateComments(manifest);
    validateImageReferences(manifest);
    validateKeyTermAudio(manifest);
}

// Collects every file that the container and the manifest call for, then fails on an entry outside
// that list and on a listed file without an entry.
void validateArchiveEntries(const QList<ZipEntry>& entries, const BundleManifest& manifest,
                            bool isEnvelope) {
    // In a sealed bundle the manifest given here is the decrypted one, so a "manifest.json" lying
    // in the clear beside the envelope is refused as unexpected.
    QStringList expected = isEnvelope ? QStringList{u"envelope.json"_s, u"manifest.enc"_s}
                                      : QStringList{u"manifest.json"_s};
    for (const BundleRecording& take : manifest.recordings) {
        expected.append(take.filename);
    }
    for (const BundleComment& comment : manifest.comments) {
        if (comment.filename) {
            expected.append(*comment.filename);
        }
    }
    for (const BundleComment& comment : manifest.comments) {
        for (const BundleCommentImage& image : comment.images) {
            expected.append(image.filename);
        }
    }
    for (const BundleImageReference& reference : manifest.imageReferences) {
        expected.append(reference.filename);
    }
    for (const BundleKeyTermAudio& audio : manifest.keyTermAudio) {
        expected.append(audio.filename);
    }
    // The set serves the lookups and the list the final loop, which thus reports the first missing
    // file in a fixed order. Two records that name the same file are both met by one entry.
    const QSet<QString> expectedSet(expected.begin(), expected.end());

    QSet<QString> seen;
    for (const ZipEntry& entry : entries) {
        // A link is passed over: unpacked, it would be a file holding the path that it names.
        if (!entry.isRegularFile()) {
            // The link's name is not added to `seen`, so a link standing in for an expected file
            // ends as a missing file below.
            continue;
        }
        const QString& name = entry.name;
        if (!isReserved(name) && !name.endsWith(u"/manifest.json"_s) && !isSafeBundlePath(name)) {
            fail("Unsafe archive path detected: "_L1 + name);
        }
        // A manifest inside a folder counts as the one at the root: "project/manifest.json" meets
        // the expected "manifest.json".
        if (!isEnvelope && isManifestName(name)) {
            seen.insert(u"manifest.json"_s);
            continue;
        }
        // Accepted in both kinds of bundle and required in neither.
        if (name == u"starter.json"_s) {
            continue;
        }
        if (!expectedSet.contains(name)) {
            fail("Unexpected file in bundle: "_L1 + name);
        }
        seen.insert(name);
    }
    for (const QString& name : std::as_const(expected)) {
        if (!seen.contains(name)) {
            fail("Expected file missing from bundle: "_L1 + name);
        }
    }
}

std::optional<bool> verifyManifestSignature(const BundleManifest& manifest, const Json& decoded) {
    // A signature without an author also gives none, as there is no key to check it with. A
    // manifest read in the clear has by then failed `validateReadableManifest` for that.
    if (!manifest.isSigned() || !manifest.author) {
        return std::nullopt;
    }
    Json unsigned_ = decoded;
    // The signature cannot cover itself, so it is taken out of a copy. Everything else stays, and
    // a changed or added field makes the check fail.
    unsigned_.erase("signature");
    return verifyCanonical(unsigned_, *manifest.signature, manifest.author->publicKey);
}

bool verifyEnvelopeSignature(const BundleEnvelope& envelope, const Json& decoded) {
    // An envelope without a signature or sender key is a failure, where an unsigned manifest gives
    // none.
    if (envelope.signature.isEmpty() || envelope.sender.publicKey.isEmpty()) {
        return false;
    }
    // The manifest goes in whole, because this signature is kept in the envelope and not in the
    // JSON it covers.
    return verifyCanonical(decoded, envelope.signature, envelope.sender.publicKey);
}

} // namespace orvel
