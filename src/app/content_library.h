#pragma once

#include "services/content/install/content_bundle_fingerprint.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/readers/refresh/installed_content.h"
#include "services/readers/refresh/pending_content_refreshes.h"

#include <QObject>

namespace orvel {

class AppFolders;
class EndUserTermsStore;
class OrvelAppState;
class PreferenceStore;
class ResourceStorageState;

struct ContentLibraryDependencies {
    const PreferenceStore& preferences;
    const AppFolders& folders;
    ResourceStorageState& storage;
    const EndUserTermsStore& terms;
    const OrvelAppState& state;
};

/// The readers of installed content, one of each for the whole application. A reader loads when
/// a screen first asks for it, so that content the user never opens costs no memory; from then
/// on, every change of the installed bundles or of the resource root brings each loaded reader
/// that it concerns up to date, in the content languages of the interface language. Every load
/// reads the disk on a worker and publishes in one step.
class ContentLibrary : public QObject {
public:
    explicit ContentLibrary(ContentLibraryDependencies dependencies);

    [[nodiscard]] const InstalledContent& readers() const { return _readers; }

    /// Tells the library that bundle folders or the root changed. It looks after the current turn
    /// of the event loop, once for any number of changes.
    void contentChanged();

private:
    [[nodiscard]] QCoro::Task<> bringUpToDate();
    /// The readers that have loaded, with the content languages of the interface language; none
    /// when no reader has.
    [[nodiscard]] std::optional<PendingContentReaders> loadedReaders();

    ContentLibraryDependencies _dependencies;
    ContentBundleFingerprints _fingerprints;
    ContentBundleReaderDependencies _readerDependencies;
    BibleService _bible;
    FiaContentService _guides;
    OtnContentService _translatorNotes;
    TranslationNotesService _translationNotes;
    DictionaryContentService _dictionary;
    TranslationWordsContentService _translationWords;
    InstalledContent _readers;
    bool _running = false;
    bool _due = false;
};

} // namespace orvel
