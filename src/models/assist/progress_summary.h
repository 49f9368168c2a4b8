#pragma once

#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QStringList>

namespace orvel {

/// The assistant's account of where a project stands.
struct ProgressSummary {
    QString narrative;
    QStringList flags;

    [[nodiscard]] static ProgressSummary fromJson(const Json& json);

    bool operator==(const ProgressSummary&) const = default;
};

/// The assistant's last summary of a project's progress.
struct ProgressSummaryCacheEntry {
    QString narrative;
    QStringList flags;
    Timestamp checkedAt = unknownTimestamp.toLocal();
    /// Stands for the progress that was summarised.
    QString stalenessKey;
    QString language;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static ProgressSummaryCacheEntry fromJson(const Json& json);

    bool operator==(const ProgressSummaryCacheEntry&) const = default;
};

} // namespace orvel
