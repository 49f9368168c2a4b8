#pragma once

#include "services/passages/recent_rows.h"
#include "views/context/view_context.h"

#include <QWidget>

#include <functional>

namespace orvel {

class Clock;
class ListView;
class StateView;

/// One row for each take that was worked on, with its passage, status and texts.
class RecentRecordingsView : public QWidget {
    Q_OBJECT

public:
    using RowAction = std::function<void(const RecentRecording&)>;

    struct Content {
        RecentRows rows;
        /// Without it the rows have no actions.
        RowAction onActions;
        bool showProjectName = false;
        /// Decides what is said when there are no rows.
        bool isSearching = false;
    };

    RecentRecordingsView(const ViewContext& app, const Clock& clock, RowAction onOpen);

    /// Call it again when the language changes.
    void setContent(Content content);
    void scrollToTop();

private:
    class Model;
    class Delegate;

    const ViewContext& _app;
    Model* _model;
    ListView* _list;
    StateView* _states;
};

} // namespace orvel
