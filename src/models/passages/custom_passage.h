#pragma once

#include "models/passages/pericope.h"
#include "utils/clock.h"

namespace orvel {

/// A passage that the user defined, with or without a scripture reference.
struct CustomPassage {
    QString id;
    QString title;
    QString bookName;
    QString reference;
    QString indexReference;
    Timestamp createdAt = SystemClock().now();
    std::optional<int> partCount;
    std::optional<Timestamp> deletedAt;
    bool countsTowardProgress = true;

    [[nodiscard]] bool hasReference() const;
    /// The title, else the reference in that interface language; never empty.
    [[nodiscard]] QString displayTitleForLanguage(const QString& uiLanguage) const;
    [[nodiscard]] QString displayTitle() const;
    [[nodiscard]] Pericope toPericope(const QString& uiLanguage) const;
    [[nodiscard]] QString toString() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static CustomPassage fromJson(const Json& json);

    bool operator==(const CustomPassage&) const = default;
};

} // namespace orvel
