#pragma once

#include <QSize>
#include <algorithm>
#include <array>

namespace orvel {

/// The heights that something had at the last few widths it was measured at, so that measuring
/// it again at one of them is free. A scroll column asks its content at the width that it has and
/// at the width that the content would like, in every pass: one remembered width would make each
/// pass measure everything twice. Whoever holds it clears it when what it measures changes.
class HeightCache {
public:
    /// The height at `width`, measured by `measure(width)` only when it is not remembered.
    template <typename Measure>
    int at(int width, const Measure& measure) {
        const auto end = _sizes.begin() + _count;
        auto found = std::find_if(_sizes.begin(), end,
                                  [width](const QSize& size) { return size.width() == width; });
        if (found == end) {
            // The one asked about longest ago goes: a window dragged wider asks at a new width
            // each time, and the width that the content would like stays.
            const int height = measure(width);
            _count = std::min(_count + 1, capacity);
            found = _sizes.begin() + _count - 1;
            *found = {width, height};
        }
        std::rotate(_sizes.begin(), found, found + 1);
        return _sizes.front().height();
    }

    void clear() { _count = 0; }

private:
    static constexpr int capacity = 3;

    std::array<QSize, capacity> _sizes;
    int _count = 0;
};

} // namespace orvel
