/*
 * Gives backup tests an install that can export its projects and import them again, and helpers
 * that take a package apart and put it back together. A test builds projects, exports them to a
 * real file, then either imports that file or reads it as a list of named byte blocks. The fixture
 * for spoiled packages does the export once, edits a copy of those blocks and writes each copy to
 * a path of its own. Failures come back as text, so a test can compare the message itself.
 */
#pragma once

#include "services/backup/recovery_package_service.h"

#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvel::test {

using Entries = QList<std::pair<QString, QByteArray>>;

/// One install with an identity, and what it takes to export its projects.
struct PackageInstall : KeyedInstall {
    // The base is built first, so its identities are ready when the seed is exported here.
    PackageInstall() : KeyedInstall(u"Amina"_s), payload(await(identities.exportSeed())) {}

    // The id runs through all the names: "a" gives "Project a", the take "rec_a" and a file
    // holding "audio of a". Without audio the take is still listed, but no file is made and the
    // map of take files stays empty.
    RecoveryPackageProjectExport project(const QString& id, bool withAudio = true) {
        Project row = makeProject(id);
        row.name = u"Project "_s + id;
        row.creatorFingerprint = identity.fingerprint;
        TranslationRecording take = makeTake(u"rec_"_s + id, u"passage-1"_s, id);
        QHash<QString, QString> files;
        if (withAudio) {
            take.filePath = makeFile(profile.supportPath(u"files/"_s + take.id + u".m4a"_s),
                                     "audio of " + id.toUtf8());
            files.insert(take.id, take.filePath);
        }
        return {.project = row,
                .takes = {take},
                .takeFiles = files,
                .comments = {makeComment(u"comment-"_s + id, take.id)}};
    }

    // Collaborators and keys are copied at the call, so a test must change them before it exports.
    RecoveryPackageExportRequest request(QList<RecoveryPackageProjectExport> projects) {
        return {.collaborators = collaborators,
                .exchangeKeyPair = exchange,
                .identity = identity,
                .projects = std::move(projects),
                .payload = payload,
                .signingKeyPair = signing};
    }

    QString exportPackage(QList<RecoveryPackageProjectExport> projects) {
        return await(packages.exportPackage(request(std::move(projects))));
    }

    // Uses this install's own keys, so it opens what the same install exported.
    RecoveryPackageImportResult importSelected(const QString& path, const QStringList& ids) {
        return await(packages.importSelectedProjects(path, ids, exchange, identity));
    }

    QString recoveredFolder(const QString& id) const {
        return profile.supportPath(u"recovered_imports/"_s + id);
    }

    RecoveryPackageService packages{profile.folders(), clock};
    RecoveryPayload payload;
    RecoveryCollaborators collaborators;
};

// A list, not a map, so that the order of the entries and any repeated name can be seen.
inline Entries readEntries(const QString& path) {
    ZipReader archive(path);
    Entries entries;
    for (const ZipEntry& entry : archive.entries()) {
        // Reads at most 64 MiB of one entry.
        entries.append({entry.name, archive.read(entry, 64 * 1024 * 1024)});
    }
    return entries;
}

inline QString writeEntries(const QString& path, const Entries& entries) {
    ZipWriter writer(path, ZipCompression::store);
    for (const auto& [name, bytes] : entries) {
        writer.addBytes(name, bytes);
    }
    // A ZIP's directory comes after its entries, so the archive must be finished before the path
    // is handed out.
    writer.finish();
    return path;
}

// Gives an empty value when no entry has that name.
inline Json indexOf(const Entries& entries) {
    for (const auto& [name, bytes] : entries) {
        if (name == u"index.json") {
            return parseJson(bytes);
        }
    }
    return {};
}

// Changes nothing when there is no index entry; it does not add one.
inline void setIndex(Entries& entries, const Json& index) {
    for (auto& [name, bytes] : entries) {
        if (name == u"index.json") {
            bytes = toJsonBytes(index);
        }
    }
}

// The fallback text matches no expected message, so a call that wrongly succeeds fails the
// comparison. Only standard exceptions are caught.
template <typename Work>
QString failureOf(Work work) {
    try {
        work();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return u"(no failure)"_s;
}

/// A package of two projects, and the ways to spoil a copy of it.
class RecoveryPackageDefects : public ::testing::Test {
protected:
    // Relies on the order of the fields below: the install must exist before the package, and the
    // package before its entries.
    RecoveryPackageDefects()
        : _package(_install.exportPackage({_install.project(u"a"_s), _install.project(u"b"_s)})),
          _entries(readEntries(_package)) {}

    // Works on a copy, so one test can spoil the package several times from the same start. The
    // count goes up first: the files are variant1, variant2 and so on.
    QString variant(const std::function<void(Entries&)>& change) {
        Entries entries = _entries;
        change(entries);
        return writeEntries(_install.profile.outsidePath(u"variant%1.orvel-backup"_s.arg(++_count)),
                            entries);
    }

    QString withProjects(const std::function<void(Json&)>& change) {
        return variant([&](Entries& entries) {
            Json index = indexOf(entries);
            // Handed over by reference, so the edit lands in the index that is written back next.
            change(index["projects"]);
            setIndex(entries, index);
        });
    }

    QString importFailure(const QString& path, const QStringList& ids) {
        return failureOf([&] { _install.importSelected(path, ids); });
    }

    PackageInstall _install;
    QString _package;
    Entries _entries;
    int _count = 0;
};

} // namespace orvel::test
