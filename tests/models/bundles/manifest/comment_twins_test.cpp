#include "models/bundles/manifest/comment_twins.h"

#include "utils/hash.h"
#include "utils/literals.h"

#include <QSet>

#include <gtest/gtest.h>

namespace orvel {
namespace {

QString twinOf(const QString& id, const QString& take, int place) {
    return id + u'_' + sha256Hex(take + u'/' + QString::number(place)).left(12);
}

TEST(CommentTwins, OnlyALaterCommentWithAnIdSeenBeforeTravelsUnderAnotherThatIsFree) {
    const QString x = u"comment_1"_s;
    const QString takenAlready = twinOf(x, u"t1"_s, 1);
    const std::pair<QList<std::pair<QString, QString>>, QStringList> cases[] = {
        {{{x, u"t1"_s}, {u"comment_2"_s, u"t1"_s}}, {x, u"comment_2"_s}},
        {{{x, u"t1"_s}, {x, u"t1"_s}, {x, u"t2"_s}},
         {x, twinOf(x, u"t1"_s, 1), twinOf(x, u"t2"_s, 0)}},
        // By its place among the twins of its own take, whatever other takes hold.
        {{{x, u"t2"_s}, {x, u"t1"_s}, {x, u"t1"_s}},
         {x, twinOf(x, u"t1"_s, 0), twinOf(x, u"t1"_s, 1)}},
        // A name that another comment has already is passed over.
        {{{x, u"t1"_s}, {x, u"t1"_s}, {takenAlready, u"t3"_s}},
         {x, twinOf(x, u"t1"_s, 2), takenAlready}},
        // An empty id stays for the check that refuses it.
        {{{QString(), u"t1"_s}, {QString(), u"t1"_s}}, {QString(), QString()}},
    };
    for (const auto& [comments, ids] : cases) {
        EXPECT_EQ(partedCommentIds(comments), ids) << comments.size();
    }
}

} // namespace
} // namespace orvel
