#pragma once

#include "utils/task.h"

#include <functional>
#include <memory>

namespace orvel {

class AppFolders;
class PreferenceReadAhead;

/// Finishes an emergency wipe that the end of the process cut short, before the application opens
/// the profile's stores: a start would otherwise find them cleared and leave the rest of the files
/// on the disk for good. Gives back `preferencesRead` when there was nothing to finish, and none
/// once the store it read has been cleared. The profile then starts as a fresh install. `finishing`
/// is called before such a wipe begins: it waits on the keychain as the wipe did, which can take
/// minutes.
[[nodiscard]] QCoro::Task<std::unique_ptr<PreferenceReadAhead>>
finishInterruptedWipe(AppFolders folders, std::unique_ptr<PreferenceReadAhead> preferencesRead,
                      std::function<void()> finishing);

} // namespace orvel
