#include "services/key_terms/term_audio_source.h"

#include "models/key_terms/key_term_audio_path.h"
#include "services/resource_root/resource_contents.h"
#include "utils/remote_url.h"
#include "utils/stored_path.h"

#include <QFileInfo>

namespace orvel {

namespace {

bool isInContentFolder(const QString& path, const QString& resourceRoot) {
    const auto isIn = [&](QStringView folder) {
        return isInsideFolder(path, resolveStoredPath(folder.toString(), resourceRoot));
    };
    return !resourceRoot.isEmpty() && (isIn(contentBundlesFolder) || isIn(contentCacheFolder));
}

} // namespace

std::optional<AudioSource> sourceForTermPlayback(const QString& path, TermAudioKind kind,
                                                 const QString& supportFolder,
                                                 const QString& resourceRoot) {
    if (const auto url = normalizedRemoteHttpUrl(path)) {
        return AudioSource::url(*url);
    }
    for (const QString& file : {resolveKeyTermAudioPath(path, supportFolder), path}) {
        // The place is judged first: merely looking for a file contacts a network share.
        const bool isAllowed =
            kind == TermAudioKind::recording || isInContentFolder(file, resourceRoot);
        if (isAllowed && QFileInfo(file).isFile()) {
            return AudioSource::file(file);
        }
    }
    return std::nullopt;
}

} // namespace orvel
