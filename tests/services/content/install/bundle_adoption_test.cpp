/*
 * Checks which folders under content_bundles count as complete bundles that can be taken over as
 * they lie on disk. Each test lays out publisher/language/book folders in a temporary root and
 * compares the ids and versions that adoptableBundlesIn returns. That function does the scan on
 * the calling thread, while findAdoptableBundles is awaited and must give the same answer. A
 * folder is listed when its manifest agrees with its path and it holds a finished payload file,
 * and the rest is left out without an error.
 */
#include "services/content/install/bundle_adoption.h"
#include "services/content/install/content_bundle_layout.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QDir>
#include <QThreadPool>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvel {
namespace {

using test::makeFile;

class Adoption : public testing::Test {
protected:
    // Writes a manifest and, unless payload is false, a book.json beside it. Without that second
    // file the folder holds nothing but its own description and is not adoptable.
    void bundle(const QString& folder, const QByteArray& manifest, bool payload = true) {
        makeFile(bundles + folder + u"/manifest.json"_s, manifest);
        if (payload) {
            makeFile(bundles + folder + u"/book.json"_s, "{}");
        }
    }

    test::TempProfile profile;
    // The order of these members matters: root is taken from the profile and bundles from root as
    // the fixture is constructed.
    const QString root = profile.supportPath();
    const QString bundles = root + u"/content_bundles/"_s;
};

TEST_F(Adoption, TakesOnlyBundlesThatAgreeWithTheirFolders) {
    // Publisher case, leading zeros and surrounding spaces are forgiven: "Abc" against "aBC" and
    // "007" against " 7 " still agree, and give the id "abc-eng-7" with version "1.2".
    bundle(u"Abc/eng/007"_s,
           R"({"publisher":"aBC","languageCode":"eng","bookNumber":" 7 ","version":" 1.2 "})");
    // The language gets no such leniency: a folder "ENG" does not match "eng".
    bundle(u"qv/ENG/1"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":1,"version":"1"})");
    // A number written as 2.0 is a floating-point value in JSON and is refused, although it equals
    // the folder's 2.
    bundle(u"qv/eng/2"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":2.0,"version":"1"})");
    bundle(u"qv/eng/3"_s, R"({"publisher":"qv","languageCode":"eng","bookNumber":3,"version":"1"})",
           false);
    // An empty subfolder is not a payload, so book 3 stays out.
    QDir().mkpath(bundles + u"qv/eng/3/empty"_s);
    bundle(u"qv/eng/4"_s, R"({"publisher":"qv","languageCode":"eng","bookNumber":4})");
    bundle(u"qv/eng/5"_s, "");
    // Refused because spaces are no JSON document, not because of the size: a manifest of two
    // megabytes is accepted in a later test.
    bundle(u"qv/eng/6"_s, QByteArray(1024 * 1024 + 1, ' '));
    bundle(u"qv/eng/x"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":0,"version":"1"})");
    bundle(u"qv/eng/8"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":8,"version":"1"})");
    // A book folder that is itself a link is not taken, and the manifest seen through it names
    // book 8, not 9.
    QFile::link(bundles + u"qv/eng/8"_s, bundles + u"qv/eng/9"_s);
    bundle(u"qv/eng/10"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":10,"version":"1"})", false);
    // The manifest here is in order, but the sole payload is a link, which does not count even
    // though its target is a real file within the same root.
    QFile::link(bundles + u"qv/eng/8/book.json"_s, bundles + u"qv/eng/10/book.json"_s);

    // A book still being copied by a move of the root is not whole, whatever it holds already.
    bundle(u"qv/eng/12"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":12,"version":"1"})", false);
    makeFile(bundles + u"qv/eng/12/book.json.migrating"_s, "{");
    bundle(u"qv/eng/13"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":13,"version":"1"})");
    // Book 13 has a finished book.json as well. One leftover .migrating file is enough to hold the
    // whole bundle back.
    makeFile(bundles + u"qv/eng/13/audio.mp3.migrating"_s, "ID3");

    // A pipe in the manifest's place neither counts as one nor holds the walk.
    makeFile(bundles + u"qv/eng/11/book.json"_s, "{}");
    // Opening a pipe for reading normally blocks until something opens it for writing. A scan that
    // opened this one like a plain file would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(bundles + u"qv/eng/11/manifest.json"_s).constData(), 0600),
              0);

    EXPECT_EQ(adoptableBundlesIn(root),
              (QList<AdoptableBundle>{{u"abc-eng-7"_s, u"1.2"_s}, {u"qv-eng-8"_s, u"1"_s}}));
    EXPECT_TRUE(adoptableBundlesIn(profile.outsidePath(u"none"_s)).isEmpty());
}

TEST_F(Adoption, TakesOnlyBookNumbersThatNameABook) {
    // Picture and video bundles of a study guide have books -1 and -2.
    bundle(u"qv/eng/-2"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":"-2","version":"1"})");
    // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if cast to
    // a signed one, matching this folder. It has to be refused before such a conversion.
    bundle(u"qv/eng/-1"_s, R"({"publisher":"qv","languageCode":"eng",)"
                           R"("bookNumber":18446744073709551615,"version":"1"})");
    bundle(u"qv/eng/1000"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":1000,"version":"1"})");
    // The smallest signed 64-bit value has no positive counterpart, so a range check that negates
    // it would overflow.
    bundle(u"qv/eng/-9223372036854775808"_s, R"({"publisher":"qv","languageCode":"eng",)"
                                             R"("bookNumber":-9223372036854775808,"version":"1"})");
    // The doubled dash is the separator followed by the minus sign of book -2. That book number
    // was given as a string, which is accepted just like a number.
    EXPECT_EQ(adoptableBundlesIn(root), (QList<AdoptableBundle>{{u"qv-eng--2"_s, u"1"_s}}));
}

TEST_F(Adoption, TakesAManifestOfMegabytesAsAnInstallDoes) {
    const auto padded = [](int book, qint64 size) {
        QByteArray manifest =
            uR"({"publisher":"qv","languageCode":"eng","bookNumber":%1,"version":"1","padding":")"_s
                .arg(book)
                .toUtf8();
        // The 2 subtracted makes room for the closing quote and brace, so the manifest comes out
        // at exactly the requested size. That allows the second bundle to be just one byte over
        // the limit.
        return manifest + QByteArray(size - manifest.size() - 2, 'x') + "\"}";
    };
    bundle(u"qv/eng/1"_s, padded(1, 2 * 1024 * 1024));
    bundle(u"qv/eng/2"_s, padded(2, maxContentBundleManifestBytes + 1));
    EXPECT_EQ(adoptableBundlesIn(root), (QList<AdoptableBundle>{{u"qv-eng-1"_s, u"1"_s}}));
}

// The manifest may be a link, even to a file outside the root, whereas a linked payload does not
// count. A folder that happens to be called manifest.json is not read as one.
TEST_F(Adoption, ReadsAManifestThroughALinkButNoFolderOfThatName) {
    const QString linked = profile.outsidePath(u"manifest.json"_s);
    makeFile(linked, R"({"publisher":"qv","languageCode":"eng","bookNumber":1,"version":"2"})");
    makeFile(bundles + u"qv/eng/1/book.json"_s, "{}");
    QFile::link(linked, bundles + u"qv/eng/1/manifest.json"_s);
    QDir().mkpath(bundles + u"qv/fra/1/manifest.json"_s);
    makeFile(bundles + u"qv/fra/1/book.json"_s, "{}");
    QFile::link(profile.outsidePath(u"gone.json"_s), bundles + u"qv/spa/1/manifest.json"_s);
    makeFile(bundles + u"qv/spa/1/book.json"_s, "{}");

    EXPECT_EQ(adoptableBundlesIn(root), (QList<AdoptableBundle>{{u"qv-eng-1"_s, u"2"_s}}));
}

TEST_F(Adoption, FindsNothingThroughALinkInTheBundleFoldersPlace) {
    // A whole bundle, complete and consistent, but in a folder outside the root.
    const QString outside = profile.outsidePath(u"shelf"_s);
    makeFile(outside + u"/qv/eng/1/manifest.json"_s,
             R"({"publisher":"qv","languageCode":"eng","bookNumber":1,"version":"2"})");
    makeFile(outside + u"/qv/eng/1/book.json"_s, "{}");
    QDir().mkpath(root);
    // The link replaces content_bundles itself, so checks made only on the folders below it would
    // all pass. Both forms of the scan have to look at this level too.
    ASSERT_TRUE(QFile::link(outside, root + u"/content_bundles"_s));

    EXPECT_TRUE(adoptableBundlesIn(root).isEmpty());
    EXPECT_TRUE(test::await(findAdoptableBundles(root)).isEmpty());
}

TEST_F(Adoption, ExaminesAtMostFourThousandBookFolders) {
    // Five languages of 820 books each, since no book number goes past 999.
    for (int folder = 0; folder < 4100; ++folder) {
        // Folder 819 becomes book 820 of l0 and folder 820 becomes book 1 of l1, up to book 820 of
        // l4 for folder 4099.
        const QString language = u"l"_s + QString::number(folder / 820);
        const int book = folder % 820 + 1;
        bundle(u"qv/%1/%2"_s.arg(language).arg(book),
               uR"({"publisher":"qv","languageCode":"%1","bookNumber":%2,"version":"1"})"_s
                   .arg(language)
                   .arg(book)
                   .toUtf8());
    }
    // All 4100 bundles are valid, so only the cap of 4096 explains the four that are absent.
    EXPECT_EQ(adoptableBundlesIn(root).size(), 4096);
}

TEST_F(Adoption, AFlowFindsTheSameBundlesInTheOrderListed) {
    // More books than one worker takes at a time, in two languages, with gaps between them.
    for (int book = 1; book <= 150; ++book) {
        // In each seventh book the manifest names the next number, for instance 8 in folder 7, so
        // that folder is rejected. These are the gaps, and they make the parts of a divided scan
        // yield uneven numbers of results.
        for (const QString& language : {u"eng"_s, u"fra"_s}) {
            bundle(u"qv/%1/%2"_s.arg(language).arg(book),
                   uR"({"publisher":"qv","languageCode":"%1","bookNumber":%2,"version":"%3"})"_s
                       .arg(language)
                       .arg(book % 7 == 0 ? book + 1 : book)
                       .arg(book)
                       .toUtf8());
        }
    }
    const QList<AdoptableBundle> listed = adoptableBundlesIn(root);
    // 150 / 7 is 21 in integer division, which leaves 129 books per language and 258 in all.
    EXPECT_EQ(listed.size(), 2 * (150 - 150 / 7));
    // Lists compare element by element, so this checks the order as well as the content.
    EXPECT_EQ(test::await(findAdoptableBundles(root)), listed);
    EXPECT_TRUE(test::await(findAdoptableBundles(profile.outsidePath(u"none"_s))).isEmpty());
}

TEST_F(Adoption, AScanOnTheOnlyWorkerOfTheSharedPoolEnds) {
    bundle(u"qv/eng/1"_s,
           R"({"publisher":"qv","languageCode":"eng","bookNumber":1,"version":"2"})");
    QThreadPool& shared = *QThreadPool::globalInstance();
    const int workers = shared.maxThreadCount();
    // With one thread in the shared pool, a scan running on it that queued more work there and
    // waited for it would never finish.
    shared.setMaxThreadCount(1);
    const QList<AdoptableBundle> found =
        test::await(offThread([root = root] { return adoptableBundlesIn(root); }));
    // The pool belongs to the whole process, so its size is put back before the result is checked
    // and before other tests run.
    shared.setMaxThreadCount(workers);
    EXPECT_EQ(found, (QList<AdoptableBundle>{{u"qv-eng-1"_s, u"2"_s}}));
}

TEST_F(Adoption, FindsBooksInMoreLanguageFoldersThanItHoldsOpen) {
    QSet<QString> expected;
    for (int language = 0; language < 100; ++language) {
        const QString code = u"l%1"_s.arg(language);
        bundle(u"qv/%1/1"_s.arg(code),
               uR"({"publisher":"qv","languageCode":"%1","bookNumber":1,"version":"1"})"_s.arg(code)
                   .toUtf8());
        expected.insert(u"qv-%1-1"_s.arg(code));
    }
    for (const QList<AdoptableBundle>& found :
         {adoptableBundlesIn(root), test::await(findAdoptableBundles(root))}) {
        // Collected into a set because this test is about reaching all 100 languages, not about
        // their order, in which "l10" could come before "l2".
        QSet<QString> ids;
        for (const AdoptableBundle& bundle : found) {
            ids.insert(bundle.id);
        }
        EXPECT_EQ(ids, expected);
    }
}

} // namespace
} // namespace orvel
