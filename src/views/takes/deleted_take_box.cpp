/*
 * Shows a deleted take as a faded row of facts with buttons to restore it or remove it for good.
 * The constructor builds the row with empty labels, and `setTake` fills them. Restoring acts at
 * once, while permanent deletion waits for a confirmation.
 */
#include "views/takes/deleted_take_box.h"

#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "utils/async.h"
#include "views/context/view_context.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/dialogs.h"

namespace orvel {

namespace {
constexpr double deletedOpacity = 0.45;
constexpr int buttonSize = 44;
} // namespace

DeletedTakeBox::DeletedTakeBox(const ViewContext& app, QString takeId, QWidget* lead)
    : _app(app),
      _takeId(std::move(takeId)),
      _length(label({}, type::bodyMedium.sized(13), 1)),
      _state(label({}, type::bodySmall.italic(), 1)),
      _restore(new IconButton({.icon = Icon::Restore,
                               .color = colors::primary,
                               .size = buttonSize,
                               .onTap = [this] { _app.state.takes().restoreRecording(_takeId); }})),
      _delete(new IconButton({.icon = Icon::DeleteForever,
                              .color = colors::error,
                              .size = buttonSize,
                              .onTap = [this] { launch(deletePermanently()); }})) {
    auto* facts =
        row({.spacing = 8}, {iconView(Icon::MicOff, 18, colors::onSurface), lead, _length, _state});
    auto* box = new Surface({.color = colors::surfaceContainerHighest, .radius = 12},
                            row({.padding = {12, 2, 4, 2}}, {expanded(facts), _restore, _delete}));
    // Set on the whole surface, so the buttons fade along with the facts.
    setFaded(*box, deletedOpacity);
    setLayout(column({box}));
}

// Changes only the words. The buttons keep acting on the `_takeId` given to the constructor, so
// `take` must be that same recording.
void DeletedTakeBox::setTake(const TranslationRecording& take) {
    const AppLocalizations& l10n = _app.l10n();
    _length->setText(take.durationFormatted());
    _state->setText(l10n.deletedLabel());
    _restore->setTooltip(l10n.restoreTooltip());
    _delete->setTooltip(l10n.deletePermanentlyTooltip());
}

// Reads the length and state back from the labels, so `setTake` must have run for them to be
// included.
QString DeletedTakeBox::readerName(const QString& lead, PlaceAmongAlike place) const {
    QStringList facts{lead, _length->text(), _state->text()};
    // The place is told only among several: 2 of 3 is added, 1 of 1 is not.
    if (place.count > 1) {
        facts.append(_app.l10n().deletedTakePlace(place.number, place.count));
    }
    // Empty facts would leave separators with nothing between them.
    facts.removeAll(QString());
    return facts.join(_app.l10n().listSeparator());
}

QWidget* DeletedTakeBox::restoreButton() const {
    return _restore;
}

QCoro::Task<> DeletedTakeBox::deletePermanently() {
    const AppLocalizations l10n = _app.l10n();
    // The box may be destroyed while the dialog is open. The wait is tied to it because `_app` and
    // `_takeId` are read afterwards.
    if (co_await guarded(this, showDestructiveConfirm(_app.ui, l10n.deletePermanentlyTitle(),
                                                      l10n.deletePermanentlyBody(),
                                                      l10n.deletePermanentlyTooltip()))) {
        _app.state.takes().permanentlyDeleteRecording(_takeId);
    }
}

} // namespace orvel
