#pragma once

#include "services/backup/recovery_package_service.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"

namespace orvel {

/// An install elsewhere that made a recovery package of two projects.
struct EarlierInstall : test::KeyedInstall {
    EarlierInstall() : KeyedInstall(u"Amina"_s) {
        const TrustMember peer{.displayName = u"Bola"_s,
                               .publicSigningKey = u"c2lnbmluZw=="_s,
                               .publicExchangeKey = u"ZXhjaGFuZ2U="_s,
                               .fingerprint = u"bola-words-here"_s,
                               .addedAt = clock.now()};
        RecoveryPackageExportRequest request{
            .collaborators = {.circles = {{.id = u"team_1"_s,
                                           .name = u"Team"_s,
                                           .members = {peer},
                                           .createdAt = clock.now()}}},
            .exchangeKeyPair = exchange,
            .identity = identity,
            .payload = test::await(identities.exportSeed()),
            .signingKeyPair = signing};
        request.collaborators.knownIdentities.insert(peer.fingerprint, peer.displayName);
        for (const QString& id : {u"mark"_s, u"ruth"_s}) {
            Project project = test::makeProject(id);
            project.name = id == u"mark" ? u"Mark"_s : u"Ruth"_s;
            project.creatorFingerprint = identity.fingerprint;
            TranslationRecording take = test::makeTake(u"rec_"_s + id, u"passage-1"_s, id);
            take.authorFingerprint = identity.fingerprint;
            take.filePath = test::makeFile(profile.supportPath(take.id + u".m4a"_s), "audio");
            request.projects.append(
                {.project = project,
                 .takes = {take},
                 .takeFiles = {{take.id, take.filePath}},
                 .comments = {test::makeComment(u"comment-"_s + id, take.id)},
                 .cloudBackupState = CloudBackupState{.projectId = u"backup-"_s + id,
                                                      .orgId = u"org"_s,
                                                      .creatorFingerprint = identity.fingerprint,
                                                      .enabled = true}});
        }
        package = test::await(packages.exportPackage(request));
    }

    RecoveryPackageService packages{profile.folders(), clock};
    QString package;
};

/// Goes from the first step of the welcome to the one that recovers.
void openRecoveryStep(test::TestApp& app);
/// Whether the application goes on to its tabs.
bool reachesTabs(const test::TestApp& app);
/// The circles of trust that the keychain holds.
QList<TrustCircle> storedCircles(test::TestApp& app);
/// Pastes the earlier install's recovery code into the sheet on show, and recovers from it.
void recoverWithCodeOf(EarlierInstall& earlier, test::TestApp& app);
bool secretWritten(const test::TestApp& app, QLatin1StringView key);

} // namespace orvel
