/*
 * Fills an export request from a local install with its own keys, has the package service write
 * it, and copies the result to the caller's path. The install ends with the function, so the copy
 * comes before the return.
 */
#include "screens/welcome/earlier_package.h"

#include "services/backup/recovery_package_service.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace orvel::test {

DeviceIdentity writeEarlierPackage(const QString& path) {
    KeyedInstall earlier(u"Amina"_s);
    RecoveryPackageService packages(earlier.profile.folders(), earlier.clock);
    RecoveryPackageExportRequest request{.exchangeKeyPair = earlier.exchange,
                                         .identity = earlier.identity,
                                         .payload = await(earlier.identities.exportSeed()),
                                         .signingKeyPair = earlier.signing};
    for (const QString& id : {u"mark"_s, u"ruth"_s}) {
        Project project = makeProject(id);
        project.creatorFingerprint = earlier.identity.fingerprint;
        // For "mark" this gives "rec_mark", and the audio file is named after the take's id, so
        // the two takes keep separate files.
        TranslationRecording take = makeTake(u"rec_"_s + id, u"passage-1"_s, id);
        take.authorFingerprint = earlier.identity.fingerprint;
        take.filePath = makeFile(earlier.profile.supportPath(take.id + u".m4a"_s), "audio");
        request.projects.append(
            {.project = project, .takes = {take}, .takeFiles = {{take.id, take.filePath}}});
    }
    const QString made = await(packages.exportPackage(request));
    // QFile::copy neither creates folders nor overwrites: the folder must come first, and an
    // existing file at `path` fails the expectation, though the identity is still returned.
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(QFile::copy(made, path));
    return earlier.identity;
}

} // namespace orvel::test
