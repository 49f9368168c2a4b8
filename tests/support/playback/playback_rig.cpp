/*
 * Brings up the connection first and then the voice, so that a rig that was constructed is ready
 * to play.
 */
#include "support/playback/playback_rig.h"

#include "support/waiting.h"
#include "utils/literals.h"

#include <stdexcept>

namespace orvel::test {

PlayerServicesRig::PlayerServicesRig() {
    connectivity.initialize();
    if (!await(tts.initialize(u"en-US"_s))) {
        throw std::runtime_error("The voice for en-US could not be started");
    }
}

} // namespace orvel::test
