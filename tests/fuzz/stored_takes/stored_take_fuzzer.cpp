// A stored take is read without building a tree of its verse markers, which are only checked then,
// asked whether they have texts where they stand, and built when first read. That must accept,
// refuse, answer and build exactly what reading the whole row as JSON does. The rows in seeds/ are
// a good corpus to start from.

#include "models/takes/translation_recording.h"
#include "support/json/library_json.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    const QByteArray stored(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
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
    try {
        lazy = TranslationRecording::fromStored(stored);
    } catch (const JsonError&) {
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
    return 0;
}
