#include "views/kit/controls/state_view.h"

#include "views/kit/controls/progress.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/ui.h"

namespace orvel {
namespace {

constexpr int emptyStatePadding = 24;
constexpr int iconSize = 48;
constexpr int iconBox = 96;
constexpr int compactIconSize = 28;
constexpr int compactIconBox = 56;

// `bottomRoom` counts as padding, so the column is centred in what is left above it: a room of 80
// makes the bottom padding 104.
FlexOptions columnOptions(int bottomRoom) {
    return {.padding = {emptyStatePadding, emptyStatePadding, emptyStatePadding,
                        emptyStatePadding + bottomRoom},
            .spacing = 8,
            .align = Align::Center,
            .justify = Align::Center,
            .maxWidth = 480};
}

} // namespace

EmptyState::EmptyState(const Options& options)
    : _icon(new IconView({.size = iconSize, .boxSize = iconBox})),
      _title(
          new Label({.style = type::titleMedium.sized(18).semiBold(), .align = TextAlign::Center})),
      _message(new Label({.style = type::bodyMedium.muted(), .align = TextAlign::Center})),
      _action(new Button({.kind = ButtonKind::Tonal, .height = 48})) {
    auto* scroller = new ScrollColumn(columnOptions(0), {padded({0, 0, 0, 8}, _icon), _title,
                                                         _message, padded({0, 12, 0, 0}, _action)});
    // Assigned before `set`, which measures this column through `fitToHeight`.
    _column = &scroller->content();
    setLayout(column({scroller}));
    set(options);
    // During construction the view has no parent yet through which a `Ui` could be found.
    onceShown(this, [this] {
        if (const std::optional<Ui> ui = uiAround(*this)) {
            ui->snackBars.keepClearOfText(_title);
            ui->snackBars.keepClearOfText(_message);
        }
    });
}

void EmptyState::setBottomRoom(int room) {
    _bottomRoom = room;
    _column->setOptions(columnOptions(room));
    fitToHeight();
}

void EmptyState::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToHeight();
}

// In a room too low for the texts above a floating button, the icon gives up some of its room,
// so that the texts show clear of the button before they have to scroll.
void EmptyState::fitToHeight() {
    const int width = _column->parentWidget() ? _column->parentWidget()->width() : this->width();
    const int measured = _column->hasHeightForWidth() ? _column->heightForWidth(width)
                                                      : _column->sizeHint().height();
    // Measured as if the icon had its full size, or the choice would flip back and forth. At a
    // height of 300, a whole of 340 exceeds 324 and shrinks the icon by 40; the 300 then measured
    // would fit and bring the large icon back.
    const int whole = measured + (_compact ? iconBox - compactIconBox : 0);
    // Taller than the room, the column starts at its top, and its texts reach into the room for
    // the button only once they end lower than its bottom padding would.
    const bool compact =
        _bottomRoom > 0 && !_icon->isHidden() && whole > height() + emptyStatePadding;
    if (std::exchange(_compact, compact) != compact) {
        _icon->setSize(compact ? compactIconSize : iconSize);
        _icon->setBoxSize(compact ? compactIconBox : iconBox);
    }
}

void EmptyState::set(const Options& options) {
    _icon->setIcon(options.icon);
    _icon->setColor(options.color);
    _icon->setBox({.color = faded(options.color, 0.1), .radius = fullyRound});
    _icon->setVisible(options.icon != Icon::None);
    _title->setTextOrHide(options.title);
    _message->setTextOrHide(options.message);
    _action->setText(options.actionLabel);
    _action->setIcon(options.actionIcon);
    _action->setKind(options.actionKind);
    _action->setOnTap(options.onAction);
    const bool hasAction = !options.actionLabel.isEmpty();
    _action->setVisible(hasAction);
    // Focusing the state focuses what it offers to do.
    setFocusProxy(hasAction ? _action : nullptr);
    // Comes last, as the texts and the icon's visibility set above decide the height.
    fitToHeight();
}

StateView::StateView(QWidget* content)
    : _content(content), _loading(new OrvelLoadingIndicator), _empty(new EmptyState) {
    setLayout(column({expanded(_content), expanded(_loading), expanded(_empty)}));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Only after the layout has given the content a parent: a widget shown without one opens as a
    // window.
    showContent();
    onLanguageOnceShown(this, [this](const AppLocalizations& l10n) {
        _retryLabel = l10n.retryButton();
        // A failure shown before the label was known has its button hidden, as an empty label
        // hides it. Showing it again brings the button out.
        if (_failure.onAction) {
            showFailed(QString(_failure.message), _failure.onAction);
        }
    });
}

void StateView::showEmpty(const EmptyStateOptions& options) {
    _empty->set(options);
    showOnly(_empty);
}

void StateView::showFailed(const QString& message, Callback retry) {
    // The members are initialized in order, so `retry` is tested for the label before it is moved
    // from.
    const EmptyStateOptions failure{.icon = Icon::ErrorOutline,
                                    .message = message,
                                    .color = colors::error,
                                    .actionLabel = retry ? _retryLabel : QString(),
                                    .actionIcon = Icon::Refresh,
                                    .onAction = std::move(retry)};
    showEmpty(failure);
    // Stored after `showEmpty`, which clears `_failure` through `showOnly`.
    _failure = failure;
}

void StateView::showOnly(QWidget* chosen) {
    // Forgotten at every switch, or a change of language would put an old failure over the state
    // now shown.
    _failure = {};
    for (QWidget* state : {_content, _loading, static_cast<QWidget*>(_empty)}) {
        state->setVisible(state == chosen);
    }
}

} // namespace orvel
