/*
 * Defines when a brief counts as filled, how it is scored, and how it is stored and identified.
 * Writing, reading and fingerprinting share the same trimming, so a brief keeps its fingerprint
 * through a save and a reload as long as its score lies between 0 and 100.
 */
#include "models/assist/translation_brief.h"

#include "utils/hash.h"
#include "utils/json_record.h"
#include "utils/text.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

// Order and duplicates are kept: " a ", "" and "a" become "a" and "a".
QStringList cleaned(const QStringList& items) {
    QStringList kept;
    for (const QString& item : items) {
        if (!isBlank(item)) {
            kept.append(trim(item));
        }
    }
    return kept;
}

} // namespace

// Neither time is touched, but the fingerprint changes with the score.
TranslationBrief TranslationBrief::copyWith(int score) const {
    TranslationBrief copy = *this;
    copy.completenessScore = score;
    return copy;
}

bool TranslationBrief::hasMinimalContent() const {
    return !isBlank(targetAudience) && !isBlank(translationPhilosophy);
}

// List items are tested singly, so a list of nothing but blanks does not count as content.
bool TranslationBrief::hasAnyContent() const {
    const auto holdsText = [](const QStringList& items) {
        return std::ranges::any_of(items, [](const QString& item) { return !isBlank(item); });
    };
    return holdsText(stakeholders) || !isBlank(targetAudience) || !isBlank(translationPhilosophy) ||
           holdsText(keyTerms) || !isBlank(styleRegister) || holdsText(culturalAdaptations);
}

// The six fields weigh the same: four filled give 66.67, rounded to 67. The cast to double comes
// before the division, since whole numbers would give only 0 or 1. The result is not stored;
// copyWith can do that.
int TranslationBrief::estimateCompleteness() const {
    const bool filled[] = {!stakeholders.isEmpty(),         !isBlank(targetAudience),
                           !isBlank(translationPhilosophy), !keyTerms.isEmpty(),
                           !isBlank(styleRegister),         !culturalAdaptations.isEmpty()};
    const auto share = static_cast<double>(std::ranges::count(filled, true)) / std::size(filled);
    return static_cast<int>(std::lround(share * 100));
}

// The values are hashed as one JSON array, which keeps the field borders: a text moved from one
// field to another changes the result. The times are left out, so saving unchanged content again
// keeps cached answers valid. Changing the order or set of entries here would outdate every stored
// fingerprint.
QString TranslationBrief::contentFingerprint() const {
    const QByteArray content = toJsonBytes(encodeJson(std::vector<Json>{
        encodeJson(cleaned(stakeholders)),
        encodeJson(trim(targetAudience)),
        encodeJson(trim(translationPhilosophy)),
        encodeJson(cleaned(keyTerms)),
        encodeJson(trim(styleRegister)),
        encodeJson(cleaned(culturalAdaptations)),
        encodeJson(completenessScore),
    }));
    return Hasher(HashAlgorithm::sha1).add(content).hexDigest();
}

Json TranslationBrief::toJson() const {
    return JsonWriter()
        .setIfNotEmpty("stakeholders", cleaned(stakeholders))
        .setIfNotEmpty("targetAudience", trim(targetAudience))
        .setIfNotEmpty("translationPhilosophy", trim(translationPhilosophy))
        .setIfNotEmpty("keyTerms", cleaned(keyTerms))
        .setIfNotEmpty("styleRegister", trim(styleRegister))
        .setIfNotEmpty("culturalAdaptations", cleaned(culturalAdaptations))
        .set("completenessScore", completenessScore)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .take();
}

// The score is clamped as a 64-bit number before it is narrowed: 4294967297 gives 100, where
// narrowing first would give 1. A score of -5 gives 0.
TranslationBrief TranslationBrief::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .stakeholders = cleaned(in.validItems<QString>("stakeholders")),
        .targetAudience = trim(in.get<QString>("targetAudience")),
        .translationPhilosophy = trim(in.get<QString>("translationPhilosophy")),
        .keyTerms = cleaned(in.validItems<QString>("keyTerms")),
        .styleRegister = trim(in.get<QString>("styleRegister")),
        .culturalAdaptations = cleaned(in.validItems<QString>("culturalAdaptations")),
        // A percentage: a peer's or the assistant's number beyond it would read as nonsense.
        .completenessScore =
            static_cast<int>(std::clamp<qint64>(in.get<qint64>("completenessScore"), 0, 100)),
        .createdAt = in.timeOrNow("createdAt"),
        .updatedAt = in.timeOrNow("updatedAt"),
    };
}

} // namespace orvel
