/*
 * Holds the readers of installed content and brings the loaded ones up to date after that content
 * changes. The readers share one set of stores and one fingerprints object. contentChanged() marks
 * work as due and leaves it to the event loop, where bringUpToDate() takes the readers from
 * loadedReaders(), asks for the loads they need and awaits them. `_due` and `_running` keep this
 * to one run at a time.
 */
#include "app/content_library.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "utils/async.h"

#include <QLoggingCategory>
#include <QTimer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logContentLibrary, "orvel.content.library")

/// The languages whose Bible translations come first: the one last chosen in the content library,
/// then those chosen before it.
QStringList preferredContentLanguages(const SettingsStore& settings) {
    const auto preference = settings.contentLanguagePreference();
    if (!preference) {
        return {};
    }
    QStringList languages = preference->recent;
    if (preference->language) {
        // Removed before it is put in front, so that it is listed once: recent es, fr, en with fr
        // chosen gives fr, es, en.
        languages.removeAll(*preference->language);
        languages.prepend(*preference->language);
    }
    return languages;
}

} // namespace

ContentLibrary::ContentLibrary(ContentLibraryDependencies dependencies)
    : _dependencies(dependencies),
      _fingerprints(dependencies.storage),
      _readerDependencies{.preferences = dependencies.preferences,
                          .folders = dependencies.folders,
                          .storage = dependencies.storage,
                          .fingerprints = _fingerprints},
      _bible({.preferences = dependencies.preferences,
              .folders = dependencies.folders,
              .storage = dependencies.storage,
              .fingerprints = _fingerprints,
              .terms = dependencies.terms,
              .contentLanguages =
                  [&settings = dependencies.state.settings()] {
                      // Read from the settings at each call, so a later choice counts without
                      // making the reader again. The settings are held by reference and must
                      // outlive it.
                      return preferredContentLanguages(settings);
                  }}),
      _guides(_readerDependencies),
      _translatorNotes(_readerDependencies),
      _translationNotes(_readerDependencies),
      _dictionary(_readerDependencies),
      _translationWords(_readerDependencies),
      _readers{.bible = _bible,
               .guides = _guides,
               .translatorNotes = _translatorNotes,
               .translationNotes = _translationNotes,
               .dictionary = _dictionary,
               .translationWords = _translationWords,
               .storage = dependencies.storage,
               .fingerprints = _fingerprints} {}

// Gives null for an optional reader that is not loaded, and nothing at all when no reader is
// loaded. The languages are worked out anew on each call, from the interface language of that
// moment.
std::optional<PendingContentReaders> ContentLibrary::loadedReaders() {
    const auto loaded = [](auto& reader) { return reader.isLoaded() ? &reader : nullptr; };
    PendingContentReaders readers{.guides = _guides,
                                  .sourceText = loaded(_bible),
                                  .dictionary = loaded(_dictionary),
                                  .translationWords = loaded(_translationWords),
                                  .otn = loaded(_translatorNotes),
                                  .notes = loaded(_translationNotes)};
    // The study guides are always asked about. Every screen that reads installed content asks
    // for them too, so they are hardly ever the one reader not loaded.
    if (!_guides.isLoaded() && !readers.sourceText && !readers.dictionary &&
        !readers.translationWords && !readers.otn && !readers.notes) {
        return std::nullopt;
    }
    const QString& uiLanguage = _dependencies.state.settings().uiLanguage();
    readers.fiaLanguage = FiaContentService::fiaLanguageFor(uiLanguage);
    readers.otnLanguage = OtnContentService::otnLanguageFor(uiLanguage);
    readers.notesLanguage = TranslationNotesService::translationNotesLanguageFor(uiLanguage);
    return readers;
}

void ContentLibrary::contentChanged() {
    // Calls made before the run begins fold into one: three in a row start one timer. A call
    // during a run sets only the flag, and the loop there goes round again.
    if (_due) {
        return;
    }
    _due = true;
    if (!_running) {
        QTimer::singleShot(0, this, [this] { launch(guarded(this, bringUpToDate())); });
    }
}

QCoro::Task<> ContentLibrary::bringUpToDate() {
    _running = true;
    // The flag is cleared before the readers are looked at, so a change that arrives during an
    // await sets it again and is not lost.
    while (std::exchange(_due, false)) {
        const std::optional<PendingContentReaders> readers = loadedReaders();
        if (!readers) {
            continue;
        }
        // Caught inside the loop, so that a failed pass still reaches the reset of `_running`;
        // left set, it would keep contentChanged() from starting another run. The failed pass's
        // remaining loads are not awaited.
        try {
            std::vector<QCoro::Task<>> loads = co_await guarded(
                this, pendingContentRefreshes(*readers, _dependencies.storage, _fingerprints));
            for (QCoro::Task<>& load : loads) {
                co_await guarded(this, std::move(load));
            }
        } catch (const std::exception& error) {
            qCWarning(logContentLibrary)
                << "Installed content could not be looked at:" << error.what();
        }
    }
    _running = false;
}

} // namespace orvel
