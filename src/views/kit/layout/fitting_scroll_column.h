#pragma once

#include "views/kit/layout/scroll_column.h"
#include "views/kit/theme/motion.h"

#include <chrono>
#include <optional>

namespace orvel {

struct FittingScrollColumnOptions {
    /// The tallest it grows; it scrolls beyond. 0 is none: it takes the room its layout gives.
    int limit = 0;
    std::chrono::milliseconds duration = motion::standard;
};

/// A scroll column whose height eases to that of its content, up to a limit, whenever that
/// changes: as it opens, as the content grows or shrinks, and as it gets wider or narrower. Its top
/// stays in place.
class FittingScrollColumn final : public ScrollColumn {
    Q_OBJECT

public:
    using Options = FittingScrollColumnOptions;

    explicit FittingScrollColumn(Options options);

    /// Starts again from no height, so that it opens downwards.
    void close();
    /// Eases to the height of the content, unless it is hidden.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Options _options;
    /// The height that it eases to, once measured.
    std::optional<int> _target;
    Tween _height;
};

} // namespace orvel
