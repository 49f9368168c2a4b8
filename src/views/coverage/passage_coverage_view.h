#pragma once

#include "models/passages/pericope.h"
#include "views/context/view_context.h"
#include "views/kit/refresher.h"

#include <QSet>
#include <QWidget>

namespace orvel {

class CoverageModel;
class EmptyState;
class ListView;
class SegmentedButton;

/// Shows, book by book, how far a list of passages is recorded: by status or, where the projects
/// have stages, by stage. It follows the takes by itself.
class PassageCoverageView : public QWidget {
    Q_OBJECT

public:
    /// `onOpenPassage` runs for a tap on a passage that has takes.
    PassageCoverageView(const ViewContext& app, std::function<void(const Pericope&)> onOpenPassage);

    /// The passages in display order, and the projects whose takes count.
    void setPassages(const QList<Pericope>& passages, const QSet<QString>& projectIds);
    /// In place of "No recordings yet".
    void setEmptyMessage(const QString& message);
    /// What a reader calls the list of passages, such as the division it is of.
    void setListName(const QString& name);

private:
    class Accessibility;

    void showModel();

    const ViewContext& _app;
    CoverageModel* _model;
    QString _emptyMessage;
    SegmentedButton* _lensSwitch;
    QWidget* _statusFilters;
    QWidget* _stagePanel;
    /// The stage lens says so under its panel, which scrolls with the list.
    EmptyState* _nothingInList;
    /// Both, above the list's rows.
    QWidget* _listHeading;
    EmptyState* _nothing;
    ListView* _list;
    Refresher _refresher;
};

} // namespace orvel
