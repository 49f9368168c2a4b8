#include "services/key_terms/term_audio_source.h"

#include "models/key_terms/key_term_audio_path.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/resource_root/resource_contents.h"
#include "utils/remote_url.h"
#include "utils/stored_path.h"

#include <QFileInfo>

namespace orvel {

namespace {

QList<QString> contentFolders(const QString& resourceRoot) {
    return {resolveStoredPath(contentBundlesFolder.toString(), resourceRoot),
            resolveStoredPath(contentCacheFolder.toString(), resourceRoot)};
}

// The place is judged by name first, since merely looking for a file contacts a network share;
// only then is the file resolved, so that a link inside the content cannot lead out of it.
bool isContentFile(const QString& path, const QString& resourceRoot) {
    if (resourceRoot.isEmpty() || !isAbsolutePath(path)) {
        return false;
    }
    for (const QString& folder : contentFolders(resourceRoot)) {
        if (!isInsideFolder(path, folder)) {
            continue;
        }
        const QFileInfo file(path);
        if (!file.isFile()) {
            return false;
        }
        const QString real = file.canonicalFilePath();
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        return !real.isEmpty() && !realFolder.isEmpty() && isInsideFolder(real, realFolder);
    }
    return false;
}

// "…/old root/content_bundles/x/y.mp3" as "content_bundles/x/y.mp3". The old root may itself lie
// under a folder of that name, so every place where the name stands as a whole segment is a
// candidate, the outermost first.
QList<QString> contentBundlesTails(const QString& audioRef) {
    const QString path = QString(audioRef).replace(u'\\', u'/');
    const QString folder = contentBundlesFolder.toString() + u'/';
    QList<QString> tails;
    for (qsizetype at = path.indexOf(folder); at >= 0; at = path.indexOf(folder, at + 1)) {
        if (at == 0 || path.at(at - 1) == u'/') {
            tails.append(path.mid(at));
        }
    }
    return tails;
}

} // namespace

std::optional<QString> contentAudioFile(const QString& audioRef, const QString& resourceRoot) {
    const QString reference = audioRef.trimmed();
    if (reference.isEmpty() || resourceRoot.isEmpty() || isRemoteHttpUrl(reference)) {
        return std::nullopt;
    }
    const QString file = resolveStoredPath(reference, resourceRoot);
    if (isContentFile(file, resourceRoot)) {
        return file;
    }
    for (const QString& tail : contentBundlesTails(reference)) {
        const QString moved = resolveStoredPath(tail, resourceRoot);
        if (moved != file && isContentFile(moved, resourceRoot)) {
            return moved;
        }
    }
    return std::nullopt;
}

std::optional<AudioSource> sourceForTermPlayback(const QString& path, TermAudioKind kind,
                                                 const QString& supportFolder,
                                                 const QString& resourceRoot,
                                                 ContentCacheProvider* cache) {
    if (const auto url = normalizedRemoteHttpUrl(path)) {
        if (!cache) {
            return AudioSource::url(*url);
        }
        if (!cache->isCached(*url)) {
            cache->cacheAudioInBackground(*url);
        }
        return cache->audioSource(*url);
    }
    for (const QString& file : {resolveKeyTermAudioPath(path, supportFolder), path}) {
        if (kind == TermAudioKind::source) {
            if (const auto content = contentAudioFile(file, resourceRoot)) {
                return AudioSource::file(*content);
            }
        } else if (isAbsolutePath(file) && QFileInfo(file).isFile()) {
            // A relative path that the support folder did not place, such as one that climbs out
            // of it, would be read from wherever the process happens to run.
            return AudioSource::file(file);
        }
    }
    return std::nullopt;
}

} // namespace orvel
