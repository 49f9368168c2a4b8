/*
 * Chooses how far apart a waveform's gridlines stand and writes the time at each. The zoom gives a
 * first interval, which then climbs a ladder of round values until the labels fit between two
 * lines. Fitting is measured on the text that formatGridTimeLabel returns, so a change to its
 * forms also changes the spacing.
 */
#include "views/waveform/time_grid.h"

#include "l10n/app_localizations.h"
#include "utils/clock_label.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvel {
namespace {

// Must stay ascending, as nextInterval searches it by halves.
constexpr std::array ladderSeconds{0.5,   1.0,   2.0,   5.0,    10.0,   30.0,  60.0,
                                   120.0, 300.0, 600.0, 1200.0, 1800.0, 3600.0};
constexpr double secondsPerMinute = 60;
constexpr double coarsestPreferredSeconds = 10;
constexpr double tolerancePx = 1e-6;
constexpr int mostAttempts = 80;

double preferredInterval(double pixelsPerSecond) {
    // Highest zoom first, since the first match wins: 100 pixels per second misses 150, meets 60
    // and gives 1 second.
    constexpr std::pair<double, double> fromZoom[] = {{150, 0.5}, {60, 1}, {25, 2}, {10, 5}};
    for (const auto& [zoom, seconds] : fromZoom) {
        if (pixelsPerSecond >= zoom) {
            return seconds;
        }
    }
    return coarsestPreferredSeconds;
}

// Strictly longer than `seconds`, so each call makes progress; past the end it doubles, from 3600
// to 7200.
double nextInterval(double seconds) {
    const auto next = std::ranges::upper_bound(ladderSeconds, seconds);
    return next == ladderSeconds.end() ? 2 * seconds : *next;
}

} // namespace

QString formatGridTimeLabel(const AppLocalizations& l10n, double seconds) {
    if (seconds >= secondsPerMinute) {
        return formatAudioPositionMs(std::llround(seconds) * 1000);
    }
    return l10n.durationSecondsLabel(
        QString::number(seconds, 'f', seconds == std::floor(seconds) ? 0 : 1));
}

double timeGridInterval(const AppLocalizations& l10n, double pixelsPerSecond, double width,
                        const std::function<double(const QString&)>& widthOf) {
    // Keeps zero and non-finite values out of the divisions below.
    if (!std::isfinite(pixelsPerSecond) || !std::isfinite(width) || pixelsPerSecond <= 0 ||
        width <= 0) {
        return coarsestPreferredSeconds;
    }
    const auto labelsFit = [&](double interval) {
        const double step = interval * pixelsPerSecond;
        const double last = std::floor(width / step);
        // Digits are equally wide, so the widest label is the last of one of the three forms.
        const double lastInSeconds = std::min(last, std::ceil(secondsPerMinute / interval) - 1);
        const auto fits = [&](double line) {
            return line < 1 ||
                   widthOf(formatGridTimeLabel(l10n, line * interval)) <= step + tolerancePx;
        };
        return last < 2 || (fits(last) && fits(lastInSeconds) && fits(lastInSeconds - 1));
    };
    double interval = preferredInterval(pixelsPerSecond);
    // The cap ends the search even if `widthOf` never reports a width that fits.
    for (int attempt = 0; attempt < mostAttempts && !labelsFit(interval); ++attempt) {
        interval = nextInterval(interval);
    }
    return interval;
}

} // namespace orvel
