#pragma once

#include <QString>

namespace orvel {

class PreferenceStore;

/// Where the audio of key terms is found: a term's own recordings under the support folder, and
/// downloaded ones under the content root, which the user may move at any time.
class TermAudioFolders {
public:
    /// `supportFolder` is empty when it is not known.
    TermAudioFolders(const PreferenceStore& preferences, QString supportFolder)
        : _preferences(preferences), _supportFolder(std::move(supportFolder)) {}

    [[nodiscard]] const QString& supportFolder() const { return _supportFolder; }
    /// The content root as it is chosen now, or else the support folder.
    [[nodiscard]] QString resourceRoot() const;

private:
    const PreferenceStore& _preferences;
    QString _supportFolder;
};

} // namespace orvel
