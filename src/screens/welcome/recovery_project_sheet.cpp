/*
 * Shows the projects found in a recovery package and lets the user choose which to bring back. The
 * model holds the projects and the ticked ids, the delegate paints each row straight from the
 * model, and the sheet joins them to a button. A tapped row toggles its id in the model, which
 * announces the changed rows, and the sheet then enables or disables the button. Pressing it
 * finishes the sheet with the ticked ids as its result; the recovery itself is not done here.
 */
#include "screens/welcome/recovery_project_sheet.h"

#include "models/projects/project.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/sheet.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QSet>

namespace orvel {
namespace {

constexpr int recoverHeight = 56;
constexpr int projectRowHeight = 56;
/// A row's focus is drawn just inside its edges: the tick keeps clear of it.
constexpr int sidePadding = 12;
constexpr int iconSize = 24;
constexpr int iconGap = 12;
constexpr int textGap = 16;

/// The package's projects and which of them are ticked. A package may list very many, so they are
/// rows of a model rather than a widget each.
class ProjectChoices final : public QAbstractListModel {
public:
    // Every project starts ticked, so that recovering all of them takes a single press.
    ProjectChoices(const Ui& ui, QList<RecoveryPackageProjectEntry> projects)
        : _ui(ui), _projects(std::move(projects)) {
        for (const RecoveryPackageProjectEntry& entry : _projects) {
            _selected.insert(entry.id);
        }
    }

    [[nodiscard]] const RecoveryPackageProjectEntry& at(int row) const { return _projects.at(row); }
    // Ticks belong to ids and not to rows, so entries with the same id are always ticked or
    // unticked together.
    [[nodiscard]] bool isSelected(int row) const { return _selected.contains(at(row).id); }
    /// The package names its projects as the install that wrote it had them.
    [[nodiscard]] QString shownName(int row) const {
        // Looked up at each call and not stored, so a name painted after a change of language uses
        // the new one.
        return shownProjectName(_ui.l10n(), at(row).name);
    }
    [[nodiscard]] bool hasSelection() const { return !_selected.isEmpty(); }

    void toggle(int row) {
        const QString id = at(row).id;
        // remove() tells whether the id was there: if it was, the tick is now gone, and if not, it
        // is set. With the ids a, b, a, a tap on the first row changes the first and the third.
        if (!_selected.remove(id)) {
            _selected.insert(id);
        }
        // Rows that share the id share the tick.
        for (int other = 0; other < rowCount({}); ++other) {
            if (at(other).id == id) {
                emit dataChanged(index(other), index(other), {Qt::CheckStateRole});
            }
        }
    }

    /// In the index's order, each id once.
    [[nodiscard]] QStringList selectedIds() const {
        // The set has no fixed order, so the projects are walked instead. With the ids a, b, a all
        // ticked, the result is a, b.
        QStringList ids;
        QSet<QString> taken;
        for (const RecoveryPackageProjectEntry& entry : _projects) {
            if (_selected.contains(entry.id) && !taken.contains(entry.id)) {
                taken.insert(entry.id);
                ids.append(entry.id);
            }
        }
        return ids;
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent) const override {
        // The list is flat: a row has no children, so a valid parent gives 0.
        return parent.isValid() ? 0 : static_cast<int>(_projects.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        // The delegate does not come through here but asks the model directly; these two roles
        // serve whoever reads the rows through the model interface, and must give the same tick
        // and name.
        if (role == Qt::CheckStateRole) {
            return isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
        }
        return role == Qt::DisplayRole ? QVariant(shownName(index.row())) : QVariant();
    }

    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Rows are not selectable in Qt's sense, since what is chosen is told by the ticks alone.
        // The ticks change through toggle(), not through setData().
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    }

private:
    Ui _ui;
    QList<RecoveryPackageProjectEntry> _projects;
    QSet<QString> _selected;
};

/// A tick, then a person for a project of the recovered identity or a group for a shared one, then
/// the project's name.
class ProjectChoiceDelegate final : public ListDelegate {
public:
    // Keeps a reference to the model, which must outlive any painting.
    explicit ProjectChoiceDelegate(const ProjectChoices& choices) : _choices(choices) {}

    [[nodiscard]] int rowHeight(const QModelIndex&, int) const override { return projectRowHeight; }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        const RecoveryPackageProjectEntry& entry = _choices.at(index.row());
        // Each takeStart() uses up room from the leading edge: the tick starts at 12, the icon at
        // 12 + 24 + 12 = 48 and the name at 48 + 24 + 16 = 88. The direction passed in mirrors
        // this for right-to-left text.
        RowCursor line(rect.adjusted(sidePadding, 0, -sidePadding, 0), directionOf(painter));
        drawToggle(painter, line.takeStart(iconSize, iconGap), ToggleKind::CheckBox,
                   _choices.isSelected(index.row()) ? 1 : 0);
        drawIcon(painter, line.takeStart(iconSize, textGap),
                 entry.ownedByCurrentIdentity ? Icon::Person : Icon::Group,
                 colors::onSurfaceVariant, iconSize);
        drawText(painter, line.rest(), _choices.shownName(index.row()), type::bodyLarge,
                 {.maxLines = 2});
    }

private:
    const ProjectChoices& _choices;
};

class RecoveryProjectSheet final : public Sheet {
public:
    // The sheet's own scrolling is off and the list is expanded to fill it, so that the list
    // scrolls its rows itself and the button in the footer stays in sight.
    RecoveryProjectSheet(const Ui& ui, RecoveryPackageIndex index)
        : Sheet(ui, SheetOptions{.icon = Icon::RestorePage, .spacing = 0, .scrolls = false}),
          _choices(new ProjectChoices(ui, std::move(index.projects))),
          _list(new ListView(_choices, new ProjectChoiceDelegate(*_choices))) {
        addCloseTitleAction();
        // The sheet takes ownership of the model, which was made without a parent.
        _choices->setParent(this);
        _list->setObjectName(u"welcome-recovery-projects"_s);
        add(expanded(_list));
        // The model changes first, as refresh() reads from it whether anything is still ticked.
        connect(_list, &ListView::rowTapped, this, [this](const QModelIndex& row) {
            _choices->toggle(row.row());
            refresh();
        });
        _recover = new Button(
            {.icon = Icon::Download, .height = recoverHeight, .fullWidth = true, .onTap = [this] {
                 submit();
             }});
        _recover->setObjectName(u"welcome-recover-selected"_s);
        footer().add(padded({24, 8, 24, 16}, _recover));
        setPrimaryAction(_recover);
        ui.onLanguage(this, [this](const AppLocalizations& l10n) {
            setTitle(l10n.welcomeRecoverSelectProjects());
            setAccessibleName(l10n.welcomeRecoverSelectProjects());
            _list->setAccessibleName(l10n.welcomeRecoverSelectProjects());
            _recover->setText(l10n.welcomeRecoverImportButton());
        });
        // Sets the button's first state: a package without projects has nothing ticked and leaves
        // it disabled.
        refresh();
    }

private:
    void refresh() { _recover->setEnabled(_choices->hasSelection()); }

    void submit() {
        // Tested again here, so that whichever way this is reached, the sheet does not finish with
        // an empty list.
        if (_choices->hasSelection()) {
            finish(_choices->selectedIds());
        }
    }

    // Must stay declared before the list: members are initialised in this order, and the list is
    // built from the model.
    ProjectChoices* _choices;
    ListView* _list;
    Button* _recover = nullptr;
};

} // namespace

Sheet& showRecoveryProjectSheet(const Ui& ui, RecoveryPackageIndex index) {
    return ui.sheets.show(new RecoveryProjectSheet(ui, std::move(index)));
}

} // namespace orvel
