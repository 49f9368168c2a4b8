/*
 * Reads, normalises and merges the marks and denials of key terms on a take.
 * `mergeTermAnnotations` normalises both copies first, then decides by edit count and, when the
 * counts do not settle it, by time; only an incoming copy without a time is joined with the local
 * one through `unite`. Normal form has no mark of a denied term and one mark per place, and
 * `unite` relies on that for its input and restores it in its result.
 */
#include "models/key_terms/take_term_mark.h"

#include "models/key_terms/lenient_number.h"
#include "utils/json_record.h"

#include <map>
#include <set>

namespace orvel {
namespace {

using MarkPlace = std::pair<qint64, QString>;

// The position comes first, so a map keyed by place runs in timeline order, with the term id
// settling equal positions.
MarkPlace placeOf(const TakeTermMark& mark) {
    return {mark.positionMs, mark.termId};
}

template <typename Item, typename KeyOf>
auto sortedKeys(const QList<Item>& items, KeyOf keyOf) {
    // The keys are copied out as values and duplicates stay, so two marks at one place do not
    // equal one.
    std::vector<std::decay_t<std::invoke_result_t<KeyOf, const Item&>>> keys;
    std::ranges::transform(items, std::back_inserter(keys), keyOf);
    std::ranges::sort(keys);
    return keys;
}

// A local mark outweighs an incoming denial, and a local denial an incoming mark. Both copies are
// normal, so an incoming mark can only meet a local one at its place. A received copy may hold
// thousands of marks, which are looked up rather than searched for.
TermAnnotations unite(TermAnnotations local, const TermAnnotations& incoming) {
    std::set<QString> markedTerms;
    // Indexes stay valid when marks are appended below, whereas pointers into the list might not.
    std::map<MarkPlace, qsizetype> localPlaces;
    for (qsizetype index = 0; index < local.marks.size(); ++index) {
        markedTerms.insert(local.marks.at(index).termId);
        localPlaces.emplace(placeOf(local.marks.at(index)), index);
    }
    for (const TakeTermDenial& denial : incoming.denials) {
        if (!markedTerms.contains(denial.termId)) {
            local.denials.append(denial);
        }
    }
    for (const TakeTermMark& mark : incoming.marks) {
        const auto known = localPlaces.find(placeOf(mark));
        if (known == localPlaces.end()) {
            // This may add a mark of a term that is denied locally: with T1 denied here and marked
            // at 500 there, the mark is appended and then dropped by the normalising at the end.
            local.marks.append(mark);
        } else if (!mark.sourceLabel.isEmpty()) {
            local.marks[known->second].sourceLabel = mark.sourceLabel;
        }
    }
    return normalizeTermAnnotations(local);
}

} // namespace

Json TakeTermMark::toJson() const {
    return JsonWriter()
        .set("termId", termId)
        .set("positionMs", positionMs)
        .setIfNotEmpty("sourceLabel", sourceLabel)
        .take();
}

std::optional<TakeTermMark> TakeTermMark::tryParse(const Json& json) {
    const auto reader = JsonReader::orEmpty(json);
    const auto termId = reader.lenient<QString>("termId");
    const auto position = truncatedInteger(reader.raw("positionMs"));
    // The check comes after the cut, so -0.5 becomes 0 and passes while -1 is refused.
    if (termId.isEmpty() || !position || *position < 0) {
        return std::nullopt;
    }
    return TakeTermMark{termId, *position, reader.lenient<QString>("sourceLabel")};
}

Json TakeTermDenial::toJson() const {
    return JsonWriter().set("termId", termId).setIfNotEmpty("sourceLabel", sourceLabel).take();
}

std::optional<TakeTermDenial> TakeTermDenial::tryParse(const Json& json) {
    const auto reader = JsonReader::orEmpty(json);
    const auto termId = reader.lenient<QString>("termId");
    if (termId.isEmpty()) {
        return std::nullopt;
    }
    return TakeTermDenial{termId, reader.lenient<QString>("sourceLabel")};
}

QList<TakeTermMark> parseTakeTermMarks(const Json& json) {
    return decodeValidItems<TakeTermMark>(json);
}

QList<TakeTermDenial> parseTakeTermDenials(const Json& json) {
    return decodeValidItems<TakeTermDenial>(json);
}

std::optional<Timestamp> parseTermMarksUpdatedAt(const Json& json) {
    return tryDecodeJson<Timestamp>(json);
}

TermAnnotations normalizeTermAnnotations(const TermAnnotations& annotations) {
    std::map<QString, QString> labelsOfDenied;
    for (const TakeTermDenial& denial : annotations.denials) {
        // The lookup creates the entry even without a label, so the term counts as denied; the
        // first non-empty label among its denials is kept.
        if (QString& label = labelsOfDenied[denial.termId]; label.isEmpty()) {
            label = denial.sourceLabel;
        }
    }
    std::map<MarkPlace, TakeTermMark> marks;
    for (const TakeTermMark& mark : annotations.marks) {
        // All denials have to be collected by now. Of several marks in one place the first stays,
        // as `try_emplace` does not overwrite.
        if (!labelsOfDenied.contains(mark.termId)) {
            marks.try_emplace(placeOf(mark), mark);
        }
    }

    TermAnnotations normal;
    for (const auto& [termId, label] : labelsOfDenied) {
        normal.denials.append({termId, label});
    }
    for (const auto& [place, mark] : marks) {
        normal.marks.append(mark);
    }
    return normal;
}

bool termAnnotationStructureEqual(const TermAnnotations& a, const TermAnnotations& b) {
    // Most often asked of a take's annotations and a copy of them, which needs no sorting.
    if (a == b) {
        return true;
    }
    return sortedKeys(a.marks, placeOf) == sortedKeys(b.marks, placeOf) &&
           sortedKeys(a.denials, &TakeTermDenial::termId) ==
               sortedKeys(b.denials, &TakeTermDenial::termId);
}

bool incomingTermAnnotationsWin(const std::optional<Timestamp>& localStamp,
                                Timestamp incomingStamp) {
    // A tie keeps the local copy, while a local copy without a stamp loses to any incoming one.
    return !localStamp || incomingStamp > *localStamp;
}

StampedTermAnnotations mergeTermAnnotations(bool incomingWins, StampedTermAnnotations local,
                                            StampedTermAnnotations incoming) {
    local.annotations = normalizeTermAnnotations(local.annotations);
    local.editCount = legalEditCount(local.editCount);
    incoming.annotations = normalizeTermAnnotations(incoming.annotations);

    const IncomingCountOrder order = incomingCountOrder(incoming.editCount, local.editCount);
    if (incomingWins || order == IncomingCountOrder::incoming) {
        // A missing time or an invalid edit count is filled from the local copy, though the
        // annotations are entirely the incoming ones.
        return {incoming.annotations, incoming.updatedAt ? incoming.updatedAt : local.updatedAt,
                isValidEditCount(incoming.editCount) ? incoming.editCount : local.editCount};
    }
    if (order == IncomingCountOrder::local) {
        return local;
    }
    if (!incoming.updatedAt) {
        return {unite(local.annotations, incoming.annotations), local.updatedAt, local.editCount};
    }
    if (incomingTermAnnotationsWin(local.updatedAt, *incoming.updatedAt)) {
        return {incoming.annotations, incoming.updatedAt, local.editCount};
    }
    return local;
}

} // namespace orvel
