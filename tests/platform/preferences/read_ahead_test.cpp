/*
 * Checks that a preference file read early gives a store the same result as a plain read, and that
 * the early read disturbs nobody else using the file. The tests work on a file the fixture wrote,
 * with 1 under the key and two rows, or on a fresh path. Some drive SqlitePreferenceDatabase
 * directly, calling readAhead and then loadSinceReadAhead; the others hand a PreferenceReadAhead
 * to a PreferenceStore and open that. The last ones put damaged bytes or something other than a
 * file at the path, and expect open to throw until the sound file is back.
 */
#include "platform/preferences/preference_read_ahead.h"
#include "platform/preferences/preference_store.h"
#include "platform/preferences/sqlite_preference_database.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {
namespace {

using test::await;

const QString key = u"key"_s;
const QString list = u"takes"_s;

class ReadAhead : public testing::Test {
protected:
    ReadAhead() { write(path, 1); }

    /// Leaves the file at `at` holding `value` under the key, and a few rows.
    static void write(const QString& at, qint64 value) {
        // The store lives only for this call, and the flush is awaited so that the value and rows
        // are written before it goes.
        PreferenceStore store(at);
        store.openBlocking();
        store.setInt(key, value);
        store.replaceRows(list, {{u"g"_s, u"a"_s, "1"}, {u"g"_s, u"b"_s, "2", SideValue("wave")}});
        ASSERT_TRUE(await(store.flush()));
    }

    // Gives nullopt when the key is absent, so a comparison with a number fails instead of
    // throwing. A value of another type under the key makes std::get throw.
    [[nodiscard]] static std::optional<qint64> valueIn(const PreferenceSnapshot& snapshot) {
        for (const auto& [name, value] : snapshot.values) {
            if (name == key) {
                return std::get<qint64>(value);
            }
        }
        return std::nullopt;
    }

    // In WAL mode SQLite appends commits to the -wal file and moves them to the main file later,
    // so a write can show in either one.
    [[nodiscard]] QByteArray fileBytes() const {
        return readFile(path) + readFile(path + u"-wal"_s);
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(u"preferences.sqlite"_s);
};

// What was read before this process held the profile is used only if the file is still the one
// read, and nobody has committed to it since.
TEST_F(ReadAhead, TakesWhatWasReadAheadOnlyWhileTheFileIsAsItWasRead) {
    const struct {
        const char* meanwhile;
        std::function<void(const QString&)> change;
        bool readAgain;
    } cases[] = {
        {"nothing", [](const QString&) {}, false},
        {"another process committed", [](const QString& at) { write(at, 2); }, true},
        {"the file was put in place of another",
         [](const QString& at) {
             for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
                 QFile::remove(at + suffix);
             }
             write(at, 2);
         },
         true},
    };
    for (const auto& [meanwhile, change, readAgain] : cases) {
        // Puts 1 back, since the case before may have left 2.
        write(path, 1);
        SqlitePreferenceDatabase database(path);
        const auto early = database.readAhead();
        ASSERT_TRUE(early) << meanwhile;
        EXPECT_EQ(valueIn(*early), 1) << meanwhile;
        EXPECT_EQ(early->rows.size(), 2) << meanwhile;

        change(path);
        // An empty result means the early snapshot still stands, while a value is a fresh load to
        // use in its place. After another commit, early holds 1 and now holds 2.
        const auto now = database.loadSinceReadAhead();
        EXPECT_EQ(now.has_value(), readAgain) << meanwhile;
        if (now) {
            EXPECT_EQ(valueIn(*now), 2) << meanwhile;
        }
    }
}

// A second launch reads ahead while the first one runs, and then hands its file over.
TEST_F(ReadAhead, ChangesNothingInTheFileAndHoldsNoWriterBack) {
    PreferenceStore running(path);
    running.openBlocking();
    const QByteArray before = fileBytes();
    {
        // The database stays alive while the running store commits, so a lock it kept against
        // writers would fail the flush.
        SqlitePreferenceDatabase database(path);
        ASSERT_TRUE(database.readAhead());
        EXPECT_EQ(fileBytes(), before);
        running.setInt(key, 2);
        EXPECT_TRUE(await(running.flush()));
    }
    const QByteArray written = fileBytes();
    // The bytes are taken again above because the commit of 2 changed them. This temporary is made
    // and destroyed in one statement, with no store ever opening it.
    std::ignore = PreferenceReadAhead(path);
    EXPECT_EQ(fileBytes(), written);

    running.setInt(key, 3);
    EXPECT_TRUE(await(running.flush()));
    PreferenceStore reopened(path);
    reopened.openBlocking();
    EXPECT_EQ(reopened.getInt(key), 3);
}

TEST_F(ReadAhead, OpensTheStoreAsAPlainReadWould) {
    PreferenceStore store(std::make_unique<PreferenceReadAhead>(path));
    await(store.open());
    EXPECT_EQ(store.getInt(key), 1);
    const std::vector<PreferenceRow> rows = store.rows(list);
    ASSERT_EQ(rows.size(), 2);
    // Index 1 is row b, the one written with a side value.
    EXPECT_EQ(rows[1].json, "2");
    EXPECT_EQ(rows[1].side.read(), "wave");
    store.putRow(list, {u"g"_s, u"c"_s, "3"});
    EXPECT_TRUE(await(store.flush()));
}

TEST_F(ReadAhead, AFirstRunFindsAnEmptyStoreThatKeepsWhatIsWritten) {
    const QString fresh = folder.filePath(u"fresh.sqlite"_s);
    {
        PreferenceStore store(std::make_unique<PreferenceReadAhead>(fresh));
        await(store.open());
        // With no file there, opening gives an empty store instead of throwing as it does for a
        // damaged file.
        EXPECT_TRUE(store.keys().isEmpty());
        store.setInt(key, 5);
        EXPECT_TRUE(await(store.flush()));
    }
    PreferenceStore reopened(std::make_unique<PreferenceReadAhead>(fresh));
    await(reopened.open());
    EXPECT_EQ(reopened.getInt(key), 5);
}

TEST_F(ReadAhead, AnUnreadableFileIsReportedLeftAloneAndReadOnceItIsSound) {
    // Only the main file is damaged and restored below, so no log may stay beside it to supply
    // content of its own.
    QFile::remove(path + u"-wal"_s);
    const QByteArray sound = readFile(path);
    const QByteArray damaged(sound.size(), '?');
    test::makeFile(path, damaged);

    PreferenceStore store(std::make_unique<PreferenceReadAhead>(path));
    EXPECT_THROW(await(store.open()), PreferenceException);
    // A failed open must not pass for a first run: keys() throws here, where a fresh store gives
    // an empty list.
    EXPECT_THROW((void)store.keys(), PreferenceException);
    EXPECT_EQ(readFile(path), damaged);

    test::makeFile(path, sound);
    // This opens the same store a second time, so the failure of the early read must not be kept
    // as its answer.
    await(store.open());
    EXPECT_EQ(store.getInt(key), 1);
}

TEST_F(ReadAhead, SomethingElseInTheFilesPlaceIsReportedAndLeftAlone) {
    QFile::remove(path + u"-wal"_s);
    const QByteArray sound = readFile(path);
    ASSERT_TRUE(QFile::remove(path));
    const QByteArray name = QFile::encodeName(path);
    const std::pair<const char*, std::function<bool()>> places[] = {
        // A reader's open of it would wait for a writer.
        {"a pipe", [&] { return ::mkfifo(name.constData(), 0600) == 0; }},
        {"a link to a device", [&] { return QFile::link(u"/dev/null"_s, path); }},
        {"a folder", [&] { return QDir().mkdir(path); }},
    };
    for (const auto& [what, make] : places) {
        ASSERT_TRUE(make()) << what;
        {
            // The inner block destroys the store before the path is cleared. With O_NONBLOCK,
            // opening a pipe for writing fails at once if no reader has it, so that step cannot
            // hang.
            PreferenceStore store(std::make_unique<PreferenceReadAhead>(path));
            EXPECT_THROW(await(store.open()), PreferenceException) << what;
            // A reader that the pipe still holds gets to its end, so that the store can go.
            if (const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK); writer >= 0) {
                ::close(writer);
            }
        }
        EXPECT_FALSE(QFileInfo(path).isFile()) << what;
        // One of these two calls fits each case: remove takes the pipe, or the link and not its
        // target, and rmdir takes the folder. The other fails and is ignored.
        QFile::remove(path);
        QDir().rmdir(path);
    }
    test::makeFile(path, sound);
    PreferenceStore store(std::make_unique<PreferenceReadAhead>(path));
    await(store.open());
    EXPECT_EQ(store.getInt(key), 1);
}

} // namespace
} // namespace orvel
