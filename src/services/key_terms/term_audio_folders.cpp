/*
 * Reads the content root from the preferences on each call, caching nothing.
 */
#include "services/key_terms/term_audio_folders.h"

#include "services/resource_root/resource_root.h"

namespace orvel {

QString TermAudioFolders::resourceRoot() const {
    return configuredResourceRoot(_preferences).value_or(_supportFolder);
}

} // namespace orvel
