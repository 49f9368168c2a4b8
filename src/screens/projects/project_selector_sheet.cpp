#include "screens/projects/project_selector_sheet.h"

#include "models/projects/stage_rules.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "screens/projects/collection_sheet.h"
#include "screens/projects/project_groups.h"
#include "screens/projects/project_name_sheets.h"
#include "screens/projects/project_stages_sheet.h"
#include "screens/projects/project_tiles.h"
#include "screens/projects/projects_context.h"
#include "utils/async.h"
#include "utils/text.h"
#include "views/context/navigator.h"
#include "views/context/state_refresher.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/lists/paged_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/sheet.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace orvel {
namespace {

constexpr FlexOptions tileSpacing{.spacing = 8};
/// More than a sheet full: the sheet opens with so many tiles, and the others come so many per turn
/// of the event loop, so that it opens at once however many projects an install holds.
constexpr qsizetype tilesPerTurn = 24;

/// Where a group's tiles begin among all the sheet's tiles, and how many it has.
struct GroupSpan {
    qsizetype start = 0;
    qsizetype size = 0;

    /// How many of the group's tiles stand among the first `made` of the sheet.
    [[nodiscard]] qsizetype madeOf(qsizetype made) const {
        return std::clamp(made - start, qsizetype(0), size);
    }
};

/// Makes `column` show the tiles of `items` that stand among the sheet's first `to`, given that
/// it shows those among the first `from`: a refresh, from 0, looks at every tile made; a batch
/// adds its own after them.
template <typename Item, typename KeyOf, typename Create, typename Update>
void showGroupTiles(PagedColumn& column, const QList<Item>& items, GroupSpan span,
                    std::pair<qsizetype, qsizetype> fromTo, KeyOf keyOf, Create create,
                    Update update) {
    // Projects come as pointers into the list they were grouped from.
    const auto itemOf = [](const Item& item) -> decltype(auto) {
        if constexpr (std::is_pointer_v<Item>) {
            return *item;
        } else {
            return item;
        }
    };
    const auto made = [&](const Item& item) { return create(itemOf(item)); };
    const auto shown = [&](auto& tile, const Item& item) { update(tile, itemOf(item)); };
    const qsizetype before = span.madeOf(fromTo.first);
    const qsizetype after = span.madeOf(fromTo.second);
    if (before == 0) {
        column.sync(items.first(after), keyOf, made, shown);
    } else {
        column.append(items.sliced(before, after - before), keyOf, made, shown);
    }
}

QWidget* groupHeading(Icon icon, const QString& title, QWidget* button = nullptr) {
    QWidget* heading =
        boxed(row({.padding = {8, 0, 4, 0}, .spacing = 12},
                  {iconView(icon, 20, colors::primary), expanded(sectionLabel(title)), button}));
    heading->setMinimumHeight(48);
    return heading;
}

/// Its two answers are pictures, for those who read little.
QCoro::Task<std::optional<bool>> askToDeleteForGood(const Ui& ui, int takeCount) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& dialog = ui.sheets.openDialog({.title = l10n.deleteProject(),
                                          .message = l10n.deleteProjectBody(takeCount),
                                          .icon = Icon::DeleteForever,
                                          .iconColor = colors::error,
                                          .iconSize = 48});
    auto* keep = new Button({.icon = Icon::Close,
                             .kind = ButtonKind::Outlined,
                             .height = 48,
                             .minWidth = 100,
                             .iconSize = 24,
                             .tooltip = l10n.cancelButton(),
                             .onTap = [&dialog] { dialog.dismiss(); }});
    auto* remove = new Button({.icon = Icon::DeleteForever,
                               .color = colors::error,
                               .height = 48,
                               .minWidth = 100,
                               .iconSize = 24,
                               .tooltip = l10n.deletePermanentlyTooltip(),
                               .onTap = [&dialog] { dialog.finish(true); }});
    dialog.footer().add(
        row({.padding = {0, 8, 0, 24}}, {spacer(), keep, spacer(), remove, spacer()}));
    return dialog.result<bool>();
}

class ProjectSelectorSheet final : public Sheet {
public:
    explicit ProjectSelectorSheet(const ProjectsContext& app)
        : Sheet(app.ui, SheetOptions{.title = app.l10n().projects(),
                                     .icon = Icon::Folder,
                                     .padding = {16, 0, 16, 20},
                                     .spacing = 0}),
          _app(app),
          _newCollection(new IconButton({.icon = Icon::Add,
                                         .tooltip = l10n().newCollection(),
                                         .onTap = [&app] { showCollectionSheet(app); }})),
          _collectionsHeading(
              groupHeading(Icon::CollectionsBookmark, l10n().collections(), _newCollection)),
          _resourcesHeading(groupHeading(Icon::FolderShared, l10n().sourceBadge())),
          _groups(boxed(column({.spacing = 4}, {_live, _collectionsHeading, _collections,
                                                _resourcesHeading, _resources, _deleted}))),
          _empty(new EmptyState({.icon = Icon::FolderOff, .title = l10n().noProjects()})) {
        addTitleAction(new IconButton({.icon = Icon::Add,
                                       .tooltip = l10n().newProject(),
                                       .kind = ButtonKind::Tonal,
                                       .onTap = [this] {
                                           dismiss();
                                           showCreateProjectSheet(_app);
                                       }}));
        add(_groups);
        add(_empty);
        _tilesComing.setSingleShot(true);
        connect(&_tilesComing, &QTimer::timeout, this, &ProjectSelectorSheet::makeMoreTiles);
    }

    /// As a list of choices, the sheet starts from the chosen one. Its tiles are made as it first
    /// shows, so it looks for that one just after, before the focus goes to its first control.
    void startAtCurrent() {
        _startingAtCurrent = true;
        QMetaObject::invokeMethod(this, [this] { goToCurrent(); }, Qt::QueuedConnection);
    }

protected:
    /// Shift+Tab from the top goes round to the last tile, which many projects may not have made
    /// yet: the keyboard waits on the last made so far, and goes on to the last once it is made.
    /// Tab from the last made so far waits there for the next, rather than going round to the top.
    bool focusNextPrevChild(bool next) override {
        QWidget* before = QApplication::focusWidget();
        if (next && isLastTileMadeSoFar(before)) {
            tabOnOnceMade(*before);
            return true;
        }
        const bool moved = Sheet::focusNextPrevChild(next);
        QWidget* now = QApplication::focusWidget();
        const bool intoTheList =
            now && _groups->isAncestorOf(now) && !(before && _groups->isAncestorOf(before));
        if (!next && intoTheList && _tilesComing.isActive()) {
            _awaitingLast = now;
        }
        return moved;
    }

private:
    [[nodiscard]] const AppLocalizations& l10n() const { return _app.l10n(); }
    [[nodiscard]] ProjectStore& projects() const { return _app.state.projects(); }
    [[nodiscard]] CollectionStore& collections() const { return _app.state.collections(); }

    /// A viewed collection may stand behind thousands of projects: the keyboard goes to its tile
    /// once that is made, unless it has gone elsewhere by then.
    void goToCurrent() {
        const Collection* viewed = collections().viewedCollection();
        QWidget* current =
            viewed ? _collections->rowFor(viewed->id) : _live->rowFor(projects().activeProjectId());
        const QWidget* focused = QApplication::focusWidget();
        const bool isWaiting = focused && focused->isAncestorOf(_groups) && _groups->isVisible();
        if (current && isWaiting) {
            focusStop(*current, Qt::PopupFocusReason);
        }
        _startingAtCurrent = !current && isWaiting && _tilesComing.isActive();
    }

    void refresh() {
        _shown =
            groupProjects(projects().allProjectsIncludingDeleted(), projects().activeProjectId());
        _shownCollections = collections().collections();
        _canCreateCollection = collections().canCreateCollection();
        const bool isEmpty = _shown.live.isEmpty() && _shown.deleted.isEmpty();
        _empty->setVisible(isEmpty);
        _groups->setVisible(!isEmpty);
        showTiles(0, _tilesMade);
    }

    [[nodiscard]] std::array<GroupSpan, 4> spans() const {
        std::array<GroupSpan, 4> spans;
        qsizetype start = 0;
        const qsizetype sizes[] = {_shown.live.size(), _shownCollections.size(),
                                   _shown.resources.size(), _shown.deleted.size()};
        for (std::size_t group = 0; group < spans.size(); ++group) {
            spans.at(group) = {start, sizes[group]};
            start += sizes[group];
        }
        return spans;
    }

    /// Of the tiles in the order the sheet lists them, those from `from` up to `to`; a heading
    /// shows once the tiles before it are made.
    void showTiles(qsizetype from, qsizetype to) {
        const auto [live, collected, resources, deleted] = spans();
        showLive({from, to}, live);
        showCollections({from, to}, collected);
        showResources({from, to}, resources);
        showDeleted({from, to}, deleted);
        if (to < deleted.start + deleted.size) {
            _tilesComing.start();
        }
    }

    void makeMoreTiles() {
        const qsizetype from = std::exchange(_tilesMade, _tilesMade + tilesPerTurn);
        showTiles(from, _tilesMade);
        if (_startingAtCurrent) {
            goToCurrent();
        }
        if (!_tilesComing.isActive()) {
            goToLast();
        }
    }

    [[nodiscard]] bool isLastTileMadeSoFar(const QWidget* focused) const {
        if (!focused || !_tilesComing.isActive() || !_groups->isAncestorOf(focused)) {
            return false;
        }
        const QWidgetList stops = focusStops(*_groups);
        return !stops.isEmpty() && stops.constLast() == focused;
    }

    /// Makes the next tiles at once; they show as the event loop turns, and Tab goes on to them
    /// then, unless the keyboard has moved on.
    void tabOnOnceMade(QWidget& from) {
        _tilesComing.stop();
        makeMoreTiles();
        QMetaObject::invokeMethod(
            this,
            [this, from = QPointer(&from)] {
                if (from && from == QApplication::focusWidget()) {
                    focusNextPrevChild(true);
                }
            },
            Qt::QueuedConnection);
    }

    /// Unless the keyboard has moved on from where Shift+Tab left it.
    void goToLast() {
        const QWidget* waiting = std::exchange(_awaitingLast, nullptr);
        if (!waiting || waiting != QApplication::focusWidget()) {
            return;
        }
        if (const QWidgetList stops = focusStops(*_groups); !stops.isEmpty()) {
            focusStop(*stops.last(), Qt::BacktabFocusReason);
        }
    }

    void showLive(std::pair<qsizetype, qsizetype> fromTo, GroupSpan span) {
        showGroupTiles(
            *_live, _shown.live, span, fromTo, &Project::id,
            [this](const Project& project) {
                const auto choose = [this, id = project.id] {
                    projects().setActiveProject(id);
                    finish(id);
                };
                return new LiveProjectTile(l10n(), project, choose,
                                           [this, id = project.id] { showProjectActions(id); });
            },
            [this](LiveProjectTile& tile, const Project& project) {
                tile.set(l10n(), project,
                         project.id == projects().activeProjectId() &&
                             !collections().isViewingCollection());
            });
    }

    void showCollections(std::pair<qsizetype, qsizetype> fromTo, GroupSpan span) {
        _newCollection->setVisible(_canCreateCollection);
        _collectionsHeading->setVisible((_canCreateCollection || span.size > 0) &&
                                        fromTo.second >= span.start);
        showGroupTiles(
            *_collections, _shownCollections, span, fromTo, &Collection::id,
            [this](const Collection& collection) {
                const auto view = [this, id = collection.id] {
                    dismiss();
                    _app.navigator.enterCollectionView(id);
                };
                return new CollectionTile(l10n(), collection, view, [this, id = collection.id] {
                    showCollectionActions(id);
                });
            },
            [this](CollectionTile& tile, const Collection& collection) {
                // A member in the bin is still a member, and one named twice is one.
                QStringList ids = collection.projectIds;
                ids.removeDuplicates();
                const auto members = std::ranges::count_if(ids, [this](const QString& id) {
                    return projects().findProject(id) != nullptr;
                });
                const Collection* viewed = collections().viewedCollection();
                tile.set(collection, l10n().collectionMemberCount(members),
                         viewed && viewed->isSameCollection(collection));
            });
    }

    void showResources(std::pair<qsizetype, qsizetype> fromTo, GroupSpan span) {
        _resourcesHeading->setVisible(span.size > 0 && fromTo.second >= span.start);
        showGroupTiles(
            *_resources, _shown.resources, span, fromTo, &Project::id,
            [this](const Project& project) {
                return new ResourceProjectTile(
                    l10n(), project, [this, id = project.id] { showResourceActions(id); });
            },
            [this](ResourceProjectTile& tile, const Project& project) {
                tile.set(l10n(), project, _app.state.takes().recordingCountForProject(project.id));
            });
    }

    void showDeleted(std::pair<qsizetype, qsizetype> fromTo, GroupSpan span) {
        showGroupTiles(
            *_deleted, _shown.deleted, span, fromTo, &Project::id,
            [this](const Project& project) {
                return new DeletedProjectTile(
                    l10n(), [this, id = project.id] { restore(id); },
                    [this, id = project.id] { launch(confirmPermanentDelete(id)); });
            },
            [this](DeletedProjectTile& tile, const Project& project) {
                tile.setName(shownProjectName(l10n(), project.name));
            });
    }

    void restore(const QString& id) {
        const QWidget* tile = _deleted->rowFor(id);
        const bool heldFocus = tile && tile->isAncestorOf(QApplication::focusWidget());
        projects().restoreProject(id);
        // The keyboard goes back with the project to its place among the live ones.
        refresh();
        if (QWidget* live = _live->rowFor(id); live && heldFocus) {
            focusStop(*live, Qt::OtherFocusReason);
        }
    }

    void showProjectActions(const QString& id) {
        const Project* project = projects().projectById(id);
        if (!project) {
            return;
        }
        const bool isOnly = _shown.live.size() <= 1;
        showActionSheet(
            ui(), this,
            {{.icon = Icon::Edit,
              .label = l10n().editAction(),
              .action = [this, project = *project] { showRenameProjectSheet(_app, project); }},
             {.icon = Icon::LayersOutlined,
              .label = l10n().stagesTitle(),
              .action = [this, id] { editStages(id); }},
             {.icon = Icon::DeleteOutline,
              .label = l10n().removeAction(),
              .detail = isOnly ? l10n().cannotRemoveOnlyProject() : QString(),
              .color = colors::error,
              .action = [this, id] { projects().softDeleteProject(id); },
              .enabled = !isOnly}},
            shownProjectName(l10n(), project->name));
    }

    void editStages(const QString& id) {
        const Project* project = projects().findProject(id);
        if (!project) {
            return;
        }
        const auto highestStage = stageBlockingShrink(0, _app.state.takes().takesInProject(id));
        showProjectStagesSheet(ui(),
                               {.stages = project->stages,
                                .editable = projects().isCoordinatorOf(project),
                                .minimumCount = highestStage.value_or(1),
                                .save = [&state = _app.state, id](const ProjectStageList& stages) {
                                    return state.tryUpdateStageList(id, stages);
                                }});
    }

    void showCollectionActions(const QString& id) {
        const Collection* collection = collections().collectionById(id);
        if (!collection) {
            return;
        }
        showActionSheet(
            ui(), this,
            {{.icon = Icon::Edit,
              .label = l10n().editAction(),
              .action = [this, existing = *collection] { showCollectionSheet(_app, existing); }},
             {.icon = Icon::DeleteOutline,
              .label = l10n().deleteCollectionAction(),
              .color = colors::error,
              .action = [this, id] { collections().deleteCollection(id); }}});
    }

    /// A resource project has no bin to go to.
    void showResourceActions(const QString& id) {
        showActionSheet(ui(), this,
                        {{.icon = Icon::DeleteOutline,
                          .label = l10n().removeAction(),
                          .color = colors::error,
                          .action = [this, id] { launch(confirmPermanentDelete(id)); }}});
    }

    QCoro::Task<> confirmPermanentDelete(QString id) {
        const int takeCount = _app.state.takes().recordingCountForProject(id);
        const qsizetype place = focusedPlace(id);
        const auto confirmed = co_await guarded(this, askToDeleteForGood(ui(), takeCount));
        if (confirmed.value_or(false) && isOpen()) {
            _app.state.deleteProject(id);
            // The last tile of a group has no heir within it, and the keyboard would fall back to
            // the top of the sheet.
            refresh();
            if (place >= 0) {
                focusTileAt(place);
            }
        }
    }

    /// The tiles in the order the keyboard meets them.
    [[nodiscard]] QList<QWidget*> tiles() const {
        QList<QWidget*> all;
        for (const PagedColumn* group : {_live, _collections, _resources, _deleted}) {
            for (const QString& key : group->keys()) {
                all.append(group->rowFor(key));
            }
        }
        return all;
    }

    /// Where the tile of a project to delete for good stands, while it holds the focus.
    [[nodiscard]] qsizetype focusedPlace(const QString& id) const {
        const QWidget* tile = _deleted->rowFor(id) ? _deleted->rowFor(id) : _resources->rowFor(id);
        return tile && tile->isAncestorOf(QApplication::focusWidget()) ? tiles().indexOf(tile) : -1;
    }

    /// The tile that now stands at `place`, or the one before it at the end.
    void focusTileAt(qsizetype place) const {
        const QList<QWidget*> all = tiles();
        if (all.isEmpty() || !_groups->isVisible()) {
            return;
        }
        QWidget& tile = *all.value(std::min(place, all.size() - 1));
        QWidget* stop = tile.focusPolicy() & Qt::TabFocus ? &tile : focusStops(tile).value(0);
        if (stop) {
            focusStop(*stop, Qt::OtherFocusReason);
        }
    }

    const ProjectsContext& _app;
    PagedColumn* _live = new PagedColumn(tileSpacing);
    PagedColumn* _collections = new PagedColumn(tileSpacing);
    PagedColumn* _resources = new PagedColumn(tileSpacing);
    PagedColumn* _deleted = new PagedColumn;
    IconButton* _newCollection;
    QWidget* _collectionsHeading;
    QWidget* _resourcesHeading;
    QWidget* _groups;
    EmptyState* _empty;
    /// What the tiles show, of which only the first `_tilesMade` may be made yet.
    ProjectGroups _shown;
    QList<Collection> _shownCollections;
    bool _canCreateCollection = false;
    qsizetype _tilesMade = tilesPerTurn;
    QTimer _tilesComing;
    bool _startingAtCurrent = false;
    QPointer<QWidget> _awaitingLast;
    StateRefresher _refresher{
        _app, this, Topic::projects | Topic::activeProject | Topic::collections | Topic::takes,
        [this] { refresh(); }};
};

} // namespace

QCoro::Task<std::optional<QString>> showProjectSelectorSheet(const ProjectsContext& app) {
    auto* sheet = new ProjectSelectorSheet(app);
    app.ui.sheets.show(sheet);
    sheet->startAtCurrent();
    return sheet->result<QString>();
}

} // namespace orvel
