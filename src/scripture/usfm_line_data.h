#pragma once

#include "utils/json_fwd.h"

#include <QString>

namespace orvel {

/// One line of a passage's text with its paragraph format.
struct UsfmLineData {
    /// Verse 0 for the titles and headings before the first verse.
    int verseKey = 0;
    /// The USFM paragraph marker, without its backslash.
    QString format = QStringLiteral("m");
    QString text;

    [[nodiscard]] Json toJson() const;

    bool operator==(const UsfmLineData&) const = default;
};

} // namespace orvel
