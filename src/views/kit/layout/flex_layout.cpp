/*
 * Lays children out in one line, along a row or down a column, for measuring and for placing by
 * the same steps. `visible()` settles which entries take part, `widths()` fits them across, and
 * the heights are then taken at those widths, so that wrapped text is measured as it will stand.
 * Results are kept until `invalidate()` drops them together, so a change to the entries or options
 * has to end there. The free functions at the end build such layouts and their items.
 */
#include "views/kit/layout/flex_layout.h"

#include <QAbstractScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <numeric>

namespace orvel {

namespace {

int sum(const std::vector<int>& values) {
    return std::accumulate(values.begin(), values.end(), 0);
}

int heightOf(const QLayoutItem& item, int width) {
    if (const QWidget* widget = item.widget()) {
        return naturalHeight(*widget, width);
    }
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

/// `natural()` gives the item's natural height at `width`, which is often its least as well.
template <typename Natural>
int leastHeightOf(const QLayoutItem& item, int width, const Natural& natural) {
    const QWidget* widget = item.widget();
    if (!widget) {
        return item.hasHeightForWidth() ? item.minimumHeightForWidth(width)
                                        : item.minimumSize().height();
    }
    // A widget with a wrapping layout answers through that layout, which does not know the
    // widget's own height limits, hence the clamp.
    if (widget->layout() && widget->layout()->hasHeightForWidth()) {
        return std::clamp(widget->layout()->minimumHeightForWidth(width), widget->minimumHeight(),
                          widget->maximumHeight());
    }
    // Scroll areas and widgets that expand vertically may shrink to their minimum; others, such as
    // a label or a button, keep their natural height.
    const bool givesWay = qobject_cast<const QAbstractScrollArea*>(widget) ||
                          (widget->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
    return givesWay ? std::min(item.minimumSize().height(), natural()) : natural();
}

/// Whether what `item` measures stays as it is until the item invalidates this layout. A widget
/// says at once that it changed, but a nested layout, or a widget's own, only once it runs: until
/// then it answers anew while this layout has not heard of the change.
bool keepsItsMeasure(const QLayoutItem& item) {
    const QWidget* widget = item.widget();
    return widget && !widget->layout();
}

// `item` must hold a widget; callers test that first.
bool hasPolicy(const QLayoutItem& item, Qt::Orientation orientation, QSizePolicy::PolicyFlag flag) {
    const QSizePolicy policy = item.widget()->sizePolicy();
    return ((orientation == Qt::Horizontal ? policy.horizontalPolicy() : policy.verticalPolicy()) &
            flag) != 0;
}

// Start, Fill and Auto begin at 0. With 10 to spare, Center gives 5 and End 10.
int offsetFor(Align align, int spare) {
    return align == Align::Center ? spare / 2 : (align == Align::End ? spare : 0);
}

// Takes `excess` from the largest sizes first, so that short labels and buttons stay whole.
void shrinkLargest(std::vector<int>& sizes, const std::vector<int>& least, int excess) {
    // Where nothing can give way, as in a column of text, the search would end where it starts.
    if (std::ranges::equal(sizes, least, std::less_equal{})) {
        return;
    }
    // Looks for one cap for all sizes. Sizes 100, 60 and 20 with an excess of 50 have to come to
    // 130: a cap of 55 gives 55, 55 and 20, while 56 would give 132.
    const int target = sum(sizes) - excess;
    const auto cappedAt = [&](int cap) {
        std::vector<int> capped(sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // The outer minimum keeps an item from growing to its least size where it is already
            // smaller.
            capped[i] = std::min(sizes[i], std::max(cap, least[i]));
        }
        return capped;
    };
    int low = 0;
    int high = *std::ranges::max_element(sizes);
    while (low < high) {
        // Rounded up, since `low = middle` must move on: between 4 and 5, rounding down would try
        // 4 for ever.
        const int middle = (low + high + 1) / 2;
        if (sum(cappedAt(middle)) <= target) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    // Where even a cap of 0 is too wide, all stay at their least and the line overflows. One cap
    // for several sizes can also leave a few pixels over: a target of 129 above gives 54, 54 and
    // 20.
    sizes = cappedAt(low);
}

// Fits natural `sizes` into `available`. The least sizes are only worked out when needed.
template <typename Entries, typename LeastOf>
std::vector<int> distribute(const Entries& entries, std::vector<int> sizes, int available,
                            LeastOf leastOf) {
    std::vector<std::size_t> flexible;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].flex > 0) {
            // Flexible entries start from their least size, not their natural one, and grow from
            // there into the free room.
            sizes[i] = leastOf(i);
            flexible.push_back(i);
        }
    }
    // Too little room even with the flexible entries at their least, so now the others have to
    // give way too.
    if (const int excess = sum(sizes) - available; excess > 0 && !sizes.empty()) {
        std::vector<int> least;
        least.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            least.push_back(leastOf(i));
        }
        shrinkLargest(sizes, least, excess);
        return sizes;
    }
    // The flexible entries share the free room plus what they already hold. With 300 available, a
    // fixed 100 and two of flex 1 whose least sizes are 150 and 20, that is 30 + 170 = 200.
    int room = available - sum(sizes);
    int shares = 0;
    for (const std::size_t i : flexible) {
        room += sizes[i];
        shares += entries[i].flex;
    }
    // Those that need more than their share go first; the others divide the rest.
    std::ranges::stable_sort(flexible, std::greater{},
                             [&](std::size_t i) { return sizes[i] / entries[i].flex; });
    for (const std::size_t i : flexible) {
        // In that example the first keeps 150, more than its share of 100, and the second gets the
        // remaining 50. Since room and shares shrink along the way, the last takes whatever
        // rounding left: 100 among three gives 33, 33 and 34. The product is taken in 64 bits so
        // that it cannot overflow an int.
        sizes[i] = std::max(sizes[i], static_cast<int>(qint64{room} * entries[i].flex / shares));
        room -= sizes[i];
        shares -= entries[i].flex;
    }
    return sizes;
}

// Deleting an item does not delete its widget, so the widget is hidden at once and deleted on a
// later turn of the event loop. A nested layout is emptied first, or its widgets would outlive it.
void discard(QLayoutItem* item) {
    if (QWidget* widget = item->widget()) {
        widget->hide();
        widget->deleteLater();
    } else if (QLayout* layout = item->layout()) {
        while (QLayoutItem* child = layout->takeAt(0)) {
            discard(child);
        }
    }
    delete item;
}

FlexLayout* filled(FlexLayout* layout, FlexItems children) {
    for (const auto& child : children) {
        layout->add(child);
    }
    return layout;
}

} // namespace

FlexLayout::FlexLayout(Qt::Orientation orientation, const FlexOptions& options)
    : _orientation(orientation), _options(options) {
    // The space around the children comes from `padding`, so the style's default margins are
    // switched off.
    setContentsMargins(0, 0, 0, 0);
}

FlexLayout::~FlexLayout() {
    // The list is emptied before the items go, so that a call back into this layout meanwhile
    // meets no deleted entry. The widgets themselves belong to their parent widget.
    for (const auto& entry : std::exchange(_entries, {})) {
        delete entry.item;
    }
}

void FlexLayout::insert(int index, const FlexItem& child) {
    QLayoutItem* item = nullptr;
    if (child.widget) {
        addChildWidget(child.widget);
        // Qt would show it a turn of the event loop later, after a frame without it.
        const bool hiddenOnPurpose =
            child.widget->isHidden() && child.widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        // isHidden() is also true of a widget that was never shown; only together with the
        // explicit flag does it mean that someone hid it. The child is shown after
        // addChildWidget() because without a parent it would open as a window.
        if (!hiddenOnPurpose && parentWidget() && parentWidget()->isVisible()) {
            child.widget->show();
        }
        // Qt's own item keeps the child's size hints until the child says that they changed.
        item = new QWidgetItemV2(child.widget);
    } else if (child.layout) {
        addChildLayout(child.layout);
        item = child.layout;
    } else if (child.space) {
        item = new QSpacerItem(isRow() ? *child.space : 0, isRow() ? 0 : *child.space,
                               QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        // An item with no widget, layout or space is skipped, so a null child adds neither an
        // entry nor spacing.
        return;
    }
    // An index below 0 inserts at the start, one past the end appends.
    _entries.insert(_entries.begin() + std::clamp(index, 0, count()),
                    {item, child.flex, child.align});
    invalidate();
}

void FlexLayout::addAll(const QList<QWidget*>& children) {
    const bool enabled = isEnabled();
    // While disabled, the layout does not run for each child that is added and shown; one pass at
    // the end places them together.
    setEnabled(false);
    for (QWidget* child : children) {
        add(child);
    }
    // A layout that the caller had already disabled stays so, and is not run here.
    setEnabled(enabled);
    // A hidden column is laid out as it shows, at its real width: laid out now, at whatever width
    // it has before that, its text would wrap for nothing.
    if (enabled && parentWidget() && parentWidget()->isVisible()) {
        activate();
    }
}

void FlexLayout::move(int from, int to) {
    if (from == to || std::min(from, to) < 0 || std::max(from, to) >= count()) {
        return;
    }
    // `to` is the index that the child has afterwards: in A B C D, moving 0 to 2 gives B C A D,
    // and moving 2 to 0 gives C A B D.
    const auto first = _entries.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
    invalidate();
}

// A flex of 0 does not hold back a widget whose policy expands along the line, since `visible()`
// counts it as 1.
void FlexLayout::setFlex(const QWidget* child, int flex) {
    for (Entry& entry : _entries) {
        if (entry.item->widget() == child && entry.flex != flex) {
            entry.flex = flex;
            invalidate();
        }
    }
}

void FlexLayout::clear() {
    // Taken from the end, so that no entry has to shift. Once the list is empty the index is -1,
    // takeAt() gives null and the loop ends.
    while (QLayoutItem* item = takeAt(count() - 1)) {
        discard(item);
    }
}

void FlexLayout::setOptions(const FlexOptions& options) {
    _options = options;
    invalidate();
}

void FlexLayout::setOrientation(Qt::Orientation orientation) {
    if (std::exchange(_orientation, orientation) != orientation) {
        invalidate();
    }
}

void FlexLayout::addItem(QLayoutItem* item) {
    // Items that arrive through Qt's own interface get the default flex and alignment. From here
    // on this layout owns them.
    _entries.push_back({.item = item});
    invalidate();
}

int FlexLayout::count() const {
    return static_cast<int>(_entries.size());
}

QLayoutItem* FlexLayout::itemAt(int index) const {
    // Null past the end is part of the contract: Qt walks a layout until it gets one.
    return index >= 0 && index < count() ? _entries[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* FlexLayout::takeAt(int index) {
    QLayoutItem* item = itemAt(index);
    if (item) {
        _entries.erase(_entries.begin() + index);
        // The item now belongs to the caller. A nested layout left as a child of this one would be
        // deleted with it and could not be added elsewhere.
        if (QLayout* nested = item->layout(); nested && nested->parent() == this) {
            nested->setParent(nullptr);
        }
        invalidate();
    }
    return item;
}

std::shared_ptr<FlexLayout::Visible> FlexLayout::visible() const {
    if (_visible) {
        return _visible;
    }
    _visible = std::make_shared<Visible>();
    Entries& visible = _visible->entries;
    // Works on copies: the flex and alignment settled below hold until the next invalidation,
    // while `_entries` keeps what was asked for, so a changed policy or option is taken up afresh.
    for (Entry entry : _entries) {
        // Hidden widgets and empty layouts drop out along with their spacing. Spacers call
        // themselves empty too but must stay, and so does a flexible nested layout, which holds
        // its room even with nothing to show.
        if (entry.item->isEmpty() && !entry.item->spacerItem() &&
            !(entry.item->layout() && entry.flex > 0)) {
            continue;
        }
        const bool isWidget = entry.item->widget() != nullptr;
        if (entry.flex == 0 && isWidget &&
            hasPolicy(*entry.item, _orientation, QSizePolicy::ExpandFlag)) {
            entry.flex = 1;
        }
        // The child's own alignment comes first, then that of the options, and if both are Auto
        // the direction decides: a row centres what does not expand vertically, a column stretches
        // what can grow in width.
        if (entry.align == Align::Auto) {
            entry.align = _options.align;
        }
        if (entry.align == Align::Auto && isRow()) {
            const bool fills =
                isWidget && hasPolicy(*entry.item, Qt::Vertical, QSizePolicy::ExpandFlag);
            entry.align = fills ? Align::Fill : Align::Center;
        } else if (entry.align == Align::Auto) {
            const bool fills =
                !isWidget || hasPolicy(*entry.item, Qt::Horizontal, QSizePolicy::GrowFlag);
            entry.align = fills ? Align::Fill : Align::Start;
        }
        visible.push_back(entry);
    }
    // A column's children that fill it take its width, or their own greatest.
    _visible->widthsKeep = std::ranges::all_of(visible, [this](const Entry& entry) {
        return entry.item->spacerItem() || (!isRow() && entry.align == Align::Fill) ||
               keepsItsMeasure(*entry.item);
    });
    // A default QSize has a width of -1, which matches no width asked for, so the first request
    // measures.
    _visible->naturalSizes.assign(visible.size(), QSize());
    _visible->leastSizes.assign(visible.size(), QSize());
    return _visible;
}

int FlexLayout::naturalHeightOf(Visible& visible, std::size_t index, int width) {
    const QLayoutItem& item = *visible.entries[index].item;
    QSize& known = visible.naturalSizes[index];
    // The QSize pairs the latest width with the height found for it. Placing at the width just
    // measured is therefore free for plain widgets, while those with a layout are asked again.
    if (known.width() != width || !keepsItsMeasure(item)) {
        known = {width, heightOf(item, width)};
    }
    return known.height();
}

int FlexLayout::leastHeightOf(Visible& visible, std::size_t index, int width) {
    const QLayoutItem& item = *visible.entries[index].item;
    QSize& known = visible.leastSizes[index];
    if (known.width() != width || !keepsItsMeasure(item)) {
        // The natural height is handed over as a call, so that items which can tell their least
        // height without it are not measured twice.
        known = {width, orvel::leastHeightOf(
                            item, width, [&] { return naturalHeightOf(visible, index, width); })};
    }
    return known.height();
}

bool FlexLayout::isEmpty() const {
    // Spacers count as empty, so a layout with nothing else showing drops out of an enclosing
    // FlexLayout, unless it has flex there.
    return std::ranges::all_of(_entries, [](const Entry& entry) { return entry.item->isEmpty(); });
}

int FlexLayout::totalSpacing(const Entries& entries) const {
    // Without entries there would be -1 gaps, hence the lower bound.
    return std::max(0, static_cast<int>(entries.size()) - 1) * _options.spacing;
}

int FlexLayout::contentWidth(int width) const {
    // `maxWidth` includes the padding, and 0 means no limit: a width of 1000 with a maximum of 600
    // and 20 of padding on either side leaves 560.
    const int band = _options.maxWidth > 0 ? std::min(width, _options.maxWidth) : width;
    return std::max(0, band - _options.padding.start - _options.padding.end);
}

std::vector<int> FlexLayout::widths(Visible& visible, int available) const {
    if (!visible.widthsKeep) {
        return measureWidths(visible.entries, available);
    }
    // Remembers the widths for one available width, which serves a measurement followed by placing
    // at the same width.
    if (visible.widthsAvailable != available) {
        visible.widths = measureWidths(visible.entries, available);
        visible.widthsAvailable = available;
    }
    return visible.widths;
}

std::vector<int> FlexLayout::measureWidths(const Entries& entries, int available) const {
    std::vector<int> result;
    result.reserve(entries.size());
    for (const auto& entry : entries) {
        if (isRow()) {
            result.push_back(entry.item->sizeHint().width());
        } else if (entry.align == Align::Fill) {
            const QWidget* widget = entry.item->widget();
            result.push_back(widget ? std::min(available, widget->maximumWidth()) : available);
        } else {
            result.push_back(std::min(available, entry.item->sizeHint().width()));
        }
    }
    // In a column each width stands by itself, so nothing is shared out. A row that fits and has
    // no flexible entry keeps its natural widths, and no least width has to be worked out.
    if (!isRow() || (std::ranges::none_of(entries, &Entry::flex) &&
                     sum(result) + totalSpacing(entries) <= available)) {
        return result;
    }
    return distribute(entries, result, available - totalSpacing(entries),
                      [&](std::size_t i) { return entries[i].item->minimumSize().width(); });
}

std::vector<int> FlexLayout::heights(Visible& visible, const std::vector<int>& widths,
                                     int available) const {
    const Entries& entries = visible.entries;
    std::vector<int> result;
    result.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A row gives its full height to children that fill it and caps the others at it, so none
        // reaches below the row.
        if (isRow() && entries[i].align == Align::Fill) {
            result.push_back(available);
        } else {
            const int natural = naturalHeightOf(visible, i, widths[i]);
            result.push_back(isRow() ? std::min(natural, available) : natural);
        }
    }
    if (isRow()) {
        return result;
    }
    // Only a column shares out its height. A flexible child counts with its least height first, so
    // a long list takes what the others leave.
    return distribute(entries, result, available - totalSpacing(entries),
                      [&](std::size_t i) { return leastHeightOf(visible, i, widths[i]); });
}

template <typename HeightOf>
int FlexLayout::measureHeight(int width, const HeightOf& heightOf) const {
    // Held, since a child that changes while it is measured invalidates this layout.
    const std::shared_ptr<Visible> shown = visible();
    // The same widths as setGeometry() uses, so the height promised here suits the later placing.
    // A row is as tall as its tallest child, a column adds them up.
    const auto childWidths = widths(*shown, contentWidth(width));
    int height = isRow() ? 0 : totalSpacing(shown->entries);
    for (std::size_t i = 0; i < childWidths.size(); ++i) {
        const int child = heightOf(*shown, i, childWidths[i]);
        height = isRow() ? std::max(height, child) : height + child;
    }
    return height + _options.padding.top + _options.padding.bottom;
}

QSize FlexLayout::measure(QSize (*sizeOf)(const QLayoutItem&)) const {
    const std::shared_ptr<Visible> shown = visible();
    // A column is measured as a row turned on its side. Children of 80×20 and 120×30 with a
    // spacing of 8 add up to 58 along and 120 across, which is turned back into 120×58.
    QSize line(totalSpacing(shown->entries), 0);
    for (const auto& entry : shown->entries) {
        const QSize child = isRow() ? sizeOf(*entry.item) : sizeOf(*entry.item).transposed();
        line = {line.width() + child.width(), std::max(line.height(), child.height())};
    }
    const Padding& padding = _options.padding;
    return (isRow() ? line : line.transposed())
        .grownBy({padding.start, padding.top, padding.end, padding.bottom});
}

QSize FlexLayout::sizeHint() const {
    // An invalid size means not measured since the last invalidation.
    if (!_sizeHint.isValid()) {
        _sizeHint = measure([](const QLayoutItem& item) { return item.sizeHint(); });
        if (_options.maxWidth > 0) {
            // `maxWidth` caps the preferred width alone; the minimum size below is not cut.
            _sizeHint.setWidth(std::min(_sizeHint.width(), _options.maxWidth));
        }
    }
    return _sizeHint;
}

QSize FlexLayout::minimumSize() const {
    if (!_minimumSize.isValid()) {
        _minimumSize = measure([](const QLayoutItem& item) { return item.minimumSize(); });
    }
    return _minimumSize;
}

int FlexLayout::heightForWidth(int width) const {
    // Both heights take the same walk over the children and differ in the measure passed in:
    // natural here, least in minimumHeightForWidth().
    return _heights.at(width,
                       [this](int at) { return measureHeight(at, &FlexLayout::naturalHeightOf); });
}

int FlexLayout::minimumHeightForWidth(int width) const {
    return _leastHeights.at(
        width, [this](int at) { return measureHeight(at, &FlexLayout::leastHeightOf); });
}

void FlexLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const Padding& padding = _options.padding;
    const int width = contentWidth(rect.width());
    // Centres the band that `maxWidth` allows: in the example of 1000 with 560 for the content,
    // (1000 - 560 - 40) / 2 leaves 200 on either side.
    const int margin = std::max(0, rect.width() - width - padding.start - padding.end) / 2;
    const QRect content(rect.x() + margin + padding.start, rect.y() + padding.top, width,
                        std::max(0, rect.height() - padding.top - padding.bottom));

    // Held, since a child that is placed may invalidate this layout.
    const std::shared_ptr<Visible> shown = visible();
    const Entries& entries = shown->entries;
    const auto childWidths = widths(*shown, content.width());
    const auto childHeights = heights(*shown, childWidths, content.height());
    const int spare =
        isRow() ? content.width() - sum(childWidths) : content.height() - sum(childHeights);
    // `spare` still contains the spacing. In a width of 300, three children of 180 in all with
    // gaps of 10 leave 120 - 20 = 100, so Center starts at 50 and End at 100. Children that
    // overflow start at the leading edge instead of before it.
    int along = offsetFor(_options.justify, std::max(0, spare - totalSpacing(entries)));
    const auto direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QSize size(childWidths[i], childHeights[i]);
        const QSize room = content.size() - size;
        const QPoint offset = isRow() ? QPoint(along, offsetFor(entries[i].align, room.height()))
                                      : QPoint(offsetFor(entries[i].align, room.width()), along);
        QRect place(content.topLeft() + offset, size);
        if (direction == Qt::RightToLeft) {
            // Places are worked out from left to right and then mirrored within the whole
            // rectangle, so the padding changes sides as well: in a width of 200, a child of 50 at
            // 10 goes to 140.
            place = QStyle::visualRect(direction, rect, place);
        }
        if (QWidget* widget = entries[i].item->widget()) {
            // Only the children that moved or changed size are placed again: one more row at the
            // end of a long column leaves the others where they stand.
            if (widget->geometry() != place) {
                widget->setGeometry(place);
            }
        } else {
            // A nested layout is handed its place even when that is unchanged, because its own
            // children may have to move within it.
            entries[i].item->setGeometry(place);
        }
        along += (isRow() ? size.width() : size.height()) + _options.spacing;
    }
}

void FlexLayout::invalidate() {
    // Drops this layout's reference only; a pass under way holds its own and finishes with the
    // entries it began with.
    _visible.reset();
    _sizeHint = _minimumSize = {};
    _heights.clear();
    _leastHeights.clear();
    // Goes last: it has Qt schedule a new pass, which must not find the old results.
    QLayout::invalidate();
}

FlexLayout* column(const FlexOptions& options, FlexItems children) {
    return filled(new FlexLayout(Qt::Vertical, options), children);
}

FlexLayout* column(FlexItems children) {
    return column({}, children);
}

FlexLayout* row(const FlexOptions& options, FlexItems children) {
    return filled(new FlexLayout(Qt::Horizontal, options), children);
}

FlexLayout* row(FlexItems children) {
    return row({}, children);
}

FlexItem expanded(FlexItem child, int flex) {
    child.flex = flex;
    return child;
}

void setTakesFreeHeight(QWidget& widget, bool takes) {
    // Expanding makes `visible()` give the widget a flex of 1 in a column and stretch it in a row.
    // The horizontal policy is overwritten with Preferred, which still fills a column's width.
    widget.setSizePolicy(QSizePolicy::Preferred,
                         takes ? QSizePolicy::Expanding : QSizePolicy::Preferred);
}

FlexItem aligned(Align align, FlexItem child) {
    child.align = align;
    return child;
}

FlexItem gap(int size) {
    FlexItem item;
    item.space = size;
    return item;
}

FlexItem spacer(int flex) {
    // Has no size of its own, so it takes nothing in a tight line and its share of the free room
    // otherwise.
    return expanded(gap(0), flex);
}

FlexLayout* padded(Padding padding, const FlexItem& child) {
    // The child is made flexible so that it fills the height inside the padding rather than
    // keeping its natural one.
    return column({.padding = padding}, {expanded(child)});
}

FlexLayout* centered(const FlexItem& child) {
    return column({.align = Align::Center, .justify = Align::Center}, {child});
}

QWidget* boxed(QLayout* layout) {
    // The widget takes over the layout but has no parent yet; it belongs to the caller until it is
    // put somewhere.
    auto* widget = new QWidget;
    widget->setLayout(layout);
    return widget;
}

int naturalHeight(const QWidget& widget, int width) {
    // A negative answer means that the height does not depend on the width, and the size hint
    // stands in for it. Either way the widget's own limits win: a hint of 40 with a maximum of 30
    // gives 30.
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : -1;
    return std::clamp(height >= 0 ? height : widget.sizeHint().height(), widget.minimumHeight(),
                      widget.maximumHeight());
}

} // namespace orvel
