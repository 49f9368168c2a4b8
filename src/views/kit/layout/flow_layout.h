#pragma once

#include "views/kit/layout/flex_layout.h"

namespace orvel {

struct FlowOptions {
    int spacing = 8;
    int runSpacing = 8;
    Align justify = Align::Start;
};

/// Sets its children side by side at their natural size and wraps them like the words of a text.
class FlowLayout : public QLayout {
    Q_OBJECT

public:
    explicit FlowLayout(const FlowOptions& options = {});
    ~FlowLayout() override;

    /// Removes all children and deletes them later.
    void clear();

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return static_cast<int>(_items.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    struct Run {
        QList<std::pair<QWidget*, QSize>> children;
        QSize size{0, 0};
    };

    [[nodiscard]] QList<Run> runs(int width) const;

    FlowOptions _options;
    QList<QLayoutItem*> _items;
    /// Layouts ask again and again while they settle, and a flow of many children is dear to
    /// measure.
    mutable QSize _sizeHint;
    mutable QSize _lastHeightForWidth;
};

[[nodiscard]] FlowLayout* flow(const FlowOptions& options,
                               std::initializer_list<QWidget*> children);
[[nodiscard]] FlowLayout* flow(std::initializer_list<QWidget*> children = {});

} // namespace orvel
