#include "views/kit/controls/app_bar.h"

#include <QLayout>

#include <algorithm>
#include <functional>

namespace orvel {
namespace {

/// An action's target, and the least it may close up to: the icon and its ink stay whole, only
/// the gaps between them shrink.
constexpr int actionWidth = 48;
constexpr int leastActionWidth = 40;
/// What the title keeps, while it can, before the actions close up: enough for the project's
/// badge to show and take a tap.
constexpr int keptTitleWidth = 64;
constexpr int barPadding = 4;
constexpr Padding titlePadding{12, 0, 4, 0};
constexpr int titleIconSize = 24;
constexpr int titleIconGap = 10;
constexpr TextStyle titleStyle = type::titleLarge.sized(20).colored(colors::onPrimary);
/// Two lines of it stand inside the bar with room above and below.
constexpr TextStyle smallTitleStyle =
    type::titleMedium.withLeading(1.25).colored(colors::onPrimary);

/// The bar's own row, which fits the actions to the width it is given before it places anything.
/// Qt lays a shown bar out at once, with no event that the bar could hear first, whenever anything
/// within it shows: fitting on events alone would leave such a pass with the widths of the last.
class FittingRow final : public FlexLayout {
public:
    FittingRow(const FlexOptions& options, std::function<void(int width)> fit)
        : FlexLayout(Qt::Horizontal, options), _fit(std::move(fit)) {}

    void setGeometry(const QRect& rect) override {
        _fit(rect.width());
        FlexLayout::setGeometry(rect);
    }

private:
    std::function<void(int width)> _fit;
};

} // namespace

ScreenTitle::ScreenTitle(Icon icon, const QString& text)
    : _icon(iconView(icon, titleIconSize, colors::onPrimary)),
      _text(label({}, titleStyle, 1)),
      _subtitle(label({}, type::bodySmall.colored(faded(colors::onPrimary, 0.8)), 1)) {
    setLayout(row({.spacing = titleIconGap}, {_icon, column({_text, _subtitle})}));
    set(icon, text);
    setSubtitle({});
}

void ScreenTitle::set(Icon icon, const QString& text) {
    _icon->setIcon(icon);
    _icon->setVisible(icon != Icon::None);
    _text->setText(text);
    updateGeometry();
    fitText();
}

void ScreenTitle::setSubtitle(const QString& text) {
    _subtitle->setTextOrHide(text);
    fitText();
}

void ScreenTitle::keepToOneLine() {
    _mostLines = 1;
    fitText();
}

QSize ScreenTitle::sizeHint() const {
    const int icon = _icon->isVisibleTo(this) ? titleIconSize + titleIconGap : 0;
    const int subtitle = _subtitle->isVisibleTo(this) ? _subtitle->sizeHint().width() : 0;
    const int text = std::max(textWidth(_text->text(), titleStyle), subtitle);
    return {icon + text, QWidget::sizeHint().height()};
}

void ScreenTitle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitText();
}

void ScreenTitle::fitText() {
    const int room = width() - (_icon->isVisibleTo(this) ? titleIconSize + titleIconGap : 0);
    const QString text = _text->text();
    const bool fitsWhole = textWidth(text, titleStyle) <= room;
    // Two lines would leave no room in the bar for a subtitle.
    const bool wraps = !fitsWhole && textWidth(text, smallTitleStyle) > room && _mostLines > 1 &&
                       _subtitle->isHidden();
    _text->setTextStyle(fitsWhole ? titleStyle : smallTitleStyle);
    _text->setMaxLines(wraps ? _mostLines : 1);
}

AppBar::AppBar()
    : Surface({.color = colors::primary}),
      _leading(row()),
      _title(new ScreenTitle),
      _middle(row({.spacing = 8}, {_title})),
      _actions(row()),
      _actionsBox(boxed(_actions)) {
    setFixedHeight(56);
    setContentColor(*this, colors::onPrimary);
    // The title's box clips what it cannot give the title, so that nothing else is pushed away.
    QWidget* middle = boxed(_middle);
    middle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _middle->setSizeConstraint(QLayout::SetNoConstraint);
    auto* layout =
        new FittingRow({.padding = {barPadding, 0}}, [this](int width) { fitActions(width); });
    layout->add(_leading);
    layout->add(expanded(padded(titlePadding, middle)));
    layout->add(_actionsBox);
    setLayout(layout);
}

IconButton* AppBar::addAction(IconButtonOptions options) {
    auto* action = new IconButton(std::move(options));
    addAction(action);
    return action;
}

void AppBar::addToGroup(FlexLayout& group, IconButton* action) {
    group.add(action);
    _targets.append(action);
}

void AppBar::measureGroupsAnew(const QList<IconButton*>& shown) const {
    // A group's box hears that its buttons changed width only once its own layout runs, which
    // Qt leaves for later: until then the boxes around it measure it as it was. The deepest go
    // first, so that each box measures those within it as they are now.
    QList<std::pair<int, QWidget*>> boxes;
    for (IconButton* action : shown) {
        QList<QWidget*> chain;
        for (QWidget* box = action->parentWidget(); box; box = box->parentWidget()) {
            chain.append(box);
            if (box == _actionsBox) {
                break;
            }
        }
        for (qsizetype i = 0; i < chain.size(); ++i) {
            const std::pair<int, QWidget*> box{static_cast<int>(chain.size() - i), chain[i]};
            if (!boxes.contains(box)) {
                boxes.append(box);
            }
        }
    }
    std::ranges::sort(boxes, std::greater{}, &std::pair<int, QWidget*>::first);
    for (const auto& [depth, box] : boxes) {
        if (QLayout* layout = box->layout()) {
            layout->activate();
        }
    }
}

void AppBar::fitActions(int width) {
    QList<IconButton*> shown;
    for (IconButton* action : _targets) {
        if (action && action->isVisibleTo(_actionsBox)) {
            shown.append(action);
        }
    }
    if (shown.isEmpty()) {
        return;
    }
    measureGroupsAnew(shown);
    const int fitted = fittedActionWidth(shown, width);
    for (IconButton* action : shown) {
        action->setFixedWidth(fitted);
    }
    // Measured again at the widths just given, so that this pass places the groups as they are
    // now and the bar reaches its state in one pass, whatever comes before the next.
    measureGroupsAnew(shown);
}

int AppBar::fittedActionWidth(const QList<IconButton*>& shown, int width) const {
    int natural = _actionsBox->sizeHint().width();
    for (const IconButton* action : shown) {
        natural += actionWidth - action->minimumWidth();
    }
    const auto count = static_cast<int>(shown.size());
    const int bare = width - _leading->sizeHint().width() - 2 * barPadding;
    // The title is worth more than the gaps between the actions: they close up as far as that
    // shows more of it, and a name cut all the same still reads the further for it.
    const int wholeTitle = _middle->sizeHint().width() + titlePadding.start + titlePadding.end;
    const int closedUp = natural - count * (actionWidth - leastActionWidth);
    const int keptTitle = std::max(keptTitleWidth, std::min(wholeTitle, bare - closedUp));
    const int room = bare - keptTitle;
    const int excess = std::max(0, natural - room);
    return std::max(leastActionWidth, actionWidth - (excess + count - 1) / count);
}

void AppBar::setLeading(QWidget* button) {
    _leading->clear();
    _leading->add(button);
    // A reader meets the bar's parts in the order of its children, where a button given after the
    // title and actions would come last: it goes first, where the bar shows it.
    button->lower();
}

} // namespace orvel
