/*
 * Turns the lines of a label track into start times and verse numbers. The two leading times are
 * matched first, then the rest of the line goes to `applyLabel`, which replaces the running number
 * when the label names a verse. The passage decides only whether chapters go into the values.
 */
#include "scripture/label_track.h"

#include "scripture/index_reference.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <cmath>
#include <limits>

namespace orvel {
namespace {

std::optional<int> millisecondsOf(QStringView seconds) {
    const auto value = parseDouble(seconds);
    // The range is checked on the double, before the cast, as an int could not hold a larger
    // value. "1.5" gives 1500.
    if (!value || *value * 1000 >= std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(*value * 1000));
}

/// A chapter or verse number that fits its three digits of a chip value.
std::optional<int> keyPart(QStringView digits) {
    const auto number = parseInt(digits);
    return number >= 1 && number < verseKeyChapterUnit ? number : std::nullopt;
}

void applyLabel(VerseLabelTime& time, const QString& label, bool spansChapters) {
    static const Pattern chapterAndVerse(uR"((?<!\d)(\d+)\s*:\s*(\d+)(?:\s*[-–]\s*(\d+))?)");
    static const Pattern number(uR"(\d+)");
    if (const auto match = chapterAndVerse.firstMatch(label)) {
        const auto chapter = keyPart(match->capturedView(1));
        const auto verse = keyPart(match->capturedView(2));
        if (!chapter || !verse) {
            return;
        }
        // In a passage of several chapters "4:2" becomes 4 * 1000 + 2 = 4002; in a single chapter
        // it is just 2.
        const int base = spansChapters ? *chapter * verseKeyChapterUnit : 0;
        time.verseStart = base + *verse;
        // An empty optional compares less than a number, so a missing end leaves `verseEnd` empty,
        // as does "3:18-16".
        if (const auto last = keyPart(match->capturedView(3)); last > verse) {
            time.verseEnd = base + *last;
        }
    } else if (const auto digits = number.firstMatch(label)) {
        if (const auto verse = parseInt(digits->capturedView()); verse > 0) {
            time.verseStart = *verse;
        }
    }
}

} // namespace

QList<VerseLabelTime> parseLabelTrack(QStringView text, QStringView indexReference) {
    static const Pattern times(uR"(^\s*(\d+(?:\.\d+)?)\s+\d+(?:\.\d+)?)");
    const bool spansChapters = referenceSpansMultipleChapters(indexReference);
    QList<VerseLabelTime> result;
    for (const auto& line : splitLines(text)) {
        const auto match = times.firstMatch(line);
        if (const auto position = match ? millisecondsOf(match->capturedView(1)) : std::nullopt) {
            // Counts the accepted lines, so a line skipped for its times uses up no number.
            VerseLabelTime time{.positionMs = *position,
                                .verseStart = static_cast<int>(result.size()) + 1};
            applyLabel(time, line.mid(match->capturedEnd()), spansChapters);
            result.append(time);
        }
    }
    return result;
}

} // namespace orvel
