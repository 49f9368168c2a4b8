#pragma once

#include <QString>

#include <optional>

// How a take remembers the audio that another recording tool exported, so that importing the same
// export again finds it.

namespace orvel {

struct TranslationRecording;

/// The most verse markers an imported take keeps: more than the longest book has verses. An export
/// that marks more on one take is damaged, and every view that draws the take would stall on them.
inline constexpr qsizetype mostImportedVerseMarkers = 2500;

/// The `sourceRecordingId` of an imported take: the same for one identity, tool (`tag`), place in
/// the export (`key`) and audio.
[[nodiscard]] QString toolImportSourceId(const QString& audioChecksum, const QString& fingerprint,
                                         const QString& tag, const QString& key);

/// Whether the take was made from the audio with this checksum.
[[nodiscard]] bool recordingMatchesImportSource(const TranslationRecording& take,
                                                const QString& audioChecksum);

/// Whether the take's `checksum` is that of the source audio rather than of its converted file.
[[nodiscard]] bool importedChecksumNeedsFile(const TranslationRecording& take);

struct RepairedChecksums {
    QString checksum;
    QString sourceFileChecksum;

    bool operator==(const RepairedChecksums&) const = default;
};

/// What to store for an imported take whose file now has `fileChecksum`; nothing when its checksums
/// are to stay.
[[nodiscard]] std::optional<RepairedChecksums>
repairedStoredChecksum(const QString& storedChecksum, const std::optional<QString>& fileChecksum,
                       const QString& sourceFileChecksum,
                       const std::optional<QString>& sourceRecordingId);

} // namespace orvel
