#pragma once

#include "models/media/media_fetch.h"
#include "views/kit/controls/pressable.h"

#include <QWidget>

#include <optional>

namespace orvel {

class AppLocalizations;
class ProgressRing;

struct MediaGateOptions {
    MediaKind kind = MediaKind::video;
    /// The connection when the view was built: offline says so, online says the load failed.
    bool online = true;
    /// Shown only when set; its users set it only when online.
    Callback onRetry;
    /// Opens the download of the videos or images pack.
    Callback onDownloadPack;
};

/// Stands in for a video or picture that is offline or could not be loaded, with a way to try
/// again and one to download the pack that holds it.
class MediaGate : public QWidget {
    Q_OBJECT

public:
    using Options = MediaGateOptions;

    MediaGate(const AppLocalizations& l10n, const Options& options);
};

/// A media area of fixed height while its media loads: with the share downloaded when that is
/// known, else turning.
class MediaLoading : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 200;

    explicit MediaLoading(std::optional<double> progress = std::nullopt);

    /// From 0 to 1; none before the size of the download is known.
    void setProgress(std::optional<double> progress);

private:
    ProgressRing* _ring;
};

/// A media area of fixed height for media that cannot be shown.
class MediaPlaceholder : public QWidget {
    Q_OBJECT

public:
    MediaPlaceholder();
};

} // namespace orvel
