/*
 * Checks that a parsed folder is kept until its files change or it is dropped, and that a bundle's
 * JSON is refused once it holds too many values. ParsedBundleFolders takes a callback that parses,
 * so each test call passes a different one and the result shows whether it ran. The parses count
 * confirms it.
 */
#include "services/readers/loading/bundle_subfolders.h"
#include "services/readers/loading/content_bundle_reader.h"

#include "support/json/zero_list.h"
#include "support/platform/temp_profile.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ParsedBundleFolders, GivesBackAKeptFolderExactlyAsItWasParsed) {
    const QTemporaryDir root;
    const QString folder = root.path() + u"/spa/41"_s;
    test::makeFile(folder + u"/notes.json"_s, "{}");
    // Whole and real numbers, signs, order of keys and text beyond Latin all count.
    const Json parsed = parseJson(
        R"({"z":5,"a":5.0,"n":-3,"big":18446744073709551615,"t":"Ἐν ἀρχῇ 🙂","none":null,)"
        R"("yes":true,"list":[{"b":1,"a":[]},{}],"half":0.1})");
    ParsedBundleFolders folders;

    const Json first = folders.folder(folder, [&] { return parsed; });
    // This callback would give null, so a dump equal to the parsed text proves that it was not
    // called.
    const Json kept = folders.folder(folder, [] { return Json(); });
    EXPECT_EQ(folders.parses(), 1);
    EXPECT_EQ(kept.dump(), parsed.dump());
    EXPECT_EQ(first.dump(), parsed.dump());

    test::makeFile(folder + u"/notes.json"_s, "{\"changed\":true}");
    EXPECT_EQ(folders.folder(folder, [] { return parseJson("[1]"); }).dump(), "[1]");
    EXPECT_EQ(folders.parses(), 2);
    // An empty list keeps no folder, so the next call parses again although the file has not
    // changed.
    folders.keepOnly({});
    EXPECT_EQ(folders.folder(folder, [] { return parseJson("[2]"); }).dump(), "[2]");
}

// Content is downloaded or imported: a file within its bytes may still ask for gigabytes of values.
TEST(BundleJson, IsReadWithTheBoundOfADocumentFromOutside) {
    const QTemporaryDir root;
    const QString path = root.filePath(u"notes.json"_s);
    const QByteArray padding = "{\"notes\": [], \"padding\": [";
    // Ten below the bound leaves room for the object and the arrays around the zeros.
    test::makeFile(path, padding + test::zeroList(mostOutsideJsonValues - 10) + "]}");
    EXPECT_TRUE(readBundleJson(path).is_object());
    test::makeFile(path, padding + test::zeroList(mostOutsideJsonValues + 1) + "]}");
    EXPECT_THROW((void)readBundleJson(path), JsonError);
}

} // namespace
} // namespace orvel
