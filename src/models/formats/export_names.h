#pragma once

#include "utils/timestamp.h"

#include <QStringList>

namespace orvel {

/// A part of an export's name as `buildOrvelExportName` writes it: lower case, its words joined by
/// "-". May be empty.
[[nodiscard]] QString exportNamePart(const QString& text);

/// The name of any exported file, such as "orvel_mark-s-gospel_recordings_2025-03-07_1405Z.zip".
/// It is short enough for every file system, whatever the script.
[[nodiscard]] QString buildOrvelExportName(const QStringList& parts, QStringView extension,
                                           Timestamp timestamp, const QString& project = {});

[[nodiscard]] QString buildRecordingExportName(Timestamp createdAt,
                                               const std::optional<QString>& label,
                                               const QString& passageReference,
                                               const QString& projectName);

/// The caller adds the extension.
[[nodiscard]] QString buildVerseTextExportStem(Timestamp timestamp, const QString& passageReference,
                                               const QString& projectName,
                                               const QString& typeLabel);

/// The text without what a file name may not hold or end in, nor the marks of direction that
/// could show it as a file of another kind. May be empty.
[[nodiscard]] QString sanitizeFilenameSegment(const QString& text);

/// Puts "_" before a stem that Windows reserves for a device.
[[nodiscard]] QString guardReservedFilenameStem(const QString& stem);

} // namespace orvel
