#include "services/section_text/section_texts.h"

#include "models/take_merge/take_edits.h"
#include "models/verse_text/marker_text.h"
#include "scripture/verse_text.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace orvel {

namespace {

using Marker = TranslationVerseMarker;
using MarkerKey = std::pair<int, std::optional<int>>;

/// A single verse has no end, also where stored or received markers give it one of its own: the
/// merge of a take holds them the same verse, and so must the texts that follow it.
MarkerKey keyOf(const Marker& marker) {
    return {marker.verseStart, marker.endOfRange()};
}

QString Marker::* fieldOf(SectionTextKind kind) {
    return kind == SectionTextKind::transcription ? &Marker::transcription
                                                  : &Marker::backTranslation;
}

/// What is written for which verses, in the order of the verses and, for one verse, of the
/// sections. A section without text, or one that moved, changes nothing. It is asked at every
/// keystroke, of takes of thousands of sections: it copies no text, and markers mostly come in the
/// order of their verses already.
std::vector<std::pair<MarkerKey, QStringView>> writtenTexts(const QList<Marker>& markers,
                                                            SectionTextKind kind) {
    std::vector<std::pair<MarkerKey, QStringView>> texts;
    texts.reserve(markers.size());
    for (const Marker& marker : markers) {
        if (const QStringView text = trimmedView(marker.*fieldOf(kind)); !text.isEmpty()) {
            texts.emplace_back(keyOf(marker), text);
        }
    }
    const auto byVerses = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::ranges::is_sorted(texts, byVerses)) {
        std::ranges::stable_sort(texts, byVerses);
    }
    return texts;
}

/// The former sections that may give their texts of one kind to the new ones, found by verses and
/// by place rather than by a walk over all of them: a received take may carry thousands of markers.
class Donors {
public:
    /// Only those whose verses no new section has may give their text to a section at their place.
    Donors(const SectionTexts::Markers& donors, const std::set<MarkerKey>& newKeys)
        : _donors(donors), _given(donors.size()) {
        for (qsizetype index = 0; index < donors.size(); ++index) {
            const MarkerKey key = keyOf(donors[index]);
            _byVerses[key].push_back(index);
            if (!newKeys.contains(key)) {
                _byPlace[donors[index].positionMs].push_back(index);
            }
        }
    }

    /// The first of them not yet given that marks the verses of `marker`, or else the first at its
    /// place; each gives once.
    const Marker* giveTo(const Marker& marker) {
        auto index = takeFirst(_byVerses, keyOf(marker));
        if (!index) {
            index = takeFirst(_byPlace, marker.positionMs);
        }
        return index ? &_donors[*index] : nullptr;
    }

private:
    template <typename Key>
    std::optional<qsizetype> takeFirst(std::map<Key, std::deque<qsizetype>>& lists,
                                       const Key& key) {
        const auto found = lists.find(key);
        if (found == lists.end()) {
            return std::nullopt;
        }
        std::deque<qsizetype>& list = found->second;
        while (!list.empty() && _given[list.front()]) {
            list.pop_front();
        }
        if (list.empty()) {
            return std::nullopt;
        }
        const qsizetype index = list.front();
        list.pop_front();
        _given[index] = true;
        return index;
    }

    const SectionTexts::Markers& _donors;
    std::vector<bool> _given;
    std::map<MarkerKey, std::deque<qsizetype>> _byVerses;
    std::map<qint64, std::deque<qsizetype>> _byPlace;
};

} // namespace

QString codeOf(SectionTextKind kind) {
    return kind == SectionTextKind::transcription ? u"transcription"_s : u"back_translation"_s;
}

SectionTextKind sectionTextKindFromCode(QStringView code) {
    return code == codeOf(SectionTextKind::transcription) ? SectionTextKind::transcription
                                                          : SectionTextKind::backTranslation;
}

SectionTexts::SectionTexts(const Markers& markers, SectionTextKind kind) : _kind(kind) {
    setMarkers(markers);
    _baseline = _markers;
}

SectionTexts::Markers SectionTexts::currentMarkers() const {
    Markers markers = _markers;
    for (Marker& marker : markers) {
        marker.*fieldOf(_kind) = trim(marker.*fieldOf(_kind));
    }
    return markers;
}

std::optional<int> SectionTexts::findSection(const Marker& former) const {
    auto found = std::ranges::find(_markers, keyOf(former), keyOf);
    if (found == _markers.end()) {
        found = std::ranges::find(_markers, former.positionMs, &Marker::positionMs);
    }
    return found == _markers.end() ? std::nullopt
                                   : std::optional(static_cast<int>(found - _markers.begin()));
}

void SectionTexts::setKind(SectionTextKind kind) {
    if (kind != _kind) {
        _markers = currentMarkers();
        _kind = kind;
        emit kindChanged();
    }
}

QString SectionTexts::text(int index) const {
    return _markers.value(index).*fieldOf(_kind);
}

bool SectionTexts::isEditable(int index) const {
    return (_markers.value(index).*fieldOf(_kind)).size() <= maxEditedVerseTextLength;
}

void SectionTexts::setText(int index, SectionTextKind kind, const QString& text) {
    if (hasSection(index)) {
        _markers[index].*fieldOf(kind) = kind == _kind ? text : trim(text);
        emit textChanged(index);
    }
}

void SectionTexts::replaceMarkers(const Markers& markers) {
    const Markers former = _markers;
    setMarkers(markers);
    emit remapped(former);
}

void SectionTexts::remapMarkers(Markers markers) {
    carryTextsOver(std::move(markers), [](SectionTextKind kind, const Marker& former) {
        return !trim(former.*fieldOf(kind)).isEmpty();
    });
}

void SectionTexts::followStoredMarkers(Markers stored) {
    // A text that nobody typed here is only what the store held: carrying it over would hide a
    // newer one, and a save would put the older back.
    std::map<MarkerKey, Marker> held;
    for (const Marker& marker : std::as_const(_baseline)) {
        held.try_emplace(keyOf(marker), marker);
    }
    carryTextsOver(stored, [&held](SectionTextKind kind, const Marker& former) {
        const auto field = fieldOf(kind);
        const auto before = held.find(keyOf(former));
        return trim(former.*field) !=
               (before == held.end() ? QString() : trim(before->second.*field));
    });
    _baseline = sortTranslationVerseMarkersByPosition(std::move(stored));
}

void SectionTexts::carryTextsOver(
    Markers markers, const std::function<bool(SectionTextKind, const Marker&)>& donates) {
    markers = sortTranslationVerseMarkersByPosition(std::move(markers));
    std::set<MarkerKey> newKeys;
    std::ranges::transform(markers, std::inserter(newKeys, newKeys.end()), keyOf);

    // Each kind has donors of its own: a former section with only a transcription must not
    // blank the back translation that a new section brings. Texts go over as they are being
    // typed: trimmed, a word and the blank after it would run into the next word typed.
    const Markers former = _markers;
    for (const SectionTextKind kind :
         {SectionTextKind::backTranslation, SectionTextKind::transcription}) {
        const auto field = fieldOf(kind);
        Markers givers;
        std::ranges::copy_if(former, std::back_inserter(givers),
                             [&](const Marker& marker) { return donates(kind, marker); });
        Donors donors(givers, newKeys);
        for (Marker& marker : markers) {
            if (const Marker* donor = donors.giveTo(marker)) {
                marker.*field = donor->*field;
            }
        }
    }
    replaceMarkers(markers);
}

VerseTextMergeResult SectionTexts::importVerses(const QList<VerseText>& verses) {
    VerseTextMergeResult merged = mergeImportedVerseText(currentMarkers(), verses, codeOf(_kind));
    setMarkers(merged.markers);
    _importedKinds.insert(_kind);
    emit imported();
    return merged;
}

bool SectionTexts::isDirty() const {
    return !translationVerseMarkerStructureEqual(_markers, _baseline) ||
           differsFromBaseline(SectionTextKind::backTranslation) ||
           differsFromBaseline(SectionTextKind::transcription);
}

VerseTextEdit SectionTexts::edit() const {
    const auto wasEdited = [this](SectionTextKind kind) {
        return _importedKinds.contains(kind) || differsFromBaseline(kind);
    };
    return {.markers = currentMarkers(),
            .backTranslationEdited = wasEdited(SectionTextKind::backTranslation),
            .transcriptionEdited = wasEdited(SectionTextKind::transcription)};
}

void SectionTexts::setMarkers(const Markers& markers) {
    _markers = sortTranslationVerseMarkersByPosition(markers);
    _offsets.clear();
    std::ranges::transform(std::as_const(_markers), std::back_inserter(_offsets),
                           &Marker::positionMs);
}

bool SectionTexts::differsFromBaseline(SectionTextKind kind) const {
    return writtenTexts(_markers, kind) != writtenTexts(_baseline, kind);
}

} // namespace orvel
