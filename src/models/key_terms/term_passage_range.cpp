/*
 * Parses verse ranges from text such as "5-8" and writes them back without losing list elements it
 * cannot parse. `readTermPassageRanges` skips such elements, while a `PassageRefsWire` built from
 * the same JSON keeps the whole list if it holds at least one. `encode` then brings the ranges and
 * the kept elements together again.
 */
#include "models/key_terms/term_passage_range.h"

#include "utils/json_codec.h"
#include "utils/text.h"

namespace orvel {
namespace {

std::optional<TermPassageRange> rangeFrom(const Json& element) {
    return element.is_string() ? TermPassageRange::parse(decodeJson<QString>(element))
                               : std::nullopt;
}

} // namespace

std::optional<TermPassageRange> TermPassageRange::parse(QStringView text) {
    // A leading minus makes an extra part, so "-5-8" splits in three and is refused; "5-5" is a
    // valid range and "8-5" is not.
    const auto bounds = text.split(u'-');
    if (bounds.size() != 2) {
        return std::nullopt;
    }
    const auto start = parseInt64(bounds[0]);
    const auto end = parseInt64(bounds[1]);
    if (!start || !end || *end < *start) {
        return std::nullopt;
    }
    return TermPassageRange{*start, *end};
}

QString TermPassageRange::encoded() const {
    return QString::number(start) + u'-' + QString::number(end);
}

QList<TermPassageRange> normalizeTermPassageRanges(QList<TermPassageRange> ranges) {
    // `std::unique` drops only neighbouring duplicates, hence the sort before it.
    std::sort(ranges.begin(), ranges.end());
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    return ranges;
}

QList<TermPassageRange> readTermPassageRanges(const Json& stored) {
    QList<TermPassageRange> ranges;
    if (stored.is_array()) {
        for (const Json& element : stored) {
            if (const auto range = rangeFrom(element)) {
                ranges.append(*range);
            }
        }
    }
    return ranges;
}

PassageRefsWire::PassageRefsWire(const Json& stored) {
    const auto isUnread = [](const Json& element) { return !rangeFrom(element); };
    if (stored.is_array() && std::ranges::any_of(jsonItems(stored), isUnread)) {
        _stored = std::make_shared<const Json>(stored);
    }
}

Json PassageRefsWire::encode(const QList<TermPassageRange>& ranges) const {
    // With ["1-2", "x", "3-4"] stored, unchanged ranges return that list with "x" in its place;
    // once only 1-2 is left, the result is ["1-2", "x"].
    if (_stored && readTermPassageRanges(*_stored) == ranges) {
        return *_stored;
    }
    Json list = Json::array();
    for (const TermPassageRange& range : ranges) {
        list.push_back(encodeJson(range.encoded()));
    }
    if (_stored) {
        for (const Json& element : *_stored) {
            if (!rangeFrom(element)) {
                list.push_back(element);
            }
        }
    }
    return list;
}

bool PassageRefsWire::operator==(const PassageRefsWire& other) const {
    // Encoding no ranges leaves just the unread elements, so the ranges themselves take no part.
    return _stored == other._stored || jsonEquivalent(encode({}), other.encode({}));
}

} // namespace orvel
