/*
 * Shows one verse as up to two lines, the back translation above the transcription, and repaints
 * them when the verse becomes active or the quote changes. The constructor builds the lines from
 * the marker once; later changes come through `setLook`, which passes the quote to the texts and
 * then asks them, through `holdsQuote`, whether to frame the whole item.
 */
#include "screens/refine/verse_item.h"

#include "l10n/display_text.h"
#include "screens/refine/quotable_text.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

namespace {

constexpr QColor green = colors::scriptureAccent;
constexpr TextStyle labelStyle = type::labelSmall.sized(10).semiBold();

} // namespace

VerseItem::VerseItem(const TranslationVerseMarker& marker) : Surface({}) {
    setLayout(column(
        {.padding = {8, 4}, .spacing = 2},
        {createLine(_backTranslation, Icon::RecordVoiceOver, marker.label(),
                    marker.backTranslation),
         createLine(_transcription, Icon::TextSnippet, marker.label(), marker.transcription)}));
}

QWidget* VerseItem::createLine(Line& line, Icon icon, const QString& verseLabel,
                               const QString& text) {
    // An empty text leaves both pointers of `line` null, and `setLook` and `holdsQuote` test for
    // that.
    if (text.isEmpty()) {
        return nullptr;
    }
    line = {iconView(icon, 11), new QuotableText(verseLabel, text)};
    connect(line.text, &QuotableText::quoted, this, &VerseItem::quoted);
    QWidget* view = boxed(row({.spacing = 3, .align = Align::Start},
                              {padded({0, 4, 0, 0}, line.icon), expanded(line.text)}));
    // The direction follows the verse's text, not the interface, and covers the whole row, icon
    // included.
    view->setLayoutDirection(contentTextDirection({}, text));
    return view;
}

void VerseItem::setLook(bool isActive, const std::optional<VerseQuote>& quote) {
    // `_look` starts empty, so the first call gets through even for an inactive verse without a
    // quote. After that an equal look returns here and costs no restyling.
    if (const std::pair look(isActive, quote); std::exchange(_look, look) == look) {
        return;
    }
    if (const auto [icon, text] = _backTranslation; text) {
        icon->setColor(isActive ? green : ink(0.4));
        text->restyle(labelStyle.colored(isActive ? green : ink(0.45)),
                      type::bodyMedium.sized(13)
                          .weighted(isActive ? 500 : 400)
                          .colored(ink(isActive ? 1 : 0.7)),
                      quote);
    }
    if (const auto [icon, text] = _transcription; text) {
        const QColor mark = isActive ? faded(green, 0.7) : ink(0.35);
        icon->setColor(mark);
        text->restyle(labelStyle.colored(mark),
                      type::bodySmall.italic().colored(ink(isActive ? 0.8 : 0.55)), quote);
    }
    // Read after the lines above have been given the new quote; asked earlier, it would answer for
    // the previous one.
    const bool quoted = holdsQuote();
    // Being active decides the fill's strength: 0.1 when active, 0.06 when merely quoted. The
    // border depends on the quote alone, so an active verse without one has a fill and no frame.
    setDecoration({.color = isActive || quoted ? faded(green, isActive ? 0.1 : 0.06) : QColor(),
                   .radius = 6,
                   .border = quoted ? faded(green, 0.4) : QColor(),
                   .borderWidth = 1.5});
}

bool VerseItem::holdsQuote() const {
    return std::ranges::any_of(std::array{_backTranslation, _transcription}, [](const Line& line) {
        return line.text && !line.text->highlightedWords().isEmpty();
    });
}

} // namespace orvel
