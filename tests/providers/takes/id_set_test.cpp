/*
 * Drives an IdSet and a QSet through the same inserts and removals and compares them after each
 * change, so that a failure names the id that broke it.
 */
#include "providers/takes/id_set.h"

#include "utils/literals.h"

#include <gmock/gmock.h>

#include <QSet>

namespace orvel {
namespace {

// The QSet would swallow a repeated id, so repeats are caught here, while iterating.
QSet<QString> contents(const IdSet& ids) {
    QSet<QString> found;
    for (const QString& id : ids) {
        EXPECT_FALSE(found.contains(id)) << "listed twice: " << id.toStdString();
        found.insert(id);
    }
    return found;
}

// Growing past the size at which places are hashed, and shrinking below it, must lose no id and
// list none twice, whichever id goes.
TEST(IdSet, KeepsExactlyItsIdsWhileGrowingAndShrinkingAcrossTheHashedSize) {
    IdSet ids;
    QSet<QString> expected;
    for (int number = 0; number < 40; ++number) {
        const QString id = QString::number(number);
        ids.insert(id);
        // Inserting a held id again must change nothing.
        ids.insert(id);
        expected.insert(id);
        ASSERT_EQ(contents(ids), expected) << number;
    }
    // The first, the last and inner ids go first, then the rest in ascending order; 30 to 37 stay.
    for (const int number : {0,  39, 17, 5,  38, 20, 1,  2,  3,  4,  6,  7,  8,  9,  10, 11,
                             12, 13, 14, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
        const QString id = QString::number(number);
        ids.remove(id);
        ids.remove(id);
        expected.remove(id);
        ASSERT_EQ(contents(ids), expected) << number;
        ASSERT_EQ(ids.size(), expected.size());
        ASSERT_FALSE(ids.contains(id));
        // Iteration can be right while lookup fails, so both are checked.
        for (const QString& kept : std::as_const(expected)) {
            ASSERT_TRUE(ids.contains(kept)) << kept.toStdString();
        }
    }
    for (const QString& id : QSet(expected)) {
        ids.remove(id);
    }
    EXPECT_TRUE(ids.isEmpty());
    // An emptied set must still take ids.
    ids.insert(u"again"_s);
    EXPECT_EQ(contents(ids), QSet<QString>{u"again"_s});
}

} // namespace
} // namespace orvel
