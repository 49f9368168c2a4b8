#pragma once

#include "utils/json_fwd.h"

#include <QString>

#include <optional>

namespace orvel {

/// One passage to choose and record.
struct Pericope {
    QString id;
    /// The display name of the book.
    QString book;
    /// Chapter and verses, without the book.
    QString reference;
    QString title;
    QString indexReference;
    std::optional<QString> narrative;
    std::optional<int> partCount;

    /// Whether the title says more than the book and reference do.
    [[nodiscard]] bool hasSectionTitle() const;
    [[nodiscard]] QString toString() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static Pericope fromJson(const Json& json);

    bool operator==(const Pericope&) const = default;
};

} // namespace orvel
