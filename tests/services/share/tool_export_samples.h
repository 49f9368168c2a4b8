#pragma once

#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "services/share/share_import_rig.h"
#include "support/records/builders.h"
#include "support/tool_exports/sample_exports.h"
#include "support/waiting.h"

#include <QDir>

namespace orvel::test {

/// Gives the rig's install its own identity, at work in the project "earlier", and writes the
/// sample export of each recording tool into `samples`.
inline void prepareToolImports(ShareImportRig& rig, const QDir& samples) {
    const DeviceIdentity own = await(rig.identity.createIdentity(u"Amina"_s, u"en"_s));
    rig.install->identities().setLocalFingerprint(own.fingerprint);
    rig.install->projects().createProject(makeProject(u"earlier"_s));
    rig.install->projects().setActiveProject(u"earlier"_s);
    writeSampleApmExport(samples);
    writeSampleAvttExport(samples);
    writeSampleBttExport(samples);
}

/// The install's project of that name, or null.
[[nodiscard]] inline const Project* projectNamed(ShareImportRig& rig, const QString& name) {
    for (const Project& project : rig.install->projects().projects()) {
        if (project.name == name) {
            return rig.install->projects().projectById(project.id);
        }
    }
    return nullptr;
}

} // namespace orvel::test
