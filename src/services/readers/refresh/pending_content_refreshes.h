#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvel {

class BibleService;
class ContentBundleFingerprints;
class DictionaryContentService;
class FiaContentService;
class OtnContentService;
class ResourceStorageState;
class TranslationNotesService;

/// The readers a screen is about to use, and the content language it wants of each.
struct PendingContentReaders {
    FiaContentService& guides;
    BibleService* sourceText = nullptr;
    DictionaryContentService* dictionary = nullptr;
    DictionaryContentService* translationWords = nullptr;
    OtnContentService* otn = nullptr;
    TranslationNotesService* notes = nullptr;
    std::optional<QString> fiaLanguage{};
    std::optional<QString> otnLanguage{};
    std::optional<QString> notesLanguage{};
};

/// Starts the reloads and language switches that the readers need, and gives their tasks without
/// waiting for them; none when every reader is current. The bundle folders are walked, once per
/// root, only when the generation counters cannot tell.
[[nodiscard]] QCoro::Task<std::vector<QCoro::Task<>>>
pendingContentRefreshes(PendingContentReaders readers, const ResourceStorageState& storage,
                        ContentBundleFingerprints& fingerprints);

} // namespace orvel
