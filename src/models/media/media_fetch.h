#pragma once

namespace orvel {

/// What a study guide shows besides text.
enum class MediaKind { video, image };

/// How a video or picture is to be had, in order of preference.
enum class MediaFetchAction {
    /// A local file, or a cached copy of the address.
    useLocalFile,
    /// No copy, on an unmetered connection: download it, then show it.
    fetch,
    /// No copy, on a metered connection: ask before downloading.
    confirmMetered,
    /// No copy, and offline: show the gate.
    gate,
};

struct MediaFetchConditions {
    bool hasLocalCopy = false;
    bool online = true;
    bool unmetered = true;
};

[[nodiscard]] constexpr MediaFetchAction mediaFetchActionFor(const MediaFetchConditions& media) {
    if (media.hasLocalCopy) {
        return MediaFetchAction::useLocalFile;
    }
    if (!media.online) {
        return MediaFetchAction::gate;
    }
    return media.unmetered ? MediaFetchAction::fetch : MediaFetchAction::confirmMetered;
}

} // namespace orvel
