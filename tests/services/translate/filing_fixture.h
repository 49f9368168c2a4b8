#pragma once

#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "services/translate/take_filing.h"
#include "support/audio/audio_rig.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"

#include <gtest/gtest.h>

namespace orvel::test {

/// An install whose user made the open project and chose a passage in it, with the filing of the
/// takes that are recorded or brought in there.
class FilingFixture : public testing::Test {
protected:
    FilingFixture() {
        install->identities().setLocalFingerprint(u"my-own-words"_s);
        install->projects().createProject(makeProject());
        install->selection().selectPericope(makePericope());
    }

    TestInstall install;
    AudioRig rig{install.folders()};
    TakeFiling filing{install.state(), rig.recording()};
};

} // namespace orvel::test
