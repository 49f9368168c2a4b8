/*
 * Shows recent takes as a list of painted rows, or a placeholder when there are none. `setContent`
 * picks between the two and hands the content to the model, which keeps it along with a list of
 * pointers into it. The delegate asks the model for a fresh `PassageRowTile` whenever a row is
 * painted or its zones are needed, so a row's texts always follow the current clock and language.
 * Taps come back as a model index, and are turned into a copy of the recording before it goes to
 * the open callback, the row action or the navigator.
 */
#include "views/passages/recent_recordings_view.h"

#include "l10n/display_text.h"
#include "models/formats/time_format.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "views/context/navigator.h"
#include "views/context/view_context.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/lists/in_place_list_model.h"
#include "views/passages/passage_row_tile.h"

namespace orvel {

// Owns the content and builds each row's tile on demand. The context and the clock are kept by
// reference, so both must outlive the model.
class RecentRecordingsView::Model : public InPlaceListModel {
public:
    Model(const ViewContext& app, const Clock& clock, QObject* parent)
        : InPlaceListModel(parent), _app(app), _clock(clock) {}

    void setContent(Content content) {
        // The rows point into the content, so the former one lives until no row points into it.
        const Content former = std::exchange(_content, std::move(content));
        // Built from `_content` after the exchange, since the pointers must lead into the content
        // that stays and not into the argument.
        QList<Shown> rows;
        rows.reserve(_content.rows.size());
        for (int row = 0; row < _content.rows.size(); ++row) {
            rows.append({&_content.rows.at(row)});
        }
        // Rows are told apart by the recording's id, because the same recording may sit at another
        // address in the new content. The key is read through the pointers, which is why both
        // contents must be alive here.
        replaceRows(_shown, std::move(rows),
                    [](const Shown& row) { return row.take->recording.id; });
        // A row also tells the time since its take changed, and the name of its project.
        if (!_shown.isEmpty()) {
            // Covers the first row to the last, so 0 to 4 for five rows; the check above keeps an
            // empty list from asking for row 0.
            emit dataChanged(index(0), index(rowCount({}) - 1));
        }
    }

    /// A copy, since acting on a row may replace the rows.
    [[nodiscard]] RecentRecording at(const QModelIndex& index) const {
        return *_shown.at(index.row()).take;
    }

    // The callback is copied out before it is called: it may lead to `setContent`, which replaces
    // `_content` and would destroy the function while it still runs. Without a callback the
    // request does nothing.
    void showActions(const QModelIndex& index) const {
        if (const RowAction action = _content.onActions) {
            action(at(index));
        }
    }

    [[nodiscard]] PassageRowTile tileAt(const QModelIndex& index) const {
        const auto& [take, pericope] = *_shown.at(index.row()).take;
        const AppLocalizations& l10n = _app.l10n();
        PassageRowTile tile = PassageRowTile::ofWork(pericope, l10n);
        tile.status = take.status;
        tile.detail = formatRelativeTime(lastActivityOf(take), _clock.now(), l10n);
        // A project's name may come from another install, and neither its marks of direction nor
        // its own letters may turn the time around.
        if (const QString project =
                isolatedName(_app.state.projects().resolveProjectName(take.projectId));
            _content.showProjectName && !project.isEmpty()) {
            // The time is set first and the project put before it, so a row whose project is
            // hidden or has no name shows the time alone, without a stray separator.
            tile.detail.prepend(project + u" · "_s);
        }
        if (take.hasBackTranslation()) {
            tile.trailing << PassageBadge::backTranslation(l10n);
        }
        if (take.hasTranscription()) {
            tile.trailing << PassageBadge::transcription(l10n);
        }
        // The same condition answers `menuRole` in `data`, so the badge and the row's menu are
        // offered together or not at all.
        if (_content.onActions) {
            tile.trailing << PassageBadge::actions(l10n);
        }
        return tile;
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent) const override {
        // A flat list: only the invisible root has rows, and a row has no children.
        return parent.isValid() ? 0 : static_cast<int>(_shown.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        switch (role) {
        case Qt::DisplayRole:
            return tileAt(index).name();
        case Qt::AccessibleDescriptionRole:
            return tileAt(index).description(_app.l10n());
        case ListView::menuRole:
            return static_cast<bool>(_content.onActions);
        default:
            return {};
        }
    }

private:
    // Equal only when both point at the same element; two recordings with the same contents at
    // different addresses still count as different.
    struct Shown {
        const RecentRecording* take = nullptr;

        bool operator==(const Shown&) const = default;
    };

    const ViewContext& _app;
    const Clock& _clock;
    Content _content;
    QList<Shown> _shown;
};

class RecentRecordingsView::Delegate : public ListDelegate {
public:
    Delegate(const Model& model, const AppLocalizations& l10n) : _model(model), _l10n(l10n) {}

    [[nodiscard]] int rowHeight(const QModelIndex&, int) const override {
        return PassageRowTile::workHeight;
    }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        _model.tileAt(index).draw(painter, rect);
    }

    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex& index,
                                       Qt::LayoutDirection direction) const override {
        // Taken from the same tile that `paintRow` draws, so the zones match the badges on screen.
        return _model.tileAt(index).zones(rect, direction, _l10n);
    }

private:
    const Model& _model;
    const AppLocalizations& _l10n;
};

// The members are initialized in the order they are declared, and each needs the one before: the
// delegate refers to the model, and the state view wraps the list.
RecentRecordingsView::RecentRecordingsView(const ViewContext& app, const Clock& clock,
                                           RowAction onOpen)
    : _app(app),
      _model(new Model(app, clock, this)),
      _list(new ListView(_model, new Delegate(*_model, app.l10n()))),
      _states(new StateView(_list)) {
    _list->setBottomPadding(16);
    setLayout(column({expanded(_states)}));

    connect(_list, &ListView::rowTapped, this,
            [this, onOpen = std::move(onOpen)](const QModelIndex& index) {
                onOpen(_model->at(index));
            });
    connect(_list, &ListView::rowMenuRequested, _model, &Model::showActions);
    // Apart from the actions badge, a tapped zone opens the verse text at the section that belongs
    // to it. The recording is a copy, so it stays valid if opening the page replaces the rows.
    connect(_list, &ListView::zoneTapped, this, [this](const QModelIndex& index, int zoneId) {
        if (const auto zone = static_cast<PassageZone>(zoneId); zone == PassageZone::actions) {
            _model->showActions(index);
        } else {
            const auto [take, pericope] = _model->at(index);
            _app.navigator.openVerseText(pericope, take, verseTextSectionOf(zone));
        }
    });
}

void RecentRecordingsView::setContent(Content content) {
    // A reader on the list hears what it holds, and of a new name only when it is new.
    if (const QString name = _app.l10n().divisionRecent(); _list->accessibleName() != name) {
        _list->setAccessibleName(name);
    }
    // Everything read from `content` here must come before the move at the end. The model is given
    // empty content too, so that rows from before do not linger behind the placeholder.
    if (!content.rows.isEmpty()) {
        _states->showContent();
    } else {
        const AppLocalizations& l10n = _app.l10n();
        _states->showEmpty(
            {.icon = content.isSearching ? Icon::SearchOff : Icon::History,
             .title = content.isSearching ? l10n.noPassagesFound() : l10n.collectionNoRecordings(),
             .color = colors::onSurfaceVariant});
    }
    _model->setContent(std::move(content));
}

void RecentRecordingsView::scrollToTop() {
    _list->scrollToTop();
}

} // namespace orvel
