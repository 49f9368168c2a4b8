#pragma once

#include "utils/json_fwd.h"

#include <QStringList>

#include <optional>

namespace orvel {

/// What was typed and recorded in the key term editor but not yet saved.
struct ProjectKeyTermDraft {
    QString projectId;
    QString termId;
    QString sourceText;
    QString translationText;
    QString remarkText;
    QString translationAudioPath;
    QString remarkAudioPath;
    qint64 translationAudioDurationMs = 0;
    qint64 remarkAudioDurationMs = 0;

    [[nodiscard]] QStringList audioPaths() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static std::optional<ProjectKeyTermDraft> tryParse(const Json& json);

    bool operator==(const ProjectKeyTermDraft&) const = default;
};

/// The outcome of looking for one term's draft.
struct ProjectKeyTermDraftLoad {
    std::optional<ProjectKeyTermDraft> draft;
    /// There may be a draft, but it cannot be used.
    bool failed = false;
};

/// Every draft that could be read.
struct ProjectKeyTermDraftIndex {
    QList<ProjectKeyTermDraft> drafts;
    bool someUnreadable = false;
};

/// The name of a draft's file. Ids are encoded, since they may hold any character; ids too long for
/// a file's name give a name made from their digest.
[[nodiscard]] QString projectKeyTermDraftMarkerName(const QString& projectId,
                                                    const QString& termId);

} // namespace orvel
