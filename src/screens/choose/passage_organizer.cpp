#include "screens/choose/passage_organizer.h"

#include "providers/orvel_app_state.h"
#include "providers/selection/selection_store.h"
#include "screens/choose/choose_context.h"
#include "screens/choose/passage_list_model.h"
#include "services/passages/passage_chooser.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/listed_column.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orvel {
namespace {

constexpr int handleRoom = 48;
constexpr int shadowSpread = 4;

/// A custom passage with a drag handle. It rises from the list while that is held.
class OrganizedRow : public QWidget {
public:
    OrganizedRow() : _handle(new DragHandle({})) {
        setLayout(row({.padding = {0, 0, 8, 0}}, {spacer(), _handle}));
        _handle->installEventFilter(this);
    }

    void setTile(const PassageRowTile& tile, int listWidth, const AppLocalizations& l10n) {
        // The language may have changed since the row was made. A screen reader hears of each
        // new name, so the same one is not given again.
        if (const QString name = l10n.organizePassages(); _handle->toolTip() != name) {
            _handle->setTooltip(name);
        }
        // A refresh reaches every row, and a row that would look the same is left alone.
        if (tile == _tile && listWidth == _listWidth) {
            return;
        }
        _tile = tile;
        _listWidth = listWidth;
        setAccessibleName(tile.name());
        // The focus rests on the handle, whose name alone would not say which passage it moves.
        _handle->setAccessibleDescription(tile.name());
        setFixedHeight(
            PassageRowTile::titledHeight(tile.title, !tile.reference.isEmpty(), listWidth));
        update();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const bool pressOrRelease = event->type() == QEvent::MouseButtonPress ||
                                    event->type() == QEvent::MouseButtonRelease;
        // The row stays up through a click of another button, as the drag does.
        if (pressOrRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            _raised = event->type() == QEvent::MouseButtonPress;
            update();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (_raised) {
            const QRect face = rect().adjusted(shadowSpread, 1, -shadowSpread, -shadowSpread);
            drawShadow(painter, face, 8, shadowSpread);
            drawBox(painter, face, {.color = colors::surfaceContainerLowest, .radius = 8});
        }
        _tile.draw(painter, rect(), handleRoom);
    }

private:
    DragHandle* _handle;
    PassageRowTile _tile;
    int _listWidth = -1;
    bool _raised = false;
};

} // namespace

PassageOrganizer::PassageOrganizer(const ChooseContext& app, PassageChooser& chooser)
    : _app(app), _chooser(chooser), _rows(new ListedColumn([this] { refresh(); })) {
    auto* banner = new Banner({.icon = Icon::DragHandle});
    auto* done = new Button({.onTap = [this] { _chooser.setOrganizing(false); }});
    banner->addTrailing(done);
    _done = done;
    setLayout(
        column({column({.maxWidth = readingWidth}, {padded(16, banner)}),
                new ScrollColumn({.padding = {0, 0, 0, 16}, .maxWidth = readingWidth}, {_rows})}));

    connect(_rows, &KeyedColumn::reordered, this, &PassageOrganizer::moved);
    app.ui.onLanguage(this, [banner, done](const AppLocalizations& l10n) {
        banner->setText(l10n.organizePassages());
        done->setText(l10n.doneButton());
    });
    app.ui.onBack(this, [this] {
        _chooser.setOrganizing(false);
        return true;
    });
}

void PassageOrganizer::focusDone() {
    _done->setFocus(Qt::OtherFocusReason);
}

void PassageOrganizer::refresh() {
    const auto selected = _app.state.selection().selectedPericope();
    const int listWidth = std::min(window()->width(), readingWidth);
    _rows->syncListed(
        _chooser.catalog().passagesOf(DivisionType::custom), &Pericope::id,
        [](const Pericope&) { return new OrganizedRow; },
        [&](OrganizedRow& organized, const Pericope& pericope) {
            PassageRowTile tile =
                customPassageTile(pericope, _chooser.summaries().of(pericope), _app.l10n());
            tile.selected = selected && selected->id == pericope.id;
            organized.setTile(tile, listWidth, _app.l10n());
        });
}

} // namespace orvel
