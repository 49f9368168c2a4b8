#pragma once

#include "models/passages/pericope.h"
#include "models/takes/recording_status.h"
#include "utils/timestamp.h"

#include <QHash>
#include <QObject>
#include <QSet>

namespace orvel {

class OrvelAppState;

/// What a row says about the takes that cover its passage.
struct PassageSummary {
    int takeCount = 0;
    int unreadCount = 0;
    std::optional<RecordingStatus> highestStatus;
    std::optional<Timestamp> lastActivity;
    /// The first take with such a text; empty when there is none.
    QString backTranslationTakeId;
    QString transcriptionTakeId;
};

/// Sums up a passage's takes when it is first asked to, and remembers the answer until takes or
/// comments change. Painting and searching therefore cost the same in a project of any size.
class PassageSummaries : public QObject {
    Q_OBJECT

public:
    explicit PassageSummaries(OrvelAppState& state);

    [[nodiscard]] PassageSummary of(const Pericope& pericope) const;
    /// How many of the passages have takes of the active project, filed under them or over their
    /// verses. The Project division lists takes under passages of its own.
    [[nodiscard]] int countRecorded(const QList<Pericope>& pericopes) const;

signals:
    void changed();

private:
    /// Besides the takes and comments themselves, what decides which takes a summary counts.
    struct Scope {
        QString activeProjectId;
        std::optional<QSet<QString>> collectionProjectIds;
        bool coordinator = false;
        bool byOverlap = false;

        bool operator==(const Scope&) const = default;
    };

    [[nodiscard]] Scope currentScope() const;
    [[nodiscard]] PassageSummary summarize(const Pericope& pericope) const;

    OrvelAppState& _state;
    Scope _scope;
    /// By id and reference, since a custom passage keeps its id through an edit.
    mutable QHash<std::pair<QString, QString>, PassageSummary> _summaries;
    mutable QHash<std::pair<QString, QString>, bool> _recorded;
};

} // namespace orvel
