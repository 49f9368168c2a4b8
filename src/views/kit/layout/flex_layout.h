#pragma once

#include "views/kit/layout/height_cache.h"

#include <QLayout>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

/// The width that text and lists keep to in a wide window.
inline constexpr int readingWidth = 840;

/// Space around content. Start and end follow the reading direction.
struct Padding {
    constexpr Padding() = default;
    constexpr Padding(int all) : Padding(all, all) {} // NOLINT(google-explicit-constructor)
    constexpr Padding(int horizontal, int vertical)
        : Padding(horizontal, vertical, horizontal, vertical) {}
    constexpr Padding(int atStart, int atTop, int atEnd, int atBottom)
        : start(atStart), top(atTop), end(atEnd), bottom(atBottom) {}

    int start = 0;
    int top = 0;
    int end = 0;
    int bottom = 0;
};

/// Where a child sits in the room it has. With `Auto`, a column's children fill its width if they
/// can grow (buttons and chips cannot), and a row's children are centred on its height.
enum class Align { Auto, Start, Center, End, Fill };

struct FlexOptions {
    Padding padding;
    /// Between visible children.
    int spacing = 0;
    /// Across the line.
    Align align = Align::Auto;
    /// Along the line, when no child is expanded.
    Align justify = Align::Start;
    /// Keeps the content to a centred band of this width. 0 is no limit.
    int maxWidth = 0;
};

/// A child of a row or column: a widget, a nested layout or empty space. A null one is skipped.
struct FlexItem {
    FlexItem() = default;
    FlexItem(std::nullptr_t) {}                 // NOLINT(google-explicit-constructor)
    FlexItem(QWidget* child) : widget(child) {} // NOLINT(google-explicit-constructor)
    FlexItem(QLayout* child) : layout(child) {} // NOLINT(google-explicit-constructor)

    QWidget* widget = nullptr;
    QLayout* layout = nullptr;
    std::optional<int> space;
    int flex = 0;
    Align align = Align::Auto;
};

/// A row or a column in which every child has its natural size and the expanded ones share what is
/// left. When space runs short, the widest children of a row give way first, and in a column those
/// that scroll. Unlike `QBoxLayout` it never spreads spare room, and no child limits its size.
class FlexLayout : public QLayout {
    Q_OBJECT

public:
    explicit FlexLayout(Qt::Orientation orientation, const FlexOptions& options = {});
    ~FlexLayout() override;

    void add(const FlexItem& child) { insert(count(), child); }
    void insert(int index, const FlexItem& child);
    /// Adds `children` at the end and lays them out once, however many they are: Qt lays a shown
    /// parent out again as each new child in it shows. A hidden one is laid out when it shows.
    void addAll(const QList<QWidget*>& children);
    /// Moves the child at `from` to `to`, where it then is, keeping its item and so the size hints
    /// that the item holds; the children between shift by one.
    void move(int from, int to);

    /// Creates a widget from its options and adds it: `add<Label>({.text = name})`.
    template <typename Widget>
    Widget* add(typename Widget::Options options) {
        auto* widget = new Widget(std::move(options));
        add(widget);
        return widget;
    }

    /// Lets `child` share what is left (`flex` above 0) or keep its natural size.
    void setFlex(const QWidget* child, int flex);

    /// Removes all children. Widgets are deleted later, so one may call this from its own handler.
    void clear();

    [[nodiscard]] const FlexOptions& options() const { return _options; }
    void setOptions(const FlexOptions& options);
    void setOrientation(Qt::Orientation orientation);

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool isEmpty() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] int minimumHeightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    struct Entry {
        QLayoutItem* item = nullptr;
        int flex = 0;
        Align align = Align::Auto;
    };
    using Entries = std::vector<Entry>;

    /// The children that take room, as this layout places them, and what was measured of them
    /// since the layout was last invalidated.
    struct Visible {
        Entries entries;
        /// For each child, the width it was last measured at and its natural height there.
        std::vector<QSize> naturalSizes;
        /// The same of the least height that it may give way to.
        std::vector<QSize> leastSizes;
        /// Whether the widths below stay as they are until this layout is invalidated.
        bool widthsKeep = false;
        int widthsAvailable = -1;
        std::vector<int> widths;
    };

    [[nodiscard]] bool isRow() const { return _orientation == Qt::Horizontal; }
    [[nodiscard]] std::shared_ptr<Visible> visible() const;
    /// The natural height of the child at `index`, measured once for each width where that
    /// stays true until this layout is invalidated.
    [[nodiscard]] static int naturalHeightOf(Visible& visible, std::size_t index, int width);
    [[nodiscard]] static int leastHeightOf(Visible& visible, std::size_t index, int width);
    [[nodiscard]] int totalSpacing(const Entries& entries) const;
    [[nodiscard]] int contentWidth(int width) const;
    [[nodiscard]] std::vector<int> widths(Visible& visible, int available) const;
    [[nodiscard]] std::vector<int> measureWidths(const Entries& entries, int available) const;
    [[nodiscard]] std::vector<int> heights(Visible& visible, const std::vector<int>& widths,
                                           int available) const;
    /// `heightOf(visible, index, width)` gives the height of the child at `index`.
    template <typename HeightOf>
    [[nodiscard]] int measureHeight(int width, const HeightOf& heightOf) const;
    [[nodiscard]] QSize measure(QSize (*sizeOf)(const QLayoutItem&)) const;

    Qt::Orientation _orientation;
    FlexOptions _options;
    Entries _entries;
    /// Shared with a measurement under way, which a child may invalidate as it is measured.
    mutable std::shared_ptr<Visible> _visible;
    mutable QSize _sizeHint;
    mutable QSize _minimumSize;
    mutable HeightCache _heights;
    mutable HeightCache _leastHeights;
};

using FlexItems = std::initializer_list<FlexItem>;

/// `setLayout(column({.padding = 16, .spacing = 8}, {title, row({expanded(field), button})}))`
[[nodiscard]] FlexLayout* column(const FlexOptions& options, FlexItems children);
[[nodiscard]] FlexLayout* column(FlexItems children = {});
[[nodiscard]] FlexLayout* row(const FlexOptions& options, FlexItems children);
[[nodiscard]] FlexLayout* row(FlexItems children = {});

/// Takes a share of the room left along the line. Text fields and lists do so by themselves.
[[nodiscard]] FlexItem expanded(FlexItem child, int flex = 1);
/// Places one child across the line, whatever its row or column does with the others.
[[nodiscard]] FlexItem aligned(Align align, FlexItem child);
[[nodiscard]] FlexItem gap(int size);
/// Empty space that takes the room left.
[[nodiscard]] FlexItem spacer(int flex = 1);
[[nodiscard]] FlexLayout* padded(Padding padding, const FlexItem& child);
/// Holds `child` at its natural size in the middle of the room it is given.
[[nodiscard]] FlexLayout* centered(const FlexItem& child);
/// A plain widget around a layout, for a group that is shown and hidden as one.
[[nodiscard]] QWidget* boxed(QLayout* layout);

/// Whether `widget` asks the column it stands in for the free height, as a card does while its text
/// shows and not while only its header does.
void setTakesFreeHeight(QWidget& widget, bool takes);

/// The height that `widget` asks for at `width`.
[[nodiscard]] int naturalHeight(const QWidget& widget, int width);

} // namespace orvel
