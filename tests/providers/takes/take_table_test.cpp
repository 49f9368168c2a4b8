/*
 * Compares a take table whose lookups are made late with one that keeps them from the start. Both
 * go through the same changes on profiles of their own, and a helper writes down what each answers
 * as lines of text, so that two lists can be compared at once. Once the late table has been asked,
 * its lookups must keep up with the remaining changes too.
 */
#include "providers/store/store_core.h"
#include "providers/takes/take_table.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace orvel {
namespace {

using Take = TranslationRecording;

// This passage lies inside the chapter below: 43003016 to 43003018 within 43003001 to 43003036.
// The last joined reference runs from 43 down to 02, so ranges need not come in rising order.
const QString john = u"43003016-43003018"_s;
const QString johnChapter = u"43003001-43003036"_s;
const QString genesis = u"01001001-01001031"_s;
const QString exodus = u"02001001-02001005"_s;
const QString genesisAndJohn = genesis + u';' + john;
const QString johnAndExodus = john + u';' + exodus;

/// A take table on a profile of its own.
struct Install {
    // Members are built in this order and destroyed in reverse, so the table goes before the core
    // that it was built on.
    test::TempProfile profile;
    test::ManualClock clock;
    StoreCore core{profile.preferences(), clock, profile.supportPath()};
    TakeTable table{core};
};

Take take(const QString& id, const QString& passage, const QString& reference,
          const QString& project = u"p"_s) {
    Take made = test::makeTake(id, passage, project);
    made.indexReference = reference;
    return made;
}

// The id must be in the table when the change runs, as the found take is dereferenced. Both
// arguments are captured by value, since the function runs after the caller's temporaries are
// gone.
std::function<void(TakeTable&)> changeOf(const QString& id,
                                         const std::function<void(Take&)>& change) {
    return [id, change](TakeTable& table) {
        Take changed = *table.find(id);
        change(changed);
        table.replace(changed);
    };
}

/// Everything that a caller can ask of the table, each answer on a line of its own.
QStringList answersOf(const TakeTable& table) {
    const auto ids = [](const TakeTable::Takes& takes) {
        // Ids keep the table's order, so the same takes in another order count as a difference.
        QStringList ids;
        std::ranges::transform(takes, std::back_inserter(ids), &Take::id);
        return ids.join(u' ');
    };
    QStringList answers{u"all: "_s + ids(table.all())};
    for (const QString& passage : {u"p1"_s, u"p2"_s, u"p3"_s}) {
        answers << u"filed under %1: %2"_s.arg(passage, ids(table.filedUnder(passage)))
                << u"of %1: %2"_s.arg(passage, ids(table.withPericopeId(passage)));
        for (const QString& reference :
             {john, johnChapter, genesis, exodus, genesisAndJohn, johnAndExodus}) {
            // The flags print as 0 or 1: "01" before the colon means by overlap but not as a
            // single range.
            for (const bool asSingleRange : {false, true}) {
                for (const bool byOverlap : {false, true}) {
                    answers << u"covering %1 %2 %3%4: %5"_s.arg(
                        passage, reference, QString::number(asSingleRange),
                        QString::number(byOverlap),
                        ids(table.covering(
                            passage, reference,
                            {.asSingleRange = asSingleRange, .byOverlap = byOverlap})));
                }
            }
        }
    }
    for (const QString& reference : {john, johnChapter, genesis, exodus, genesisAndJohn}) {
        answers << u"with %1: %2"_s.arg(reference, ids(table.withReference(reference)));
    }
    for (const QString& source : {u"s1"_s, u"s2"_s}) {
        answers << u"from %1: %2"_s.arg(source, ids(table.withSourceId(source)));
    }
    for (const QString& project : {u"p"_s, u"q"_s, QString()}) {
        answers << u"in project %1: %2 (%3 at %4)"_s.arg(
            project, ids(table.inProjects({project})),
            QString::number(table.countInProject(project)),
            QString::number(table.projectRevision(project)));
    }
    for (const int book : {1, 2, 43}) {
        answers << u"in book %1: %2"_s.arg(QString::number(book), ids(table.inBook(book)));
    }
    // Goes up to and including the newest revision, so tables whose revision counts differ also
    // differ in the number of lines.
    for (quint64 revision = 0; revision <= table.revision(); ++revision) {
        QList<int> books = table.booksChangedSince(revision);
        // Books may come in another order, so they are sorted before comparing.
        std::ranges::sort(books);
        QStringList numbers;
        std::ranges::transform(books, std::back_inserter(numbers),
                               [](int book) { return QString::number(book); });
        answers << u"books changed since %1: %2"_s.arg(QString::number(revision),
                                                       numbers.join(u' '));
    }
    return answers;
}

// The lookups are made when first asked for. Whenever that is, and whatever came and went before,
// every answer is the one that a table which kept them from the start gives.
TEST(TakeTable, AnswersAlikeWheneverItsLookupsAreMade) {
    const std::tuple<const char*, std::function<void(TakeTable&)>> changes[] = {
        {"takes come",
         [](TakeTable& table) {
             table.append(take(u"a"_s, u"p1"_s, john));
             table.append(take(u"b"_s, u"p1"_s, genesisAndJohn));
             // Takes "c" and "d" share a source, while "c" is the sole take of project q. When "c"
             // later moves to s2 and p, q is left empty and s1 keeps "d" alone.
             Take c = take(u"c"_s, u"p2"_s, exodus, u"q"_s);
             c.sourceRecordingId = u"s1"_s;
             table.append(c);
             Take d = take(u"d"_s, u"p2"_s, johnChapter, {});
             d.sourceRecordingId = u"s1"_s;
             table.append(d);
         }},
        {"a take names another passage", changeOf(u"a"_s, [](Take& a) { a.pericopeId = u"p3"_s; })},
        {"a reference changes", changeOf(u"b"_s, [](Take& b) { b.indexReference = exodus; })},
        {"a source and a project change", changeOf(u"c"_s,
                                                   [](Take& c) {
                                                       c.sourceRecordingId = u"s2"_s;
                                                       c.projectId = u"p"_s;
                                                   })},
        {"the last take of a reference goes", [](TakeTable& table) { table.remove(u"d"_s); }},
        {"a take comes again in its own place",
         [](TakeTable& table) { table.append(take(u"a"_s, u"p2"_s, genesis)); }},
        {"the table is emptied", [](TakeTable& table) { table.clear(); }},
        {"takes come after",
         [](TakeTable& table) {
             // New ids, so anything left over from before the clearing would show up as "a", "b"
             // or "c".
             table.append(take(u"e"_s, u"p1"_s, john));
             table.append(take(u"f"_s, u"p2"_s, johnAndExodus, u"q"_s));
         }},
        {"one goes again", [](TakeTable& table) { table.remove(u"e"_s); }},
    };
    // With nine changes there are ten rounds. In round 3 the late table takes three changes
    // unasked, is compared after "a reference changes" and then goes through the other six with
    // its lookups made. In round 9 no step equals the round, so it is first asked at the end.
    for (size_t asked = 0; asked <= std::size(changes); ++asked) {
        const char* askedAfter = asked == 0 ? "nothing" : std::get<0>(changes[asked - 1]);
        Install early;
        Install late;
        // The answer is dropped: the call is there to have the early table's lookups made, before
        // the first change and again after each one.
        const auto keepLookups = [&early] { std::ignore = early.table.booksChangedSince(0); };
        keepLookups();
        for (size_t step = 0; step < std::size(changes); ++step) {
            if (step == asked) {
                EXPECT_EQ(answersOf(late.table), answersOf(early.table))
                    << "first asked after: " << askedAfter;
            }
            const auto& change = std::get<1>(changes[step]);
            change(early.table);
            keepLookups();
            change(late.table);
        }
        EXPECT_EQ(answersOf(late.table), answersOf(early.table))
            << "at the end, first asked after: " << askedAfter;
    }
}

} // namespace
} // namespace orvel
