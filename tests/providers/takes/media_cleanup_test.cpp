#include "stores_fixture.h"

#include <QDir>

namespace orvel {
namespace {

using MediaCleanup = test::StoresFixture;

const QString take = u"rec_1"_s;

// As a damaged or hand-edited store may name them: the application writes its media only in its
// support folder, so a file anywhere else, or reached there through a link, is not its to delete.
TEST_F(MediaCleanup, LeavesFilesOutsideTheSupportFolder) {
    const QString outside = test::makeFile(profile.outsidePath(u"thesis.odt"_s));
    const QString climbing = profile.supportPath(
        QDir(profile.supportPath()).relativeFilePath(test::makeFile(profile.outsidePath(u"n"_s))));
    ASSERT_TRUE(QFile::link(profile.outsidePath({}), profile.supportPath(u"away"_s)));
    const QString linked = test::makeFile(profile.supportPath(u"away/letter.odt"_s));
    const QString own = file(u"note.m4a"_s);

    const QStringList paths{outside, climbing, linked, own};
    for (const QString& path : paths) {
        RefineComment comment = test::makeComment(path);
        comment.audioPath = path;
        comment.images = {{path, path}};
        comments().addRefineComment(comment);
    }
    for (const QString& path : paths) {
        comments().deleteRefineComment(take, path);
    }
    flush();

    for (const QString& path : {outside, climbing, linked}) {
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
    }
    EXPECT_FALSE(QFile::exists(own));
}

TEST_F(MediaCleanup, KeepsATakesFileThatACommentNamedThroughALink) {
    const QString audio = addTake(take).filePath;
    ASSERT_TRUE(QFile::link(QFileInfo(audio).absolutePath(), profile.supportPath(u"alias"_s)));
    RefineComment comment = test::makeComment();
    comment.audioPath = profile.supportPath(u"alias/"_s + QFileInfo(audio).fileName());
    comments().addRefineComment(comment);

    comments().deleteRefineComment(take, comment.id);
    flush();
    EXPECT_TRUE(QFile::exists(audio));
}

} // namespace
} // namespace orvel
