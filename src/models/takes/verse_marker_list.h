#pragma once

#include "models/takes/translation_verse_marker.h"
#include "utils/json_array_visitor.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

/// A take's verse markers, read like a `QList`. Markers loaded from a stored take stay in their
/// stored form until first read: their texts are most of a take, and the first screen shows none
/// of them. They are decoded once, on whichever thread asks first, and every copy shares that.
class VerseMarkerList {
public:
    using List = QList<TranslationVerseMarker>;
    using value_type = TranslationVerseMarker;
    using const_iterator = List::const_iterator;
    using iterator = List::iterator;

    VerseMarkerList() = default;
    VerseMarkerList(List markers) : _markers(std::move(markers)) {}
    VerseMarkerList(std::initializer_list<TranslationVerseMarker> markers) : _markers(markers) {}

    /// The markers whose JSON form, the value of a take's "verseMarkers", is the `size` bytes at
    /// `from` in `record`, decoded when first read. They must have passed a
    /// `StoredVerseMarkerCheck`.
    [[nodiscard]] static VerseMarkerList fromStoredRecord(QByteArray record, qsizetype from,
                                                          qsizetype size);

    [[nodiscard]] const List& list() const;
    operator const List&() const { return list(); }
    /// Whether reading the markers costs no decoding.
    [[nodiscard]] bool isDecoded() const;
    /// Whether some marker's `text` is not blank. Stored markers answer from their stored form,
    /// so that a walk over every take to find which have texts decodes none.
    [[nodiscard]] bool anyHasText(QString TranslationVerseMarker::* text) const;

    [[nodiscard]] const_iterator begin() const { return list().begin(); }
    [[nodiscard]] const_iterator end() const { return list().end(); }
    [[nodiscard]] const_iterator cbegin() const { return list().cbegin(); }
    [[nodiscard]] const_iterator cend() const { return list().cend(); }
    [[nodiscard]] qsizetype size() const { return list().size(); }
    [[nodiscard]] bool isEmpty() const { return list().isEmpty(); }
    [[nodiscard]] bool empty() const { return isEmpty(); }
    [[nodiscard]] const TranslationVerseMarker& at(qsizetype index) const {
        return list().at(index);
    }
    [[nodiscard]] const TranslationVerseMarker& operator[](qsizetype index) const {
        return list()[index];
    }
    [[nodiscard]] const TranslationVerseMarker& first() const { return list().first(); }
    [[nodiscard]] const TranslationVerseMarker& last() const { return list().last(); }
    [[nodiscard]] const TranslationVerseMarker& constFirst() const { return list().constFirst(); }
    [[nodiscard]] const TranslationVerseMarker& constLast() const { return list().constLast(); }

    /// The markers, to be changed in place. Like a shared `QList`, the list then becomes a copy of
    /// its own.
    [[nodiscard]] List& edit();
    [[nodiscard]] iterator begin() { return edit().begin(); }
    [[nodiscard]] iterator end() { return edit().end(); }
    [[nodiscard]] TranslationVerseMarker& operator[](qsizetype index) { return edit()[index]; }
    [[nodiscard]] TranslationVerseMarker& first() { return edit().first(); }
    [[nodiscard]] TranslationVerseMarker& last() { return edit().last(); }
    void append(const TranslationVerseMarker& marker) { edit().append(marker); }

    /// Copies of one stored record are equal without being decoded.
    friend bool operator==(const VerseMarkerList& a, const VerseMarkerList& b);
    friend bool operator==(const VerseMarkerList& a, const List& b) { return a.list() == b; }

private:
    struct Stored;

    List _markers;
    /// While set, the markers are its own and `_markers` is unused.
    std::shared_ptr<Stored> _stored;
};

/// Checks the value of a take's "verseMarkers" as it stands in a stored record, following the
/// markers as the record's reader checks the text: it refuses where decoding the markers would, and
/// builds no tree and converts no text, so that a take whose markers cannot be read is refused when
/// it is loaded, at little cost.
class StoredVerseMarkerCheck final : public JsonArrayObjectsVisitor {
public:
    /// For the reader of the record.
    [[nodiscard]] JsonFollowedArray followed() { return {.key = "verseMarkers", .visitor = this}; }
    /// Throws `JsonError` where decoding `markers` would: the value of the record's last
    /// "verseMarkers" as its reader found it, empty when there is none.
    void finish(std::string_view markers) const;

    void arrayStarts() override;
    void member(std::string_view key, std::string_view value) override;
    void elementEnds(std::string_view element, bool isObject) override;

private:
    /// Of a repeated key the last value holds, as in the tree that decoding reads.
    struct Fields {
        std::string_view verseStart;
        std::string_view verseEnd;
        std::string_view positionMs;
        std::string_view backTranslation;
        std::string_view transcription;
    };

    Fields _marker;
    /// The first fault in the array followed last.
    std::optional<std::string> _fault;
};

} // namespace orvel
