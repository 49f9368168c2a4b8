/*
 * Checks that an error text alone is enough to tell a full disk, whether Qt worded it in the
 * language now loaded or the C library worded it, and that a permission error or an empty text
 * gives no code. The English text is taken before the loop, and each pass then puts one language
 * in place for its own scope.
 */
#include "platform/disk/disk_full.h"
#include "support/platform/qt_texts.h"
#include "utils/literals.h"

#include <cerrno>
#include <system_error>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(DiskFull, IsToldByTheSystemsWordsInTheLanguageOfTheMoment) {
    const QString english = test::diskFullMessage();
    EXPECT_EQ(diskFullErrorCode(u"/a/b.part: "_s + english), ENOSPC);
    EXPECT_EQ(diskFullErrorCode(english.toLower()), ENOSPC) << "whatever its case";
    EXPECT_EQ(diskFullErrorCode(u"/a/b.part: "_s + qt_error_string(EACCES)), std::nullopt);
    EXPECT_EQ(diskFullErrorCode({}), std::nullopt);
    for (const QString& language : {u"fr"_s, u"ar"_s, u"es"_s, u"zh_CN"_s}) {
        const test::QtTextsIn texts(language);
        const QString translated = test::diskFullMessage();
        // If a language's texts did not load, the message would stay English and the pass would
        // prove nothing new, so the pass stops here.
        ASSERT_NE(translated, english) << language.toStdString();
        EXPECT_EQ(diskFullErrorCode(u"/a/b.part: "_s + translated), ENOSPC)
            << language.toStdString();
        EXPECT_EQ(diskFullErrorCode(qt_error_string(EACCES)), std::nullopt)
            << language.toStdString();
        // A rename or a folder listing is worded by the C library, in the system's language and
        // not the window's.
        const std::string system = std::system_category().message(ENOSPC);
        EXPECT_EQ(diskFullErrorCode(u"/a/b.zip: "_s + QString::fromStdString(system)), ENOSPC)
            << language.toStdString() << ": " << system;
        EXPECT_EQ(diskFullErrorCode(QString::fromStdString(std::system_category().message(EACCES))),
                  std::nullopt)
            << language.toStdString();
    }
}

} // namespace
} // namespace orvel
