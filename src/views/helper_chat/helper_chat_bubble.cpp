#include "views/helper_chat/helper_chat_bubble.h"

#include "l10n/app_localizations.h"
#include "utils/async.h"
#include "utils/text.h"
#include "views/content_views/rich_blocks.h"
#include "views/helper_chat/helper_answer_blocks.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/markdown/markdown_text.h"

#include <QApplication>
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
    QWidget* text = nullptr;
    if (_isUser) {
        _plain = new OrvelSelectableRegion({.style = type::bodyLarge});
        text = _plain;
    } else if (showsAsBlocks(turn.text)) {
        _long = newLongAnswer();
        text = _long;
    } else {
        _formatted = new MarkdownText({.style = type::bodyLarge});
        text = _formatted;
    }
    if (!_isUser) {
        _play = new IconButton({.color = colors::onSurfaceVariant, .onTap = _actions.onPlay});
    }
    // The text's own menu would otherwise take a secondary click.
    if (auto* region = qobject_cast<OrvelSelectableRegion*>(text)) {
        region->installEventFilter(this);
        region->viewport()->installEventFilter(this);
    }
    _content = column({.padding = {14, 10, 8, 2}, .spacing = 0},
                      {text, row({.spacing = 0, .justify = Align::End}, {_play, _more, _star})});
    _bubble = new Surface({.color = _isUser ? colors::ownComment : colors::surfaceContainerHighest,
                           .radius = bubbleRadius},
                          _content);
    _bubble->installEventFilter(this);
    setLayout(row({.padding = {12, 4}},
                  {_isUser ? spacer() : FlexItem(), _bubble, _isUser ? FlexItem() : spacer()}));
}

HelperChatBubble::~HelperChatBubble() {
    _longStopped->store(true);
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
        showText(turn.text);
    }
    if (_play) {
        _play->setIcon(playing ? Icon::Stop : Icon::VolumeUp);
        _play->setTooltip(playing ? l10n.briefStopTooltip() : l10n.helperPlayAnswer());
    }
    _more->setTooltip(l10n.moreActions());
    _star->setVisible(turn.pinned);
    _shown = std::move(shown);
}

void HelperChatBubble::showText(const QString& text) {
    if (_plain) {
        _plain->setText(text);
    } else if (_long) {
        showLongAnswer(text);
    } else {
        // An answer is outside text: a direction override in it would turn the words around.
        _formatted->setMarkdown(withoutDirectionalFormatting(text));
    }
    nameFor(shownText());
}

void HelperChatBubble::showLongAnswer(const QString& markdown) {
    // Only the opening is looked through here for the overrides that would turn its words around:
    // the whole may run to megabytes.
    const QString shownOpening = withoutDirectionalFormatting(answerOpening(markdown));
    // The answer stands on the side of its own direction, as a short one does, whatever the
    // interface's.
    _longDirection = shownOpening.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    _long->setTextDirection(_longDirection);
    AnswerBlocks opening = answerBlocks(shownOpening, type::bodyLarge);
    _long->setBlocks(opening.blocks);
    _longText = std::move(opening.plainText);
    _longMade = false;
    _longStopped->store(true);
    _longStopped = std::make_shared<std::atomic<bool>>(false);
    launch(makeLongAnswer(markdown, ++_longGeneration, _longStopped));
}

QCoro::Task<> HelperChatBubble::makeLongAnswer(QString markdown, quint64 generation,
                                               std::shared_ptr<std::atomic<bool>> stopped) {
    // Long work that the chat does not wait on: on the pool, it would hold up the painting that
    // the window's thread hands there.
    AnswerBlocks made =
        co_await guarded(this, offThreadInBackground([markdown, stopped] {
                             return answerBlocks(withoutDirectionalFormatting(markdown),
                                                 type::bodyLarge, stopped.get());
                         }));
    if (generation != _longGeneration) {
        co_return;
    }
    // Made while it is not shown: each block shown in a shown column would lay the whole
    // conversation out again.
    RichBlockColumn* whole = newLongAnswer();
    whole->setBlocks(made.blocks);
    const bool focused = _long->isAncestorOf(QApplication::focusWidget()) || _long->hasFocus();
    const int at = _content->indexOf(_long);
    delete _content->takeAt(at);
    delete _long;
    _long = whole;
    _longMade = true;
    _content->insert(at, _long);
    if (focused) {
        _long->setFocus(Qt::OtherFocusReason);
    }
    _longText = std::move(made.plainText);
    nameFor(_longText);
}

RichBlockColumn* HelperChatBubble::newLongAnswer() {
    auto* text = new RichBlockColumn;
    text->setTextDirection(_longDirection);
    text->installEventFilter(this);
    return text;
}

void HelperChatBubble::nameFor(const QString& shown) {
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

void HelperChatBubble::announceWhenShown() {
    _arrives = true;
    makeArrivalAlert(*this, shownText());
}

QString HelperChatBubble::shownText() const {
    if (_long) {
        return _longText;
    }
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
