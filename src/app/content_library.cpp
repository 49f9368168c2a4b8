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

void ContentLibrary::start() {
    if (!std::exchange(_started, true)) {
        launch(guarded(this, startAfterStateLoad()));
    }
}

PendingContentReaders ContentLibrary::everyReader() {
    const QString& uiLanguage = _dependencies.state.settings().uiLanguage();
    return {.guides = _guides,
            .sourceText = &_bible,
            .dictionary = &_dictionary,
            .translationWords = &_translationWords,
            .otn = &_translatorNotes,
            .notes = &_translationNotes,
            .fiaLanguage = FiaContentService::fiaLanguageFor(uiLanguage),
            .otnLanguage = OtnContentService::otnLanguageFor(uiLanguage),
            .notesLanguage = TranslationNotesService::translationNotesLanguageFor(uiLanguage)};
}

QCoro::Task<> ContentLibrary::startAfterStateLoad() {
    _running = true;
    try {
        co_await guarded(this, _dependencies.state.initialLoadComplete());
    } catch (const std::exception& error) {
        // The content does not depend on the stored state; the interface language stays the
        // default.
        qCInfo(logContentLibrary) << "Loading installed content without the stored settings:"
                                  << error.what();
    }
    const PendingContentReaders readers = everyReader();
    // One after another: each load keeps one worker busy, and the window the other processor.
    co_await guarded(this, _bible.refresh());
    co_await guarded(this, _guides.initialize(*readers.fiaLanguage));
    co_await guarded(this, _translatorNotes.initialize(*readers.otnLanguage));
    co_await guarded(this, _translationNotes.initialize(*readers.notesLanguage));
    co_await guarded(this, _dictionary.initialize());
    co_await guarded(this, _translationWords.initialize());
    _running = false;
    if (_due) {
        _due = false;
        contentChanged();
    }
}

void ContentLibrary::contentChanged() {
    if (!_started || _due) {
        return;
    }
    _due = true;
    if (!_running) {
        QTimer::singleShot(0, this, [this] { launch(guarded(this, bringUpToDate())); });
    }
}

QCoro::Task<> ContentLibrary::bringUpToDate() {
    _running = true;
    while (std::exchange(_due, false)) {
        try {
            std::vector<QCoro::Task<>> loads = co_await guarded(
                this, pendingContentRefreshes(everyReader(), _dependencies.storage, _fingerprints));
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
