#pragma once

#include "models/bundles/manifest/bundle_manifest.h"
#include "models/comments/image_asset.h"
#include "models/comments/refine_comment.h"
#include "models/comments/user_image_reference.h"
#include "models/passages/imported_passage.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "models/tool_imports/import_source.h"

#include <QSet>

// How the entries of a received bundle become this install's records. Pure: what the apply decides
// about trust arrives here as flags.

namespace orvel {

/// The most term marks that a peer's take brings, and the most term denials. They are placed by
/// hand while the take is heard, as its verse markers are, so a take that brings more is damaged,
/// and every picture of its lane, and every look-up of a term in it, would stall on them.
inline constexpr qsizetype mostIncomingTermMarks = mostImportedVerseMarkers;
/// The most reactions that a received comment brings. The picker offers six, so a comment with
/// more came from a damaged or hostile sender, and each of tens of thousands would be merged,
/// stored and read back with the comment.
inline constexpr qsizetype mostIncomingReactions = 24;
/// In UTF-16 units. A reaction is one emoji, which takes a few at most, a long sequence of joined
/// ones a score: a longer key is no reaction.
inline constexpr qsizetype longestIncomingReaction = 32;

struct RehomedKeyTerms {
    /// Keys of the terms whose audio the bundle names but did not deliver.
    QSet<QString> missing;
    Project project;
};

/// Points the audio of the project's terms at the files that arrived, by archive name. A tombstone
/// keeps no audio at all: a file it names would otherwise travel on with every later export.
[[nodiscard]] RehomedKeyTerms
rehomeKeyTermAudio(Project project, const BundleManifest& manifest,
                   const OrderedMap<QString, QString>& localPathsByArchiveName);

/// Every readable term of the key terms that the manifest carries for its project, keyed by its own
/// id, with their audio pointed at the files that arrived.
[[nodiscard]] RehomedKeyTerms
incomingProjectKeyTerms(const QString& projectId, const BundleManifest& manifest,
                        const OrderedMap<QString, QString>& localPathsByArchiveName);

/// The stem under which an extracted file is kept once converted: "/" and "\" runs become "-".
[[nodiscard]] QString canonicalAudioStem(const QString& key);

/// An image that came with a bundle. Without an id, the digest of its archive name stands for one.
[[nodiscard]] ImageAsset incomingImage(const QString& id, const QString& archiveName,
                                       const QString& path, const QString& label);

/// A received comment as its sender wrote it, with its voice note at `audioPath` and the images
/// whose files arrived, by archive name. A sender without a name is known by the fingerprint. Its
/// text and quote keep to what an import takes of a verse's text, and its verse labels to a few
/// hundred units.
[[nodiscard]] RefineComment
incomingComment(const BundleComment& comment, const QString& audioPath,
                const OrderedMap<QString, QString>& imagePathsByArchiveName);

/// The reactions of a received comment, each with the number of members who chose it: the first
/// `mostIncomingReactions` that someone chose and that are no longer than a reaction can be.
[[nodiscard]] OrderedMap<QString, int>
incomingReactions(const OrderedMap<QString, QStringList>& reactions);

/// The project's images of the manifest whose files arrived, by archive name.
[[nodiscard]] QList<UserImageReference>
incomingImageReferences(const QString& projectId, const BundleManifest& manifest,
                        const OrderedMap<QString, QString>& localPathsByArchiveName);

/// What the apply knows of a take's surroundings.
struct IncomingTakeContext {
    QString projectId;
    QString pericopeId;
    QString filePath;
    /// The size of the file at `filePath`: the size that a bundle declares is the sender's word.
    qint64 fileSizeBytes = 0;
    std::optional<QList<double>> envelope;
    bool resourcesBundle = false;
    /// The take's own label times and creation time may be believed.
    bool keepPerTakeFields = false;
    /// Status stamps may be believed.
    bool acceptPerTakeAuthors = false;
    QString stampFingerprint;
    Timestamp manifestCreatedAt;
    Timestamp now;
};

/// The passage that a received take is kept under: its own, or else its index reference, which
/// is all that a take of a resource project names. Empty for neither.
[[nodiscard]] QString incomingPassageId(const BundleRecording& take);

[[nodiscard]] TranslationRecording incomingTake(const BundleRecording& take,
                                                const IncomingTakeContext& context);

/// Whether a comment is someone else's, as far as the bundle can prove.
[[nodiscard]] bool commentAuthorIsImported(const BundleComment& comment,
                                           const QString& localFingerprint,
                                           const QString& stampFingerprint);

/// The passage that a take of a resource project stands for, when it has an index reference.
[[nodiscard]] std::optional<ImportedPassage>
importedPassageFor(const QString& projectId, const BundleRecording& take, Timestamp now);

} // namespace orvel
