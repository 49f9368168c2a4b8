#pragma once

#include "models/takes/translation_recording.h"

// How a recordings archive names and describes its takes.

namespace orvel {

/// What one take put into an archive, for its index.
struct RecordingArchiveSummary {
    QString stem;
    /// With its folder.
    QString audioEntryName;
    bool hasTranscription = false;
    bool hasBackTranslation = false;
    bool hasSectionTiming = false;
};

/// "Demo - Mark 1 1–8 - Recording 2 - rough - 2025-03-07_1405Z": at most 180 characters, and
/// short enough in bytes for any file system to unpack with each of its endings; the time always
/// whole.
[[nodiscard]] QString fullRecordingStem(const QString& projectName, const QString& passageLabel,
                                        const QString& orderLabel,
                                        const std::optional<QString>& label, Timestamp createdAt);

/// A stem or folder name, cut where it ends in "…" when it is too long for a file system to
/// unpack with each of its endings.
[[nodiscard]] QString fittedNameSegment(const QString& segment);

/// The take file's own extension in lower case when it is a plausible one, else ".m4a".
[[nodiscard]] QString archiveAudioExtension(const QString& filePath);

/// "1:23.456".
[[nodiscard]] QString sectionTimestamp(qint64 positionMs);

/// `text` as one line of an archive's text, its spaces run together: a break or a tab inside it
/// would start a line or a column of its own.
[[nodiscard]] QString archiveLine(QStringView text);

/// A text entry beside a take's audio: its header lines, then the column header and the lines.
[[nodiscard]] QString recordingTextFile(const QString& type, const QString& projectName,
                                        const QString& passageLabel, const QString& stem,
                                        const QString& audioFileName, const QString& header,
                                        const QStringList& lines);

/// "archive_index.txt": what went in, and what was skipped for want of audio.
[[nodiscard]] QString recordingsArchiveIndex(const QString& archiveName, Timestamp exportedAt,
                                             const QList<RecordingArchiveSummary>& exported,
                                             const QStringList& skippedIds);

} // namespace orvel
