#pragma once

#include "views/context/state_refresher.h"
#include "views/context/view_context.h"
#include "views/kit/controls/pressable.h"

namespace orvel {

class IconView;
class Label;
struct Collection;
struct Project;

/// The title of the tabs' app bar: the active project or the viewed collection. A tap opens the
/// project selector.
class ProjectIndicatorButton : public Tappable {
    Q_OBJECT

public:
    explicit ProjectIndicatorButton(const ViewContext& app);

private:
    void refresh();
    void showProject(const Project* project);
    void showCollection(const Collection* collection);

    const ViewContext& _app;
    IconView* _badge;
    Label* _name;
    Label* _members;
    IconView* _viewOnly;
    StateRefresher _refresher{_app, this,
                              Topic::projects | Topic::activeProject | Topic::collections,
                              [this] { refresh(); }};
};

/// "Ana, Bo, Cy" for up to three named projects, and "Ana, Bo +2" for more.
[[nodiscard]] QString collectionMemberSummary(const QList<Project>& members);

} // namespace orvel
