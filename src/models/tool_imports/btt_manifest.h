#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The "manifest.json" of an export of the BTT recording tool: one book in chapters and chunks,
// with the take files recorded for each chunk.

namespace orvel {

struct BttChunk {
    int startVerse = 0;
    int endVerse = 0;
    /// File names, which may carry folders.
    QStringList takeNames;

    bool operator==(const BttChunk&) const = default;
};

struct BttChapter {
    int chapter = 0;
    QList<BttChunk> chunks;

    bool operator==(const BttChapter&) const = default;
};

struct BttManifest {
    QString languageSlug;
    QString languageName;
    QString bookSlug;
    std::optional<int> bookNumber;
    QList<BttChapter> chapters;

    bool operator==(const BttManifest&) const = default;
};

struct BttTakeName {
    int take = 0;
};

[[nodiscard]] bool isBttManifestJson(const Json& json);
[[nodiscard]] std::optional<BttManifest> parseBttManifest(const Json& json);

/// Reads a name such as "mrk_c01_v03-05_t2.wav".
[[nodiscard]] std::optional<BttTakeName> parseBttTakeName(const QString& fileName);

/// "Mark — Kiswahili".
[[nodiscard]] QString bttProjectName(const BttManifest& manifest);

/// Empty without a book.
[[nodiscard]] QString bttIndexReference(std::optional<int> book, int chapter, int firstVerse,
                                        int lastVerse);

} // namespace orvel
