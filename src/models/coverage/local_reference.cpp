#include "models/coverage/local_reference.h"

#include "scripture/index_reference.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {

LocalReferenceResolver::LocalReferenceResolver(EditionTest hasEdition,
                                               QList<TranslationRecording> takes)
    : _hasEdition(std::move(hasEdition)), _takes(std::move(takes)) {
    for (const auto& take : std::as_const(_takes)) {
        _verses.append(VerseSet(parseIndexRanges(take.indexReference)));
    }
}

LocalReferenceHit LocalReferenceResolver::resolve(const QString& indexReference) const {
    const VerseSet wanted(parseIndexRanges(indexReference));
    const TranslationRecording* best = nullptr;
    std::tuple<bool, int, bool> bestRank;
    for (qsizetype index = 0; index < _takes.size(); ++index) {
        const auto& take = _takes[index];
        const int shared = wanted.countIn(_verses[index]);
        if (shared == 0 || take.isDeleted()) {
            continue;
        }
        const std::tuple rank(shared == wanted.size(), -_verses[index].size(),
                              take.indexReference == indexReference);
        if (!best || rank > bestRank) {
            best = &take;
            bestRank = rank;
        }
    }
    if (best) {
        return {indexReference, LocalReferenceKind::ownRecording, *best};
    }
    const bool inEdition = !indexReference.isEmpty() && _hasEdition && _hasEdition(indexReference);
    return {indexReference,
            inEdition ? LocalReferenceKind::referenceEdition : LocalReferenceKind::none,
            std::nullopt};
}

std::optional<QString> indexRefFromBounds(const QString& startRef, const QString& endRef) {
    const auto start = parseInt64(startRef.trimmed());
    const auto end = parseInt64(endRef.trimmed());
    if (!start || !end || *end < *start) {
        return std::nullopt;
    }
    const auto padded = [](qint64 bound) { return u"%1"_s.arg(bound, 8, 10, QChar(u'0')); };
    QString reference = padded(*start) + u'-' + padded(*end);
    // A number below zero or past eight digits, or of no book, names no verse; nor does a range
    // that ends in another book, which no list of verses nor reference text can read.
    if (!parsePaddedIndexRange(reference) || !parseIndexRange(reference)) {
        return std::nullopt;
    }
    return reference;
}

} // namespace orvel
