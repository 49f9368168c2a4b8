// What the Share tab refuses to import, or only explains: files of others, damaged and edited
// bundles, and recovery packages.

#include "l10n/display_text.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "services/share/share_flows.h"
#include "support/logged_warnings.h"
#include "support/records/builders.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <gmock/gmock.h>

#include <functional>

#include <sys/stat.h>

namespace orvel::test {
namespace {

using testing::ElementsAre;

/// Rewrites one entry of a stored archive with `change`.
void rewriteEntry(const QString& path, const std::function<bool(const QString&)>& which,
                  const std::function<void(QByteArray&)>& change) {
    // The whole archive is held in memory, and the reader's scope ends before ZipWriter opens the
    // same path, because the new archive takes the place of the old one.
    QList<std::pair<QString, QByteArray>> entries;
    {
        ZipReader archive(path);
        for (const ZipEntry& entry : archive.entries()) {
            entries.append({entry.name, archive.read(entry, qint64(1) << 30)});
        }
    }
    // Writing the archive anew gives it zip checksums that fit the changed bytes, so what is wrong
    // with it afterwards shows in the bundle's own signature and checksums, not in the zip layer.
    ZipWriter writer(path, ZipCompression::store);
    bool changed = false;
    for (auto& [name, bytes] : entries) {
        // If several entries match, the first is changed and the rest are copied as they were.
        if (!changed && which(name)) {
            change(bytes);
            changed = true;
        }
        writer.addBytes(name, bytes);
    }
    writer.finish();
    // This tells that an entry was found, not that its bytes differ: a replace that matches
    // nothing still counts as a change. A failure here ends the helper alone, and the calling test
    // goes on.
    ASSERT_TRUE(changed);
}

TEST_F(ShareFlows, AnEditedManifestImportsWithAFailedSignatureAndAChangedByteNotAtAll) {
    const QString edited =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    // Kano and Kanu have the same length and the manifest stays valid JSON, so the bundle can
    // still be read and its signature no longer fits.
    rewriteEntry(
        edited, [](const QString& name) { return name == u"manifest.json"; },
        [](QByteArray& bytes) { bytes.replace("\"Kano\"", "\"Kanu\""); });
    await(bola.imports.importFromPath(edited));
    ASSERT_EQ(bola.view.results.size(), 1) << bola.view.errors.join(u'\n').toStdString();
    EXPECT_EQ(bola.view.results.first().first.signatureValid, false);
    EXPECT_EQ(bola.imports.lastImport()->signatureValid, false);

    const QString damaged =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    // Flipping the lowest bit of the middle byte makes it differ whatever it was, 0x40 becoming
    // 0x41 for example, while the length stays the same.
    rewriteEntry(
        damaged, [](const QString& name) { return name.startsWith(u"audio/"); },
        [](QByteArray& bytes) { bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1); });
    // The edited bundle has already come in and may keep its folder, so the folders after the
    // refusal are compared with this list instead of being expected empty.
    const QStringList foldersBefore = bola.importFolders();
    bola.view.errors.clear();
    const LoggedWarnings warnings("orvel.sharing.bundles");
    await(bola.imports.importFromPath(damaged));
    EXPECT_THAT(bola.view.errors,
                ElementsAre(u"Import failed. Please check the file and try again."_s));
    // The user is told only that it failed; the log says why.
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines().first().contains(u"Checksum mismatch for "_s))
        << warnings.lines().first().toStdString();
    EXPECT_EQ(bola.importFolders(), foldersBefore) << "nothing extracted stays";
    EXPECT_EQ(bola.view.results.size(), 1);
}

TEST_F(ShareFlows, RefusesWhatIsNoFileOfOurs) {
    const QString text = amina.install.outsidePath(u"notes.txt"_s);
    const QString usfm = amina.install.outsidePath(u"MRK.usfm"_s);
    QDir().mkpath(QFileInfo(text).path());
    // Both files hold the same USFM line, yet the .usfm one is refused too. An exported .usfm file
    // comes back in under the name the export gave it, so the ending alone does not decide.
    for (const QString& path : {text, usfm}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\\id MRK\n");
    }
    await(amina.imports.importFromPath(text));
    await(amina.imports.importFromPath(usfm));
    const QString notOurs = withFileEndingsIsolated(u"This is not a .orvel bundle file"_s);
    EXPECT_THAT(amina.view.errors, ElementsAre(notOurs, notOurs));
    EXPECT_FALSE(amina.imports.isImporting());
}

// Whatever a hostile file holds, it is refused with one message and leaves nothing behind.
TEST_F(ShareFlows, RefusesDamagedFilesOneByOneAndLeavesNothingBehind) {
    const auto zipOf = [this](const QString& name, QList<std::pair<QString, QByteArray>> entries) {
        const QString path = bola.install.outsidePath(name);
        QDir().mkpath(QFileInfo(path).path());
        ZipWriter writer(path, ZipCompression::store);
        for (const auto& [entry, bytes] : entries) {
            writer.addBytes(entry, bytes);
        }
        writer.finish();
        return path;
    };
    // This bundle serves twice: its first half is one of the damaged files, and the whole of it is
    // imported at the end to show that the refusals left the import road usable.
    const QString good = amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::open));
    QByteArray truncated;
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A zip keeps its listing of entries at the end, so the first half has entry data but no
        // listing to find it by.
        truncated = file.readAll().left(int(file.size() / 2));
    }
    const QString folderNamedLikeABundle = bola.install.outsidePath(u"folder.orvel"_s);
    // mkpath makes the parent folders as well, and the pipe goes into the same folder, so this
    // comes before mkfifo, which makes no folders.
    QDir().mkpath(folderNamedLikeABundle);
    // Nothing ever writes to it: a reader that opened it would wait for ever.
    const QString pipeNamedLikeAnExport = bola.install.outsidePath(u"pipe.tr"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeNamedLikeAnExport).constData(), 0600), 0);
    // A device that never ends, behind a link with the name of a file of ours.
    const auto endlessLink = [this](const QString& name) {
        const QString path = bola.install.outsidePath(name);
        EXPECT_TRUE(QFile::link(u"/dev/zero"_s, path));
        return path;
    };
    const QStringList hostile = {
        test::makeFile(bola.install.outsidePath(u"empty.orvel"_s), {}),
        test::makeFile(bola.install.outsidePath(u"junk.orvel"_s), QByteArray(5000, '\x7f')),
        test::makeFile(bola.install.outsidePath(u"half.orvel"_s), truncated),
        folderNamedLikeABundle,
        pipeNamedLikeAnExport,
        zipOf(u"bare.orvel"_s, {{u"readme.txt"_s, "hello"}}),
        zipOf(u"list.orvel"_s, {{u"manifest.json"_s, "[]"}}),
        zipOf(u"nulls.orvel"_s, {{u"manifest.json"_s, QByteArray(100000, '\0')}}),
        zipOf(u"deep.orvel"_s, {{u"manifest.json"_s, QByteArray(100000, '[')}}),
        zipOf(u"escape.orvel"_s, {{u"manifest.json"_s,
                                   R"({"version":"1.0","bundleType":"refine","securityLevel":0,
                    "project":{"id":"x","name":"X"},
                    "recordings":[{"id":"r","filename":"../../../escape.m4a"}]})"},
                                  {u"../../../escape.m4a"_s, "audio"}}),
        test::makeFile(bola.install.outsidePath(u"junk.orvel-starter"_s), "not a zip"),
        zipOf(u"junk.zip"_s, {{u"anything.bin"_s, "x"}}),
        test::makeFile(bola.install.outsidePath(u"junk.orvel-backup"_s), "not a zip"),
        endlessLink(u"zero.orvel"_s),
        endlessLink(u"zero.zip"_s),
        endlessLink(u"zero.orvel-starter"_s),
    };
    for (const QString& path : hostile) {
        // The errors are cleared for each file so that one message is counted per file. The
        // results are not, since they have to stay empty through the whole list.
        bola.view.errors.clear();
        await(bola.imports.importFromPath(path));
        EXPECT_EQ(bola.view.errors.size(), 1) << path.toStdString();
        EXPECT_FALSE(bola.imports.isImporting()) << path.toStdString();
        EXPECT_TRUE(bola.importFolders().isEmpty()) << path.toStdString();
        EXPECT_TRUE(bola.install->projects().projects().isEmpty()) << path.toStdString();
        EXPECT_TRUE(bola.view.results.isEmpty()) << path.toStdString();
    }
    // Seen from a folder two levels below the support folder, three steps up end beside the
    // support folder, which is where the climbing recording would have landed.
    EXPECT_FALSE(QFileInfo::exists(bola.install.supportPath(u"../escape.m4a"_s)));

    bola.view.errors.clear();
    await(bola.imports.importFromPath(good));
    EXPECT_TRUE(bola.view.errors.isEmpty()) << bola.view.errors.join(u'\n').toStdString();
    EXPECT_EQ(bola.view.results.size(), 1);
}

// A recovery package is restored only in a first run; here it is checked and explained.
TEST_F(ShareFlows, ExplainsARecoveryPackageAndRestoresNothing) {
    const QString package = await(amina.recoveryPackages.exportPackage(
        {.exchangeKeyPair = await(amina.identity.getExchangeKeyPair()),
         .identity = amina.own,
         .projects = {{.project = project, .takes = takes}},
         .payload = await(amina.identity.exportSeed()),
         .signingKeyPair = await(amina.identity.getSigningKeyPair())}));
    await(bola.imports.importFromPath(package));
    EXPECT_EQ(bola.view.recoveryExplanations, 1);
    EXPECT_TRUE(bola.view.errors.isEmpty());
    EXPECT_TRUE(bola.install->projects().projects().isEmpty());
    EXPECT_FALSE(bola.imports.isImporting());

    // Without an identity the sound package is answered with the missing identity, while the
    // broken one is still reported as failed, so damage to the file is told before the missing
    // identity.
    await(bola.identity.clearIdentity());
    await(bola.imports.importFromPath(package));
    const QString broken = test::makeFile(bola.install.outsidePath(u"b.orvel-backup"_s), "no zip");
    await(bola.imports.importFromPath(broken));
    EXPECT_THAT(bola.view.errors, ElementsAre(u"No identity found on this device"_s,
                                              u"Backup failed. Please try again."_s));
    EXPECT_EQ(bola.view.recoveryExplanations, 1);
}

// A trusted sender's encrypted bundle that names others only opens for no one here.
TEST_F(ShareFlows, AnEncryptedBundleForOthersIsRefusedByATrustingReader) {
    Person chidi{u"Chidi"_s};
    amina.addToCircle(bola);
    const QString sync = amina.exportBundle(
        bundleOf(BundleType::sync, SecurityLevel::trusted, amina.circles.circles().first()));
    // Without this check a failed export would make the import below fail for want of a file, not
    // for want of a recipient.
    ASSERT_TRUE(QFileInfo::exists(sync)) << amina.view.errors.join(u'\n').toStdString();

    // Chidi trusts the sender, so the refusal cannot come from a lack of trust. The preview is
    // answered in advance, so that an import which got that far would go on and show up in the
    // results.
    chidi.addToCircle(amina);
    chidi.view.previewAnswer.resolve(true);
    await(chidi.imports.importFromPath(sync));
    EXPECT_THAT(chidi.view.errors,
                ElementsAre(u"This bundle is encrypted and you are not listed as a recipient"_s));
    EXPECT_TRUE(chidi.view.results.isEmpty());
    EXPECT_TRUE(chidi.importFolders().isEmpty());
    EXPECT_TRUE(chidi.install->projects().projects().isEmpty());
    EXPECT_FALSE(chidi.imports.isImporting());
}

// With nothing to send the options never open, and the message says what to do first.
TEST_F(ShareFlows, AnExportOfNothingSaysWhatIsMissing) {
    bool optionsOpened = false;
    bola.view.whileExportOptionsOpen = [&optionsOpened](const ExportChoices&) {
        optionsOpened = true;
    };
    // The first try has no passage selected. The second has one, but no recordings for it, so each
    // try stops at a different missing thing.
    await(bola.exports.startExport(false));
    bola.install->selection().selectPericope(test::makePericope());
    await(bola.exports.startExport(false));
    EXPECT_THAT(bola.view.errors,
                ElementsAre(u"Select a passage first, then come back to export."_s,
                            u"No recordings for this passage yet."_s));
    EXPECT_FALSE(optionsOpened);
    EXPECT_FALSE(bola.exports.isRunning());
}

} // namespace
} // namespace orvel::test
