// Closes the window while a recovery package is being written or handed over, and checks that the
// application ends, and that the next start leaves at the chosen place a whole package or none,
// with nothing cut short beside it and nothing of the export left in its own folders.

#include "platform/folders/app_folders.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/exported_file_registry.h"
#include "support/app/test_app.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace orvel {
namespace {

/// Enough takes of enough bytes that writing and handing over their package takes a while.
constexpr int takeCount = 24;
constexpr qsizetype takeBytes = 2 * 1024 * 1024;

void addLargeTakes(test::TestApp& app) {
    QRandomGenerator random(7);
    for (int index = 0; index < takeCount; ++index) {
        TranslationRecording take = test::makeTake(u"rec_%1"_s.arg(index));
        const QString folder = app.profile.supportPath(u"recordings/"_s + take.id);
        ensureFolder(folder);
        take.filePath = folder + u"/take.m4a"_s;
        QByteArray bytes(takeBytes, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        writeFileDurably(take.filePath, bytes);
        app.addTake(take);
    }
    app.save();
}

/// The files below `folder`, by their paths relative to it.
QStringList filesBelow(const QString& folder) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        found.append(QDir(folder).relativeFilePath(files.next()));
    }
    found.sort();
    return found;
}

struct QuitMoment {
    const char* name;
    /// When the window is closed, given the temporary folder and the package's place.
    std::function<bool(const QString& temporary, const QString& target)> reached;
};

TEST(QuitDuringExport, EndsAndLeavesAWholeRecoveryPackageOrNoneAndNothingElse) {
    const QuitMoment moments[] = {
        {"as soon as it is asked for", [](const QString&, const QString&) { return true; }},
        {"while the package is written",
         [](const QString& temporary, const QString&) { return !filesBelow(temporary).isEmpty(); }},
        {"while it is handed over",
         [](const QString&, const QString& target) {
             return QFileInfo::exists(exportWorkingPath(target)) || QFileInfo::exists(target);
         }},
    };
    for (const QuitMoment& moment : moments) {
        SCOPED_TRACE(moment.name);
        test::TestApp app;
        addLargeTakes(app);
        const QString stick = app.profile.outsidePath(u"stick"_s);
        const QString target = stick + u"/team.orvel-backup"_s;
        QDir().mkpath(stick);
        const QString temporary = app.profile.folders().orvelTempDirectory();
        app.fileDialogs.saveTargets = {target};
        app->click(app.l10n().infoTooltip());
        app->click(app.l10n().backupRecoveryButton());
        app->clickWhenReady(app.l10n().exportLabel());
        app->click(app.l10n().exportDestinationSaveButton());
        ASSERT_TRUE(test::waitUntil([&] { return moment.reached(temporary, target); }));

        app.requestClose();
        ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
        app.restart();
        app.save();

        const QStringList left = filesBelow(stick);
        EXPECT_TRUE(left.isEmpty() || left == QStringList{u"team.orvel-backup"_s})
            << left.join(u", "_s).toStdString();
        // A package handed over, or kept in the temporary folder for a while after, is whole.
        QStringList packages;
        for (const QString& name : filesBelow(temporary)) {
            EXPECT_TRUE(name.endsWith(u".orvel-backup"_s)) << name.toStdString();
            packages.append(QDir(temporary).filePath(name));
        }
        if (!left.isEmpty()) {
            packages.append(target);
        }
        test::ManualClock clock;
        RecoveryPackageService reader(app.profile.folders(), clock);
        for (const QString& package : packages) {
            const RecoveryPackageContents contents = test::await(reader.inspectPackage(package));
            EXPECT_EQ(contents.index.projects.size(), 1) << package.toStdString();
        }
    }
}

} // namespace
} // namespace orvel
