#include "views/projects/project_indicator_button.h"

#include "l10n/display_text.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/context/navigator.h"
#include "views/context/view_context.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/projects/project_type_icon.h"

#include <QSet>

namespace orvel {
namespace {

/// The ring keeps a teal project's badge from vanishing in the bar.
Decoration disc(const QColor& color) {
    return {.color = color, .radius = fullyRound, .border = faded(colors::onPrimary, 0.35)};
}

} // namespace

ProjectIndicatorButton::ProjectIndicatorButton(const ViewContext& app)
    : Tappable({.decoration = {.radius = fullyRound},
                .minHeight = 48,
                .onTap = [&app] { app.navigator.showProjectSelectorSheet(); }}),
      _app(app),
      _badge(new IconView({.size = 18, .boxSize = 32})),
      _name(label({}, type::titleSmall.colored(colors::onPrimary), 1)),
      _members(label({}, type::bodySmall.sized(11).colored(colors::onPrimarySoft), 1)),
      _viewOnly(iconView(Icon::Visibility, 15, colors::onPrimarySoft)) {
    // The name ends as near the round end as the badge begins, which in a narrow bar is what
    // lets a short name show whole beside the tab's actions.
    setLayout(row({.padding = {8, 0, 8, 0}, .spacing = 8},
                  {_badge, column({_name, _members}), _viewOnly}));
    // A bar full of actions may leave no room for the name at all: it then gives way to nothing
    // but its ellipsis, and the badge, whose tooltip names it, stays whole, where a name held at
    // its least width would be cut off in the middle of a letter.
    for (Label* line : {_name, _members}) {
        line->setMinimumWidth(1);
    }
}

void ProjectIndicatorButton::refresh() {
    const CollectionStore& collections = _app.state.collections();
    _viewOnly->setVisible(collections.isViewingCollection());
    if (collections.isViewingCollection()) {
        showCollection(collections.viewedCollection());
    } else {
        showProject(_app.state.projects().activeProject());
    }
}

void ProjectIndicatorButton::showProject(const Project* project) {
    _badge->setIcon(project ? projectTypeIcon(project->projectType) : Icon::FolderOpen);
    _badge->setColor(project ? colors::white : colors::onPrimarySoft);
    _badge->setBox(project ? disc(project->color()) : Decoration{});
    const QString name = project ? shownProjectName(_app.l10n(), project->name) : QString();
    _name->setTextOrHide(name);
    _members->hide();
    setTooltip(project ? name : _app.l10n().switchProject());
}

void ProjectIndicatorButton::showCollection(const Collection* collection) {
    const Collection shown = collection ? *collection : Collection{};
    const QString name = printableName(shown.name);
    _badge->setIcon(Icon::CollectionsBookmark);
    _badge->setColor(colors::white);
    _badge->setBox(disc(collection ? shown.color() : colors::primary));
    _name->setTextOrHide(name);
    _members->setTextOrHide(
        collectionMemberSummary(_app.state.collections().projectsInCollection(shown.id)));
    // The tooltip names it whole, as the button may not.
    setTooltip(collection ? isolated(name) + u" · "_s + _app.l10n().collectionViewOnly()
                          : _app.l10n().switchProject());
}

QString collectionMemberSummary(const QList<Project>& members) {
    QStringList names;
    QSet<QString> seen;
    for (const Project& member : members) {
        // A damaged row may name a member twice. Each name is set apart, so that the names of
        // the other direction, and their figures, keep their order and the count after them.
        const QString name = isolatedName(member.name);
        if (!name.isEmpty() && !seen.contains(member.id)) {
            seen.insert(member.id);
            names.append(name);
        }
    }
    if (names.size() <= 3) {
        return names.join(u", ");
    }
    return names.first(2).join(u", ") + u" +"_s + QString::number(names.size() - 2);
}

} // namespace orvel
