#pragma once

#include <QString>

namespace orvel {

class ContentCacheProvider;
class PreferenceStore;

/// Where the audio of key terms is found: a term's own recordings under the support folder, and
/// downloaded ones under the content root, which the user may move at any time, and the copies
/// of web audio in the media cache.
class TermAudioFolders {
public:
    /// `supportFolder` is empty when it is not known. Without a cache, web audio is streamed.
    TermAudioFolders(const PreferenceStore& preferences, QString supportFolder,
                     ContentCacheProvider* cache = nullptr)
        : _preferences(preferences), _supportFolder(std::move(supportFolder)), _cache(cache) {}

    [[nodiscard]] const QString& supportFolder() const { return _supportFolder; }
    /// The content root as it is chosen now, or else the support folder.
    [[nodiscard]] QString resourceRoot() const;
    [[nodiscard]] ContentCacheProvider* contentCache() const { return _cache; }

private:
    const PreferenceStore& _preferences;
    QString _supportFolder;
    ContentCacheProvider* _cache;
};

} // namespace orvel
