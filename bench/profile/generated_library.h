#pragma once

#include <QString>
#include <QStringList>

namespace orvel {
class AppFolders;
class PreferenceStore;
} // namespace orvel

namespace orvel::bench {

/// The content languages of a generated library.
[[nodiscard]] QStringList generatedLibraryLanguages();

/// Guides name this many passages in each book, passage N being verses 1 to 20 of chapter N.
inline constexpr int generatedPassagesPerBook = 40;

/// The verse key of a generated library, as its bundles write it.
[[nodiscard]] QString generatedVerseKey(int book, int chapter, int verse);

enum class LibraryAudio {
    /// Chapters and guide steps name audio that was never fetched.
    none,
    /// Every chapter and every guide step names audio by address, and the media cache holds a
    /// copy of each.
    cached,
};

/// Writes one book of Bible text, a study guide, translator notes, translation notes, dictionary
/// articles and translation words in `language` into `bundlesRoot`, as an install lays them out.
/// Gives the audio addresses that they name.
QStringList writeLibraryBook(const QString& bundlesRoot, const QString& language, int book,
                             LibraryAudio audio = LibraryAudio::none);

/// Installs every book of the Bible in each of the library's languages into the profile's
/// resource root, with their audio in the media cache, and records them as installed as the
/// application does. Needs an application object and open preferences.
void installGeneratedLibrary(const AppFolders& folders, PreferenceStore& preferences);

} // namespace orvel::bench
