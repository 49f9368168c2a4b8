// Kills a process in the middle of an emergency wipe, and checks that the next start leaves
// nothing of the work on the disk, and that a start without such a wipe behind it deletes nothing.

#include "platform/folders/app_folders.h"
#include "platform/preferences/preference_read_ahead.h"
#include "platform/preferences/preference_store.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "services/resource_root/resource_root.h"
#include "services/security/emergency_delete_marker.h"
#include "services/security/emergency_delete_service.h"
#include "services/security/exported_file_registry.h"
#include "services/security/interrupted_wipe.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QScopeGuard>

#include <array>
#include <cerrno>
#include <functional>
#include <system_error>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The parent hands the profile's base folder to the child under this name, and the child tests
// read it back through ORVEL_CHILD_TEST_VALUE, so both sides must use the same one.
constexpr const char* profileVariable = "ORVEL_INTERRUPTED_WIPE_PROFILE";
// The number of entries that killWhileEmptying expects in a folder still untouched. The test must
// create exactly this many there: with fewer, the child would be killed before its wipe had
// deleted anything.
constexpr int takeCount = 1500;

/// The folder that the user chose for the content.
QString chosenFolderOf(const QString& base) {
    return base + u"/card"_s;
}

/// The files below the folders, links aside.
int filesBelow(const QStringList& folders) {
    int count = 0;
    for (const QString& folder : folders) {
        // Hidden files count too, so a leftover with a leading dot cannot pass for an emptied
        // folder. A folder that does not exist adds 0.
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                           QDirIterator::Subdirectories);
        for (; files.hasNext(); files.next()) {
            ++count;
        }
    }
    return count;
}

/// The names of the files deleted directly in `folder` while `during` ran.
QStringList deletedWhile(const QString& folder, const std::function<void()>& during) {
    // Nonblocking, so that the read loop below ends with an error once the queue is drained
    // instead of waiting for more events.
    const int watcher = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watcher < 0) {
        throw std::system_error(errno, std::generic_category(), "inotify_init1");
    }
    const auto closing = qScopeGuard([watcher] { ::close(watcher); });
    // The watch stands before during() runs, as inotify reports only what happens after it is
    // added. IN_DELETE covers entries directly in the folder, not those in subfolders, and a
    // rename does not raise it.
    if (inotify_add_watch(watcher, QFile::encodeName(folder).constData(), IN_DELETE) < 0) {
        throw std::system_error(errno, std::generic_category(), folder.toStdString());
    }
    during();
    QStringList deleted;
    alignas(inotify_event) std::array<char, 1 << 16> events{};
    for (ssize_t size = 0; (size = ::read(watcher, events.data(), events.size())) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
            deleted.append(QFile::decodeName(event->name));
            // Events vary in size: a fixed header is followed by len bytes of name, padded with
            // nulls. With a 16-byte header and a len of 16, the next event begins 32 bytes further
            // on.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return deleted;
}

/// A profile's stores, opened as the application opens them.
struct ProfileStores {
    explicit ProfileStores(const AppFolders& folders)
        : preferences(folders.preferencesPath()), secrets(folders.secretsPath(), keychain) {
        preferences.openBlocking();
    }

    PreferenceStore preferences;
    // Declared before secrets, which is built with it, and secrets before registry for the same
    // reason: members are built in this order, whatever the initializer list says.
    SystemKeychain keychain;
    EncryptedSecureStore secrets;
    ExportedFileRegistry registry{secrets};
};

/// The wipe, in the child, as the application runs it.
TEST(InterruptedWipe, ChildWipesTheProfile) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const AppFolders folders = test::profileFoldersIn(base);
    ProfileStores stores(folders);
    EmergencyDeleteService wipe(stores.secrets, stores.preferences, stores.registry, folders);
    // Said before run() starts, so a kill soon after can fall before the marker is written, in the
    // middle of the deletion or after its end.
    test::tellParent("wiping");
    test::await(wipe.run([] {}));
}

/// The start after a wipe that was cut short, in the child, as the application makes it.
TEST(InterruptedWipe, ChildStartsAfterTheWipe) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const AppFolders folders = test::profileFoldersIn(base);
    test::tellParent("starting");
    std::ignore = test::await(finishInterruptedWipe(folders, nullptr, [] {}));
}

/// Runs the child test `name` on the profile in `base` until it says `line`, and kills it at a
/// random moment soon after.
void killSoonAfter(const QString& name, QByteArrayView line, const QString& base,
                   QRandomGenerator& random) {
    const auto child = test::startChildTest(name, profileVariable, base);
    // Without this wait the random delay would count from the launch of the process and could run
    // out before the child reached its work.
    ASSERT_TRUE(test::waitForLine(*child, line)) << qPrintable(name);
    test::killWithin(*child, 60ms, random);
}

/// Runs the wipe in a child process on the profile in `base`, and kills it as soon as it has
/// begun to empty `folder`.
void killWhileEmptying(const QString& base, const QString& folder) {
    const auto child =
        test::startChildTest(u"InterruptedWipe.ChildWipesTheProfile"_s, profileVariable, base);
    const QDir emptied(folder);
    // Each turn waits up to 1 ms for the child to end, then looks at the folder. The loop runs on
    // after the kill until the process is gone, so the caller does not inspect a profile that is
    // still being changed.
    while (!child->waitForFinished(1)) {
        // Each take has its own subfolder, so 1499 entries mean that one is gone and the wipe is
        // under way.
        if (emptied.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() < takeCount) {
            child->kill();
        }
    }
}

TEST(InterruptedWipe, TheNextStartFinishesAWipeKilledWhileItEmptiedTheFolders) {
    const QTemporaryDir base;
    const AppFolders folders = test::profileFoldersIn(base.path());
    const QString recordings = folders.orvelApplicationSupportDirectory() + u"/recordings"_s;
    const QString content = chosenFolderOf(base.path()) + u"/orvel_resources"_s;
    const QString exported = test::makeFile(folders.documentsDirectory() + u"/pack.orvel"_s);
    {
        ProfileStores stores(folders);
        // Moves the content to a folder of the user's choice. finishInterruptedWipe is given no
        // such path, so it has to learn it from what the wipe left on the disk.
        stores.preferences.setString(resourceRootPathKey.toString(), chosenFolderOf(base.path()));
        test::await(stores.secrets.write(u"device_identity"_s, u"{}"_s));
        test::await(stores.registry.recordWritten(exported));
        ASSERT_TRUE(test::await(stores.preferences.flush()));
    }
    for (int take = 0; take < takeCount; ++take) {
        test::makeFile(u"%1/%2/take.m4a"_s.arg(recordings).arg(take));
        test::makeFile(u"%1/content_bundles/%2.m4a"_s.arg(content).arg(take));
    }

    killWhileEmptying(base.path(), recordings);
    ASSERT_GT(filesBelow({recordings, content}), 0) << "the kill came after the wipe";
    ASSERT_TRUE(hasEmergencyDeleteMarker(folders));

    // As the next start does.
    int shown = 0;
    EXPECT_EQ(test::await(finishInterruptedWipe(folders, nullptr, [&shown] { ++shown; })), nullptr);
    EXPECT_EQ(shown, 1) << "the start shows that it is at work";
    // Only files are counted, so empty folders may remain.
    EXPECT_EQ(filesBelow({folders.orvelApplicationSupportDirectory(), content}), 0);
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_FALSE(hasEmergencyDeleteMarker(folders));
    ProfileStores stores(folders);
    EXPECT_EQ(stores.preferences.keys(), QStringList()) << "the start goes on as a fresh install";
    EXPECT_TRUE(test::await(stores.secrets.readAll()).isEmpty());
}

TEST(InterruptedWipe, AKillAtAnyMomentOfTheWipeOrOfTheStartAfterLeavesAllOrRemovesAll) {
    constexpr int rounds = 20;
    constexpr int files = 200;
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int finished = 0;
    for (int round = 0; round < rounds; ++round) {
        const QTemporaryDir base;
        const AppFolders folders = test::profileFoldersIn(base.path());
        const QString support = folders.orvelApplicationSupportDirectory();
        const QString exported = test::makeFile(folders.documentsDirectory() + u"/pack.orvel"_s);
        {
            ProfileStores stores(folders);
            stores.preferences.setBool(u"setting"_s, true);
            test::await(stores.secrets.write(u"device_identity"_s, u"{}"_s));
            test::await(stores.registry.recordWritten(exported));
            ASSERT_TRUE(test::await(stores.preferences.flush()));
        }
        for (int file = 0; file < files; ++file) {
            test::makeFile(u"%1/recordings/%2/take.m4a"_s.arg(support).arg(file));
        }
        killSoonAfter(u"InterruptedWipe.ChildWipesTheProfile"_s, "wiping", base.path(), random);
        // Taken before the second kill, since a start that gets to its end removes the marker, and
        // this round would then look as if no wipe had begun.
        const bool begun = hasEmergencyDeleteMarker(folders);
        // Every other round, the start that finishes the wipe is cut short as well.
        if (round % 2 == 1) {
            killSoonAfter(u"InterruptedWipe.ChildStartsAfterTheWipe"_s, "starting", base.path(),
                          random);
        }
        // In odd rounds this is the second attempt, on whatever the killed start left, so
        // finishing has to cope with a wipe that is already partly finished.
        std::ignore = test::await(finishInterruptedWipe(folders, nullptr, [] {}));
        finished += begun ? 1 : 0;
        EXPECT_FALSE(hasEmergencyDeleteMarker(folders)) << "round " << round;
        ProfileStores stores(folders);
        const bool identityKept =
            test::await(stores.secrets.read(u"device_identity"_s)).has_value();
        // whole and gone test the same four things: the identity, the setting, the exported file
        // and the 200 recordings. A mixed profile, say one with 150 recordings left or a setting
        // without its identity, is neither.
        const bool whole = identityKept && stores.preferences.containsKey(u"setting"_s) &&
                           QFile::exists(exported) && filesBelow({support}) == files;
        const bool gone = !identityKept && stores.preferences.keys().isEmpty() &&
                          !QFile::exists(exported) && filesBelow({support}) == 0;
        // Reads as begun ? gone : (whole || gone). With no marker after the kill, the child had
        // either not begun, which leaves everything, or had finished, which leaves nothing.
        EXPECT_TRUE(begun ? gone : whole || gone)
            << "a wipe that had begun is to be finished, and nothing else touched, in round "
            << round;
    }
    EXPECT_GT(finished, 0) << "no kill came in the middle of a wipe";
}

TEST(InterruptedWipe, PreferencesThatCannotBeOpenedAreDeletedOrTheWipeStaysMarked) {
    struct Case {
        const char* name;
        /// What is in the place of the preference database.
        std::function<void(const QString& path)> make;
        bool staysMarked = false;
    };
    const QByteArray remembered = "the chosen content folder";
    // The folder case puts a file named kept below the database's path, which makes that path a
    // directory that cannot be removed as a file.
    const Case cases[] = {
        {.name = "not a database",
         .make = [&](const QString& path) { test::makeFile(path, "not sqlite " + remembered); }},
        // A database file that cannot be deleted.
        {.name = "a folder",
         .make = [&](const QString& path) { test::makeFile(path + u"/kept"_s, remembered); },
         .staysMarked = true},
    };
    for (const auto& [name, make, staysMarked] : cases) {
        const QTemporaryDir base;
        const AppFolders folders = test::profileFoldersIn(base.path());
        const QString support = folders.orvelApplicationSupportDirectory();
        const QString take = test::makeFile(support + u"/recordings/take.m4a"_s);
        {
            ProfileStores stores(folders);
            stores.preferences.setBool(u"setting"_s, true);
            ASSERT_TRUE(test::await(stores.preferences.flush()));
        }
        // The pattern takes side files of the database along with it, so that what make() puts
        // there is the only trace of preferences.
        for (const QString& file :
             QDir(folders.profileDirectory()).entryList({u"preferences*"_s})) {
            ASSERT_TRUE(QFile::remove(folders.profileDirectory() + u'/' + file)) << name;
        }
        make(folders.preferencesPath());
        // Written directly, with no wipe run before it: the start finds the support folder still
        // full and has only the marker to go by.
        writeEmergencyDeleteMarker(folders, {.roots = {support}, .exports = {}});

        // The final state alone cannot tell a marker that was kept from one that was deleted and
        // written again, so the deletions during the start are recorded too.
        const QStringList deleted = deletedWhile(folders.profileDirectory(), [&] {
            EXPECT_EQ(test::await(finishInterruptedWipe(folders, nullptr, [] {})), nullptr) << name;
        });
        EXPECT_FALSE(QFile::exists(take)) << name;
        EXPECT_EQ(hasEmergencyDeleteMarker(folders), staysMarked) << name;
        // Were it taken away for a moment, a kill then would leave the settings unmarked.
        EXPECT_EQ(deleted.contains(QFileInfo(emergencyDeleteMarkerPath(folders)).fileName()),
                  !staysMarked)
            << name;
        if (!staysMarked) {
            PreferenceStore preferences(folders.preferencesPath());
            preferences.openBlocking();
            EXPECT_EQ(preferences.keys(), QStringList()) << name;
            for (const QString& file : QDir(folders.profileDirectory()).entryList(QDir::Files)) {
                EXPECT_FALSE(
                    readFile(folders.profileDirectory() + u'/' + file).contains(remembered))
                    << name << " " << file.toStdString();
            }
        }
    }
}

TEST(InterruptedWipe, AStartWithoutTheMarkerOfAWipeDeletesNothing) {
    struct Case {
        const char* name;
        std::optional<QByteArray> marker;
        /// Whether the marker is a link to those bytes elsewhere.
        bool isLink = false;
    };
    // A marker that names this very profile's folder, as a wipe of it would.
    const auto whole = [](const AppFolders& folders) {
        return u"{\"roots\": [\"%1\"], \"exports\": []}"_s
            .arg(folders.orvelApplicationSupportDirectory())
            .toUtf8();
    };
    // The bad markers fail at different depths: cut-off text, valid JSON whose roots is no list,
    // and well-formed lists whose one root, "/", is not a folder of this profile.
    const Case cases[] = {
        {.name = "no marker", .marker = std::nullopt},
        {.name = "not JSON", .marker = "{\"roots\": [\"/"},
        {.name = "no lists", .marker = "{\"roots\": 7}"},
        {.name = "a link to a marker", .marker = QByteArray(), .isLink = true},
        {.name = "none of this profile's folders",
         .marker = "{\"roots\": [\"/\"], \"exports\": []}"},
    };
    for (const auto& [name, marker, isLink] : cases) {
        const QTemporaryDir base;
        const AppFolders folders = test::profileFoldersIn(base.path());
        const QString take = test::makeFile(folders.orvelApplicationSupportDirectory() + u"/t"_s);
        {
            ProfileStores stores(folders);
            stores.preferences.setBool(u"setting"_s, true);
            ASSERT_TRUE(test::await(stores.preferences.flush()));
        }
        const QString elsewhere = base.filePath(u"elsewhere.json"_s);
        if (isLink) {
            test::makeFile(elsewhere, whole(folders));
            // The target would pass as a marker for this profile, so the link itself is the only
            // reason to refuse it, and following it would delete the take.
            ASSERT_TRUE(QFile::link(elsewhere, emergencyDeleteMarkerPath(folders)));
        } else if (marker) {
            test::makeFile(emergencyDeleteMarkerPath(folders), *marker);
        }
        auto read = std::make_unique<PreferenceReadAhead>(folders.preferencesPath());
        const PreferenceReadAhead* given = read.get();
        bool shown = false;
        read = test::await(
            finishInterruptedWipe(folders, std::move(read), [&shown] { shown = true; }));
        // The start must give back the very read-ahead it was handed, as the store below is built
        // from it. A null or new one stops the test here.
        ASSERT_EQ(read.get(), given) << name;
        EXPECT_FALSE(shown) << name;
        PreferenceStore preferences(std::move(read));
        preferences.openBlocking();
        EXPECT_TRUE(preferences.containsKey(u"setting"_s) && QFile::exists(take)) << name;
        // A refused marker is removed as well, so later starts do not meet it again.
        EXPECT_FALSE(hasEmergencyDeleteMarker(folders)) << name;
        // This file is made only in the link case, where removing the marker must take the link
        // and not its target.
        EXPECT_EQ(QFile::exists(elsewhere), isLink) << name;
    }
}

} // namespace
} // namespace orvel
