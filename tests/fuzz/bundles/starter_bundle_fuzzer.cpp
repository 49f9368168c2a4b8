// Imports the input as a starter copy into an empty install. Reading its gift never fails; the
// import may fail only in a bundle's own terms. Either way it writes nothing outside its folder
// but the preferences, every take and comment it makes names a file inside that folder, and no
// file stays there that no record names.

#include "fuzz/fuzzing.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "providers/projects/project_store.h"
#include "providers/store/media_index.h"
#include "providers/takes/take_store.h"
#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/starter/starter_bundle_service.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstdint>

namespace orvel {
namespace {

/// An empty install that each input starts from again.
struct Install {
    explicit Install(const QString& root)
        : root(root),
          folders({.profile = root + u"/profile"_s, .systemTemporary = root}),
          preferences(folders.preferencesPath()),
          state(preferences, folders, assets, clock),
          bundles(folders, clock),
          starters(bundles, state, preferences) {
        test::await(state.initialLoadComplete());
        // Where import folders are made, as an install in use has it.
        QDir().mkpath(QDir(folders.orvelApplicationSupportDirectory()).filePath(u"recordings"_s));
    }

    void empty() {
        state.clearAllState();
        preferences.clear();
        test::await(preferences.flush());
    }

    /// What an import may not change: everything but the preference file and the folder.
    [[nodiscard]] QStringList lasting(const QString& folder) const {
        QStringList paths = fuzzing::everythingBelow(root);
        paths.removeIf([&](const QString& path) {
            return path.startsWith(folders.preferencesPath()) || path.startsWith(folder);
        });
        return paths;
    }

    QString root;
    SystemClock clock;
    AppFolders folders;
    SensitiveAssetService assets;
    PreferenceStore preferences;
    OrvelAppState state;
    BundleService bundles;
    StarterBundleService starters;
};

void requireInside(const QString& path, const QString& folder, const char* what) {
    if (!QDir::cleanPath(path).startsWith(folder + u'/') || !QFileInfo::exists(path)) {
        qFatal("%s names a file outside its folder: %s", what, qPrintable(path));
    }
}

/// Every take and comment of the state names a file in the folder, and the folder holds nothing
/// else.
void checkAdopted(const OrvelAppState& state, const QString& folder) {
    for (const Project& project : state.projects().allProjectsIncludingDeleted()) {
        for (const TranslationRecording& take : state.takes().recordingsForProjectId(
                 project.id, {.includeDeleted = true, .includeSource = true})) {
            requireInside(take.filePath, folder, "A take");
        }
        for (const RefineComment& comment : state.takes().refineCommentsForProjectId(project.id)) {
            if (comment.audioPath) {
                requireInside(*comment.audioPath, folder, "A comment");
            }
        }
    }
    const auto audio = state.media().audioReferencePredicate();
    const auto images = state.media().imageReferencePredicate();
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!audio(path) && !images(path)) {
            qFatal("An import left a file that nothing names: %s", qPrintable(path));
        }
    }
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    fuzzing::startFileRun("starter_bundle_fuzzer");
    static QTemporaryDir root;
    static Install install(root.path());

    const QString starter = root.filePath(u"input.orvel-starter"_s);
    fuzzing::writeInput(starter, data, size);
    std::ignore = test::await(StarterBundleService::readStarterGift(starter));
    const QString folder =
        QDir(install.folders.orvelApplicationSupportDirectory()).filePath(u"recordings/import_1"_s);
    const QStringList before = install.lasting(folder);
    try {
        std::ignore = test::await(install.starters.importStarter(std::nullopt, folder, starter,
                                                                 StarterImportMode::create));
    } catch (const BundleException&) {
    }
    checkAdopted(install.state, folder);
    if (const QStringList after = install.lasting(folder); after != before) {
        qFatal("A starter changed files outside its folder: %s",
               qPrintable((after.size() > before.size() ? after : before).join(u' ')));
    }
    install.empty();
    QDir(folder).removeRecursively();
    return 0;
}
