#include "platform/preferences/preference_store.h"
#include "support/platform/scripted_disk.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;

const QString late = u"comments"_s;
const QString other = u"takes"_s;
const QString value = u"value"_s;

QStringList idsOf(const std::vector<PreferenceRow>& rows) {
    QStringList ids;
    for (const PreferenceRow& row : rows) {
        ids.append(row.group + u'/' + row.id);
    }
    return ids;
}

QStringList listIn(const PreferenceStore& store) {
    try {
        return idsOf(store.rows(late));
    } catch (const PreferenceTypeException&) {
        return {};
    }
}

/// A file with a list that is read late beside one that is not, and a store that opens it as the
/// application does.
class LateList : public testing::Test {
protected:
    LateList() { startAgain(); }

    /// Writes the file afresh, and opens it.
    void startAgain() {
        _store.reset();
        for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
            QFile::remove(path + suffix);
        }
        PreferenceStore store(path);
        store.openBlocking();
        store.setInt(value, 1);
        store.replaceRows(other, {{u"g"_s, u"a"_s, "1"}});
        // Groups and rows out of the order of their ids, one of them with a side value.
        store.replaceGroup(late, u"t2"_s,
                           {{{}, u"z"_s, "1"}, {{}, u"b"_s, "2", SideValue("wave")}});
        store.replaceGroup(late, u"t1"_s, {{{}, u"c"_s, "3"}});
        EXPECT_TRUE(await(store.flush()));
        _disk = std::make_shared<test::ScriptedDisk>(path, QStringList{late});
        _store = std::make_unique<PreferenceStore>(_disk, std::chrono::milliseconds(20));
        await(_store->open());
    }

    /// The rows of the list as a store that reads everything at once finds them in the file.
    [[nodiscard]] QStringList onDisk() {
        EXPECT_TRUE(await(store().flush()));
        PreferenceStore plain(path);
        plain.openBlocking();
        return listIn(plain);
    }

    /// The rows of the list in memory, none when a value took its place.
    [[nodiscard]] QStringList held() { return listIn(store()); }

    PreferenceStore& store() { return *_store; }
    test::ScriptedDisk& disk() { return *_disk; }

    QTemporaryDir folder;
    const QString path = folder.filePath(u"preferences.sqlite"_s);
    const QStringList asWritten{u"t2/z"_s, u"t2/b"_s, u"t1/c"_s};

private:
    std::shared_ptr<test::ScriptedDisk> _disk;
    std::unique_ptr<PreferenceStore> _store;
};

TEST_F(LateList, StaysOnTheDiskUntilWantedAndThenReadsAsAnyList) {
    EXPECT_EQ(disk().counts().listsRead, 0);
    EXPECT_EQ(store().keys(), (QStringList{late, other, value}));
    EXPECT_TRUE(store().containsKey(late));
    EXPECT_THROW((void)store().getInt(late), PreferenceTypeException);
    EXPECT_EQ(disk().counts().listsRead, 0);

    // Two owners that ask at once share one reading, and a later ask reads nothing.
    QCoro::Task<> first = store().loadList(late);
    QCoro::Task<> second = store().loadList(late);
    await(std::move(second));
    await(std::move(first));
    await(store().loadList(late));
    EXPECT_EQ(disk().counts().listsRead, 1);
    const std::vector<PreferenceRow> rows = store().rows(late);
    EXPECT_EQ(idsOf(rows), asWritten);
    EXPECT_EQ(rows[1].side.read(), "wave");
    EXPECT_EQ(idsOf(store().rows(other)), QStringList{u"g/a"_s});
}

// Whatever asks for the list before its owner loads it reads it on the spot: nothing answers as if
// it were empty.
TEST_F(LateList, AnswersEveryReadBeforeItsLoadAsAfterIt) {
    const struct {
        const char* read;
        std::function<QString(PreferenceStore&)> answer;
    } cases[] = {
        {"rows", [](PreferenceStore& store) { return idsOf(store.rows(late)).join(u' '); }},
        {"a group's rows",
         [](PreferenceStore& store) { return idsOf(store.rows(late, u"t2"_s)).join(u' '); }},
        {"one row",
         [](PreferenceStore& store) {
             return QString::fromUtf8(store.findRow(late, u"t2"_s, u"b"_s).value().json);
         }},
        {"text", [](PreferenceStore& store) { return store.getString(late).value(); }},
    };
    for (const auto& [read, answer] : cases) {
        startAgain();
        const QString early = answer(store());
        startAgain();
        await(store().loadList(late));
        EXPECT_EQ(early, answer(store())) << read;
        EXPECT_FALSE(early.isEmpty()) << read;
    }
}

// An edit made while the list is still being read, or before it is, changes the list as it would
// change it once read: the reading that ends later loses nothing and brings nothing back.
TEST_F(LateList, AnEditBeforeItsLoadEndsKeepsItsEffect) {
    const struct {
        const char* edit;
        std::function<void(PreferenceStore&)> make;
        QStringList after;
    } cases[] = {
        {"a new row",
         [](auto& store) { store.putRow(late, {u"t1"_s, u"d"_s, "4"}); },
         {u"t2/z"_s, u"t2/b"_s, u"t1/c"_s, u"t1/d"_s}},
        {"a row replaced",
         [](auto& store) { store.putRow(late, {u"t2"_s, u"z"_s, "5"}); },
         {u"t2/z"_s, u"t2/b"_s, u"t1/c"_s}},
        {"a row removed",
         [](auto& store) { store.removeRow(late, u"t2"_s, u"z"_s); },
         {u"t2/b"_s, u"t1/c"_s}},
        {"a group replaced",
         [](auto& store) { store.replaceGroup(late, u"t2"_s, {{{}, u"y"_s, "6"}}); },
         {u"t2/y"_s, u"t1/c"_s}},
        {"the list replaced",
         [](auto& store) { store.replaceRows(late, {{u"t3"_s, u"x"_s, "7"}}); },
         {u"t3/x"_s}},
        {"the list removed", [](auto& store) { store.remove(late); }, {}},
        {"a value put in its place", [](auto& store) { store.setInt(late, 8); }, {}},
    };
    for (const auto& [edit, make, after] : cases) {
        for (const bool loading : {true, false}) {
            startAgain();
            std::optional<QCoro::Task<>> load;
            if (loading) {
                load.emplace(store().loadList(late));
            }
            make(store());
            await(load ? std::move(*load) : store().loadList(late));
            EXPECT_EQ(held(), after) << edit << " while loading: " << loading;
            EXPECT_EQ(onDisk(), after) << edit << " while loading: " << loading;
        }
    }
    startAgain();
    store().putRow(late, {u"t1"_s, u"d"_s, "4"});
    EXPECT_EQ(store().findRow(late, u"t1"_s, u"d"_s)->json, "4");
}

TEST_F(LateList, AWipeWhileItIsReadLeavesNothingOfIt) {
    for (const bool loading : {true, false}) {
        startAgain();
        std::optional<QCoro::Task<>> load;
        if (loading) {
            load.emplace(store().loadList(late));
        }
        store().clear();
        EXPECT_FALSE(store().containsKey(late));
        await(load ? std::move(*load) : store().loadList(late));
        EXPECT_TRUE(store().keys().isEmpty()) << loading;
        EXPECT_TRUE(store().rows(late).empty()) << loading;
        EXPECT_EQ(onDisk(), QStringList()) << loading;
    }
}

// As an unreadable store does, a list that cannot be read throws for every read and refuses every
// write, and is read once it can be.
TEST_F(LateList, AListThatCannotBeReadIsNeverTakenForEmpty) {
    disk().setUnreadable(true);
    EXPECT_THROW(await(store().loadList(late)), PreferenceException);
    EXPECT_THROW((void)store().rows(late), PreferenceException);
    EXPECT_THROW((void)store().findRow(late, u"t1"_s, u"c"_s), PreferenceException);
    store().putRow(late, {u"t1"_s, u"d"_s, "4"});
    store().remove(late);
    EXPECT_TRUE(store().containsKey(late));
    EXPECT_FALSE(store().hasPendingWrites());
    store().setInt(value, 2);
    disk().setUnreadable(false);
    EXPECT_EQ(onDisk(), asWritten);

    EXPECT_EQ(idsOf(store().rows(late)), asWritten);
    store().putRow(late, {u"t1"_s, u"d"_s, "4"});
    EXPECT_EQ(onDisk(), (QStringList{u"t2/z"_s, u"t2/b"_s, u"t1/c"_s, u"t1/d"_s}));
    PreferenceStore plain(path);
    plain.openBlocking();
    EXPECT_EQ(plain.getInt(value), 2);
}

} // namespace
} // namespace orvel
