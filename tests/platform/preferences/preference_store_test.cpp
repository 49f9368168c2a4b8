/*
 * Runs the preference store on a temporary profile whose disk can stall or refuse commits and
 * counts the rows and side values that pass through it. Edits show in the store at once, flush()
 * tells whether they have reached the file, and reopenPreferences() reads that file back. Tests
 * that play another program's part close the store, change the file by SQL or by its bytes, and
 * open it again. Counts of what was written are read after a flush, since saving goes on behind
 * the edits.
 */
#include "platform/preferences/sqlite_connection.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"
#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;

/// The bytes of each row's side value.
std::vector<std::optional<QByteArray>> sidesOf(const std::vector<PreferenceRow>& rows) {
    std::vector<std::optional<QByteArray>> sides;
    for (const PreferenceRow& each : rows) {
        sides.push_back(each.side.read());
    }
    return sides;
}

/// Closes the profile's store and changes its file by another hand.
void alterFile(test::TempProfile& profile, const char* sql) {
    // Closed first, so that the store neither holds old rows nor writes over the change. Callers
    // flush before this, and the connection made here is gone at the end of its statement, before
    // the store opens again.
    profile.closePreferences();
    SqliteConnection(profile.folders().preferencesPath(), SqliteConnection::Access::readWrite)
        .execute(sql);
}

// Gives each test a profile, and with it a file, of its own. Tests ask store() anew at each use,
// so they can go on after a reopening.
class Preferences : public testing::Test {
protected:
    PreferenceStore& store() { return profile.preferences(); }

    // The JSON is the id in quotes, so an id must need no escaping.
    static PreferenceRow row(const QString& id, const QString& group = {}) {
        return {group, id, '"' + id.toUtf8() + '"'};
    }

    QStringList ids() {
        QStringList found;
        for (const auto& each : store().rows(list)) {
            found.append(each.id);
        }
        return found;
    }

    /// How many rows saving `edit` takes.
    int rowsWrittenBy(const std::function<void()>& edit) {
        // Saves what earlier edits left, which would otherwise be counted for this one. The counts
        // are not reset afterwards, so a test can go on to check the others for the same edit.
        EXPECT_TRUE(await(store().flush()));
        profile.disk().resetCounts();
        edit();
        EXPECT_TRUE(await(store().flush()));
        return profile.disk().counts().rowsWritten;
    }

    [[nodiscard]] bool filesContain(const QByteArray& text) const {
        return std::ranges::any_of(
            QDir(profile.folders().profileDirectory()).entryInfoList(QDir::Files),
            [&](const QFileInfo& file) { return readFile(file.filePath()).contains(text); });
    }

    test::TempProfile profile;
    const QString list = u"takes"_s;
    const QString key = u"key"_s;
};

TEST_F(Preferences, KeepsEachTypeAcrossARestartAndRefusesToReadItAsAnother) {
    // Holds both kinds of quote, letters outside Latin, a null character and one that takes two
    // UTF-16 units, which a careless encoding would cut or change. The literal keeps its length,
    // so the null does not end it.
    const QString text = u"it's \"ລາວ\"\0 😀"_s;
    store().setString(u"text"_s, text);
    store().setString(u"empty"_s, {});
    store().setStringList(u"list"_s, {text, {}});
    store().setBool(u"flag"_s, false);
    store().setInt(u"integer"_s, -(qint64(1) << 62));
    // The sum is 0.30000000000000004, which comes back equal only if all 17 digits or the bits
    // themselves are stored.
    store().setDouble(u"real"_s, 0.1 + 0.2);
    store().setInt(u"removed"_s, 1);
    ASSERT_TRUE(await(store().flush()));
    // Not flushed, so the removal has to be saved as the store closes.
    store().remove(u"removed"_s);

    profile.reopenPreferences();
    EXPECT_EQ(store().getString(u"text"_s), text);
    EXPECT_EQ(store().getString(u"empty"_s), QString());
    EXPECT_EQ(store().getStringList(u"list"_s), QStringList({text, {}}));
    EXPECT_EQ(store().getBool(u"flag"_s), false);
    EXPECT_EQ(store().getInt(u"integer"_s), -(qint64(1) << 62));
    EXPECT_EQ(store().getDouble(u"real"_s), 0.1 + 0.2);
    EXPECT_EQ(store().getInt(u"removed"_s), std::nullopt);
    EXPECT_EQ(store().keys().size(), 6);
    EXPECT_THROW((void)store().getDouble(u"integer"_s), PreferenceTypeException);
    EXPECT_THROW((void)store().rows(u"text"_s), PreferenceTypeException);
}

TEST_F(Preferences, SavesOneTurnAsOneTransactionAndAnswersOnlyWhenItIsDurable) {
    profile.disk().setStalled(true);
    store().setInt(key, 1);
    // This call does not cut the turn in two: the row put after it goes into the same commit.
    auto first = store().flush();
    store().putRow(list, row(u"a"_s));
    ASSERT_TRUE(test::waitUntil([&] { return profile.disk().isHoldingCommit(); }));
    // The commit that is held carries all edits so far, and the edit after this call needs
    // another. That makes {key 1, row a} and {key 2}, the 2 commits counted below.
    auto whileRunning = store().flush();
    store().setInt(key, 2);
    auto second = store().flush();
    test::drainEvents();
    EXPECT_FALSE(first.isReady() || whileRunning.isReady() || second.isReady());

    profile.disk().setStalled(false);
    EXPECT_TRUE(await(std::move(first)) && await(std::move(whileRunning)) &&
                await(std::move(second)));
    EXPECT_EQ(profile.disk().counts().commits, 2);
    EXPECT_FALSE(store().hasPendingWrites());
    EXPECT_EQ(profile.reopenPreferences().getInt(key), 2);
}

TEST_F(Preferences, RetriesARefusedWriteUntilItIsSaved) {
    QSignalSpy failing(&store(), &PreferenceStore::savingFailingChanged);
    QSignalSpy saved(&store(), &PreferenceStore::saved);
    profile.disk().setFailing(true);
    store().putRow(list, {.id = u"a"_s, .json = "1", .side = SideValue("wave")});
    EXPECT_FALSE(await(store().flush()));
    store().setInt(key, 1);
    // The second refusal covers both edits, and it is still the same failure: the signal checked
    // below comes once with true and once with false.
    EXPECT_FALSE(await(store().flush()));
    EXPECT_TRUE(store().isSavingFailing() && store().hasPendingWrites() && saved.isEmpty());

    profile.disk().setFailing(false);
    ASSERT_TRUE(test::waitUntil([&] { return !saved.isEmpty(); }));
    EXPECT_EQ(failing, QList<QVariantList>({{true}, {false}}));
    EXPECT_EQ(profile.reopenPreferences().getInt(key), 1);
    EXPECT_EQ(store().rows(list).at(0).side.read(), "wave");
}

TEST_F(Preferences, WritesOneRowForAnEditAnInsertionOrARemoval) {
    const auto a = row(u"a"_s), b = row(u"b"_s), c = row(u"c"_s), d = row(u"d"_s);
    store().replaceRows(list, {a, b, c});
    EXPECT_EQ(rowsWrittenBy([&] { store().replaceRows(list, {a, b, c}); }), 0);
    // A row between two others takes a position in the gap between theirs, so b and c keep their
    // own and d alone is written.
    EXPECT_EQ(rowsWrittenBy([&] { store().replaceRows(list, {a, d, b, c}); }), 1);
    EXPECT_EQ(rowsWrittenBy([&] { store().putRow(list, {.id = a.id, .json = "5"}); }), 1);
    EXPECT_EQ(rowsWrittenBy([&] { store().removeRow(list, {}, b.id); }), 1);
    // A row put back goes to the end, which gives a, d, c, b.
    EXPECT_EQ(rowsWrittenBy([&] { store().putRow(list, b); }), 1);
    EXPECT_EQ(profile.reopenPreferences().getString(list), uR"([5,"d","c","b"])"_s);
}

TEST_F(Preferences, KeepsGroupsInTheOrderOfTheirFirstPut) {
    for (const auto& each : {row(u"1"_s, u"z"_s), row(u"2"_s, u"m"_s), row(u"3"_s, u"a"_s)}) {
        store().putRow(list, each);
    }
    // Group z keeps its place while its rows are exchanged, whereas m goes with its last row and
    // comes back at the end with row 6. That gives z, a, m.
    store().replaceGroup(list, u"z"_s, {row(u"4"_s), row(u"5"_s)});
    store().replaceGroup(list, u"m"_s, {});
    profile.reopenPreferences().putRow(list, row(u"6"_s, u"m"_s));
    EXPECT_EQ(profile.reopenPreferences().getString(list),
              uR"({"z":["4","5"],"a":["3"],"m":["6"]})"_s);

    store().remove(list);
    EXPECT_FALSE(profile.reopenPreferences().containsKey(list));
}

TEST_F(Preferences, HoldsAnyOrderEvenAfterTheGapsRunOut) {
    QRandomGenerator random(7);
    QStringList expected{u"first"_s, u"last"_s};
    for (int step = 0; step < 120; ++step) {
        // Each new row goes right behind the first, so the rows before step 61 press into one gap
        // that shrinks with each. Halving a 64-bit range leaves no room after 64 steps at the
        // latest.
        expected.insert(1, QString::number(step));
        if (step > 60) {
            expected.move(random.bounded(int(expected.size())),
                          random.bounded(int(expected.size())));
            expected.removeAt(random.bounded(int(expected.size())));
        }
        std::vector<PreferenceRow> rows;
        for (const auto& id : std::as_const(expected)) {
            rows.push_back(row(id));
        }
        store().replaceRows(list, rows);
        ASSERT_EQ(ids(), expected) << step;
    }
    profile.reopenPreferences();
    EXPECT_EQ(ids(), expected);
}

// A long list is read by several readers at once, each taking a stretch of the file.
TEST_F(Preferences, ReadsEveryRowOfALongListOnceAndInItsOrder) {
    std::vector<PreferenceRow> rows;
    for (int number = 0; number < 9000; ++number) {
        rows.push_back(row(QString::number(number), QString::number(number % 7)));
    }
    store().replaceRows(list, rows);
    store().putRow(key, {.id = key, .json = "1", .side = SideValue("side")});
    ASSERT_TRUE(await(store().flush()));
    // Gaps in the file, and rows whose place in the list is not their place in the file.
    for (int number = 0; number < 9000; number += 5) {
        store().removeRow(list, QString::number(number % 7), QString::number(number));
    }
    for (int number = 1; number < 9000; number += 500) {
        store().putRow(list, row(QString::number(number), QString::number(number % 7)));
    }
    const std::vector<PreferenceRow> expected = store().rows(list);
    ASSERT_TRUE(await(store().flush()));

    PreferenceStore& reopened = profile.reopenPreferences();
    EXPECT_EQ(reopened.rows(list), expected);
    // The reopened store has to go on from the side ids in the file: starting again from the first
    // would overwrite "side".
    reopened.putRow(key, {.id = u"other"_s, .json = "2", .side = SideValue("other side")});
    EXPECT_THAT(sidesOf(profile.reopenPreferences().rows(key)),
                testing::ElementsAre("side", "other side"));
}

// SQLite may give a row a rowid far beyond the others, and the readers' stretches of the file then
// span more rowids than memory could hold rows.
TEST_F(Preferences, ReadsAListWhoseRowidsLieFarApart) {
    for (const QString& id : {u"a"_s, u"b"_s, u"c"_s}) {
        store().putRow(list, row(id));
    }
    ASSERT_TRUE(await(store().flush()));
    const std::vector<PreferenceRow> expected = store().rows(list);
    // These are the lowest and the highest rowid there can be, and their difference does not fit a
    // signed 64-bit number. The order comes from the positions, which stay as they were.
    alterFile(profile, "UPDATE list_rows SET rowid = -9223372036854775808 WHERE id = 'a'; "
                       "UPDATE list_rows SET rowid = 9223372036854775807 WHERE id = 'c'");
    EXPECT_EQ(profile.reopenPreferences().rows(list), expected);
}

// A file from elsewhere may hold side ids of another type, which SQLite orders above every number,
// or one so large that counting on from it would overflow: a new value must still take an id that
// no stored one has, or it would write over that one.
TEST_F(Preferences, GivesANewSideValueAnIdThatNoStoredOneHasWhateverTheFileHolds) {
    // The second member is what row b's value reads as after the damage. Ids are given from 1 in
    // the order of the puts, so b's value has id 2. A text or blob id reads as nothing, while the
    // highest integer is a good id and keeps its value.
    const std::pair<const char*, std::optional<QByteArray>> damage[] = {
        {"UPDATE list_rows SET side_id = 'x' WHERE id = 'b'; "
         "INSERT INTO side_values VALUES ('x', 'text id')",
         std::nullopt},
        {"UPDATE list_rows SET side_id = x'01' WHERE id = 'b'; "
         "INSERT INTO side_values VALUES (x'01', 'blob id')",
         std::nullopt},
        {"UPDATE list_rows SET side_id = 9223372036854775807 WHERE id = 'b'; "
         "UPDATE side_values SET id = 9223372036854775807 WHERE id = 2",
         "second"},
    };
    for (const auto& [sql, second] : damage) {
        test::TempProfile fresh;
        fresh.preferences().putRow(list, {.id = u"a"_s, .json = "1", .side = SideValue("first")});
        fresh.preferences().putRow(list, {.id = u"b"_s, .json = "2", .side = SideValue("second")});
        ASSERT_TRUE(await(fresh.preferences().flush()));
        alterFile(fresh, sql);

        // Each row is put by a newly opened store, which has to find a free id from the file
        // alone, the second time with the first one's choice in it.
        for (const QString& id : {u"c"_s, u"d"_s}) {
            fresh.reopenPreferences().putRow(
                list, {.id = id, .json = "3", .side = SideValue(id.toUtf8())});
            ASSERT_TRUE(await(fresh.preferences().flush()));
        }
        EXPECT_THAT(sidesOf(fresh.reopenPreferences().rows(list)),
                    testing::ElementsAre("first", second, "c", "d"))
            << sql;
    }
}

TEST_F(Preferences, WritesToAFileWhoseTablesHaveColumnsAddedByAnotherHand) {
    store().putRow(list, {.id = u"a"_s, .json = "1", .side = SideValue("first")});
    ASSERT_TRUE(await(store().flush()));
    // SQLite refuses an INSERT without column names when the number of values differs from that of
    // the columns, so the store's statements have to name theirs.
    alterFile(profile, "ALTER TABLE preferences ADD COLUMN note TEXT; "
                       "ALTER TABLE list_rows ADD COLUMN note TEXT DEFAULT 'kept'; "
                       "ALTER TABLE side_values ADD COLUMN note TEXT");

    profile.reopenPreferences().setInt(key, 1);
    store().putRow(list, {.id = u"b"_s, .json = "2", .side = SideValue("second")});
    ASSERT_TRUE(await(store().flush()));
    PreferenceStore& reopened = profile.reopenPreferences();
    EXPECT_EQ(reopened.getInt(key), 1);
    EXPECT_THAT(sidesOf(reopened.rows(list)), testing::ElementsAre("first", "second"));
}

// Positions from elsewhere may lie anywhere in 64 bits, and rows are still put after, between and
// before them.
TEST_F(Preferences, PutsRowsAmongPositionsAtTheEndsOfTheirRange) {
    for (const QString& id : {u"a"_s, u"b"_s, u"c"_s}) {
        store().putRow(list, row(id));
    }
    store().putRow(list, row(u"d"_s, u"other"_s));
    ASSERT_TRUE(await(store().flush()));
    // Row a gets the lowest position and c the highest, with b between them, so the order holds
    // but no position is left before a or after c.
    alterFile(profile, "UPDATE list_rows SET position = -9223372036854775808 WHERE id = 'a'; "
                       "UPDATE list_rows SET position = 9223372036854775807 WHERE id = 'c'; "
                       "UPDATE list_rows SET group_position = 9223372036854775807 WHERE id = 'd'");
    profile.reopenPreferences();
    ASSERT_EQ(ids(), QStringList({u"a"_s, u"b"_s, u"c"_s, u"d"_s}));

    // Put after the last position, a row or group shares it, and follows by its name.
    store().putRow(list, row(u"e"_s));
    store().putRow(list, row(u"f"_s, u"z"_s));
    EXPECT_EQ(ids(), QStringList({u"a"_s, u"b"_s, u"c"_s, u"e"_s, u"d"_s, u"f"_s}));
    // Row e shared c's position and came second by its id, so to stand before c the rows need
    // positions anew. Rows d and f are gone, as the new list leaves them out.
    store().replaceRows(list, {row(u"e"_s), row(u"c"_s), row(u"x"_s), row(u"a"_s), row(u"b"_s)});
    store().putRow(list, row(u"y"_s));
    // Comes after y although its id sorts before it, so the two do not share a position.
    store().putRow(list, row(u"w"_s));
    const QStringList expected{u"e"_s, u"c"_s, u"x"_s, u"a"_s, u"b"_s, u"y"_s, u"w"_s};
    EXPECT_EQ(ids(), expected);
    ASSERT_TRUE(await(store().flush()));
    profile.reopenPreferences();
    EXPECT_EQ(ids(), expected);
}

// The rows of many lists lie mixed in the file, and stretches of it go to different readers. Two
// of the lists are long enough to be filed by threads of their own.
TEST_F(Preferences, ReadsManyListsWhoseRowsLieMixedInTheFile) {
    constexpr int lists = 11;
    constexpr int groups = 5;
    // Groups come in the order of their first put, which is not that of their names, and rows
    // within a group in theirs.
    std::map<QString, std::vector<std::pair<QString, QStringList>>> expected;
    for (int number = 0; number < 9000; ++number) {
        // Remainders 0 and 1 go to "list 0" and "list 1", 2250 rows each. The other 4500 rows are
        // spread over "list 2" to "list 12", about 409 each.
        const int longList = number % 4;
        const QString name = u"list %1"_s.arg(longList < 2 ? longList : 2 + number % lists);
        // Counts down, so that groups come up against the order of their names: numbers 0 to 10 go
        // to group 4, 11 to 21 to group 3, and 55 starts again at 4.
        const QString group = QString::number(groups - 1 - number / lists % groups);
        auto& listGroups = expected[name];
        auto found = std::ranges::find(listGroups, group, &std::pair<QString, QStringList>::first);
        if (found == listGroups.end()) {
            found = listGroups.insert(found, {group, {}});
        }
        found->second.append(QString::number(number));
        store().putRow(name, row(QString::number(number), group));
    }
    ASSERT_TRUE(await(store().flush()));

    PreferenceStore& reopened = profile.reopenPreferences();
    for (const auto& [name, listGroups] : expected) {
        std::vector<PreferenceRow> rows;
        for (const auto& [group, ids] : listGroups) {
            for (const QString& id : ids) {
                rows.push_back(row(id, group));
            }
        }
        EXPECT_EQ(reopened.rows(name), rows) << name.toStdString();
    }
}

// The store writes one position for all rows of a group. Should a file give its rows different
// ones, the group still keeps its rows together, at the place of the last of them read.
TEST_F(Preferences, KeepsAGroupTogetherWhenItsRowsDisagreeOnItsPlace) {
    // One at a time, so that the file holds them in this order.
    for (const auto& each : {row(u"a"_s, u"g"_s), row(u"b"_s, u"h"_s), row(u"c"_s, u"g"_s)}) {
        store().putRow(list, each);
        ASSERT_TRUE(await(store().flush()));
    }
    // Row c's copy of the position now lies past h, while a's lies before it. The group goes to
    // c's place and takes a along.
    alterFile(profile, "UPDATE list_rows SET group_position = group_position + 2 WHERE id = 'c'");
    EXPECT_EQ(profile.reopenPreferences().getString(list), uR"({"h":["b"],"g":["a","c"]})"_s);
}

// The rows of each list are put in order as the file is read, for the first read of the list; an
// edit before that read must show in it as in any later one.
TEST_F(Preferences, AnEditBeforeTheFirstReadOfAListShowsInIt) {
    const struct {
        const char* edit;
        std::function<void(PreferenceStore&)> apply;
    } cases[] = {
        {"put", [this](PreferenceStore& to) { to.putRow(list, row(u"new"_s, u"h"_s)); }},
        {"change", [this](PreferenceStore& to) { to.putRow(list, {u"g"_s, u"b"_s, "5"}); }},
        {"remove", [this](PreferenceStore& to) { to.removeRow(list, u"g"_s, u"a"_s); }},
        {"replace a group",
         [this](PreferenceStore& to) { to.replaceGroup(list, u"g"_s, {row(u"c"_s)}); }},
        {"release", [this](PreferenceStore& to) { to.releaseRows(list); }},
        {"write a value", [this](PreferenceStore& to) { to.setInt(list, 1); }},
        {"clear", [](PreferenceStore& to) { to.clear(); }},
    };
    // A list reads as its JSON text, a value as itself.
    const auto shown = [this](const PreferenceStore& in) {
        try {
            return in.getString(list).value_or(u"none"_s);
        } catch (const PreferenceTypeException&) {
            return QString::number(in.getInt(list).value_or(0));
        }
    };
    // The same edits, on a store whose list was read before them.
    test::TempProfile readFirst;
    for (const auto& [edit, apply] : cases) {
        for (PreferenceStore* each : {&store(), &readFirst.preferences()}) {
            // Cases leave a value, other rows or nothing behind, so both stores start each one
            // from the same three rows.
            each->remove(list);
            each->replaceRows(list,
                              {row(u"a"_s, u"g"_s), row(u"b"_s, u"g"_s), row(u"c"_s, u"h"_s)});
            ASSERT_TRUE(await(each->flush()));
        }
        profile.reopenPreferences();
        // This store has its list read before the edit, while in the other the read inside shown()
        // is the first one. Their answers must agree, so no case spells out what it expects.
        std::ignore = readFirst.reopenPreferences().rows(list);
        apply(store());
        apply(readFirst.preferences());
        EXPECT_EQ(shown(store()), shown(readFirst.preferences())) << edit;
    }
}

// Once the owner of a list holds its records, the rows as loaded leave memory and are read back
// from the file when asked for.
TEST_F(Preferences, AReleasedListReadsAndWritesExactlyAsBefore) {
    store().replaceRows(list, {row(u"a"_s, u"g"_s), row(u"b"_s, u"g"_s), row(u"c"_s, u"h"_s)});
    store().putRow(list, {u"h"_s, u"d"_s, R"({"text":"ລາວ \"😀\""})", SideValue("wave")});
    ASSERT_TRUE(await(store().flush()));
    profile.reopenPreferences();
    const std::vector<PreferenceRow> loaded = store().rows(list);
    const auto text = store().getString(list);
    // Put before the release, and refused: it is still unsaved, so it must stay in memory.
    profile.disk().setFailing(true);
    store().putRow(list, {u"h"_s, u"c"_s, "\"changed\""});
    EXPECT_FALSE(await(store().flush()));
    store().releaseRows(list);
    profile.disk().setFailing(false);
    ASSERT_TRUE(await(store().flush()));

    std::vector<PreferenceRow> expected = loaded;
    expected[2].json = "\"changed\"";
    EXPECT_EQ(store().rows(list), expected);
    EXPECT_EQ(store().findRow(list, u"h"_s, u"d"_s), loaded[3]);
    EXPECT_EQ(store().rows(list, u"g"_s), std::vector(loaded.begin(), loaded.begin() + 2));
    EXPECT_EQ(store().getString(list),
              QString(text.value()).replace(uR"("c")"_s, uR"("changed")"_s));
    EXPECT_EQ(store().rows(list).at(3).side.read(), "wave");

    // An equal list writes nothing, though its released rows have to be compared with what the
    // file holds.
    EXPECT_EQ(rowsWrittenBy([&] { store().replaceRows(list, expected); }), 0);
    // This JSON is as long as the one it replaces, so the sizes cannot tell them apart as they do
    // for the next row, with 4 bytes against 3.
    EXPECT_EQ(rowsWrittenBy([&] { store().putRow(list, {u"g"_s, u"a"_s, "\"A\""}); }), 1);
    // A row of another size has changed, which needs no reading.
    EXPECT_EQ(rowsWrittenBy([&] { store().putRow(list, {u"g"_s, u"b"_s, "\"bb\""}); }), 1);
    EXPECT_EQ(profile.disk().counts().rowsRead, 0);
    EXPECT_EQ(rowsWrittenBy([&] { store().removeRow(list, u"g"_s, u"b"_s); }), 1);
    expected[0].json = "\"A\"";
    expected.erase(expected.begin() + 1);
    // Side values are compared by their handles, which a new store makes anew.
    const auto reopened = profile.reopenPreferences().rows(list);
    ASSERT_EQ(reopened.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::tie(reopened[i].group, reopened[i].id, reopened[i].json),
                  std::tie(expected[i].group, expected[i].id, expected[i].json));
    }
    EXPECT_EQ(reopened.back().side.read(), "wave");
}

TEST_F(Preferences, ReadsASideValueOnlyWhenAskedAndKeepsItWhileAnyoneCouldAsk) {
    store().putRow(list, {.id = u"kept"_s, .json = "1", .side = SideValue("first")});
    store().putRow(list, {.id = u"gone"_s, .json = "2", .side = SideValue("second")});
    const auto rows = profile.reopenPreferences().rows(list);
    // Carries the first row's side value along by its handle and drops the row `gone`, whose
    // handle lives on in `rows`.
    store().replaceRows(list, {{u"moved"_s, u"kept"_s, "3", rows[0].side}});
    ASSERT_TRUE(await(store().flush()));
    // The moved row goes on referring to the stored value, so its bytes are neither read nor
    // written again.
    EXPECT_EQ(profile.disk().counts().sideValuesRead, 0);
    EXPECT_EQ(profile.disk().counts().sideValuesWritten, 0);
    EXPECT_EQ(rows[1].side.read(), "second");

    test::TempProfile other;
    // The value lies in the first profile's file, so the other store has to fetch the bytes and
    // store them as its own.
    other.preferences().putRow(list, rows[1]);
    EXPECT_EQ(other.reopenPreferences().rows(list).at(0).side.read(), "second");

    EXPECT_EQ(profile.reopenPreferences().rows(list).at(0).side.read(), "first");
    // The second value is gone from the file after the reopening, as no row there refers to it.
    EXPECT_EQ(profile.disk().readSideValue(2), std::nullopt);
}

TEST_F(Preferences, WritesASideValueAheadOfItsRowAndDropsOneThatNoRowTook) {
    const QByteArray bytes = "wave"_ba.repeated(2000);
    const SideValue wave(bytes);
    store().putSideValue(wave);
    // Gets side id 2, which is looked for at the end. No row takes it, so it must not outlast the
    // next opening.
    store().putSideValue(SideValue("never carried"));
    ASSERT_TRUE(await(store().flush()));
    EXPECT_EQ(profile.disk().counts().sideValuesWritten, 2);
    // Stored, so no longer held: reading it goes to the disk.
    EXPECT_EQ(wave.read(), bytes);
    EXPECT_EQ(profile.disk().counts().sideValuesRead, 1);

    EXPECT_EQ(
        rowsWrittenBy([&] { store().putRow(list, {.id = u"a"_s, .json = "1", .side = wave}); }), 1);
    EXPECT_EQ(profile.disk().counts().sideValuesWritten, 0);
    EXPECT_EQ(profile.reopenPreferences().rows(list).at(0).side.read(), bytes);
    EXPECT_EQ(profile.disk().readSideValue(2), std::nullopt);
}

TEST_F(Preferences, AKeysRevisionMovesWithEachWriteUnderItAndAtAWipe) {
    quint64 seen = store().revision(list);
    // Tells whether the revision changed since the last call and remembers the new one, so each
    // check speaks of the steps after the one before.
    const auto moved = [&] {
        const quint64 now = store().revision(list);
        return std::exchange(seen, now) != now;
    };
    store().putRow(list, row(u"a"_s));
    EXPECT_TRUE(moved());
    store().setString(key, u"x"_s);
    EXPECT_FALSE(moved());
    store().setWritesStopped(true);
    store().removeRow(list, {}, u"a"_s);
    store().setWritesStopped(false);
    EXPECT_FALSE(moved());
    store().replaceRows(list, {row(u"b"_s)});
    EXPECT_TRUE(moved());
    const quint64 keyBefore = store().revision(key);
    store().clear();
    EXPECT_TRUE(moved());
    EXPECT_NE(store().revision(key), keyBefore);
}

TEST_F(Preferences, ClearCancelsWhatIsQueuedAndLeavesNoTrace) {
    // The 72'000 bytes do not fit one database page, whose largest size is 65'536, so the value is
    // spread over several that all have to be wiped.
    store().putRow(
        list, {.id = key, .json = "a-secret", .side = SideValue("a-secret"_ba.repeated(9000))});
    ASSERT_TRUE(await(store().flush()));
    ASSERT_TRUE(store().rows(list).at(0).side.read());
    profile.disk().setFailing(true);
    profile.disk().setStalled(true);
    store().putRow(list, {.id = u"refused"_s, .json = "1", .side = SideValue("a-secret")});
    // One commit is now in progress and will be refused. The string set next waits behind it, so
    // clear() finds edits in both states.
    ASSERT_TRUE(test::waitUntil([&] { return profile.disk().isHoldingCommit(); }));
    store().setString(key, u"a-secret"_s);

    store().setWritesStopped(true);
    // Goes through while writes are stopped, whereas the string set after it is dropped.
    store().clear();
    store().setString(key, u"a-secret"_s);
    profile.disk().setStalled(false);
    // The wipe is refused too while the disk fails, and has to be tried again like any write.
    EXPECT_FALSE(await(store().flush()));
    profile.disk().setFailing(false);
    ASSERT_TRUE(test::waitUntil([&] { return !store().hasPendingWrites(); }));

    // SQLite can leave deleted content in freed pages and in the log, so an empty key list alone
    // would not show that the text is gone.
    EXPECT_FALSE(filesContain("a-secret"));
    EXPECT_TRUE(profile.reopenPreferences().keys().isEmpty());
}

TEST_F(Preferences, ADamagedFileIsUnreadableNotEmptyAndIsLeftAlone) {
    store().setInt(key, 1);
    profile.closePreferences();
    const QString path = profile.folders().preferencesPath();
    // With the log in place SQLite could take sound pages from it and not see the damage.
    QFile::remove(path + u"-wal"_s);
    const QByteArray sound = readFile(path);
    const QByteArray damaged(sound.size(), '?');
    test::makeFile(path, damaged);

    EXPECT_THROW(await(store().open()), PreferenceException);
    EXPECT_THROW((void)store().keys(), PreferenceException);
    // Dropped and not kept for later: once the file is mended below, the key still reads 1.
    store().setInt(key, 2);
    EXPECT_FALSE(await(store().flush()));
    EXPECT_EQ(readFile(path), damaged);

    test::makeFile(path, sound);
    await(store().open());
    EXPECT_EQ(store().getInt(key), 1);
}

// A log left beside a file restored from elsewhere belongs to another file, and SQLite would take
// it for this one's.
TEST_F(Preferences, ALogFromAnotherFileLeavesTheStoreUnreadableAndTheFileAsItWas) {
    store().setInt(key, 1);
    profile.closePreferences();
    const QString path = profile.folders().preferencesPath();
    const QByteArray sound = readFile(path);
    const QString otherPath = test::makeFile(profile.outsidePath(u"other.sqlite"_s), {});
    // Stays open until the log is copied, because closing the last connection to a file normally
    // removes its log.
    SqliteConnection other(otherPath, SqliteConnection::Access::readWrite);
    other.execute("PRAGMA journal_mode = WAL; CREATE TABLE notes (text); "
                  "INSERT INTO notes VALUES ('elsewhere')");
    QFile::remove(path + u"-wal"_s);
    ASSERT_TRUE(QFile::copy(otherPath + u"-wal"_s, path + u"-wal"_s));

    EXPECT_THROW(await(store().open()), PreferenceException);
    // Closed before the comparison, so that it also covers whatever closing might write to the
    // file.
    profile.closePreferences();
    EXPECT_EQ(readFile(path), sound);
    QFile::remove(path + u"-wal"_s);
    EXPECT_EQ(profile.reopenPreferences().getInt(key), 1);
}

} // namespace
} // namespace orvel
