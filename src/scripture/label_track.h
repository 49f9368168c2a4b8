#pragma once

#include <QList>
#include <QStringView>

#include <optional>

namespace orvel {

/// Where a verse begins in a recording, according to one line of a label track.
struct VerseLabelTime {
    int positionMs = 0;
    int verseStart = 0;
    std::optional<int> verseEnd;

    bool operator==(const VerseLabelTime&) const = default;
};

/// Reads the lines "start end label" that audio editors export, with times in seconds, in the order
/// of the text. A line whose label names no verse takes its running number.
[[nodiscard]] QList<VerseLabelTime> parseLabelTrack(QStringView text, QStringView indexReference);

} // namespace orvel
