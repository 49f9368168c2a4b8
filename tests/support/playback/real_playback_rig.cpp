/*
 * Blocks until the voice has started, and throws otherwise, so that no test runs with a half-ready
 * rig.
 */
#include "support/playback/real_playback_rig.h"

#include "support/waiting.h"
#include "utils/literals.h"

#include <stdexcept>

namespace orvel::test {

RealPlaybackRig::RealPlaybackRig() {
    connectivity.initialize();
    if (!await(tts.initialize(u"en-US"_s))) {
        throw std::runtime_error("The voice for en-US could not be started");
    }
}

} // namespace orvel::test
