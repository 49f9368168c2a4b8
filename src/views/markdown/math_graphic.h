#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvel {

/// How a formula stands in its text: within a line, or displayed on a line of its own.
enum class MathLayout : unsigned char { Inline, Display };

/// A typeset formula. Its measures are in ex, the height of a lower-case x of the text around it,
/// so that it takes the size of that text.
struct MathGraphic {
    /// Drawn in `currentColor`.
    QByteArray svg;
    double width = 0;
    double height = 0;
    /// How far it reaches below the baseline.
    double depth = 0;

    bool operator==(const MathGraphic&) const = default;
};

/// What became of a formula: its drawing, or why there is none.
struct MathOutcome {
    std::optional<MathGraphic> graphic;
    QString error;

    bool operator==(const MathOutcome&) const = default;
};

} // namespace orvel
