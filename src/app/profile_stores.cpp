/*
 * Opens one profile's stores and starts to read its preferences unless that has already begun.
 */
#include "app/profile_stores.h"

#include "providers/comments/comment_store.h"

namespace orvel {

std::unique_ptr<PreferenceReadAhead> readPreferencesAhead(const QString& path) {
    return std::make_unique<PreferenceReadAhead>(path, CommentStore::preferenceLists());
}

// The folders member is declared first, so its path is ready here; this-> is needed because the
// parameter is already moved from.
ProfileStores::ProfileStores(AppFolders folders,
                             std::unique_ptr<PreferenceReadAhead> preferencesRead)
    : folders(std::move(folders)),
      preferences(preferencesRead ? std::move(preferencesRead)
                                  : readPreferencesAhead(this->folders.preferencesPath())) {}

} // namespace orvel
