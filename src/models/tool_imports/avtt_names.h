#pragma once

#include <QString>

#include <optional>

// What the names in an export of the AVTT recording tool say: each passage's audio and timecodes
// files are named after the passage, and the archive after the project.

namespace orvel {

struct AvttPassageRef {
    /// In English.
    QString bookName;
    /// Several ranges joined by ";".
    QString indexReference;
    /// Several ranges joined by "; ".
    QString displayReference;
    QString title;

    bool operator==(const AvttPassageRef&) const = default;
};

/// The passage a file is about: its name without extension, "-audio" or "-timecodes".
[[nodiscard]] QString avttPassageStem(const QString& fileName);

/// The passage's own name inside a stem that may carry the tool, project, export time and flavour.
[[nodiscard]] QString avttPassageNameFromExportStem(const QString& stem);
[[nodiscard]] QString avttTitleFromStem(const QString& stem);

/// From the stem, else from the references that the timecodes text holds. None without a book or
/// a range.
[[nodiscard]] std::optional<AvttPassageRef>
deriveAvttPassageRef(const QString& stem, const std::optional<QString>& timecodes);

/// Drops the timecodes lines whose verse lies outside the reference. Unchanged when none does.
[[nodiscard]] QString avttTimecodesInsideIndexReference(const QString& timecodes,
                                                        const QString& indexReference);

/// "AVTT-My-Project_2024_05_01T10_20_30Z.zip" gives "My Project".
[[nodiscard]] QString avttProjectNameFromZip(const QString& fileName);

} // namespace orvel
