#pragma once

#include <QString>

namespace orvel {

/// The word beside a flag. A blank text is no caption.
struct TermMarkCaption {
    QString text;
    /// The term's source word, shown in italics for want of a rendering.
    bool isSourceWord = false;

    bool operator==(const TermMarkCaption&) const = default;
};

} // namespace orvel
