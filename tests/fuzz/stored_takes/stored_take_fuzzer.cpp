// A stored take is read from its text without building a tree, and its verse markers are only
// checked then, asked whether they have texts where they stand, and built when first read. That
// must accept, refuse, answer and build exactly what reading the whole row as JSON does. A stored
// comment, read the same way, must also fail with the same message. The rows in seeds/ are a good
// corpus to start from.

#include "models/comments/refine_comment.h"
#include "models/takes/translation_recording.h"
#include "support/json/library_json.h"
#include "utils/text_pool.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

/// The comment's stored form, or how reading it failed. An image without an id gets a new one at
/// every reading, so ids take no part.
template <typename Read>
std::string commentOutcome(const Read& read) {
    using namespace orvel;
    try {
        RefineComment comment = read();
        for (ImageAsset& image : comment.images) {
            image.id.clear();
        }
        return toJsonText(comment.toJson()).toStdString();
    } catch (const JsonError& error) {
        return std::string("fails: ") + error.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const QByteArray stored(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const std::string difference = differenceWhenCheckedByMember(stored, "verseMarkers");
        !difference.empty()) {
        qFatal("Checking the row by member changes it: %s", difference.c_str());
    }
    if (const std::string difference = differenceWhenLeavingOut(stored, "verseMarkers");
        !difference.empty()) {
        qFatal("Leaving out the markers changes the row: %s", difference.c_str());
    }
    std::optional<TranslationRecording> whole;
    try {
        whole = TranslationRecording::fromJson(parseJson(stored));
    } catch (const JsonError&) {
    }
    std::optional<TranslationRecording> lazy;
    std::optional<TranslationRecording> pooled;
    TextPool texts;
    try {
        lazy = TranslationRecording::fromStored(stored);
    } catch (const JsonError&) {
    }
    try {
        pooled = TranslationRecording::fromStored(stored, &texts);
    } catch (const JsonError&) {
    }
    if (pooled != lazy) {
        qFatal("A stored take reads otherwise when its texts are held once");
    }
    if (whole.has_value() != lazy.has_value()) {
        qFatal("A stored take is %s, but its whole row is %s", lazy ? "read" : "refused",
               whole ? "read" : "refused");
    }
    if (whole && (lazy->hasBackTranslation() != whole->hasBackTranslation() ||
                  lazy->hasTranscription() != whole->hasTranscription())) {
        qFatal("A stored take's markers tell other texts than its whole row's");
    }
    if (whole && !(lazy->verseMarkers.list() == whole->verseMarkers.list() && *lazy == *whole)) {
        qFatal("A stored take reads other markers than its whole row");
    }
    const std::string commentFromTree =
        commentOutcome([&] { return RefineComment::fromJson(parseJson(stored)); });
    // As the store reads it, filed under a take.
    static const QString filedUnder = QStringLiteral("r");
    TextPool commentTexts;
    if (commentOutcome([&] { return RefineComment::fromStored(stored); }) != commentFromTree ||
        commentOutcome([&] {
            return RefineComment::fromStored(stored, &commentTexts, filedUnder);
        }) != commentFromTree) {
        qFatal("A stored comment reads otherwise than its whole row: %s", commentFromTree.c_str());
    }
    return 0;
}
