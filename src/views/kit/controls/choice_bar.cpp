#include "views/kit/controls/choice_bar.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <numeric>

namespace orvel {

namespace {

constexpr int iconSize = 18;
constexpr int iconGap = 6;
constexpr int leastPadding = 6;
constexpr int leastChoiceWidth = 40;
constexpr int shortestUsefulText = 36;
constexpr int segmentHeight = 40;

struct FittedText {
    TextStyle style;
    int width;
    bool shows;
    /// 1, or 2 where the text's words go onto two lines.
    int lines = 1;
};

// Two lines of whole words fill a segment's height in the smallest letters.
constexpr double wrappedLeading = 1.3;

enum class Wrapping { none, twoLinesOfWords };

// A whole word in smaller letters says more than half of one; a text with an icon beside it goes
// when it does not fit whole even in the smallest letters, and leaves the icon alone. Where
// it may wrap, the words of such a text first try two lines, none of them cut.
FittedText fitText(const QRect& rect, bool withIcon, const QString& text, TextStyle style,
                   Wrapping wrapping = Wrapping::none) {
    const int room = rect.width() - 2 * leastPadding - (withIcon ? iconSize + iconGap : 0);
    int natural = textWidth(text, style);
    while (natural > room && room >= shortestUsefulText && style.size > type::labelSmall.size) {
        style = style.sized(style.size - 1);
        natural = textWidth(text, style);
    }
    if (wrapping == Wrapping::twoLinesOfWords && withIcon && natural > room &&
        room >= shortestUsefulText) {
        const TextStyle wrapped = style.withLeading(wrappedLeading);
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        const bool wordsFit = std::ranges::all_of(
            words, [&](const QString& word) { return textWidth(word, wrapped) <= room; });
        if (words.size() > 1 && wordsFit) {
            const TextBlock block({{text, wrapped}}, room, {.maxLines = 2}, Qt::LeftToRight);
            if (!block.isElided()) {
                return {wrapped, block.size().width(), true, 2};
            }
        }
    }
    return {style, std::min(natural, room), natural > 0 && (!withIcon || natural <= room)};
}

// The least width of a segment in which `text` shows whole, found by halves: the wider the
// segment, the more surely its text shows.
int leastWidthShowing(const QString& text, bool withIcon) {
    int least = leastChoiceWidth;
    if (text.isEmpty()) {
        return least;
    }
    int most = std::max(least, 2 * leastPadding + (withIcon ? iconSize + iconGap : 0) +
                                   textWidth(text, type::labelLarge));
    while (least < most) {
        const int middle = (least + most) / 2;
        if (fitText(QRect(0, 0, middle, segmentHeight), withIcon, text, type::labelLarge,
                    Wrapping::twoLinesOfWords)
                .shows) {
            most = middle;
        } else {
            least = middle + 1;
        }
    }
    return least;
}

// An icon and a text in the middle of `rect`. Returns the width they took.
int drawIconAndText(QPainter& painter, const QRect& rect, Icon icon, const QColor& iconColor,
                    const QString& text, TextStyle style, Wrapping wrapping = Wrapping::none) {
    const FittedText fitted = fitText(rect, icon != Icon::None, text, style, wrapping);
    const bool showsText = fitted.shows;
    style = fitted.style;
    const int iconSpace = icon == Icon::None ? 0 : iconSize + (showsText ? iconGap : 0);
    const int width = iconSpace + (showsText ? fitted.width : 0);
    RowCursor line(centeredIn(rect, QSizeF(width, rect.height())).toRect(), directionOf(painter));
    if (icon != Icon::None) {
        drawIcon(painter, line.takeStart(iconSize, iconGap), icon, iconColor, iconSize);
    }
    drawText(painter, line.rest(), text, style,
             {.maxLines = fitted.lines,
              .align = fitted.lines > 1 ? TextAlign::Center : TextAlign::Start});
    return width;
}

} // namespace

class ChoiceBar::ChoiceButton : public Pressable {
public:
    ChoiceButton(ChoiceBar& bar, int index) : _bar(bar), _index(index) {
        setCheckable(true);
        setAccessibleRole(bar._choiceRole);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setOnTap([this] { _bar.tap(_index); });
        connect(this, &Pressable::toggled, this,
                [this](bool checked) { _selected.animateTo(checked ? 1 : 0); });
    }

    [[nodiscard]] QSize sizeHint() const override { return _bar.choiceSize(choice()); }

    [[nodiscard]] QSize minimumSizeHint() const override {
        return {leastChoiceWidth, sizeHint().height()};
    }

    /// A choice whose text does not show says it in its tooltip, as an icon button does.
    void updateTooltip() {
        const Choice& shown = choice();
        setToolTip(shown.tooltip.isEmpty() && !_bar.showsText(shown, rect()) ? shown.text
                                                                             : shown.tooltip);
    }

protected:
    void nextCheckState() override {}

    void resizeEvent(QResizeEvent* event) override {
        Pressable::resizeEvent(event);
        updateTooltip();
    }

    /// The arrows along the line move the focus from choice to choice, as in any group of
    /// choices; Enter or Space chooses.
    void keyPressEvent(QKeyEvent* event) override {
        const bool along = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
        // The arrows of a number pad without Num Lock come with the keypad's modifier.
        if (!along || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            Pressable::keyPressEvent(event);
            return;
        }
        const bool forward = (event->key() == Qt::Key_Right) != isRightToLeft();
        _bar.focusNeighbour(_index, forward ? 1 : -1);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(isEnabled() ? 1 : opacity::disabled);
        _bar.paintChoice(painter, {choice(), _index, rect(), _selected.value(),
                                   [&](const QRectF& shape, double radius, const QColor& content) {
                                       drawInk(painter, shape, radius, content, content);
                                   },
                                   showsFocus()});
    }

private:
    [[nodiscard]] const Choice& choice() const { return _bar._choices.at(_index); }

    ChoiceBar& _bar;
    int _index;
    Tween _selected{this};
};

ChoiceBar::ChoiceBar(const FlexOptions& line, Rules rules, QAccessible::Role choiceRole)
    : _rules(rules), _line(row(line, {})), _choiceRole(choiceRole) {
    useKitAccessibility();
    setLayout(_line);
}

void ChoiceBar::setChoices(const QList<Choice>& choices) {
    if (choices == _choices) {
        return;
    }
    while (_buttons.size() > choices.size()) {
        Pressable* spare = _buttons.takeLast();
        _line->removeWidget(spare);
        spare->hide();
        spare->deleteLater();
    }
    _choices = choices;
    _weights.clear();
    for (int index = 0; index < count(); ++index) {
        if (index == _buttons.size()) {
            _buttons.append(new ChoiceButton(*this, index));
            _line->add(expanded(_buttons.back()));
        }
        auto* button = static_cast<ChoiceButton*>(_buttons[index]);
        button->setText(choices[index].text);
        button->setTooltip(choices[index].tooltip);
        button->updateTooltip();
        if (!choices[index].accessibleName.isEmpty() || !button->text().isEmpty()) {
            button->setAccessibleName(choices[index].accessibleName);
        }
        button->setEnabled(choices[index].enabled);
        button->setChecked(_selection.contains(index));
        button->updateGeometry();
    }
    shareWidth();
    update();
}

QRect ChoiceBar::choiceRect(int index) const {
    return _buttons.at(index)->rect();
}

QList<int> ChoiceBar::choiceWeights(int) const {
    return QList<int>(count(), 1);
}

void ChoiceBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The line has just been laid out at the old weights: lay it out again before it is drawn.
    if (shareWidth()) {
        _line->activate();
    }
}

bool ChoiceBar::shareWidth() {
    // A button added while the choices change may lay the line out before the rest are made.
    if (_buttons.size() != count()) {
        return false;
    }
    const QList<int> weights = choiceWeights(width());
    // Not `==`, which hands an empty list's null data to memcmp.
    if (std::ranges::equal(weights, _weights)) {
        return false;
    }
    _weights = weights;
    for (int index = 0; index < count(); ++index) {
        _line->setFlex(_buttons[index], std::max(1, weights.value(index, 1)));
    }
    return true;
}

bool ChoiceBar::showsText(const Choice& choice, const QRect&) const {
    return !choice.text.isEmpty();
}

int ChoiceBar::selected() const {
    return _selection.isEmpty() ? -1 : *std::min_element(_selection.begin(), _selection.end());
}

void ChoiceBar::setSelection(const QSet<int>& selection) {
    _selection = selection;
    for (int index = 0; index < count(); ++index) {
        Pressable& button = *_buttons[index];
        if (button.isChecked() != selection.contains(index)) {
            button.setChecked(selection.contains(index));
            // A tab is selected rather than checked, which Qt does not announce by itself.
            QAccessible::State changed;
            changed.selected = true;
            announceStateChange(button, changed);
        }
    }
}

void ChoiceBar::focusChoice(Qt::FocusReason reason) {
    const int chosen = selected();
    for (int index = 0; index < count(); ++index) {
        if (_buttons[index]->isEnabled() && (chosen < 0 || index == chosen)) {
            _buttons[index]->setFocus(reason);
            return;
        }
    }
}

void ChoiceBar::focusNeighbour(int from, int step) {
    for (int index = from + step; index >= 0 && index < count(); index += step) {
        if (_buttons[index]->isEnabled()) {
            _buttons[index]->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void ChoiceBar::tap(int index) {
    QSet<int> next = _rules.multiple ? _selection : QSet<int>();
    if (_selection.contains(index)) {
        next.remove(index);
    } else {
        next.insert(index);
    }
    if (next.isEmpty() && !_rules.allowsNone) {
        emit reselected(index);
        return;
    }
    setSelection(next);
    emit changed(index);
}

void ChoiceBar::drawSegment(QPainter& painter, const ChoicePaint& paint, const QColor& fill) const {
    // Each segment draws its share of one long pill: an inner end runs on beyond the segment.
    const bool isLeftmost = paint.index == (isRightToLeft() ? count() - 1 : 0);
    const bool isRightmost = paint.index == (isRightToLeft() ? 0 : count() - 1);
    const int beyond = paint.rect.height();
    const QRect pill =
        paint.rect.adjusted(isLeftmost ? 0 : -beyond, 0, isRightmost ? 0 : beyond, 0);
    drawBox(
        painter, pill,
        {.color = faded(fill, paint.selected), .radius = fullyRound, .border = colors::outline});
    paint.drawInk(pill, fullyRound, colors::onSurface);
    if (!isLeftmost) {
        painter.fillRect(QRect(0, 0, 1, paint.rect.height()), colors::outline);
    }
    if (paint.showsFocus) {
        // The ring follows the pill, which runs on past an inner end, where the ring would be
        // open: it closes square there, as the segment's own shape does.
        const int roundEnd = paint.rect.height() / 2;
        painter.save();
        painter.setClipRect(
            paint.rect.adjusted(isLeftmost ? roundEnd : 0, 0, isRightmost ? -roundEnd : 0, 0));
        drawControlFocus(painter, paint.rect, 0);
        painter.restore();
    }
}

SegmentedButton::SegmentedButton(const Options& options)
    : ChoiceBar({}, {options.multiple, options.allowsNone},
                options.multiple ? QAccessible::CheckBox : QAccessible::RadioButton),
      _showsCheck(options.showsCheck) {
    setSizePolicy(options.fullWidth ? QSizePolicy::Preferred : QSizePolicy::Maximum,
                  QSizePolicy::Fixed);
    setChoices(options.segments);
    setSelected(options.selected);
    if (options.onChanged) {
        connect(this, &ChoiceBar::changed, this, options.onChanged);
    }
}

void SegmentedButton::measure() const {
    // Every layout pass around the button asks each segment several times.
    if (_measuredChoices == choices()) {
        return;
    }
    _measuredChoices = choices();
    _segmentWidth = 48;
    _leastTextWidths.clear();
    for (const Choice& segment : choices()) {
        const bool withIcon = segment.icon != Icon::None || _showsCheck;
        if (!segment.text.isEmpty()) {
            const int icon = withIcon ? iconSize + iconGap : 0;
            _segmentWidth =
                std::max(_segmentWidth, 28 + icon + textWidth(segment.text, type::labelLarge));
        }
        _leastTextWidths.append(leastWidthShowing(segment.text, withIcon));
    }
}

QSize SegmentedButton::choiceSize(const Choice&) const {
    measure();
    return {_segmentWidth, segmentHeight};
}

QList<int> SegmentedButton::choiceWeights(int width) const {
    measure();
    QList<int> equal(count(), 1);
    const int neediest = count() == 0 ? 0 : *std::ranges::max_element(_leastTextWidths);
    const int needed = std::accumulate(_leastTextWidths.begin(), _leastTextWidths.end(), 0);
    // Equal segments look calmest: they stay so wherever each text shows in its share, and
    // wherever no sharing could show them all.
    if (neediest * count() <= width || needed > width) {
        return equal;
    }
    // The segments that need more than an even share of what is left take what they need, from
    // the neediest on, and the others share the rest evenly.
    QList<int> order(count());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, std::greater{},
                             [this](int index) { return _leastTextWidths[index]; });
    QList<int> widths(count());
    int left = width;
    int sharing = count();
    for (const int index : order) {
        widths[index] = std::max(_leastTextWidths[index], left / sharing);
        left -= widths[index];
        --sharing;
    }
    return widths;
}

bool SegmentedButton::showsText(const Choice& choice, const QRect& rect) const {
    return fitText(rect, choice.icon != Icon::None || _showsCheck, choice.text, type::labelLarge,
                   Wrapping::twoLinesOfWords)
        .shows;
}

void SegmentedButton::paintChoice(QPainter& painter, const ChoicePaint& paint) const {
    drawSegment(painter, paint, colors::secondaryContainer);
    const QColor content = mixed(colors::onSurface, colors::onSecondaryContainer, paint.selected);
    // The check stands for the icon only beside the text: alone, the icon says what it chooses.
    const bool checked =
        _showsCheck && paint.selected > 0.5 &&
        fitText(paint.rect, true, paint.choice.text, type::labelLarge, Wrapping::twoLinesOfWords)
            .shows;
    // One size of letters for all the texts that show, each in its own segment: the smallest
    // that any of them needs.
    TextStyle style = type::labelLarge;
    for (int index = 0; index < count(); ++index) {
        const Choice& segment = choices()[index];
        const bool withIcon = segment.icon != Icon::None || _showsCheck;
        if (const FittedText fitted = fitText(choiceRect(index), withIcon, segment.text, style,
                                              Wrapping::twoLinesOfWords);
            fitted.shows) {
            style = fitted.style;
        }
    }
    drawIconAndText(painter, paint.rect, checked ? Icon::Check : paint.icon(),
                    colorOr(paint.choice.color, content), paint.choice.text, style.colored(content),
                    Wrapping::twoLinesOfWords);
}

TabBar::TabBar(const Options& options)
    : ChoiceBar({}, {}, QAccessible::PageTab),
      _onPrimary(options.onPrimary),
      _unchosenOnPrimary(options.unchosenOnPrimary),
      _wholeTabIndicator(options.wholeTabIndicator) {
    setChoices(options.tabs);
    setSelected(options.selected);
    if (options.onChanged) {
        connect(this, &ChoiceBar::changed, this, options.onChanged);
    }
}

QSize TabBar::choiceSize(const Choice& choice) const {
    return {32 + iconSize + iconGap + textWidth(choice.text, type::titleSmall.semiBold()), 48};
}

void TabBar::paintChoice(QPainter& painter, const ChoicePaint& paint) const {
    const QRect& rect = paint.rect;
    constexpr double lineOnPrimary = 0.25;
    const QColor accent = _onPrimary ? colors::onPrimary : colors::primary;
    const QColor content =
        mixed(_onPrimary ? faded(colors::onPrimary, _unchosenOnPrimary) : colors::onSurfaceVariant,
              accent, paint.selected);
    // On the band, the ink and the focus ring are white like the tab's content: the dark ring of a
    // light surface would barely show on the primary colour.
    paint.drawInk(rect, 0, _onPrimary ? colors::onPrimary : colors::onSurface);
    if (!_wholeTabIndicator) {
        painter.fillRect(QRect(0, rect.bottom(), rect.width(), 1),
                         _onPrimary ? faded(colors::onPrimary, lineOnPrimary)
                                    : colors::outlineVariant);
    }
    const double width =
        drawIconAndText(painter, rect, paint.icon(), colorOr(paint.choice.color, content),
                        paint.choice.text, type::titleSmall.semiBold().colored(content));
    const double line = (_wholeTabIndicator ? rect.width() : width) * paint.selected;
    drawBox(painter, {(rect.width() - line) / 2, rect.height() - 3.0, line, 6},
            {.color = accent, .radius = 3});
    if (!paint.choice.badge.isEmpty()) {
        const double reach = width / 2 + 8;
        drawBadge(painter, {rect.width() / 2.0 + (isRightToLeft() ? -reach : reach), 14},
                  paint.choice.badge);
    }
}

NavigationBar::NavigationBar(const QList<Choice>& destinations)
    : ChoiceBar({.maxWidth = readingWidth}, {}, QAccessible::PageTab) {
    setFixedHeight(80);
    setChoices(destinations);
    setSelected(0);
}

QSize NavigationBar::choiceSize(const Choice&) const {
    return {96, 80};
}

void NavigationBar::paintChoice(QPainter& painter, const ChoicePaint& paint) const {
    const double top = paint.choice.text.isEmpty() ? 24 : 12;
    const QRectF pill = centeredIn(QRectF(0, top, paint.rect.width(), 32),
                                   QSizeF(std::min(64, paint.rect.width()), 32));
    const double shrink = 16 * (1 - paint.selected);
    drawBox(painter, pill.adjusted(shrink, 0, -shrink, 0),
            {.color = faded(colors::secondaryContainer, paint.selected), .radius = fullyRound});
    paint.drawInk(pill, fullyRound, colors::onSurface);
    const bool selected = paint.selected > 0.5;
    drawIcon(painter, pill, paint.icon(),
             colorOr(paint.choice.color,
                     selected ? colors::onSecondaryContainer : colors::onSurfaceVariant));
    if (!paint.choice.badge.isEmpty()) {
        drawBadge(painter, pill.center() + QPointF(isRightToLeft() ? -12 : 12, -9),
                  paint.choice.badge);
    }
    const TextStyle style = selected ? type::labelMedium.semiBold() : type::labelMedium.muted();
    const int room = paint.rect.width() - 4;
    const bool wraps = textWidth(paint.choice.text, style) > room;
    drawText(painter, wraps ? QRectF(2, 46, room, 32) : QRectF(2, 48, room, 18), paint.choice.text,
             wraps ? style.sized(11).withLeading(1.3) : style,
             {.maxLines = wraps && paint.choice.text.contains(u' ') ? 2 : 1,
              .align = TextAlign::Center});
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colors::surfaceContainer);
}

} // namespace orvel
