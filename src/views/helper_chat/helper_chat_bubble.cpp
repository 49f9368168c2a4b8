#include "views/helper_chat/helper_chat_bubble.h"

#include "l10n/app_localizations.h"
#include "utils/text.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/markdown/markdown_text.h"

#include <QContextMenuEvent>

namespace orvel {
namespace {

constexpr double bubbleWidthShare = 0.85;
constexpr int bubbleRadius = 16;

} // namespace

HelperChatBubble::HelperChatBubble(const HelperTurn& turn, HelperChatBubbleActions actions)
    : _actions(std::move(actions)),
      _isUser(turn.role == HelperTurnRole::user),
      _more(new IconButton(
          {.icon = Icon::MoreHoriz, .color = colors::onSurfaceVariant, .onTap = _actions.onMore})),
      _star(new IconView({.icon = Icon::Star, .size = 16, .color = colors::primary})) {
    OrvelSelectableRegion* text = nullptr;
    if (_isUser) {
        _plain = new OrvelSelectableRegion({.style = type::bodyLarge});
        text = _plain;
    } else {
        _formatted = new MarkdownText({.style = type::bodyLarge});
        text = _formatted;
        _play = new IconButton({.color = colors::onSurfaceVariant, .onTap = _actions.onPlay});
    }
    // The text's own menu would otherwise take a secondary click.
    text->installEventFilter(this);
    text->viewport()->installEventFilter(this);
    _bubble = new Surface(
        {.color = _isUser ? colors::ownComment : colors::surfaceContainerHighest,
         .radius = bubbleRadius},
        column({.padding = {14, 10, 8, 2}, .spacing = 0},
               {text, row({.spacing = 0, .justify = Align::End}, {_play, _more, _star})}));
    _bubble->installEventFilter(this);
    setLayout(row({.padding = {12, 4}},
                  {_isUser ? spacer() : FlexItem(), _bubble, _isUser ? FlexItem() : spacer()}));
}

void HelperChatBubble::update(const HelperTurn& turn, bool playing, const AppLocalizations& l10n) {
    Shown shown{.text = turn.text,
                .pinned = turn.pinned,
                .playing = playing,
                .language = l10n.localeName()};
    if (shown == _shown) {
        return;
    }
    // Set again, the text would lose what the user selected in it.
    if (!_shown || _shown->text != turn.text) {
        if (_plain) {
            _plain->setText(turn.text);
        } else {
            // An answer is outside text: a direction override in it would turn the words around.
            _formatted->setMarkdown(withoutDirectionalFormatting(turn.text));
        }
        const QString shown = shownText();
        if (_arrives) {
            setAccessibleName(shown);
        }
        // A reader going from turn to turn hears whose buttons these are.
        for (IconButton* button : {_play, _more}) {
            if (button) {
                button->setAccessibleDescription(firstShownLine(shown));
            }
        }
    }
    if (_play) {
        _play->setIcon(playing ? Icon::Stop : Icon::VolumeUp);
        _play->setTooltip(playing ? l10n.briefStopTooltip() : l10n.helperPlayAnswer());
    }
    _more->setTooltip(l10n.moreActions());
    _star->setVisible(turn.pinned);
    _shown = std::move(shown);
}

void HelperChatBubble::announceWhenShown() {
    _arrives = true;
    makeArrivalAlert(*this, shownText());
}

QString HelperChatBubble::shownText() const {
    return _plain ? _plain->toPlainText() : _formatted->toPlainText();
}

bool HelperChatBubble::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        // The same menu as the button's, and named alike.
        LayerStack::actFor(*_more, _actions.onMore);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HelperChatBubble::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _bubble->setMaximumWidth(static_cast<int>(width() * bubbleWidthShare));
}

} // namespace orvel
