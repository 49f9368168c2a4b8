/*
 * Lets the user name a collection and tick its member projects, to create a new one or edit an
 * existing one. The ticks live in _selected as project ids; members() checks them against the
 * project store each time, and refresh() redraws the rows and the submit button from the result.
 * Typing, ticking and project changes all go through _refresher to refresh(). save() works out the
 * members afresh, asks before making a duplicate, and closes the sheet only after the store has
 * taken the change.
 */
#include "screens/projects/collection_sheet.h"

#include "models/projects/project.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "screens/projects/projects_context.h"
#include "screens/projects/submit_button.h"
#include "services/projects/collection_form.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/context/state_refresher.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QTextBoundaryFinder>

namespace orvel {
namespace {

/// The first letter that shows: a name from elsewhere may begin with space, a control character, a
/// mark of direction or a zero-width space.
QString initialOf(const QString& name) {
    const QString shown = printableName(name);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown);
    // Walks by grapheme, so a letter followed by a combining accent stays one character. At the
    // end toNextBoundary() gives -1, which is not above start, so the loop also ends at once for
    // an empty name.
    for (qsizetype start = 0, end = characters.toNextBoundary(); end > start;
         start = end, end = characters.toNextBoundary()) {
        if (const QString character = shown.sliced(start, end - start); hasVisibleText(character)) {
            return character.toUpper();
        }
    }
    // Reached when no character of the name shows, so the badge is never blank.
    return u"?"_s;
}

/// A project that can be ticked as a member.
class MemberRow final : public CheckRow {
public:
    explicit MemberRow(std::function<void(bool)> onChanged)
        : CheckRow({.titleLines = 2, .padding = {8, 8}, .onChanged = std::move(onChanged)}) {
        _badge->setFixedSize(30, 30);
        addLeading(_badge);
    }

    // Sets each changing property both ways, because a row is kept and updated as the choice
    // changes: a project locked out now may be free again after the next tick.
    void set(const AppLocalizations& l10n, const Project& project, bool selected, bool lockedOut) {
        _badge->setDecoration({.color = project.color(), .radius = fullyRound});
        _initial->setText(initialOf(project.name));
        setTitle(shownProjectName(l10n, project.name));
        setSubtitle(lockedOut ? l10n.collectionDifferentType()
                              : localizedLabel(project.projectType, l10n));
        subtitle().setTextStyle(lockedOut ? type::bodySmall.semiBold().colored(colors::error)
                                          : type::bodySmall.muted());
        setChecked(selected);
        setInteractive(!lockedOut);
        setOpacity(*this, lockedOut ? 0.45 : 1);
    }

private:
    // Declared before _badge, whose initialiser puts this label inside the surface.
    Label* _initial = label({}, type::labelLarge.sized(13).bold().colored(colors::white), 1);
    Surface* _badge = new Surface({}, centered(_initial));
};

class CollectionSheet final : public Sheet {
public:
    CollectionSheet(const ProjectsContext& app, const std::optional<Collection>& existing)
        : Sheet(app.ui, SheetOptions{.title = existing ? app.l10n().editCollection()
                                                       : app.l10n().newCollection(),
                                     .icon = Icon::CollectionsBookmark}),
          _app(app),
          _existing(existing),
          _selected(existing ? existing->projectIds : QStringList()) {
        const AppLocalizations& l10n = app.l10n();
        // The button and the name field's submit share this action. The field does not pass
        // through the button's ready state, so save() has to cope with an incomplete form.
        const auto submit = [this] { launch(save()); };
        _name = add<TextField>({.text = existing ? printableLine(existing->name) : QString(),
                                .label = l10n.collectionNameLabel(),
                                .hint = l10n.collectionNameHint(),
                                .icon = Icon::Edit,
                                .autofocus = !existing,
                                .onSubmit = submit});
        add<Banner>({.text = l10n.collectionReadOnlyNote(), .icon = Icon::Visibility});
        add(column({.padding = {0, 4, 0, 0}, .spacing = 4}, {_listLabel, _rows}));
        _submit = new SubmitButton(
            Icon::Check, existing ? l10n.saveCollection() : l10n.createCollection(), submit);
        footer().add(_submit);
        // Readiness depends on the name as well as the members, so each edit of the text asks for
        // a refresh.
        _refresher.on(_name, &TextField::textChanged);
    }

private:
    // Worked out anew at each call, so a project that changed or went away while the sheet was
    // open is taken into account.
    [[nodiscard]] CollectionMembers members() const {
        return collectionMembers(_app.state.projects(), _selected);
    }

    void refresh() {
        const AppLocalizations& l10n = _app.l10n();
        const CollectionMembers chosen = members();
        const std::optional<ProjectType>& lockedType = chosen.lockedType;
        QList<Project> eligible = _app.state.projects().projects();
        // Drops the projects that may not join a collection at all. Those merely of another type
        // stay in the list, shown as locked out.
        eligible.removeIf(std::not_fn(mayJoinCollection));

        _listLabel->setText(
            l10n.collectionChooseProjects() +
            (lockedType ? u" · "_s + localizedLabel(*lockedType, l10n) : QString()));
        _rows->syncListed(
            eligible, &Project::id,
            [this](const Project& project) {
                // The row captures only the id, because it outlives this pass and the project's
                // other details may change. The new tick state is ignored, since toggle() works
                // from _selected.
                return new MemberRow([this, id = project.id](bool) { toggle(id); });
            },
            [&](MemberRow& member, const Project& project) {
                member.set(l10n, project, chosen.ids.contains(project.id),
                           chosen.locksOut(project));
            });
        const bool hasEnough = chosen.areEnough();
        // Saving needs enough members and a name that shows. The hint speaks only of the members,
        // so it is empty when just the name is missing.
        _submit->setReady(hasEnough && hasVisibleText(_name->text()),
                          hasEnough ? QString() : l10n.collectionChooseAtLeastTwo());
    }

    void toggle(const QString& id) {
        // removeAll() returns how many it removed, so 0 means the id was not chosen yet. From A, B
        // a toggle of A leaves B, and a second one gives B, A: the project returns at the end.
        if (!_selected.removeAll(id)) {
            _selected.append(id);
        }
        _refresher.request();
    }

    QCoro::Task<> save() {
        const CollectionMembers chosen = members();
        const auto collection =
            collectionFromForm(_existing, _name->text(), chosen, _app.clock.now());
        // A form that makes no collection leaves the sheet open and the store untouched.
        if (!collection) {
            co_return;
        }
        // The collection's own id goes along with the member ids, so that an edit can be told from
        // its twin. The question is asked only when a twin is found, and declining returns to the
        // open sheet with nothing stored.
        CollectionStore& collections = _app.state.collections();
        // A twin is one that shows the same projects: a member in the bin shows nowhere.
        if (collections.hasCollectionWithProjects(chosen.ids, collection->id) &&
            !co_await guarded(this, confirmDuplicate())) {
            co_return;
        }
        if (_existing && !collections.updateCollection(*collection)) {
            // Deleted while the sheet was open: the edit has nothing left to change, and the sheet
            // stays open, as after any save that fails.
            ui().snackBars.showError(_app.l10n().collectionGoneNotSaved());
            co_return;
        }
        if (!_existing) {
            collections.createCollection(*collection);
        }
        // Reached only after the store was updated or the collection created; no other path in
        // this class finishes the sheet.
        finish(true);
    }

    [[nodiscard]] QCoro::Task<bool> confirmDuplicate() const {
        return showConfirm(ui(), {.title = _app.l10n().collectionDuplicateTitle(),
                                  .message = _app.l10n().collectionDuplicateBody(),
                                  .confirmLabel = _app.l10n().collectionCreateAnyway()});
    }

    const ProjectsContext& _app;
    // Empty when a new collection is being made, which decides the titles, the autofocus and
    // whether save() creates or updates.
    std::optional<Collection> _existing;
    /// In the order of choosing.
    QStringList _selected;
    TextField* _name = nullptr;
    Label* _listLabel = sectionLabel({});
    ListedColumn* _rows = new ListedColumn([this] { refresh(); });
    SubmitButton* _submit = nullptr;
    // Declared last, so it is made after the fields that refresh() uses and destroyed before them.
    StateRefresher _refresher{_app, this, Topic::projects, [this] { refresh(); }};
};

} // namespace

// The task gives true once the collection has been saved. The sheet keeps its own copy of the
// collection, so it does not depend on the caller's.
QCoro::Task<std::optional<bool>> showCollectionSheet(const ProjectsContext& app,
                                                     std::optional<Collection> existing) {
    return app.ui.sheets.show(new CollectionSheet(app, existing)).result<bool>();
}

} // namespace orvel
