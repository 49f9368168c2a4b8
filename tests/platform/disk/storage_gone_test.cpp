/*
 * Checks that a missing file and a failed read or write are told from error text as ENOENT and
 * EIO, in English and in four loaded languages. A permission error gives no code, and neither does
 * a full disk.
 */
#include "platform/disk/disk_full.h"
#include "platform/disk/storage_gone.h"
#include "support/platform/qt_texts.h"
#include "utils/literals.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(StorageGone, IsToldByTheSystemsWordsInTheLanguageOfTheMoment) {
    const QString english = qt_error_string(ENOENT);
    EXPECT_EQ(storageGoneErrorCode(u"/card/a.mp3: "_s + english), ENOENT);
    EXPECT_EQ(storageGoneErrorCode(english.toLower()), ENOENT) << "whatever its case";
    EXPECT_EQ(storageGoneErrorCode(qt_error_string(EIO)), EIO);
    EXPECT_EQ(storageGoneErrorCode(qt_error_string(EACCES)), std::nullopt);
    EXPECT_EQ(storageGoneErrorCode(test::diskFullMessage()), std::nullopt);
    // The two readers must not overlap: a text that means ENOENT to one gives nothing in the
    // other.
    EXPECT_EQ(diskFullErrorCode(english), std::nullopt);
    for (const QString& language : {u"fr"_s, u"ar"_s, u"es"_s, u"zh_CN"_s}) {
        const test::QtTextsIn texts(language);
        const QString translated = qt_error_string(ENOENT);
        // A message still in English would make the rest of the pass a repeat of the first checks.
        ASSERT_NE(translated, english) << language.toStdString();
        EXPECT_EQ(storageGoneErrorCode(u"/card/a.mp3: "_s + translated), ENOENT)
            << language.toStdString();
        EXPECT_EQ(storageGoneErrorCode(qt_error_string(EACCES)), std::nullopt)
            << language.toStdString();
    }
}

} // namespace
} // namespace orvel
