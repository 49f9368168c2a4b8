#pragma once

#include <QString>

namespace orvel {

/// One step of the study guide to a passage.
struct FiaStep {
    QString title;
    QString html;

    bool operator==(const FiaStep&) const = default;
};

} // namespace orvel
