#include "services/sharing/bundle_export.h"

#include "models/bundles/manifest/bundle_paths.h"
#include "models/formats/export_names.h"
#include "models/key_terms/key_term_audio_path.h"
#include "services/security/crypto_service.h"
#include "services/sharing/bundle_limits.h"
#include "utils/base64.h"
#include "utils/crypto/aes_gcm.h"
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
    return info.isFile() ? std::optional(info.size()) : std::nullopt;
}

qint64 lengthOrReject(qint64 length, const QString& name, qint64 overhead) {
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
    void note(const QString& name, qint64 size) {
        if (!_names.contains(name)) {
            _names.insert(name);
        } else {
            throw BundleException("Duplicate archive file: "_L1 + name);
        }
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

void requireSafeName(const QString& name) {
    if (!isSafeBundlePath(name)) {
        throw BundleException("Unsafe archive path detected: "_L1 + name);
    }
}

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

BundleRecording recordingFor(const TranslationRecording& take, BundleType type, qint64 fileSize) {
    const bool resources = type == BundleType::resources;
    std::optional<QString> sourceId = take.sourceRecordingId;
    if (!sourceId || sourceId->isEmpty()) {
        sourceId = (resources || type == BundleType::sync) && !take.authorFingerprint.isEmpty()
                       ? std::optional(take.authorFingerprint + u'-' + take.id)
                       : std::nullopt;
    }
    QList<BundleVerseMarker> markers;
    for (const TranslationVerseMarker& marker : take.verseMarkers) {
        markers.append({.verseStart = marker.verseStart,
                        .verseEnd = marker.lastVerse(),
                        .positionMs = marker.positionMs,
                        .backTranslation = resources ? QString() : marker.backTranslation,
                        .transcription = marker.transcription});
    }
    return {
        .id = take.id,
        .pericopeId = take.pericopeId,
        .filename = BundleRecording::entryNameFor(take.id),
        .indexReference = take.indexReference,
        .durationMs = take.durationMs,
        .fileSizeBytes = fileSize,
        .checksum = checksumPlaceholder,
        .verseMarkers = markers,
        .workflowState =
            resources ? WorkflowState::affirmed : workflowStateFromCode(codeOf(take.status)),
        .purpose = codeOf(take.purpose),
        .label = take.label,
        .sourceRecordingId = sourceId,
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

BundleComment commentFor(const RefineComment& comment,
                         const std::optional<DeviceIdentity>& identity, bool hasVoice,
                         QList<BundleCommentImage> images) {
    const QString ownFingerprint = identity ? identity->fingerprint : QString();
    OrderedMap<QString, QStringList> reactions;
    if (identity) {
        for (const auto& [reaction, count] : comment.reactions) {
            if (count > 0) {
                reactions.insert(reaction, {ownFingerprint});
            }
        }
    }
    return {.id = comment.id,
            .recordingId = comment.recordingId,
            .filename =
                hasVoice ? std::optional(BundleComment::entryNameFor(comment.id)) : std::nullopt,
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

/// The recordings of a term's fields. A deleted term owns no files, so it sends none: its paths may
/// name anything, having come in with it.
void gatherKeyTermAudio(const ProjectKeyTerm& term, qint64 overhead, BundleManifest& manifest,
                        QList<ExportEntry>& media) {
    static const QRegularExpression fieldPattern(u"^[A-Za-z0-9_-]+$"_s);
    if (term.isDeleted()) {
        return;
    }
    QList<std::pair<QString, QString>> fields = {{u"translation"_s, term.translation.audioPath},
                                                 {u"remark"_s, term.remark.audioPath}};
    for (const RetainedTermAudio& retained : term.retainedAudio) {
        if (retained.field != u"translation"_s && retained.field != u"remark"_s &&
            fieldPattern.match(retained.field).hasMatch()) {
            fields.append({retained.field, retained.path});
        }
    }
    for (const auto& [field, path] : fields) {
        const auto length = existingFileLength(path.trimmed());
        const QString name = BundleKeyTermAudio::entryNameFor(term.id, field);
        if (!length || !isSafeBundlePath(name)) {
            continue;
        }
        lengthOrReject(*length, name, overhead);
        media.append({.kind = ExportEntry::Kind::keyTermAudio,
                      .name = name,
                      .sourcePath = path.trimmed(),
                      .size = *length,
                      .manifestRow = manifest.keyTermAudio.size()});
        manifest.keyTermAudio.append(
            {.termId = term.id, .field = field, .filename = name, .checksum = checksumPlaceholder});
    }
}

Json keyTermsJson(const KeyTermMap& terms) {
    Json json = Json::object();
    for (const auto& [id, term] : terms) {
        json[id.toStdString()] = term.toJson();
    }
    return json;
}

} // namespace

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
    const bool starter = options.fileExtension == u"orvel-starter"_s &&
                         options.extraArchiveFiles.contains(u"starter.json"_s);
    if ((options.includeFullProjectState || options.includeProjectKeyTerms) &&
        !isEncrypted(level) && !starter) {
        throw BundleException(
            u"%1 requires an encrypted bundle (security level %2 would expose project data)"_s.arg(
                options.includeFullProjectState ? u"includeFullProjectState"_s
                                                : u"includeProjectKeyTerms"_s,
                levelNumber(level)));
    }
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
        if (!options.extraArchiveFiles.isEmpty()) {
            throw BundleException(u"extraArchiveFiles is only valid on an open bundle"_s);
        }
        if (!options.identity) {
            throw BundleException(u"Failed to export bundle"_s);
        }
    }
}

ExportPlan planExport(const BundleExportRequest& request, const BundleExportOptions& options,
                      Timestamp now, const QString& temporaryFolder) {
    const BundleType type = request.bundleType;
    const bool sealed = isEncrypted(request.securityLevel);
    const qint64 overhead = sealed ? encryptedEntryOverhead : 0;
    ExportPlan plan{.level = request.securityLevel};
    BundleManifest& manifest = plan.manifest;
    manifest.bundleType = type;
    manifest.id = options.id.value_or(newBundleId(request.project, now));
    manifest.createdAt = now.toUtc();
    manifest.project = BundleProject::fromProject(request.project);
    manifest.customPassages = request.customPassages;

    for (const TranslationRecording& take : request.recordings) {
        const QString* path = request.recordingFiles.contains(take.id)
                                  ? &*request.recordingFiles.find(take.id)
                                  : nullptr;
        const auto length = path ? existingFileLength(*path) : std::nullopt;
        if (!length) {
            continue;
        }
        const QString name = BundleRecording::entryNameFor(take.id);
        requireSafeName(name);
        lengthOrReject(*length, name, overhead);
        plan.media.append({.kind = ExportEntry::Kind::take,
                           .name = name,
                           .sourcePath = *path,
                           .size = *length,
                           .manifestRow = manifest.recordings.size()});
        manifest.recordings.append(recordingFor(take, type, *length));
    }

    if (options.identity) {
        manifest.author =
            BundleAuthor{.displayName = options.identity->displayName,
                         .publicKey = encodeBase64(options.identity->publicSigningKey),
                         .fingerprint = options.identity->fingerprint,
                         .publicExchangeKey = encodeBase64(options.identity->publicExchangeKey)};
    }

    QList<ExportEntry> voices;
    OrderedMap<QString, ExportEntry> images;
    for (const RefineComment& comment : request.comments) {
        const auto voiceLength =
            comment.isAudio() ? existingFileLength(*comment.audioPath) : std::nullopt;
        if (voiceLength) {
            const QString name = BundleComment::entryNameFor(comment.id);
            requireSafeName(name);
            lengthOrReject(*voiceLength, name, overhead);
            voices.append({.kind = ExportEntry::Kind::commentAudio,
                           .name = name,
                           .sourcePath = *comment.audioPath,
                           .size = *voiceLength});
        }
        QList<BundleCommentImage> commentImages;
        for (const ImageAsset& image : comment.images) {
            const auto length = existingFileLength(image.path);
            if (!length) {
                continue;
            }
            const QString name = BundleCommentImage::entryNameFor(image.id);
            requireSafeName(name);
            lengthOrReject(*length, name, overhead);
            if (!images.contains(name)) {
                images.insert(name, {.kind = ExportEntry::Kind::image,
                                     .name = name,
                                     .sourcePath = image.path,
                                     .size = *length});
            }
            commentImages.append({.id = image.id, .filename = name, .label = image.label});
        }
        manifest.comments.append(
            commentFor(comment, options.identity, voiceLength.has_value(), commentImages));
    }
    for (const UserImageReference& reference : request.imageReferences) {
        const auto length = existingFileLength(reference.image.path);
        if (!length) {
            continue;
        }
        const QString name = BundleImageReference::entryNameFor(reference.image.id);
        requireSafeName(name);
        lengthOrReject(*length, name, overhead);
        if (!images.contains(name)) {
            images.insert(name, {.kind = ExportEntry::Kind::image,
                                 .name = name,
                                 .sourcePath = reference.image.path,
                                 .size = *length});
        }
        manifest.imageReferences.append({.id = reference.image.id,
                                         .referenceId = reference.referenceId,
                                         .filename = name,
                                         .label = reference.image.label});
    }
    plan.media.append(voices);
    for (const auto& [name, entry] : images) {
        plan.media.append(entry);
    }

    if (options.includeFullProjectState || options.includeProjectKeyTerms) {
        for (const auto& [id, term] : request.project.keyTerms) {
            gatherKeyTermAudio(term, overhead, manifest, plan.media);
        }
        const Project stored = projectWithStoredKeyTermAudio(request.project);
        if (options.includeFullProjectState) {
            manifest.fullProjectState = stored.toJson();
        }
        if (options.includeProjectKeyTerms) {
            manifest.projectKeyTerms = keyTermsJson(stored.keyTerms);
        }
    }

    for (const ExportEntry& entry : std::as_const(plan.media)) {
        manifest.totalSizeBytes += entry.size;
    }
    manifest.fileCount = plan.media.size();

    for (const auto& [name, bytes] : options.extraArchiveFiles) {
        if (name != u"starter.json"_s) {
            throw BundleException("extraArchiveFiles only accepts starter.json (got "_L1 + name +
                                  u')');
        }
        plan.extras.append(
            {.kind = ExportEntry::Kind::extra, .name = name, .size = bytes.size(), .bytes = bytes});
    }

    if (isSigned(request.securityLevel) && !sealed) {
        manifest.signature = signaturePlaceholder;
    }

    // Every entry is counted before a byte is written, so that a bundle over a limit leaves
    // nothing behind.
    ArchiveBudget budget;
    if (sealed) {
        // Its length is counted once the data key is wrapped for the recipients.
        budget.note(u"envelope.json"_s, 0);
        budget.note(u"manifest.enc"_s,
                    toJsonBytes(manifest.toJson(), JsonStyle::twoSpaces).size() + overhead);
    } else {
        budget.note(u"manifest.json"_s,
                    toJsonBytes(manifest.toJson(), JsonStyle::twoSpaces).size());
    }
    for (const ExportEntry& entry : std::as_const(plan.media)) {
        budget.note(entry.name, entry.size + overhead);
    }
    for (const ExportEntry& entry : std::as_const(plan.extras)) {
        budget.note(entry.name, entry.size);
    }
    plan.countedBytes = budget.totalBytes();

    const QString label =
        sealed ? (type == BundleType::backTranslation ? u"recording_text"_s : codeOf(type))
               : options.fileTypeLabel.value_or(
                     type == BundleType::backTranslation ? u"recording_text"_s : codeOf(type));
    const QString extension = sealed ? u"orvel"_s : options.fileExtension;
    plan.fileName = buildOrvelExportName({label}, extension, now, request.project.name);
    plan.stagingFolder = QDir(temporaryFolder).filePath("export_"_L1 + newUuid());
    return plan;
}

BundleEncryption wrapForRecipients(const SecretKey& dataKey,
                                   const QList<BundleRecipient>& recipients,
                                   const ExchangeKeyPair& exchangeKeyPair,
                                   bool requireAllRecipients) {
    BundleEncryption encryption;
    QStringList unwrapped;
    for (const BundleRecipient& member : recipients) {
        const auto key = decodeBase64(member.publicExchangeKey);
        if (member.fingerprint.isEmpty() || member.publicExchangeKey.isEmpty() || !key ||
            key->size() != 32) {
            unwrapped.append(!member.displayName.isEmpty()   ? member.displayName
                             : !member.fingerprint.isEmpty() ? member.fingerprint
                                                             : u"unknown"_s);
            continue;
        }
        encryption.recipientKeys.append(
            {.fingerprint = member.fingerprint,
             .encryptedKey = CryptoService::wrapDek(
                 dataKey, CryptoService::exchangePublicKeyFromBytes(*key), exchangeKeyPair)});
    }
    if (!unwrapped.isEmpty() && (requireAllRecipients || encryption.recipientKeys.isEmpty())) {
        throw BundleException("Cannot wrap for: "_L1 + unwrapped.join(", "_L1));
    }
    if (encryption.recipientKeys.isEmpty()) {
        throw BundleException(u"At least one recipient required for encryption"_s);
    }
    return encryption;
}

BundleArchiveWriter::BundleArchiveWriter(ExportPlan plan, Keys keys,
                                         std::shared_ptr<std::atomic<bool>> stopped)
    : _plan(std::move(plan)), _keys(std::move(keys)), _stopped(std::move(stopped)) {}

BundleArchiveWriter::~BundleArchiveWriter() {
    if (!_done) {
        abort();
    }
}

QString BundleArchiveWriter::path() const {
    return QDir(_plan.stagingFolder).filePath(_plan.fileName);
}

QByteArray BundleArchiveWriter::manifestBytes() const {
    return toJsonBytes(_plan.manifest.toJson(), JsonStyle::twoSpaces);
}

QByteArray BundleArchiveWriter::envelopeBytes() const {
    return toJsonBytes(_keys.envelope->toJson(), JsonStyle::twoSpaces);
}

void BundleArchiveWriter::begin() {
    if (_keys.dataKey) {
        // The importer counts the envelope too, so the bundle must leave room for it.
        _keys.envelope->signature = signaturePlaceholder;
        requireTotalWithin(_plan.countedBytes + envelopeBytes().size());
    }
    ensureFolder(_plan.stagingFolder);
    _zip = StoredZipWriter::open(path());
    _zip->setCheckpoint([stopped = _stopped] {
        if (stopped->load()) {
            throw Cancelled();
        }
    });
    if (_keys.dataKey) {
        _first = _zip->reserve(u"envelope.json"_s, envelopeBytes().size());
        _second = _zip->reserve(u"manifest.enc"_s, manifestBytes().size() + encryptedEntryOverhead);
    } else {
        _first = _zip->reserve(u"manifest.json"_s, manifestBytes().size());
    }
}

void BundleArchiveWriter::writeMedia(qsizetype index) {
    const ExportEntry& entry = _plan.media.at(index);
    const QString changed = "File changed during export: "_L1 + entry.name;
    Hasher digest;
    qint64 read = 0;
    const auto observe = [&](QByteArrayView chunk) {
        digest.add(chunk);
        read += chunk.size();
    };
    try {
        if (_keys.dataKey) {
            const QByteArray nonce = secureRandomBytes(gcmNonceBytes);
            AesGcmEncryptor encryptor(_keys.dataKey->bytes, nonce);
            const qint64 sealedSize = entry.size + encryptedEntryOverhead;
            _zip->addStream(
                entry.name, sealedSize, Timestamp::fromDateTime(QDateTime::currentDateTime()),
                [&](const StoredZipWriter::Sink& sink) {
                    qint64 sealedWritten = 0;
                    const auto put = [&](QByteArrayView bytes) {
                        sealedWritten += bytes.size();
                        if (sealedWritten > sealedSize) {
                            throw BundleException("Encrypted entry size changed: "_L1 + entry.name);
                        }
                        sink(bytes);
                    };
                    put(nonce);
                    readFileInChunks(entry.sourcePath, [&](QByteArrayView chunk) {
                        if (read + chunk.size() > entry.size) {
                            throw BundleException(changed);
                        }
                        observe(chunk);
                        put(encryptor.update(chunk));
                    });
                    if (read != entry.size) {
                        throw BundleException(changed);
                    }
                    put(encryptor.finish());
                    if (sealedWritten != sealedSize) {
                        throw BundleException("Encrypted entry size changed: "_L1 + entry.name);
                    }
                });
        } else {
            if (QFileInfo(entry.sourcePath).size() != entry.size) {
                throw BundleException(changed);
            }
            _zip->addFile(entry.name, entry.sourcePath, observe);
        }
    } catch (const FileError&) {
        if (!QFileInfo(entry.sourcePath).isFile()) {
            throw BundleException(changed);
        }
        throw;
    }
    if (read != entry.size) {
        throw BundleException(changed);
    }
    const QString checksum = digest.hexDigest();
    if (entry.kind == ExportEntry::Kind::take) {
        _plan.manifest.recordings[entry.manifestRow].checksum = checksum;
    } else if (entry.kind == ExportEntry::Kind::keyTermAudio) {
        _plan.manifest.keyTermAudio[entry.manifestRow].checksum = checksum;
    }
}

void BundleArchiveWriter::complete() {
    if (_keys.dataKey) {
        // The sender signs the manifest inside; the manifest itself stays unsigned.
        _keys.envelope->signature =
            CryptoService::sign(_plan.manifest.toCanonicalJson(), *_keys.signing);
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
    _done = true;
}

void BundleArchiveWriter::abort() {
    if (_zip) {
        _zip->abort();
    }
    deleteTreeQuietly(_plan.stagingFolder);
    _done = true;
}

} // namespace orvel
