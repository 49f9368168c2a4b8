#include "views/kit/controls/info_bars.h"

#include "views/kit/theme/text_block.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

struct ToneLook {
    Icon icon;
    QColor fill;
    QColor content;
};

ToneLook lookOf(BannerTone tone) {
    switch (tone) {
    case BannerTone::Success:
        return {Icon::CheckCircleOutline, colors::green50, colors::green900};
    case BannerTone::Warning:
        return {Icon::WarningAmber, colors::orange100, colors::onWarningContainer};
    case BannerTone::Error:
        return {Icon::ErrorOutline, colors::errorContainer, colors::onErrorContainer};
    case BannerTone::Info:
        break;
    }
    return {Icon::InfoOutlined, colors::secondaryContainer, colors::onSecondaryContainer};
}

constexpr int bannerStart = 16;
constexpr int bannerEnd = 12;
constexpr int bannerSpacing = 12;
/// Above and below the text.
constexpr int textMargin = 12;

/// A word longer than this may still break, so that a hostile one leaves room for what trails it.
constexpr qreal longestWholeWord = 160;

/// The width of the longest word of `text`, up to `longestWholeWord`.
int longestWordWidth(const QString& text, const TextStyle& style) {
    const QFontMetricsF metrics(style.font());
    qreal widest = 0;
    for (const QString& word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
        if (widest >= longestWholeWord) {
            return int(longestWholeWord);
        }
    }
    return int(std::ceil(widest));
}

} // namespace

PassageInfoBar::PassageInfoBar(const Options& options)
    : Surface({.color = colors::surfaceContainerHighest}),
      _icon(iconView(Icon::None, 20, colors::primary)),
      _title(label({}, type::titleSmall.semiBold(), 1)),
      _subtitle(label({}, type::bodySmall.muted(), 1)),
      _line(row({.padding = {16, 8}, .spacing = 10},
                {_icon, expanded(column({_title, _subtitle}))})) {
    setLayout(_line);
    set(options);
}

void PassageInfoBar::set(const Options& options) {
    _icon->setIcon(options.icon);
    _title->setText(options.title);
    _subtitle->setTextOrHide(options.subtitle);
}

void PassageInfoBar::paintEvent(QPaintEvent* event) {
    Surface::paintEvent(event);
    QPainter painter(this);
    drawBox(painter, QRectF(0, height() - 0.5, width(), 0.5), {.color = colors::outlineVariant});
}

Banner::Banner(const Options& options)
    : Surface({}),
      _icon(iconView(Icon::None, 20)),
      _text(new Label),
      _line(row({.padding = {bannerStart, 0, bannerEnd, 0}, .spacing = bannerSpacing}, {})),
      _body(column({.padding = {0, textMargin}}, {_text})),
      _trailingRow(row({.spacing = bannerSpacing}, {})) {
    _trailing = boxed(_trailingRow);
    _trailing->hide();
    _line->add(_icon);
    _line->add(expanded(_body));
    _line->add(_trailing);
    setLayout(_line);
    set(options);
}

void Banner::addTrailing(const FlexItem& child) {
    _trailingRow->add(child);
    _trailing->show();
    placeTrailing();
}

void Banner::resizeEvent(QResizeEvent* event) {
    Surface::resizeEvent(event);
    placeTrailing();
}

// Beside the text, a button would leave it a word's width, one word to a line: the text keeps the
// line, and the button goes under it.
void Banner::placeTrailing() {
    const int room = width() - bannerStart - bannerEnd - _icon->width() - 2 * bannerSpacing;
    const bool below =
        !_trailing->isHidden() &&
        textWidth(_text->text(), _text->textStyle()) + _trailing->sizeHint().width() > room;
    if (std::exchange(_trailingBelow, below) == below) {
        return;
    }
    _line->removeWidget(_trailing);
    _body->removeWidget(_trailing);
    _body->setOptions({.padding = {0, textMargin, 0, below ? textMargin / 2 : textMargin}});
    if (below) {
        _body->add(aligned(Align::End, _trailing));
    } else {
        _line->add(_trailing);
    }
}

void Banner::set(const Options& options) {
    const ToneLook look = lookOf(options.tone);
    setDecoration({.color = look.fill, .radius = options.radius});
    _icon->setIcon(options.icon == Icon::None ? look.icon : options.icon);
    _icon->setColor(look.content);
    _text->setColor(look.content);
    setText(options.text);
}

// A button beside the text, such as a longer "Translate into ...", wraps before a word of the
// text is broken in two.
void Banner::setText(const QString& text) {
    _text->setText(text);
    _text->setMinimumWidth(longestWordWidth(text, _text->textStyle()));
    placeTrailing();
}

} // namespace orvel
