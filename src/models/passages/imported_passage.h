#pragma once

#include "utils/clock.h"
#include "utils/json_fwd.h"

namespace orvel {

/// A passage that arrived with an imported resource project.
struct ImportedPassage {
    QString id;
    QString resourceProjectId;
    QString title;
    QString bookName;
    QString reference;
    QString indexReference;
    Timestamp createdAt = SystemClock().now();
    Timestamp updatedAt = createdAt;

    /// The title, else book and reference, else the index reference.
    [[nodiscard]] QString displayTitleForLanguage(const QString& uiLanguage) const;
    /// The same with the book name as stored.
    [[nodiscard]] QString displayTitle() const;
    [[nodiscard]] QString toString() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static ImportedPassage fromJson(const Json& json);

    bool operator==(const ImportedPassage&) const = default;
};

} // namespace orvel
