/*
 * Turns the entries of a bundle's manifest into the records that this install keeps, working on
 * values alone: no function here opens a file or stores anything. Media are matched by archive
 * name against the local paths of what was extracted, and an entry whose file did not arrive loses
 * its path, is left out, or is reported as missing. Key terms go from the manifest's JSON through
 * an index of the arrived audio into a rebuilt project. Takes and comments are copied field by
 * field, with lengths, counts and positions brought into range and the claims on authorship taken
 * or replaced as the caller's flags say.
 */
#include "services/bundles/apply/incoming_work.h"

#include "models/authorship/author_binding.h"
#include "models/identity/device_identity.h"
#include "models/takes/recording_status.h"
#include "scripture/book_names.h"
#include "scripture/reference_format.h"
#include "scripture/verse_text.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace orvel {
namespace {

// The export writes the same two field names beside a term's audio, so a change on one side alone
// would leave arrived files unmatched and their terms reported as missing audio.
const QString renderingField = u"translation"_s;
const QString remarkField = u"remark"_s;
// Dividing the number of an index reference by this drops its last six digits and leaves the book:
// 40005001 gives 40.
constexpr qint64 bookFactor = 1'000'000;
constexpr qint64 protestantBookCount = 66;

// Edit counts are the sender's word; a negative one, such as -3, is taken as 0.
int countOf(int bundleCount) {
    return std::max(bundleCount, 0);
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// A note that named no audio stays as it is, even if a file arrived for its field. Otherwise the
// local path replaces the sender's, and where nothing arrived the audio is dropped, because the
// sender's path means nothing on this device.
TermNote rehomedNote(const TermNote& note, const std::optional<QString>& arrived) {
    if (isBlank(note.audioPath)) {
        return note;
    }
    if (arrived) {
        TermNote moved = note;
        moved.audioPath = *arrived;
        return moved;
    }
    return note.withoutAudio();
}

// Clears the three places where a term names files. The rest stays, the mark of its deletion
// included, since the term still has to travel as a tombstone.
ProjectKeyTerm withoutAudio(ProjectKeyTerm term) {
    term.translation.audioPath.clear();
    term.remark.audioPath.clear();
    term.retainedAudio.clear();
    return term;
}

/// The term audio that the manifest names, by term id, and the local paths of what arrived, by
/// term id and field. It refers to the manifest's entries, and lives no longer than the manifest.
class ArrivedTermAudio {
public:
    ArrivedTermAudio(const BundleManifest& manifest,
                     const OrderedMap<QString, QString>& localPathsByArchiveName) {
        for (const BundleKeyTermAudio& entry : manifest.keyTermAudio) {
            // Noted whether or not the file arrived: the difference between the two maps is how
            // retainedAudioOf finds out what is missing.
            _named[entry.termId].append(&entry);
            if (const auto path = localPathsByArchiveName.value(entry.filename); !path.isEmpty()) {
                // Term `t1` and field `remark` are stored under `t1:remark`; pathFor has to join
                // them in the same way.
                _paths.insert(entry.termId + u':' + entry.field, path);
            }
        }
    }

    [[nodiscard]] std::optional<QString> pathFor(const QString& termId,
                                                 const QString& field) const {
        const auto found = _paths.constFind(termId + u':' + field);
        // A path found here is not empty, because the constructor leaves empty ones out, so
        // callers test only whether there is a value.
        return found == _paths.cend() ? std::nullopt : std::make_optional(*found);
    }

    /// The manifest's entries for the term, in its order.
    [[nodiscard]] QList<const BundleKeyTermAudio*> namedFor(const QString& termId) const {
        return _named.value(termId);
    }

private:
    QHash<QString, QList<const BundleKeyTermAudio*>> _named;
    QHash<QString, QString> _paths;
};

/// The audio of a term's other fields that arrived, each field once, and whether the manifest or
/// the term names one that did not.
struct RetainedAudio {
    QList<RetainedTermAudio> arrived;
    bool missing = false;
};

// Works in two passes: the manifest's entries first, which can yield files, then the term's own
// list, which can only reveal a loss.
RetainedAudio retainedAudioOf(const ProjectKeyTerm& term, const ArrivedTermAudio& arrived) {
    RetainedAudio retained;
    QSet<QString> namedFields;
    for (const BundleKeyTermAudio* audio : arrived.namedFor(term.id)) {
        // The two main fields are handled by rehomedTerm and must not turn up here as well. A
        // field named twice counts once, by its first entry.
        if (audio->field.isEmpty() || audio->field == renderingField ||
            audio->field == remarkField || namedFields.contains(audio->field)) {
            continue;
        }
        namedFields.insert(audio->field);
        if (const auto path = arrived.pathFor(term.id, audio->field)) {
            retained.arrived.append(
                {.field = audio->field, .path = *path, .checksum = audio->checksum});
        } else {
            retained.missing = true;
        }
    }
    // A field that the manifest named was already judged above. One that the term alone names has
    // no file in the bundle, so it counts as missing unless its path was blank to begin with.
    for (const RetainedTermAudio& audio : term.retainedAudio) {
        if (!namedFields.contains(audio.field) && !isBlank(audio.path)) {
            retained.missing = true;
        }
    }
    return retained;
}

/// A live term with its audio pointed at what arrived, and whether some of it did not.
struct RehomedTerm {
    ProjectKeyTerm term;
    bool missing = false;
};

// If a term names audio for its rendering and its remark and only the remark's file arrived, the
// result has the remark at its local path, the rendering without audio, and `missing` set.
RehomedTerm rehomedTerm(const ProjectKeyTerm& term, const ArrivedTermAudio& arrived) {
    const auto rendering = arrived.pathFor(term.id, renderingField);
    const auto remark = arrived.pathFor(term.id, remarkField);
    RetainedAudio retained = retainedAudioOf(term, arrived);
    // What is missing is judged by the sender's paths in `term`; the copy in `moved` has its paths
    // replaced only afterwards.
    RehomedTerm moved{.term = term,
                      .missing = retained.missing ||
                                 (!isBlank(term.translation.audioPath) && !rendering) ||
                                 (!isBlank(term.remark.audioPath) && !remark)};
    // Replaces the sender's list whole, so fields whose files did not arrive drop out, together
    // with paths from another device.
    moved.term.retainedAudio = std::move(retained.arrived);
    moved.term.translation = rehomedNote(term.translation, rendering);
    moved.term.remark = rehomedNote(term.remark, remark);
    return moved;
}

/// As far as an import takes a text. A longer one is damaged, and would hold the window wherever it
/// is laid out.
QString keptText(const QString& text) {
    return truncateText(text, maxImportedVerseTextLength);
}

/// A verse label names a verse or a range of them in a few units; a longer one is damaged.
constexpr qsizetype longestVerseLabel = 200;

// No label stays no label and does not become an empty one.
std::optional<QString> keptLabel(const std::optional<QString>& label) {
    return label ? std::make_optional(truncateText(*label, longestVerseLabel)) : std::nullopt;
}

QList<TranslationVerseMarker> incomingMarkers(const BundleRecording& take, bool resourcesBundle) {
    // A peer's take marks no more verses than a book has. One that marks more is damaged, and every
    // merge, save and view of the take would stall on the rest.
    const qsizetype kept = std::min(take.verseMarkers.size(), mostImportedVerseMarkers);
    // A position before the take's start or past its end marks no sound: it is brought to the
    // nearer end, as a marker made here would be. A take of unknown length has no end to keep.
    const qint64 last = take.durationMs > 0 ? take.durationMs : std::numeric_limits<qint64>::max();
    QList<TranslationVerseMarker> markers;
    markers.reserve(kept);
    for (const BundleVerseMarker& marker : take.verseMarkers.first(kept)) {
        // An end before the start names no verse: the marker keeps the one it starts at.
        const bool single = marker.verseEnd <= marker.verseStart;
        // Verses 4 to 4 and 4 to 3 both become the single verse 4, while 4 to 6 keeps its end. In
        // a take of 60000 ms, a position of 75000 becomes 60000 and one of -5 becomes 0. The back
        // translation of a resources bundle is dropped whatever the sender put there, as the
        // export leaves it out too.
        markers.append({
            .verseStart = marker.verseStart,
            .verseEnd = single ? std::nullopt : std::make_optional(marker.verseEnd),
            .positionMs = std::clamp<qint64>(marker.positionMs, 0, last),
            .backTranslation = resourcesBundle ? QString() : keptText(marker.backTranslation),
            .transcription = keptText(marker.transcription),
        });
    }
    return markers;
}

// The name of a JSON member is ignored: a term is filed under the id that it states itself.
KeyTermMap projectKeyTermsFromManifest(const Json& projectKeyTerms) {
    KeyTermMap terms;
    // Damaged key terms give an empty map, so they do not stop the rest of the import.
    if (!projectKeyTerms.is_object()) {
        return terms;
    }
    for (const auto& [key, value] : jsonMembers(projectKeyTerms)) {
        if (!value.is_object()) {
            continue;
        }
        // A term that cannot be read is dropped, and so is one without an id.
        if (auto term = tryDecodeJson<ProjectKeyTerm>(value); term && !term->id.isEmpty()) {
            // Copied out before the move: passing `term->id` beside the moved term could leave the
            // key referring to a string that has just been emptied.
            const QString id = term->id;
            terms.insert(id, std::move(*term));
        }
    }
    return terms;
}

} // namespace

// Takes the project by value, builds a second map and swaps it in, so the terms are not changed
// while they are being walked. The project's other fields pass through untouched.
RehomedKeyTerms rehomeKeyTermAudio(Project project, const BundleManifest& manifest,
                                   const OrderedMap<QString, QString>& localPathsByArchiveName) {
    RehomedKeyTerms result;
    // Without terms there is nothing to point at a file, even if the manifest names term audio.
    if (project.keyTerms.isEmpty()) {
        result.project = std::move(project);
        return result;
    }
    const ArrivedTermAudio arrived(manifest, localPathsByArchiveName);
    KeyTermMap rehomed;
    for (const auto& [key, term] : project.keyTerms) {
        if (term.isDeleted()) {
            // A tombstone is not reported as missing audio, since it is meant to have none.
            rehomed.insert(key, withoutAudio(term));
            continue;
        }
        RehomedTerm moved = rehomedTerm(term, arrived);
        rehomed.insert(key, std::move(moved.term));
        if (moved.missing) {
            result.missing.insert(key);
        }
    }
    project.keyTerms = std::move(rehomed);
    result.project = std::move(project);
    return result;
}

// Wraps the manifest's terms in a bare project so that rehomeKeyTermAudio can serve both cases. In
// the project that comes back only the id and the key terms are filled in; it must not be stored
// as a whole project.
RehomedKeyTerms
incomingProjectKeyTerms(const QString& projectId, const BundleManifest& manifest,
                        const OrderedMap<QString, QString>& localPathsByArchiveName) {
    Project carrier{.id = projectId};
    if (manifest.projectKeyTerms) {
        carrier.keyTerms = projectKeyTermsFromManifest(*manifest.projectKeyTerms);
    }
    return rehomeKeyTermAudio(std::move(carrier), manifest, localPathsByArchiveName);
}

// `audio//take\1` becomes `audio-take-1_canonical`: a run of separators gives one dash, so the
// stem names a file and not a path through folders.
QString canonicalAudioStem(const QString& key) {
    static const QRegularExpression separators(u"[/\\\\]+"_s);
    return QString(key).replace(separators, u"-"_s) + "_canonical"_L1;
}

// An id of nothing but spaces counts as none. The digest depends on the archive name alone, so the
// same name yields the same id at each import.
ImageAsset incomingImage(const QString& id, const QString& archiveName, const QString& path,
                         const QString& label) {
    const QString trimmed = id.trimmed();
    return {
        .id = trimmed.isEmpty() ? sha256Hex(archiveName.toUtf8()) : trimmed,
        .path = path,
        .label = label,
    };
}

RefineComment incomingComment(const BundleComment& comment, const QString& audioPath,
                              const OrderedMap<QString, QString>& imagePathsByArchiveName) {
    QList<ImageAsset> images;
    for (const BundleCommentImage& image : comment.images) {
        // An image whose file did not arrive is left out, and the others keep their order.
        if (const QString path = imagePathsByArchiveName.value(image.filename); !path.isEmpty()) {
            images.append(incomingImage(image.id, image.filename, path, image.label));
        }
    }
    // Reactions and the mark of an imported author are not set here; incomingReactions and
    // commentAuthorIsImported work them out. An empty `audioPath` becomes no value, so a comment
    // whose voice did not arrive is not taken for one with audio.
    return {
        .id = comment.id,
        .recordingId = comment.recordingId,
        // As long as a name that any install lets its user choose.
        .authorName = truncateText(comment.authorName.isEmpty() ? comment.authorFingerprint
                                                                : comment.authorName,
                                   longestDisplayName),
        .authorFingerprint = comment.authorFingerprint,
        // Each save of the comment writes its text again on the window's thread, and a
        // megabyte of it would hold the window every time.
        .text = keptText(comment.text),
        .audioPath = audioPath.isEmpty() ? std::nullopt : std::make_optional(audioPath),
        .audioDurationMs = std::max<qint64>(comment.audioDurationMs, 0),
        .audioReferenceMs = comment.audioReferenceMs,
        .audioReferenceEndMs = comment.audioReferenceEndMs,
        .textReference = comment.textReference
                             ? std::make_optional(keptText(*comment.textReference))
                             : std::nullopt,
        .audioReferenceVerseLabel = keptLabel(comment.audioReferenceVerseLabel),
        .textReferenceVerseLabel = keptLabel(comment.textReferenceVerseLabel),
        .createdAt = comment.createdAt,
        .round = comment.round,
        .images = std::move(images),
    };
}

OrderedMap<QString, int> incomingReactions(const OrderedMap<QString, QStringList>& reactions) {
    OrderedMap<QString, int> counts;
    for (const auto& [reaction, fingerprints] : reactions) {
        // The limit counts the reactions kept, not those read: an overlong or unchosen one that is
        // skipped below takes no place from a later one.
        if (counts.size() == mostIncomingReactions) {
            break;
        }
        if (!fingerprints.isEmpty() && reaction.size() <= longestIncomingReaction) {
            // Brought within the range of int before the narrowing, which could otherwise turn a
            // huge list into a negative count.
            counts.insert(reaction, int(std::min<qsizetype>(fingerprints.size(),
                                                            std::numeric_limits<int>::max())));
        }
    }
    return counts;
}

QList<UserImageReference>
incomingImageReferences(const QString& projectId, const BundleManifest& manifest,
                        const OrderedMap<QString, QString>& localPathsByArchiveName) {
    QList<UserImageReference> references;
    for (const BundleImageReference& reference : manifest.imageReferences) {
        const QString path = localPathsByArchiveName.value(reference.filename);
        // Without a file there is no reference at all, rather than one with an empty path.
        if (path.isEmpty()) {
            continue;
        }
        references.append(
            {.projectId = projectId,
             .referenceId = reference.referenceId,
             .image = incomingImage(reference.id, reference.filename, path, reference.label)});
    }
    return references;
}

// Three flags steer the copy. `keep` admits the take's own creation time, author, label time and
// label count; `believeStatus` admits who set the status, when and how often, while the status
// itself is taken either way; `keepTexts` admits the stamps of the back translation, which a
// resources bundle does not carry.
TranslationRecording incomingTake(const BundleRecording& take, const IncomingTakeContext& context) {
    const bool keep = context.keepPerTakeFields;
    const bool believeStatus = context.acceptPerTakeAuthors;
    const bool keepTexts = !context.resourcesBundle;
    // With `keep` off, a take that claims an author and a creation time gets `stampFingerprint`
    // and `now` instead. The initialisers have to follow the order in which the record declares
    // its fields, so a new one goes in at its declared place.
    TranslationRecording incoming{
        .id = take.id,
        .projectId = context.projectId,
        .pericopeId = context.pericopeId,
        .filePath = context.filePath,
        // Measured where the audio was converted, else the sender's word: below zero is unknown.
        .durationMs = std::max<qint64>(take.durationMs, 0),
        .fileSizeBytes = context.fileSizeBytes,
        .createdAt = keep && take.createdAt ? *take.createdAt : context.now,
        .label = take.label,
        .orderIndex = 0,
        .indexReference = take.indexReference,
        .waveformEnvelopeKnown = context.envelope.has_value(),
        .verseMarkers = incomingMarkers(take, context.resourcesBundle),
        .checksum = take.checksum,
        .sourceFileChecksum = take.sourceFileChecksum,
        .sourceRecordingId = take.sourceRecordingId,
        .authorFingerprint = keep && !take.authorFingerprint.isEmpty() ? take.authorFingerprint
                                                                       : context.stampFingerprint,
        .purpose = recordingPurposeFromCode(take.purpose),
        .status = recordingStatusFromCode(codeOf(take.workflowState)),
        .statusChangedBy = believeStatus ? take.statusChangedBy : QString(),
        .statusChangedAt = believeStatus ? take.statusChangedAt : std::nullopt,
        .statusEditCount = believeStatus ? countOf(take.statusEditCount) : 0,
        .btUpdatedBy = keepTexts ? take.btUpdatedBy : QString(),
        .btUpdatedAt = keepTexts ? take.btUpdatedAt : std::nullopt,
        .btEditCount = keepTexts ? countOf(take.btEditCount) : 0,
        .txUpdatedBy = take.txUpdatedBy,
        .txUpdatedAt = take.txUpdatedAt,
        .txEditCount = countOf(take.txEditCount),
        .labelUpdatedAt = keep ? take.labelUpdatedAt : std::nullopt,
        .labelUpdatedBy = take.labelUpdatedBy,
        .labelEditCount = keep ? countOf(take.labelEditCount) : 0,
        .referenceUpdatedBy = take.referenceUpdatedBy,
        .referenceUpdatedAt = take.referenceUpdatedAt,
        .referenceEditCount = countOf(take.referenceEditCount),
        .verseMarkersUpdatedAt = take.verseMarkersUpdatedAt,
        .verseMarkersUpdatedBy = take.verseMarkersUpdatedBy,
        .verseMarkersEditCount = countOf(take.verseMarkersEditCount),
        .sourceExportedAt = take.sourceExportedAt ? take.sourceExportedAt
                                                  : std::make_optional(context.manifestCreatedAt),
        .sourceExportedBy = take.sourceExportedBy,
        .sourceExportedEditCount = countOf(take.sourceExportedEditCount),
        .stage = take.stage,
        .countsTowardProgress = take.countsTowardProgress,
        .termMarks = take.termMarks.first(std::min(take.termMarks.size(), mostIncomingTermMarks)),
        .termDenials =
            take.termDenials.first(std::min(take.termDenials.size(), mostIncomingTermMarks)),
        .termMarksUpdatedAt = take.termMarksUpdatedAt,
        .termMarksEditCount = countOf(take.termMarksEditCount),
    };
    // Kept in step with `waveformEnvelopeKnown` above: a take without an envelope is marked as not
    // known and gets no waveform here.
    if (context.envelope) {
        incoming.replaceWaveform(Waveform(*context.envelope));
    }
    return incoming;
}

// The order of the tests decides. With stamp B and local fingerprint A, comments by A and B give
// false and one by C gives true.
bool commentAuthorIsImported(const BundleComment& comment, const QString& localFingerprint,
                             const QString& stampFingerprint) {
    // Comes first, so that a comment already marked as imported stays so, even under the local
    // fingerprint.
    if (comment.authorIsImported || comment.authorFingerprint.isEmpty()) {
        return true;
    }
    if (!localFingerprint.isEmpty() && comment.authorFingerprint == localFingerprint) {
        return false;
    }
    // A stamp that stands for nobody cannot vouch for an author, so what is not this install's own
    // counts as imported.
    if (isUnattributedAuthorFingerprint(stampFingerprint)) {
        return true;
    }
    return comment.authorFingerprint != stampFingerprint;
}

QString incomingPassageId(const BundleRecording& take) {
    return take.pericopeId.isEmpty() ? take.indexReference : take.pericopeId;
}

std::optional<ImportedPassage> importedPassageFor(const QString& projectId,
                                                  const BundleRecording& take, Timestamp now) {
    if (take.indexReference.isEmpty()) {
        return std::nullopt;
    }
    bool isNumber = false;
    // Only the part before the first dash counts: `40005001-40005012` is read as 40005001. Text
    // that is no number gives book 0, which the range test below turns into an empty name.
    const qint64 start = take.indexReference.section(u'-', 0, 0).toLongLong(&isNumber);
    const qint64 book = isNumber ? start / bookFactor : 0;
    const QStringList& books = englishBookNames();
    // Books count from 1 and the list from 0, so book 40 is entry 39. The bound also heeds the
    // list's real length, so that `at` is not asked for an entry beyond it.
    const QString bookName =
        book >= 1 && book <= std::min<qint64>(protestantBookCount, books.size())
            ? books.at(book - 1)
            : QString();
    // The id is made of the project and the index reference, with nothing random in it, so two
    // takes with the same reference, or the same take imported again, name the same passage.
    return ImportedPassage{
        .id = "imported-"_L1 + projectId + u'-' + take.indexReference,
        .resourceProjectId = projectId,
        .title = take.label.value_or(QString()),
        .bookName = bookName,
        .reference = referenceOnlyFromIndexReference(take.indexReference).value_or(QString()),
        .indexReference = take.indexReference,
        .createdAt = now,
        .updatedAt = now,
    };
}

} // namespace orvel
