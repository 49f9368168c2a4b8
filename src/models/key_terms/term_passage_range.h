#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QString>

#include <compare>
#include <memory>
#include <optional>

namespace orvel {

/// A range of verses that a key term belongs to, as two verse keys.
struct TermPassageRange {
    qint64 start = 0;
    qint64 end = 0;

    [[nodiscard]] static std::optional<TermPassageRange> parse(QStringView text);
    /// "43003016-43003018", without padding.
    [[nodiscard]] QString encoded() const;

    auto operator<=>(const TermPassageRange&) const = default;
};

/// Each range once, ordered by start and then by end.
[[nodiscard]] QList<TermPassageRange> normalizeTermPassageRanges(QList<TermPassageRange> ranges);

/// The ranges among the elements of a stored list.
[[nodiscard]] QList<TermPassageRange> readTermPassageRanges(const Json& stored);

/// A stored list of ranges of which this version could not read every element. It is kept so that
/// the other elements travel on.
class PassageRefsWire {
public:
    PassageRefsWire() = default;
    /// Keeps nothing when every element is a range, or `stored` is no list.
    explicit PassageRefsWire(const Json& stored);

    /// The list to store: exactly the one that was read while `ranges` are still its ranges,
    /// otherwise `ranges` followed by the elements that could not be read.
    [[nodiscard]] Json encode(const QList<TermPassageRange>& ranges) const;

    /// Compares the elements that could not be read.
    bool operator==(const PassageRefsWire& other) const;

private:
    std::shared_ptr<const Json> _stored;
};

} // namespace orvel
