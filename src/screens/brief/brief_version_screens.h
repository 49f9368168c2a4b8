#pragma once

#include "models/assist/brief_history.h"
#include "views/context/state_refresher.h"
#include "views/context/view_context.h"
#include "views/kit/overlays/page.h"

// Read-only pages that look back over a brief's saved versions.

namespace orvel {

class BriefVersionRows;
class ListedColumn;
class ListView;
class StateView;

/// "2025-03-07 09:05", in local time.
[[nodiscard]] QString formatBriefVersionTime(Timestamp createdAt);

/// The active project's versions, newest first.
class BriefVersionHistoryScreen final : public Page {
    Q_OBJECT

public:
    explicit BriefVersionHistoryScreen(const ViewContext& app);

private:
    void refresh();

    const ViewContext& _app;
    BriefVersionRows* _rows;
    ListView* _list;
    StateView* _content;
    StateRefresher _refresher{_app, this, Topic::assist | Topic::projects, [this] { refresh(); }};
};

/// One version: its reason, completeness and content, and the ways to its comparison with the
/// version before it and to its interview.
class BriefVersionDetailScreen final : public Page {
    Q_OBJECT

public:
    BriefVersionDetailScreen(const ViewContext& app, BriefVersion version,
                             std::optional<BriefVersion> previous);
};

/// Two versions compared field by field.
class BriefVersionDiffScreen final : public Page {
    Q_OBJECT

public:
    BriefVersionDiffScreen(const ViewContext& app, const BriefVersion& older,
                           const BriefVersion& newer);
};

/// The interview that produced a version.
class BriefTranscriptScreen final : public Page {
    Q_OBJECT

public:
    BriefTranscriptScreen(const ViewContext& app, const BriefVersion& version);

private:
    void listTurns();

    const ViewContext& _app;
    QList<BriefTurn> _turns;
    ListedColumn* _rows = nullptr;
};

} // namespace orvel
