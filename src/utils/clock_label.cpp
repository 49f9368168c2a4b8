#include "utils/clock_label.h"

#include "utils/text.h"

#include <algorithm>

namespace orvel {

QString formatAudioPosition(std::chrono::milliseconds position) {
    return formatAudioPositionMs(position.count());
}

QString formatAudioPositionMs(qint64 positionMs) {
    const qint64 seconds = std::max<qint64>(positionMs, 0) / 1000;
    return QString::number(seconds / 60) + u':' + zeroPadded(seconds % 60, 2);
}

} // namespace orvel
