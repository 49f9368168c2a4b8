/*
 * Writes a project's takes, comments, images and key terms into one archive, either open or sealed
 * under a data key that is wrapped for each recipient. A request is checked first, then planned:
 * the plan holds the manifest and a list of media with their sizes, counted against the limits
 * before anything is written. The writer then needs begin, writeMedia for each entry of the plan,
 * and complete, in that order. The manifest stands first in the archive but its checksums are
 * known last, so its room is reserved with placeholders of the final length and filled at the end.
 */
#include "services/bundles/bundle_export.h"

#include "models/bundles/manifest/bundle_paths.h"
#include "models/bundles/manifest/comment_twins.h"
#include "models/formats/export_names.h"
#include "models/key_terms/key_term_audio_path.h"
#include "services/bundles/bundle_limits.h"
#include "services/security/crypto_service.h"
#include "utils/base64.h"
#include "utils/crypto/aes_gcm.h"
#include "utils/crypto/crypto_exception.h"
#include "utils/crypto/secure_random.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/promise.h"
#include "utils/uuid.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvel {
namespace {

/// Stand in for the checksums and the signature until the media have passed: each has a fixed
/// length, so the manifest keeps its size.
const QString checksumPlaceholder(64, u'0');
// These 88 characters are the Base64 length of 64 bytes. A signature of another length would not
// fit the room reserved for it.
const QString signaturePlaceholder = QString(86, u'A') + "=="_L1;

QString levelNumber(SecurityLevel level) {
    return QString::number(static_cast<int>(level));
}

/// The file's length now, or nothing when there is no file.
std::optional<qint64> existingFileLength(const QString& path) {
    if (path.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo info(path);
    // A folder gives nothing, while an empty file gives 0 and is still sent.
    return info.isFile() ? std::optional(info.size()) : std::nullopt;
}

// Returns the plain length; the overhead counts only towards the limit.
qint64 lengthOrReject(qint64 length, const QString& name, qint64 overhead) {
    // The length is tested by itself first, so that adding the overhead to a huge value cannot
    // overflow.
    if (length < 0 || length > maxBundleEntryBytes || length + overhead > maxBundleEntryBytes) {
        throw BundleException("Archive entry too large: "_L1 + name);
    }
    return length;
}

void requireTotalWithin(qint64 totalBytes) {
    if (totalBytes > maxBundleTotalBytes) {
        throw BundleException(u"Bundle exceeds maximum allowed size"_s);
    }
}

/// The running totals of one archive.
class ArchiveBudget {
public:
    // Throws at the first limit that is broken. By then the refused entry may already be in the
    // names, the count and the total, so a budget that has thrown is not to be used again.
    void note(const QString& name, qint64 size) {
        if (!_names.contains(name)) {
            _names.insert(name);
        } else {
            throw BundleException("Duplicate archive file: "_L1 + name);
        }
        // The manifest counts as an entry, and so does the envelope of a sealed bundle, so the
        // room left for media is one or two less than the limit.
        if (++_entries > maxBundleEntries) {
            throw BundleException(u"Bundle has too many archive entries (%1)"_s.arg(_entries));
        }
        _totalBytes += size;
        if (size < 0) {
            throw BundleException("Invalid file size in archive: "_L1 + name);
        }
        if (size > maxBundleEntryBytes) {
            throw BundleException("Archive entry too large: "_L1 + name);
        }
        requireTotalWithin(_totalBytes);
    }

    [[nodiscard]] qint64 totalBytes() const { return _totalBytes; }

private:
    QSet<QString> _names;
    qint64 _entries = 0;
    qint64 _totalBytes = 0;
};

// Refuses the whole export. Term audio is tested with isSafeBundlePath before it gets here,
// because there a bad name only skips the file.
void requireSafeName(const QString& name) {
    if (!isSafeBundlePath(name)) {
        throw BundleException("Unsafe archive path detected: "_L1 + name);
    }
}

// A project whose first book code is `MAT` gives `mat_1700000000000`. One without codes falls back
// to its name, where each character other than a to z and 0 to 9 turns into an underscore: `My
// Bible 2` becomes `my_bible_2` before the time is added.
QString newBundleId(const Project& project, Timestamp now) {
    QString stem;
    if (!project.bookCodes.isEmpty()) {
        stem = project.bookCodes.first().toLower();
    } else {
        stem = project.name.toLower();
        for (QChar& c : stem) {
            if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) {
                c = u'_';
            }
        }
    }
    return stem + u'_' + QString::number(now.millisecondsSinceEpoch());
}

/// A take that came from elsewhere keeps its origin; a resource or sync bundle names its own.
std::optional<QString> sourceRecordingIdFor(const TranslationRecording& take, BundleType type) {
    // An empty origin counts as none, so it does not hide the one made below.
    if (take.sourceRecordingId && !take.sourceRecordingId->isEmpty()) {
        return take.sourceRecordingId;
    }
    const bool ownOrigin = type == BundleType::resources || type == BundleType::sync;
    // Author `ab12` and take `t7` give `ab12-t7`. A take without an author gets no origin, since
    // its id alone would not say whose it is.
    return ownOrigin && !take.authorFingerprint.isEmpty()
               ? std::optional(take.authorFingerprint + u'-' + take.id)
               : std::nullopt;
}

// The last verse is written for each marker, even for one that covers a single verse;
// incomingMarkers turns an end that is not past the start back into none.
QList<BundleVerseMarker> bundleMarkersFor(const TranslationRecording& take, bool resources) {
    QList<BundleVerseMarker> markers;
    for (const TranslationVerseMarker& marker : take.verseMarkers) {
        markers.append({.verseStart = marker.verseStart,
                        .verseEnd = marker.lastVerse(),
                        .positionMs = marker.positionMs,
                        .backTranslation = resources ? QString() : marker.backTranslation,
                        .transcription = marker.transcription});
    }
    return markers;
}

// A resources bundle sends its takes as affirmed, whatever their status here, and without the
// stamps of the back translation, whose text bundleMarkersFor leaves out as well. `fileSize` is
// the plain length, before any encryption. The checksum is a placeholder until writeMedia has read
// the file.
BundleRecording recordingFor(const TranslationRecording& take, BundleType type, qint64 fileSize) {
    const bool resources = type == BundleType::resources;
    return {
        .id = take.id,
        .pericopeId = take.pericopeId,
        .filename = BundleRecording::entryNameFor(take.id),
        .indexReference = take.indexReference,
        .durationMs = take.durationMs,
        .fileSizeBytes = fileSize,
        .checksum = checksumPlaceholder,
        .verseMarkers = bundleMarkersFor(take, resources),
        .workflowState =
            resources ? WorkflowState::affirmed : workflowStateFromCode(codeOf(take.status)),
        .purpose = codeOf(take.purpose),
        .label = take.label,
        .sourceRecordingId = sourceRecordingIdFor(take, type),
        .sourceExportedAt = take.sourceExportedAt,
        .sourceExportedBy = take.sourceExportedBy,
        .sourceExportedEditCount = take.sourceExportedEditCount,
        .verseMarkersUpdatedAt = take.verseMarkersUpdatedAt,
        .verseMarkersUpdatedBy = take.verseMarkersUpdatedBy,
        .verseMarkersEditCount = take.verseMarkersEditCount,
        .btUpdatedBy = resources ? QString() : take.btUpdatedBy,
        .btUpdatedAt = resources ? std::nullopt : take.btUpdatedAt,
        .btEditCount = resources ? 0 : take.btEditCount,
        .txUpdatedBy = take.txUpdatedBy,
        .txUpdatedAt = take.txUpdatedAt,
        .txEditCount = take.txEditCount,
        .authorFingerprint = take.authorFingerprint,
        .createdAt = take.createdAt,
        .statusChangedBy = take.statusChangedBy,
        .statusChangedAt = take.statusChangedAt,
        .statusEditCount = take.statusEditCount,
        .labelUpdatedAt = take.labelUpdatedAt,
        .labelUpdatedBy = take.labelUpdatedBy,
        .labelEditCount = take.labelEditCount,
        .referenceUpdatedBy = take.referenceUpdatedBy,
        .referenceUpdatedAt = take.referenceUpdatedAt,
        .referenceEditCount = take.referenceEditCount,
        .countsTowardProgress = take.countsTowardProgress,
        .stage = take.stage,
        .sourceFileChecksum = take.sourceFileChecksum,
        .termMarks = take.termMarks,
        .termDenials = take.termDenials,
        .termMarksUpdatedAt = take.termMarksUpdatedAt,
        .termMarksEditCount = take.termMarksEditCount,
    };
}

/// `id` is the one the comment travels under.
BundleComment commentFor(const RefineComment& comment, const QString& id,
                         const std::optional<DeviceIdentity>& identity, bool hasVoice,
                         QList<BundleCommentImage> images) {
    // The record holds only how often a reaction was chosen, not by whom, so the sender can sign
    // for itself alone: a count of 3 leaves as one fingerprint and is read as 1 at the other end.
    // Without an identity no reactions are sent.
    const QString ownFingerprint = identity ? identity->fingerprint : QString();
    OrderedMap<QString, QStringList> reactions;
    if (identity) {
        for (const auto& [reaction, count] : comment.reactions) {
            if (count > 0) {
                reactions.insert(reaction, {ownFingerprint});
            }
        }
    }
    // The sender's fingerprint is filled in only where a comment names no author and is not marked
    // as imported. An imported comment of unknown author stays unknown and is not passed off as
    // the sender's.
    return {.id = id,
            .recordingId = comment.recordingId,
            .filename = hasVoice ? std::optional(BundleComment::entryNameFor(id)) : std::nullopt,
            .authorFingerprint = !comment.authorFingerprint.isEmpty() || comment.authorIsImported
                                     ? comment.authorFingerprint
                                     : ownFingerprint,
            .authorName = comment.authorName,
            .authorIsImported = comment.authorIsImported,
            .audioReferenceMs = comment.audioReferenceMs,
            .audioReferenceEndMs = comment.audioReferenceEndMs,
            .text = comment.text,
            .textReference = comment.textReference,
            .textReferenceVerseLabel = comment.textReferenceVerseLabel,
            .audioReferenceVerseLabel = comment.audioReferenceVerseLabel,
            .audioDurationMs = comment.audioDurationMs,
            .reactions = reactions,
            .createdAt = comment.createdAt,
            .round = comment.round,
            .images = std::move(images)};
}

/// The entry that sends a media file, or nothing when the file is not there.
std::optional<ExportEntry> mediaEntry(ExportEntry::Kind kind, const QString& name,
                                      const QString& path, qint64 overhead) {
    // The length taken here is a promise: it goes into the counts and the entry's header, and
    // writeMedia stops if the file has another length by then. The name is judged only once a file
    // is there, so a missing file yields nothing and does not throw.
    const auto length = existingFileLength(path);
    if (!length) {
        return std::nullopt;
    }
    requireSafeName(name);
    lengthOrReject(*length, name, overhead);
    return ExportEntry{.kind = kind, .name = name, .sourcePath = path, .size = *length};
}

/// The recordings of a term's fields. A deleted term owns no files, so it sends none: its paths may
/// name anything, having come in with it.
void gatherKeyTermAudio(const ProjectKeyTerm& term, qint64 overhead, BundleManifest& manifest,
                        QList<ExportEntry>& media) {
    static const QRegularExpression fieldPattern(u"^[A-Za-z0-9_-]+$"_s);
    if (term.isDeleted()) {
        return;
    }
    // The two main fields come first, then the others, and the archive keeps this order.
    QList<std::pair<QString, QString>> fields = {{u"translation"_s, term.translation.audioPath},
                                                 {u"remark"_s, term.remark.audioPath}};
    for (const RetainedTermAudio& retained : term.retainedAudio) {
        // A retained field that repeats a main one would make the same entry name twice, which
        // ArchiveBudget refuses. The pattern keeps separators and dots out of a name that is built
        // from the field.
        if (retained.field != u"translation"_s && retained.field != u"remark"_s &&
            fieldPattern.match(retained.field).hasMatch()) {
            fields.append({retained.field, retained.path});
        }
    }
    for (const auto& [field, path] : fields) {
        // What came in with a term may make an unsafe name: such a file is skipped, not refused.
        const QString name = BundleKeyTermAudio::entryNameFor(term.id, field);
        if (!isSafeBundlePath(name)) {
            continue;
        }
        auto entry = mediaEntry(ExportEntry::Kind::keyTermAudio, name, path.trimmed(), overhead);
        if (!entry) {
            continue;
        }
        // Taken before the append, so it is the index that the new row is about to get: with two
        // rows present, the entry notes 2. writeMedia uses it to put the checksum in the right
        // row.
        entry->manifestRow = manifest.keyTermAudio.size();
        media.append(*entry);
        manifest.keyTermAudio.append(
            {.termId = term.id, .field = field, .filename = name, .checksum = checksumPlaceholder});
    }
}

Json keyTermsJson(const KeyTermMap& terms) {
    Json json = Json::object();
    for (const auto& [id, term] : terms) {
        json[jsonUtf8(id)] = term.toJson();
    }
    return json;
}

/// An image shared by several comments or references travels once.
void addImage(OrderedMap<QString, ExportEntry>& images, const ExportEntry& entry) {
    // The entry name comes from the image's id, so a second image with that id would be refused as
    // a duplicate by ArchiveBudget. The first one met is the one that is sent.
    if (!images.contains(entry.name)) {
        images.insert(entry.name, entry);
    }
}

// Only public keys go into the author. Without an identity the manifest names none, which
// checkExportRequest permits for an open bundle alone.
void describeBundle(const BundleExportRequest& request, const BundleExportOptions& options,
                    Timestamp now, BundleManifest& manifest) {
    manifest.bundleType = request.bundleType;
    manifest.id = options.id.value_or(newBundleId(request.project, now));
    manifest.createdAt = now.toUtc();
    manifest.project = BundleProject::fromProject(request.project);
    manifest.customPassages = request.customPassages;
    if (options.identity) {
        manifest.author =
            BundleAuthor{.displayName = options.identity->displayName,
                         .publicKey = encodeBase64(options.identity->publicSigningKey),
                         .fingerprint = options.identity->fingerprint,
                         .publicExchangeKey = encodeBase64(options.identity->publicExchangeKey)};
    }
}

// A take whose file is not listed or not there is left out of the manifest and of the media alike,
// so the manifest lists no take without its audio.
void gatherTakes(const BundleExportRequest& request, qint64 overhead, ExportPlan& plan) {
    for (const TranslationRecording& take : request.recordings) {
        const auto path = request.recordingFiles.find(take.id);
        if (path == request.recordingFiles.end()) {
            continue;
        }
        auto entry = mediaEntry(ExportEntry::Kind::take, BundleRecording::entryNameFor(take.id),
                                *path, overhead);
        if (!entry) {
            continue;
        }
        entry->manifestRow = plan.manifest.recordings.size();
        plan.manifest.recordings.append(recordingFor(take, request.bundleType, entry->size));
        plan.media.append(*entry);
    }
}

/// Voices come before images in the archive, and each image once, in the order first met.
void gatherCommentsAndImages(const BundleExportRequest& request, const BundleExportOptions& options,
                             qint64 overhead, ExportPlan& plan) {
    QList<ExportEntry> voices;
    OrderedMap<QString, ExportEntry> images;
    QList<std::pair<QString, QString>> idsAndTakes;
    for (const RefineComment& comment : request.comments) {
        idsAndTakes.append({comment.id, comment.recordingId});
    }
    // The ids are matched to the comments by position in the loop below, so there must be one for
    // each comment, in the same order.
    const QStringList ids = partedCommentIds(idsAndTakes);
    for (qsizetype index = 0; index < request.comments.size(); ++index) {
        const RefineComment& comment = request.comments[index];
        const QString& id = ids[index];
        // A comment whose voice file is gone still travels, but without a file name; a take in
        // that case is dropped whole. The path is read only after isAudio() has said that there is
        // one.
        const auto voice = comment.isAudio() ? mediaEntry(ExportEntry::Kind::commentAudio,
                                                          BundleComment::entryNameFor(id),
                                                          *comment.audioPath, overhead)
                                             : std::nullopt;
        if (voice) {
            voices.append(*voice);
        }
        QList<BundleCommentImage> commentImages;
        for (const ImageAsset& image : comment.images) {
            const auto entry =
                mediaEntry(ExportEntry::Kind::image, BundleCommentImage::entryNameFor(image.id),
                           image.path, overhead);
            // An image that is not there is left out of the comment's list too, so the manifest
            // does not name a file that the archive lacks.
            if (entry) {
                addImage(images, *entry);
                commentImages.append(
                    {.id = image.id, .filename = entry->name, .label = image.label});
            }
        }
        plan.manifest.comments.append(
            commentFor(comment, id, options.identity, voice.has_value(), commentImages));
    }
    for (const UserImageReference& reference : request.imageReferences) {
        const auto entry = mediaEntry(ExportEntry::Kind::image,
                                      BundleImageReference::entryNameFor(reference.image.id),
                                      reference.image.path, overhead);
        // Here the whole reference goes when its image is missing, since the image is all that it
        // brings.
        if (entry) {
            addImage(images, *entry);
            plan.manifest.imageReferences.append({.id = reference.image.id,
                                                  .referenceId = reference.referenceId,
                                                  .filename = entry->name,
                                                  .label = reference.image.label});
        }
    }
    // Neither voices nor images have a row noted in their entries, because writeMedia records no
    // checksum for them.
    plan.media.append(voices);
    for (const auto& [name, entry] : images) {
        plan.media.append(entry);
    }
}

void gatherProjectState(const BundleExportRequest& request, const BundleExportOptions& options,
                        qint64 overhead, ExportPlan& plan) {
    // Term audio is sent only along with the terms themselves, as part of the project or on their
    // own.
    if (!options.includeFullProjectState && !options.includeProjectKeyTerms) {
        return;
    }
    for (const auto& [id, term] : request.project.keyTerms) {
        gatherKeyTermAudio(term, overhead, plan.manifest, plan.media);
    }
    // The files were gathered from `request.project`, whose paths are the ones to open on this
    // device. The JSON below is written from this second project instead, for both options.
    const Project stored = projectWithStoredKeyTermAudio(request.project);
    if (options.includeFullProjectState) {
        plan.manifest.fullProjectState = stored.toJson();
    }
    if (options.includeProjectKeyTerms) {
        plan.manifest.projectKeyTerms = keyTermsJson(stored.keyTerms);
    }
}

// Extras carry their bytes in the entry and have no source path, so they are not read from disk
// and cannot change during the export.
QList<ExportEntry> extraEntries(const BundleExportOptions& options) {
    QList<ExportEntry> extras;
    for (const auto& [name, bytes] : options.extraArchiveFiles) {
        if (name != u"starter.json"_s) {
            throw BundleException("extraArchiveFiles only accepts starter.json (got "_L1 + name +
                                  u')');
        }
        extras.append(
            {.kind = ExportEntry::Kind::extra, .name = name, .size = bytes.size(), .bytes = bytes});
    }
    return extras;
}

/// Every entry is counted before a byte is written, so that a bundle over a limit leaves nothing
/// behind.
qint64 countedBytes(const ExportPlan& plan, bool sealed, qint64 overhead) {
    ArchiveBudget budget;
    // The size is final already, since the placeholders are as long as what replaces them. That
    // holds only while the JSON style here is the one that manifestBytes uses and the manifest
    // gains no field after this count.
    const qint64 manifestSize = toJsonBytes(plan.manifest.toJson(), JsonStyle::twoSpaces).size();
    if (sealed) {
        // Its length is counted once the data key is wrapped for the recipients.
        budget.note(u"envelope.json"_s, 0);
        budget.note(u"manifest.enc"_s, manifestSize + overhead);
    } else {
        budget.note(u"manifest.json"_s, manifestSize);
    }
    for (const ExportEntry& entry : plan.media) {
        // In a sealed bundle each media entry grows by the same overhead, whatever its size, so
        // many small files cost more than their lengths suggest.
        budget.note(entry.name, entry.size + overhead);
    }
    for (const ExportEntry& entry : plan.extras) {
        budget.note(entry.name, entry.size);
    }
    return budget.totalBytes();
}

// A sealed bundle ignores the label and the extension that the options ask for: it is named by its
// type and ends in `orvel`. Only an open one, such as a starter, can choose its own.
QString exportFileName(const BundleExportRequest& request, const BundleExportOptions& options,
                       Timestamp now) {
    const BundleType type = request.bundleType;
    const bool sealed = isEncrypted(request.securityLevel);
    const QString typeLabel =
        type == BundleType::backTranslation ? u"recording_text"_s : codeOf(type);
    const QString label = sealed ? typeLabel : options.fileTypeLabel.value_or(typeLabel);
    const QString extension = sealed ? u"orvel"_s : options.fileExtension;
    return buildOrvelExportName({label}, extension, now, request.project.name);
}

/// The digest of a media file's own bytes, as they are read.
struct MediaDigest {
    Hasher hasher;
    qint64 read = 0;

    // The digest and the count move together, so `read` is the length of exactly what the digest
    // covers and can be held against the planned size.
    void add(QByteArrayView chunk) {
        hasher.add(chunk);
        read += chunk.size();
    }
};

QString changedDuringExport(const ExportEntry& entry) {
    return "File changed during export: "_L1 + entry.name;
}

/// Streams a media file through encryption in one pass. The stored length was promised in the
/// entry's header, so a file that grows or shrinks meanwhile stops the export.
void writeSealedMedia(StoredZipWriter& zip, const SecretKey& dataKey, const ExportEntry& entry,
                      MediaDigest& digest) {
    // A fresh nonce for each entry: the media share one data key, and AES-GCM loses its protection
    // when a nonce is used twice under the same key.
    const QByteArray nonce = secureRandomBytes(gcmNonceBytes);
    AesGcmEncryptor encryptor(dataKey.bytes, nonce);
    // The entry is the nonce, then the encrypted bytes, then what finish() returns. Together they
    // must come to exactly this size, which the last test below enforces.
    const qint64 sealedSize = entry.size + encryptedEntryOverhead;
    const QString sizeChanged = "Encrypted entry size changed: "_L1 + entry.name;
    zip.addStream(entry.name, sealedSize, Timestamp::fromDateTime(QDateTime::currentDateTime()),
                  [&](const StoredZipWriter::Sink& sink) {
                      qint64 sealedWritten = 0;
                      // Counts before it writes, so that bytes beyond the promised size do not
                      // reach the archive.
                      const auto put = [&](QByteArrayView bytes) {
                          sealedWritten += bytes.size();
                          if (sealedWritten > sealedSize) {
                              throw BundleException(sizeChanged);
                          }
                          sink(bytes);
                      };
                      put(nonce);
                      readFileInChunks(entry.sourcePath, [&](QByteArrayView chunk) {
                          // A file that has grown is refused at the first chunk too many: with 100
                          // bytes planned and 64 read, another chunk of 64 would make 128. The
                          // chunk is then neither hashed nor encrypted.
                          if (digest.read + chunk.size() > entry.size) {
                              throw BundleException(changedDuringExport(entry));
                          }
                          digest.add(chunk);
                          put(encryptor.update(chunk));
                      });
                      // A file that has shrunk shows only here, once reading has ended, and before
                      // the encryption is closed.
                      if (digest.read != entry.size) {
                          throw BundleException(changedDuringExport(entry));
                      }
                      put(encryptor.finish());
                      if (sealedWritten != sealedSize) {
                          throw BundleException(sizeChanged);
                      }
                  });
}

} // namespace

// Throws at the first rule that is broken and returns quietly otherwise. It has to run before the
// plan is made: planExport does not repeat these rules, and the writer later uses the signing keys
// without testing for them.
void checkExportRequest(const BundleExportRequest& request, const BundleExportOptions& options) {
    const BundleType type = request.bundleType;
    const SecurityLevel level = request.securityLevel;
    if (alwaysEncrypted(type) && !isEncrypted(level)) {
        throw BundleException(
            u"%1 bundles must be encrypted (security level %2 is insufficient)"_s.arg(
                codeOf(type), levelNumber(level)));
    }
    if (neverEncrypted(type) && isEncrypted(level)) {
        throw BundleException(u"%1 bundles cannot be encrypted"_s.arg(codeOf(type)));
    }
    // Both signs are needed: the extension without the file, or the file without the extension,
    // does not lift the rules on project data below.
    const bool starter = options.fileExtension == u"orvel-starter"_s &&
                         options.extraArchiveFiles.contains(u"starter.json"_s);
    // Project state and key terms leave either encrypted or in a starter. When both options are
    // set, the message names the project state.
    if ((options.includeFullProjectState || options.includeProjectKeyTerms) &&
        !isEncrypted(level) && !starter) {
        throw BundleException(
            u"%1 requires an encrypted bundle (security level %2 would expose project data)"_s.arg(
                options.includeFullProjectState ? u"includeFullProjectState"_s
                                                : u"includeProjectKeyTerms"_s,
                levelNumber(level)));
    }
    // Being encrypted is not enough for key terms: the type itself must be one that is always
    // encrypted, unless this is a starter.
    if (options.includeProjectKeyTerms && !alwaysEncrypted(type) && !starter) {
        throw BundleException(
            u"includeProjectKeyTerms is only valid for sync bundles (got %1)"_s.arg(codeOf(type)));
    }
    if (isSigned(level) && !options.signingKeyPair) {
        throw BundleException(
            u"Signing keypair required for security level %1"_s.arg(levelNumber(level)));
    }
    if (isEncrypted(level)) {
        if (!options.exchangeKeyPair) {
            throw BundleException(u"Exchange keypair required for encryption"_s);
        }
        if (!options.recipientMembers || options.recipientMembers->isEmpty()) {
            throw BundleException(u"At least one recipient required for encryption"_s);
        }
        // The sealed branch of complete() writes no extras, so they would be counted and then
        // silently left out of the archive.
        if (!options.extraArchiveFiles.isEmpty()) {
            throw BundleException(u"extraArchiveFiles is only valid on an open bundle"_s);
        }
        if (!options.identity) {
            throw BundleException(u"Failed to export bundle"_s);
        }
    }
}

// Reads file lengths but writes nothing. The steps build on each other: the totals need the
// gathered media, and the count needs the finished manifest with its signature placeholder.
ExportPlan planExport(const BundleExportRequest& request, const BundleExportOptions& options,
                      Timestamp now, const QString& temporaryFolder) {
    const bool sealed = isEncrypted(request.securityLevel);
    const qint64 overhead = sealed ? encryptedEntryOverhead : 0;
    ExportPlan plan{.level = request.securityLevel};
    describeBundle(request, options, now, plan.manifest);
    gatherTakes(request, overhead, plan);
    gatherCommentsAndImages(request, options, overhead, plan);
    gatherProjectState(request, options, overhead, plan);
    for (const ExportEntry& entry : std::as_const(plan.media)) {
        // Plain sizes, without the overhead of encryption. The larger figure that is held against
        // the limits is `countedBytes`.
        plan.manifest.totalSizeBytes += entry.size;
    }
    plan.manifest.fileCount = plan.media.size();
    plan.extras = extraEntries(options);
    // In a sealed bundle the signature goes into the envelope instead. In an open one this
    // placeholder is also what tells complete() to sign, so an unsigned level must leave it unset.
    if (isSigned(request.securityLevel) && !sealed) {
        plan.manifest.signature = signaturePlaceholder;
    }
    plan.countedBytes = countedBytes(plan, sealed, overhead);
    plan.fileName = exportFileName(request, options, now);
    // A folder with an id of its own, so that abort() can delete it whole without touching another
    // export. It is only named here; begin() creates it.
    plan.stagingFolder = QDir(temporaryFolder).filePath("export_"_L1 + newUuid());
    return plan;
}

namespace {

/// The data key wrapped for one member, or none when its exchange key is missing, malformed, or
/// of a kind from which no shared secret may be made.
std::optional<QString> wrapFor(const BundleRecipient& member, const SecretKey& dataKey,
                               const ExchangeKeyPair& exchangeKeyPair) {
    const auto key = decodeBase64(member.publicExchangeKey);
    if (member.fingerprint.isEmpty() || !key || key->size() != 32) {
        return std::nullopt;
    }
    // Only a CryptoException means that this member cannot be served. Any other failure goes on to
    // the caller and ends the export.
    try {
        return CryptoService::wrapDek(dataKey, CryptoService::exchangePublicKeyFromBytes(*key),
                                      exchangeKeyPair);
    } catch (const CryptoException&) {
        return std::nullopt;
    }
}

} // namespace

// Of three members with one unusable key, the result holds two wrapped keys and the third is left
// out without a word, unless `requireAllRecipients` is set, which makes it an error. The envelope
// comes back unsigned; the writer signs it in complete().
BundleEncryption wrapForRecipients(const SecretKey& dataKey,
                                   const QList<BundleRecipient>& recipients,
                                   const ExchangeKeyPair& exchangeKeyPair,
                                   bool requireAllRecipients) {
    BundleEncryption encryption;
    QStringList unwrapped;
    for (const BundleRecipient& member : recipients) {
        if (auto wrapped = wrapFor(member, dataKey, exchangeKeyPair)) {
            encryption.recipientKeys.append(
                {.fingerprint = member.fingerprint, .encryptedKey = std::move(*wrapped)});
        } else {
            // The message names a member by display name, else by fingerprint, so that the user
            // can tell whose key is at fault.
            unwrapped.append(!member.displayName.isEmpty()   ? member.displayName
                             : !member.fingerprint.isEmpty() ? member.fingerprint
                                                             : u"unknown"_s);
        }
    }
    if (!unwrapped.isEmpty() && (requireAllRecipients || encryption.recipientKeys.isEmpty())) {
        throw BundleException("Cannot wrap for: "_L1 + unwrapped.join(", "_L1));
    }
    // Reached only with an empty list of recipients: if there were members and none could be
    // wrapped, the test above has thrown.
    if (encryption.recipientKeys.isEmpty()) {
        throw BundleException(u"At least one recipient required for encryption"_s);
    }
    return encryption;
}

// Touches no file. The plan is the writer's own copy, because writeMedia and complete put the
// checksums and the signature into its manifest.
BundleArchiveWriter::BundleArchiveWriter(ExportPlan plan, Keys keys,
                                         std::shared_ptr<std::atomic<bool>> stopped)
    : _plan(std::move(plan)), _keys(std::move(keys)), _stopped(std::move(stopped)) {}

// A writer dropped before complete() has ended, as when an exception passes through its owner,
// takes its staging folder with it.
BundleArchiveWriter::~BundleArchiveWriter() {
    if (!_done) {
        abort();
    }
}

QString BundleArchiveWriter::path() const {
    return QDir(_plan.stagingFolder).filePath(_plan.fileName);
}

// The archive grows under this name and gets its final one only when it is whole, so a file at
// path() is a finished bundle.
QString BundleArchiveWriter::partialPath() const {
    return path() + ".tmp"_L1;
}

// Built anew at each call: begin() measures it with the placeholders and complete() writes it with
// the real values. Both must have the same length, or the manifest would not fit its reserved
// room.
QByteArray BundleArchiveWriter::manifestBytes() const {
    return toJsonBytes(_plan.manifest.toJson(), JsonStyle::twoSpaces);
}

QByteArray BundleArchiveWriter::envelopeBytes() const {
    return toJsonBytes(_keys.envelope->toJson(), JsonStyle::twoSpaces);
}

void BundleArchiveWriter::begin() {
    // The data key decides whether the bundle is sealed, here and in the methods below. Whoever
    // sets it must set the envelope and the signing keys too, as they are used without a test.
    if (_keys.dataKey) {
        // The importer counts the envelope too, so the bundle must leave room for it.
        _keys.envelope->signature = signaturePlaceholder;
        requireTotalWithin(_plan.countedBytes + envelopeBytes().size());
    }
    // Created only after the total has passed, so a bundle that is too large leaves no folder
    // behind.
    ensureFolder(_plan.stagingFolder);
    _zip = StoredZipWriter::open(partialPath());
    // The callback holds its own share of the flag and not the writer itself. Once another thread
    // sets the flag, the next checkpoint throws Cancelled and the export unwinds.
    _zip->setCheckpoint([stopped = _stopped] {
        if (stopped->load()) {
            throw Cancelled();
        }
    });
    if (_keys.dataKey) {
        // Reserved before any media, so that a reader meets the envelope and the manifest first.
        // The sizes must be exact, as the media are written straight after them.
        _first = _zip->reserve(u"envelope.json"_s, envelopeBytes().size());
        _second = _zip->reserve(u"manifest.enc"_s, manifestBytes().size() + encryptedEntryOverhead);
    } else {
        _first = _zip->reserve(u"manifest.json"_s, manifestBytes().size());
    }
}

// Writes one entry, once begin() has run. Each index is to be passed once, before complete(),
// since its checksum goes into the manifest as the file streams by and no second read is made.
void BundleArchiveWriter::writeMedia(qsizetype index) {
    const ExportEntry& entry = _plan.media.at(index);
    MediaDigest digest;
    try {
        if (_keys.dataKey) {
            writeSealedMedia(*_zip, *_keys.dataKey, entry, digest);
        } else {
            // An early test for the open bundle, before an entry is begun. A change while the file
            // is being copied is caught by the count after the copy.
            if (QFileInfo(entry.sourcePath).size() != entry.size) {
                throw BundleException(changedDuringExport(entry));
            }
            _zip->addFile(entry.name, entry.sourcePath,
                          [&digest](QByteArrayView chunk) { digest.add(chunk); });
        }
    } catch (const FileError&) {
        // A file that has vanished is reported as changed. If it is still there, the failure lies
        // elsewhere, perhaps in writing the archive, and goes on unaltered.
        if (!QFileInfo(entry.sourcePath).isFile()) {
            throw BundleException(changedDuringExport(entry));
        }
        throw;
    }
    if (digest.read != entry.size) {
        throw BundleException(changedDuringExport(entry));
    }
    const QString checksum = digest.hasher.hexDigest();
    // Only takes and term audio have a checksum in the manifest. For voices, comment images and
    // image references the digest serves just to prove the length.
    if (entry.kind == ExportEntry::Kind::take) {
        _plan.manifest.recordings[entry.manifestRow].checksum = checksum;
    } else if (entry.kind == ExportEntry::Kind::keyTermAudio) {
        _plan.manifest.keyTermAudio[entry.manifestRow].checksum = checksum;
    }
}

// Must follow the last writeMedia: the signature is made over the manifest as it stands now, and a
// checksum still missing would be signed as a row of zeros.
void BundleArchiveWriter::complete() {
    if (_keys.dataKey) {
        // The sender signs the manifest inside; the manifest itself stays unsigned.
        _keys.envelope->signature =
            CryptoService::sign(_plan.manifest.toCanonicalJson(), *_keys.signing);
        // Encrypted only now that the checksums are in. The nonce goes in front of the encrypted
        // bytes, as in the media entries, and both together fill the room that begin() reserved.
        const EncryptedData sealed = CryptoService::encrypt(manifestBytes(), *_keys.dataKey);
        _zip->fill(_first, envelopeBytes());
        _zip->fill(_second, sealed.iv + sealed.ciphertext);
    } else {
        if (_plan.manifest.signature) {
            _plan.manifest.signature =
                CryptoService::sign(_plan.manifest.toCanonicalJson(), *_keys.signing);
        }
        _zip->fill(_first, manifestBytes());
        for (const ExportEntry& extra : std::as_const(_plan.extras)) {
            _zip->addBytes(extra.name, extra.bytes);
        }
    }
    _zip->finish();
    // Comes after the archive is closed, and `_done` is set last: if closing or renaming fails,
    // the destructor still clears the staging folder.
    renameDurably(partialPath(), path());
    _done = true;
}

// The archive is given up before its folder is deleted, because Windows does not delete a file
// that is held open. There is no archive yet if begin() did not get that far. The finished bundle
// lies in the same folder, so a call after complete() would delete it too.
void BundleArchiveWriter::abort() {
    if (_zip) {
        _zip->abort();
    }
    deleteTreeQuietly(_plan.stagingFolder);
    _done = true;
}

} // namespace orvel
