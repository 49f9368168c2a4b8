/*
 * Turns the JSON of a manifest into a BttManifest, and reads or builds the names and references
 * that go with it. parseBttManifest has isBttManifestJson judge the shape first, then keeps what
 * it can: a chapter or chunk without a usable number is skipped while the rest of the book stays.
 * Numbers and texts go through the loose readers of json_values.h, so either may be written as the
 * other. The functions share no state.
 */
#include "models/tool_imports/btt_manifest.h"

#include "models/tool_imports/exported_text.h"
#include "models/tool_imports/json_values.h"
#include "scripture/book_codes.h"
#include "scripture/book_names.h"
#include "scripture/verse_key.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

namespace orvel {
namespace {

constexpr int bookCountInCanon = 66;

/// A chapter or verse; none when missing or when no verse could have it.
std::optional<int> asInt(const Json& value) {
    return looseJsonInt(value, 0, highestChapterOrVerse);
}

QString textOf(const Json& object, std::string_view key) {
    return jsonTextForm(jsonMember(object, key)).value_or(QString());
}

// Goes by way of text, so that 41 and " 41 " give the same book; 0 and 67 give none.
std::optional<int> validBookNumber(const Json& value) {
    const auto number = parseInt(trim(jsonTextForm(value).value_or(QString())));
    return number && *number >= 1 && *number <= bookCountInCanon ? number : std::nullopt;
}

// A chunk without a readable end covers its start verse alone: a start of 5 gives 5 to 5.
BttChunk readChunk(const Json& item, int start) {
    BttChunk chunk{.startVerse = start,
                   .endVerse = asInt(jsonMember(item, "endv")).value_or(start)};
    const Json& takes = jsonMember(item, "takes");
    if (takes.is_array()) {
        for (const Json& take : takes) {
            if (take.is_object() && !jsonMember(take, "name").is_null()) {
                chunk.takeNames.append(*jsonTextForm(jsonMember(take, "name")));
            }
        }
    }
    return chunk;
}

} // namespace

bool isBttManifestJson(const Json& json) {
    if (!json.is_object() || !jsonMember(json, "book").is_object()) {
        return false;
    }
    // Only the first chapter is examined, and only once the array is known to have one: front() of
    // an empty array is undefined.
    const Json& chapters = jsonMember(json, "manifest");
    return chapters.is_array() && !chapters.empty() && chapters.front().is_object() &&
           jsonMember(chapters.front(), "chunks").is_array();
}

std::optional<BttManifest> parseBttManifest(const Json& json) {
    if (!isBttManifestJson(json)) {
        return std::nullopt;
    }
    BttManifest manifest;
    if (const Json& language = jsonMember(json, "language"); language.is_object()) {
        manifest.languageSlug = exportedName(textOf(language, "slug"));
        manifest.languageName = exportedName(textOf(language, "name"));
    }
    const Json& book = jsonMember(json, "book");
    manifest.bookSlug = trim(exportedName(textOf(book, "slug")));
    // The slug decides the book; the number field counts only when the slug gives none.
    manifest.bookNumber = bookNumberFromUsfmCode(manifest.bookSlug);
    if (!manifest.bookNumber) {
        manifest.bookNumber = validBookNumber(jsonMember(book, "number"));
    }
    for (const Json& item : jsonMember(json, "manifest")) {
        if (!item.is_object()) {
            continue;
        }
        // Without a number the chapter's verses could not be placed, so its chunks go with it.
        const auto chapterNumber = asInt(jsonMember(item, "chapter"));
        if (!chapterNumber) {
            continue;
        }
        BttChapter chapter{.chapter = *chapterNumber};
        if (const Json& chunks = jsonMember(item, "chunks"); chunks.is_array()) {
            for (const Json& chunk : chunks) {
                if (!chunk.is_object()) {
                    continue;
                }
                if (const auto start = asInt(jsonMember(chunk, "startv"))) {
                    chapter.chunks.append(readChunk(chunk, *start));
                }
            }
        }
        // A chapter whose chunks are missing or all unusable is still kept, with an empty list.
        manifest.chapters.append(std::move(chapter));
    }
    return manifest;
}

// In "mrk_c01_v03-05_t2.wav" the groups are 01, 03, 05 and 2, and the result is take 2. The
// pattern is anchored at the end only, so anything may stand before "_c".
std::optional<BttTakeName> parseBttTakeName(const QString& fileName) {
    static const Pattern bttTakePattern(uR"(_c(\d+)_v(\d+)(?:-(\d+))?_t(\d+)\.wav$)",
                                        {.ignoreCase = true});
    const auto match = bttTakePattern.firstMatch(fileName);
    if (!match) {
        return std::nullopt;
    }
    // The pattern takes any run of digits, so a group may be too large for an int. Such a name is
    // refused even where the number is not returned.
    for (const int group : {1, 2, 4}) {
        if (!parseInt(match->captured(group))) {
            return std::nullopt;
        }
    }
    if (match->hasCaptured(3) && !parseInt(match->captured(3))) {
        return std::nullopt;
    }
    return BttTakeName{.take = *parseInt(match->captured(4))};
}

QString bttProjectName(const BttManifest& manifest) {
    // Falls back twice: a book without a localized name shows its slug in capitals, and a blank
    // language name gives way to the language slug. With neither, the book stands alone without a
    // dash.
    QString name = manifest.bookNumber ? localizedBookName(*manifest.bookNumber) : QString();
    if (name.isEmpty()) {
        name = manifest.bookSlug.toUpper();
    }
    const QString language =
        trim(isBlank(manifest.languageName) ? manifest.languageSlug : manifest.languageName);
    return language.isEmpty() ? name : name + u" — "_s + language;
}

QString bttIndexReference(std::optional<int> book, int chapter, int firstVerse, int lastVerse) {
    if (!book) {
        return {};
    }
    // Fixed widths give each verse eight digits: book 41, chapter 1, verses 3 to 5 become
    // "41001003-41001005".
    const QString bookCode = zeroPadded(*book, 2);
    return bookCode + zeroPadded(chapter, 3) + zeroPadded(firstVerse, 3) + u'-' + bookCode +
           zeroPadded(chapter, 3) + zeroPadded(lastVerse, 3);
}

} // namespace orvel
