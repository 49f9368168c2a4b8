#include "screens/translate/deleted_take_row.h"

#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "screens/translate/translate_context.h"
#include "services/translate/take_list.h"
#include "utils/async.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/pills.h"
#include "views/kit/overlays/dialogs.h"

namespace orvel {

namespace {
constexpr double deletedOpacity = 0.45;
constexpr int buttonSize = 44;
} // namespace

DeletedTakeRow::DeletedTakeRow(const TranslateContext& app, QString takeId)
    : _app(app),
      _takeId(std::move(takeId)),
      _source(new Tag({.icon = Icon::Layers,
                       .color = colors::onSurface,
                       .fill = colors::transparent,
                       .style = type::labelSmall.italic(),
                       .iconSize = 12,
                       .padding = 0})),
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
    auto* facts = row({.spacing = 8},
                      {iconView(Icon::MicOff, 18, colors::onSurface), _source, _length, _state});
    auto* box = new Surface({.color = colors::surfaceContainerHighest, .radius = 12},
                            row({.padding = {12, 2, 4, 2}}, {expanded(facts), _restore, _delete}));
    setOpacity(*box, deletedOpacity);
    setLayout(column({.maxWidth = readingWidth}, {padded({16, 3}, box)}));
    makeGroup(*this);
}

QWidget* DeletedTakeRow::keyboardEntry() const {
    return _restore;
}

void DeletedTakeRow::setEntry(const TakeListEntry& entry) {
    const AppLocalizations& l10n = _app.l10n();
    _source->setText(entry.sourceLabel);
    setShown(*_source, !entry.sourceLabel.isEmpty());
    _length->setText(entry.take.durationFormatted());
    _state->setText(l10n.deletedLabel());
    _restore->setTooltip(l10n.restoreTooltip());
    _delete->setTooltip(l10n.deletePermanentlyTooltip());
    // A deleted take has no name: what the row shows of it tells a reader which one it is.
    QStringList facts{entry.sourceLabel, _length->text(), _state->text()};
    facts.removeAll(QString());
    setAccessibleName(facts.join(l10n.listSeparator()));
}

QCoro::Task<> DeletedTakeRow::deletePermanently() {
    const AppLocalizations l10n = _app.l10n();
    if (co_await guarded(this, showDestructiveConfirm(_app.ui, l10n.deletePermanentlyTitle(),
                                                      l10n.deletePermanentlyBody(),
                                                      l10n.deletePermanentlyTooltip()))) {
        _app.state.takes().permanentlyDeleteRecording(_takeId);
    }
}

} // namespace orvel
