#pragma once

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/surface.h"

#include <optional>

namespace orvel {

/// A line of small views side by side. One of them, by default the last, takes the width left.
class HeaderPillLine : public FlexLayout {
    Q_OBJECT

public:
    explicit HeaderPillLine(FlexItems children, std::optional<int> flexibleIndex = {});
};

/// A pill around a short text or a `HeaderPillLine`, as narrow as its content. By itself it adds
/// no space, fill or border.
class HeaderPill : public Surface {
    Q_OBJECT

public:
    explicit HeaderPill(const FlexItem& content, const Decoration& decoration = {},
                        Padding padding = {});
};

struct TagOptions {
    QString text;
    Icon icon = Icon::None;
    QColor color = colors::primary;
    /// `color` at a tenth when left out; `colors::transparent` for none.
    QColor fill;
    QColor border;
    /// Its colour is not used.
    TextStyle style = type::labelMedium.semiBold();
    int iconSize = 14;
    Padding padding{8, 3};
    double radius = 10;
    int maxLines = 1;
};

/// A small tinted label that cannot be tapped: a type, a count, a state.
class Tag : public HeaderPill {
    Q_OBJECT

public:
    using Options = TagOptions;

    explicit Tag(const Options& options);

    void set(const Options& options);
    void setText(const QString& text) { _text->setTextOrHide(text); }
    [[nodiscard]] Label& label() const { return *_text; }

private:
    FlexLayout* _line;
    IconView* _icon = nullptr;
    Label* _text = nullptr;
};

/// What a status pill shows, with nothing left to look up.
struct StatusPillContent {
    Icon icon = Icon::None;
    /// The whole text without a mark ("3 · Refined"); with one, the status alone.
    QString label;
    QColor color;
    /// The mark of a community stage, which is followed by `stage` and a divider.
    Icon mark = Icon::None;
    int stage = 0;
};

struct StatusPillMetrics {
    int iconSize = 14;
    double fontSize = 11;
    int fontWeight = 700;
    int gap = 4;
};

/// Where something stands in a workflow. Its width is exactly that of its parts: callers frame it.
class StatusPill : public QWidget {
    Q_OBJECT

public:
    explicit StatusPill(const StatusPillContent& content = {},
                        const StatusPillMetrics& metrics = {});

    void setContent(const StatusPillContent& content);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusPillContent _content;
    StatusPillMetrics _metrics;
    /// Layouts ask for the size hints many times over, and each measure lays the label out.
    mutable std::optional<int> _width;
};

/// The same pill, for delegates.
[[nodiscard]] int statusPillWidth(const StatusPillContent& content,
                                  const StatusPillMetrics& metrics = {});
void drawStatusPill(QPainter& painter, const QRect& rect, const StatusPillContent& content,
                    const StatusPillMetrics& metrics = {});

/// A 26-pixel mark in the middle of `rect`: a rounded square in a status colour, with its icon.
void drawStatusBadge(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color);
/// Its forms for work that has not begun and for work that is partly done.
void drawEmptyStatusBadge(QPainter& painter, const QRectF& rect);
void drawPartialStatusBadge(QPainter& painter, const QRectF& rect);

inline constexpr int statusBadgeSize = 26;
inline constexpr QColor partialCoverageColor = colors::partialCoverage;

} // namespace orvel
