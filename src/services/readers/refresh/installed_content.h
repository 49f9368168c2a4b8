#pragma once

#include "services/readers/refresh/pending_content_refreshes.h"

namespace orvel {

class TranslationWordsContentService;

/// The installed content that screens read for a passage: the Bible text and the study content,
/// each reader made once for the whole application. A screen that is about to show them asks
/// `pendingContentRefreshes` with `storage` and `fingerprints` which of them must load again.
struct InstalledContent {
    BibleService& bible;
    FiaContentService& guides;
    OtnContentService& translatorNotes;
    TranslationNotesService& translationNotes;
    DictionaryContentService& dictionary;
    TranslationWordsContentService& translationWords;
    const ResourceStorageState& storage;
    ContentBundleFingerprints& fingerprints;
};

} // namespace orvel
