#pragma once

#include "platform/preferences/preference_store.h"
#include "providers/identities/identity_store.h"
#include "services/backup/records/cloud_backup_state.h"
#include "support/app/test_app.h"
#include "support/backend/stand_in_backend.h"
#include "utils/json.h"
#include "utils/literals.h"

namespace orvel::test {

/// Starts `app` again with its project "project-1" backed up to `backend` by the local identity,
/// as an earlier run that turned the backup on leaves it.
inline void restartBackedUp(TestApp& app, StandInBackend& backend) {
    const CloudBackupState enabled{.projectId = backend.addProject(u"project-1"_s),
                                   .orgId = backend.orgId(),
                                   .creatorFingerprint =
                                       app.state().identities().localFingerprint(),
                                   .enabled = true};
    Json states = Json::object();
    states["project-1"] = enabled.toJson();
    app.profile.preferences().setString(u"managed_cloud_backup_states"_s, toJsonText(states));
    app.save();
    app.restart();
}

} // namespace orvel::test
