#include "services/readers/refresh/pending_content_refreshes.h"

#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/resource_root/resource_storage_state.h"

#include <functional>

namespace orvel {
namespace {

/// What the decision reads of a reader's load, and how it reloads the reader.
struct PendingReader {
    std::function<bool()> isLoaded;
    std::function<std::optional<QString>()> bundlesRoot;
    std::function<qint64()> loadedResourceRootGeneration;
    std::function<qint64()> loadedContentBundlesDiskGeneration;
    std::function<bool(const std::optional<QString>&)> needsReloadWith;
    std::function<void(qint64, const std::optional<QString>&)> catchUpArrivalDiskGeneration;
    std::function<QCoro::Task<>()> reload;
    /// The switch to the wanted language, when one is wanted and differs.
    std::function<std::optional<QCoro::Task<>>()> switchLanguage{};
};

/// The Bible service keeps the same load state as the readers without being one of them.
template <typename Reader>
PendingReader pendingReader(Reader* reader, std::function<QCoro::Task<>()> reload,
                            std::function<std::optional<QCoro::Task<>>()> switchLanguage = {}) {
    return {
        .isLoaded = [reader] { return reader->isLoaded(); },
        .bundlesRoot = [reader] { return reader->bundlesRoot(); },
        .loadedResourceRootGeneration = [reader] { return reader->loadedResourceRootGeneration(); },
        .loadedContentBundlesDiskGeneration =
            [reader] { return reader->loadedContentBundlesDiskGeneration(); },
        .needsReloadWith =
            [reader](const std::optional<QString>& walked) {
                return reader->needsReloadWith(walked);
            },
        .catchUpArrivalDiskGeneration =
            [reader](qint64 sampled, const std::optional<QString>& walked) {
                reader->catchUpArrivalDiskGeneration(sampled, walked);
            },
        .reload = std::move(reload),
        .switchLanguage = std::move(switchLanguage)};
}

std::vector<PendingReader> pendingReaders(const PendingContentReaders& readers) {
    std::vector<PendingReader> list;
    if (BibleService* bible = readers.sourceText) {
        list.push_back(pendingReader(bible, [bible] { return bible->refresh(); }));
    }
    for (DictionaryContentService* articles : {readers.dictionary, readers.translationWords}) {
        if (articles) {
            list.push_back(pendingReader(articles, [articles] { return articles->refresh(); }));
        }
    }
    FiaContentService* guides = &readers.guides;
    const auto fiaLanguage = readers.fiaLanguage;
    list.push_back(pendingReader(
        guides, [guides, fiaLanguage] { return guides->refresh(fiaLanguage); },
        [guides, fiaLanguage]() -> std::optional<QCoro::Task<>> {
            if (fiaLanguage && guides->language() != *fiaLanguage) {
                return guides->initialize(*fiaLanguage);
            }
            return std::nullopt;
        }));
    const auto noteReader = [&list](NoteBundleReader* reader,
                                    const std::optional<QString>& wanted) {
        if (!reader) {
            return;
        }
        const QString language = wanted.value_or(reader->language());
        list.push_back(pendingReader(
            reader, [reader, language] { return reader->refresh(language); },
            [reader, language]() -> std::optional<QCoro::Task<>> {
                if (reader->language() != language) {
                    return reader->initialize(language);
                }
                return std::nullopt;
            }));
    };
    noteReader(readers.otn, readers.otnLanguage);
    noteReader(readers.notes, readers.notesLanguage);
    return list;
}

} // namespace

QCoro::Task<std::vector<QCoro::Task<>>>
pendingContentRefreshes(PendingContentReaders readers, const ResourceStorageState& storage,
                        ContentBundleFingerprints& fingerprints) {
    const std::vector<PendingReader> list = pendingReaders(readers);
    // Only a reader that saw no root move while bundles changed on disk needs a walk to tell
    // whether its own tree changed.
    const bool walkNeeded = std::ranges::any_of(list, [&](const PendingReader& reader) {
        return reader.isLoaded() &&
               reader.loadedResourceRootGeneration() == storage.resourceRootGeneration() &&
               reader.loadedContentBundlesDiskGeneration() !=
                   storage.contentBundlesDiskGeneration();
    });
    const qint64 sampledDiskGeneration = storage.contentBundlesDiskGeneration();
    OrderedMap<QString, QString> walked;
    if (walkNeeded) {
        QList<std::optional<QString>> roots;
        for (const PendingReader& reader : list) {
            roots.append(reader.bundlesRoot());
        }
        walked = co_await fingerprints.fingerprints(roots);
    }
    std::vector<QCoro::Task<>> started;
    for (const PendingReader& reader : list) {
        const std::optional<QString> root = reader.bundlesRoot();
        const std::optional<QString> fingerprint = root ? walked.get(*root) : std::nullopt;
        if (reader.needsReloadWith(fingerprint)) {
            started.push_back(reader.reload());
            continue;
        }
        if (walkNeeded && reader.isLoaded() && root) {
            reader.catchUpArrivalDiskGeneration(sampledDiskGeneration, fingerprint);
        }
        if (reader.switchLanguage) {
            if (auto switched = reader.switchLanguage()) {
                started.push_back(std::move(*switched));
            }
        }
    }
    co_return started;
}

} // namespace orvel
