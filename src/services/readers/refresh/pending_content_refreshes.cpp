/*
 * Finds which content readers must load again, or only change language, and starts that work. Each
 * reader is first wrapped with its reload and its language switch, so that one loop can treat them
 * alike. Generation numbers are compared first, and the bundle folders are walked for fingerprints
 * only when those numbers leave a reader in doubt. The caller gets the tasks that were started.
 */
#include "services/readers/refresh/pending_content_refreshes.h"

#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/resource_root/resource_storage_state.h"

#include <functional>
#include <variant>

namespace orvel {
namespace {

/// The Bible service keeps the same load state as the readers without being one of them.
using LoadingReader = std::variant<ContentBundleReader*, BibleService*>;

// Holds plain pointers, also inside its functions, so the readers must outlive the list, which is
// kept across the walk.
struct PendingReader {
    LoadingReader reader;
    std::function<QCoro::Task<>()> reload;
    /// The switch to the wanted language, when one is wanted and differs.
    std::function<std::optional<QCoro::Task<>>()> switchLanguage{};

    /// Calls `visitor` with the reader itself.
    template <typename Visitor>
    decltype(auto) visit(Visitor&& visitor) const {
        // `visitor` is compiled for both pointer types and must return the same type for each.
        // Constness stops at the pointer, so it may change the reader.
        return std::visit([&](auto* loading) -> decltype(auto) { return visitor(*loading); },
                          reader);
    }
};

std::vector<PendingReader> pendingReaders(const PendingContentReaders& readers) {
    std::vector<PendingReader> list;
    // A null reader is skipped. This one and the articles get no switchLanguage, which is why it
    // is tested before it is called.
    if (BibleService* bible = readers.sourceText) {
        list.push_back({bible, [bible] { return bible->refresh(); }});
    }
    for (DictionaryContentService* articles : {readers.dictionary, readers.translationWords}) {
        if (articles) {
            list.push_back({articles, [articles] { return articles->refresh(); }});
        }
    }
    FiaContentService* guides = &readers.guides;
    const auto fiaLanguage = readers.fiaLanguage;
    list.push_back({guides, [guides, fiaLanguage] { return guides->refresh(fiaLanguage); },
                    [guides, fiaLanguage]() -> std::optional<QCoro::Task<>> {
                        if (fiaLanguage && guides->language() != *fiaLanguage) {
                            return guides->initialize(*fiaLanguage);
                        }
                        return std::nullopt;
                    }});
    const auto noteReader = [&list](NoteBundleReader* reader,
                                    const std::optional<QString>& wanted) {
        if (!reader) {
            return;
        }
        // With no language wanted, the reader's own stands in, so that a reload has one to pass.
        const QString language = wanted.value_or(reader->language());
        list.push_back({reader, [reader, language] { return reader->refresh(language); },
                        [reader, language]() -> std::optional<QCoro::Task<>> {
                            if (reader->language() != language) {
                                return reader->initialize(language);
                            }
                            return std::nullopt;
                        }});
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
    const bool walkNeeded = std::ranges::any_of(list, [&](const PendingReader& pending) {
        return pending.visit([&](const auto& reader) {
            // For example, a reader loaded at root generation 3 and disk generation 7 asks for a
            // walk when storage is at 3 and 8, but not at 3 and 7, nor when the root has moved on
            // to 4.
            return reader.isLoaded() &&
                   reader.loadedResourceRootGeneration() == storage.resourceRootGeneration() &&
                   reader.loadedContentBundlesDiskGeneration() !=
                       storage.contentBundlesDiskGeneration();
        });
    });
    // Sampled before the wait below, so that a change on disk during the walk is not counted as
    // already seen.
    const qint64 sampledDiskGeneration = storage.contentBundlesDiskGeneration();
    OrderedMap<QString, QString> walked;
    if (walkNeeded) {
        QList<std::optional<QString>> roots;
        // One walk covers the roots of all the readers, not only of those that asked for it.
        for (const PendingReader& pending : list) {
            roots.append(pending.visit([](const auto& reader) { return reader.bundlesRoot(); }));
        }
        walked = co_await fingerprints.fingerprints(roots);
    }
    std::vector<QCoro::Task<>> started;
    for (const PendingReader& pending : list) {
        const bool mustReload = pending.visit([&](auto& reader) {
            const auto& root = reader.bundlesRoot();
            // Without a walk the map is empty, and the reader has to decide without a fingerprint.
            const std::optional<QString> fingerprint = root ? walked.get(*root) : std::nullopt;
            if (reader.needsReloadWith(fingerprint)) {
                return true;
            }
            // The reader's content still holds, so it is handed the sampled generation with the
            // fingerprint it was just checked against.
            if (walkNeeded && reader.isLoaded() && root) {
                reader.catchUpArrivalDiskGeneration(sampledDiskGeneration, fingerprint);
            }
            return false;
        });
        if (mustReload) {
            started.push_back(pending.reload());
            // For guides and notes the reload already passes the wanted language, so a switch as
            // well would start a second task.
            continue;
        }
        if (pending.switchLanguage) {
            if (auto switched = pending.switchLanguage()) {
                started.push_back(std::move(*switched));
            }
        }
    }
    co_return started;
}

} // namespace orvel
