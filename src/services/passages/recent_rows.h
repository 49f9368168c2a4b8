#pragma once

#include "models/takes/recent_recording.h"

#include <QStringList>

#include <functional>

namespace orvel {

/// Rows of recent takes. There may be thousands, so narrowing them down and turning them round
/// copies no take and folds no text anew.
class RecentRows {
public:
    using ProjectName = std::function<QString(const QString& projectId)>;

    RecentRows() = default;
    /// With `projectName`, a search also finds a row by the name of its take's project.
    explicit RecentRows(QList<RecentRecording> rows, const ProjectName& projectName = {});

    [[nodiscard]] int size() const { return static_cast<int>(_places.size()); }
    [[nodiscard]] bool isEmpty() const { return _places.isEmpty(); }
    [[nodiscard]] const RecentRecording& at(int row) const { return _all.at(_places.at(row)); }

    /// Those whose passage holds the query in its title, book or reference, in any case and in the
    /// digits of any script.
    [[nodiscard]] RecentRows matching(const QString& query) const;
    [[nodiscard]] RecentRows reversed() const;

private:
    QList<RecentRecording> _all;
    /// For each of all rows, its texts in lower case, one on a line.
    QStringList _searchTexts;
    QList<int> _places;
};

} // namespace orvel
