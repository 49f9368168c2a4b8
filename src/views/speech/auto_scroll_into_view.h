#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class ScrollColumn;

/// How long the scroll to the sentence being spoken takes.
inline constexpr std::chrono::milliseconds sentenceScrollDuration{220};

/// Null when `widget` is in none.
[[nodiscard]] ScrollColumn* scrollColumnAround(const QWidget& widget);

/// Scrolls a block of text into view, once for each new sentence in it. Lives as long as the block.
class AutoScrollIntoView : public QObject {
    Q_OBJECT

public:
    /// `alignment` is the place in the viewport: 0 is the top and 1 the bottom. A block taller
    /// than the view brings only `part` of it into view, where it gives one: the sentence, rather
    /// than a long paragraph's middle.
    explicit AutoScrollIntoView(QWidget* child, double alignment = 0.18,
                                std::function<QRect()> part = {});

    /// Scrolls when `trigger` differs from the one before.
    void setTrigger(int trigger);

private:
    void scroll() const;

    QWidget* _child;
    double _alignment;
    std::function<QRect()> _part;
    std::optional<int> _trigger;
};

} // namespace orvel
