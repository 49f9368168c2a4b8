#pragma once

#include <QString>

namespace orvel {

/// The kind of a content bundle, as "contentType" names it in the catalogue and in manifests.
enum class ContentType {
    bibleText,
    studyGuide,
    translatorNotes,
    keyTerms,
    glossary,
    dictionary,
    translationWords,
    translationNotes,
    images,
    videos,
    sourceRecordings,
    video,
    /// Its code is the empty text; every code that names no other kind reads as this.
    unknown,
};

[[nodiscard]] QString codeOf(ContentType type);
/// Exact and case-sensitive.
[[nodiscard]] ContentType contentTypeFromCode(QStringView code);

} // namespace orvel
