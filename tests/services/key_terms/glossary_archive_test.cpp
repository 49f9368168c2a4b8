/*
 * Exports a project's terms as a glossary archive, reads and installs such archives, and plans
 * their import into another project. Tests of single steps work on values in memory, while the
 * GlossaryFile fixture writes real files into a temporary profile and installs them through
 * ContentBundleService. A plan is made from the delivery, the terms that the project has and the
 * terms in the file; it returns terms to add, terms to update and a count of those already there.
 * The source of new ids, the time and the lookup of recordings are passed in, so that a test
 * controls them.
 */
#include "services/key_terms/glossary_archive.h"

#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/json/zero_list.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// One fixed time serves for creating, deleting and importing, so no result depends on the clock.
const Timestamp importedAt = Timestamp::fromMilliseconds(1'700'000'000'000);
const auto delivery = u"3F2504E0-4F89-41D3-9A05-0305E82C3301"_s;

TermPassageRange range(qint64 start, qint64 end) {
    return {start, end};
}

// A live term with a label and nothing else; a test adds the recording, ranges or deletion that it
// is about.
ProjectKeyTerm term(const QString& id, const QString& label) {
    ProjectKeyTerm result;
    result.id = id;
    result.term.label = label;
    result.createdAt = result.updatedAt = importedAt;
    return result;
}

// The counter lives in the returned function, so every call to countingIds starts again at new-1
// and one plan's ids do not depend on an earlier plan.
NewTermId countingIds() {
    return [next = 0]() mutable { return u"new-%1"_s.arg(++next); };
}

// An empty path stands for a term without a recording.
QString noAudio(const ExportedGlossaryTerm&) {
    return {};
}

TEST(GlossaryArchive, ExportsTheSourceSideOfLiveTermsOnly) {
    // The translation and the remark are the team's own work, and they are set here so that the
    // export can be seen to leave them out.
    ProjectKeyTerm grace = term(u"t1"_s, u"Grace"_s);
    grace.translation.text = u"neema"_s;
    grace.remark.text = u"team's own"_s;
    grace.passageRefs = {range(43003016, 43003018), range(40001001, 40001005)};
    grace.handPassageRefs = {range(45001001, 45001002)};
    ProjectKeyTerm gone = term(u"t2"_s, u"Law"_s);
    gone.deletedAt = importedAt;
    ProjectKeyTerm unreadable = term(u"t3"_s, u""_s);
    // With no label and a recording that cannot be read, this term has nothing left to export. The
    // next one has no label either, but its recording can be read, and that is enough.
    unreadable.term.audioRef = u"missing.m4a"_s;
    ProjectKeyTerm spoken = term(u"t4"_s, u""_s);
    spoken.term.audioRef = u"spoken.m4a"_s;

    const auto exported = buildGlossaryExport(
        [](const QString& ref) -> std::optional<QByteArray> {
            if (ref == u"spoken.m4a") {
                return QByteArray("sound");
            }
            return std::nullopt;
        },
        {grace, gone, unreadable, spoken});
    // Four terms go in and two come out: the deleted one and the unreadable one are left out.
    ASSERT_EQ(exported.terms.size(), 2);
    // The ranges come out in ascending order, though 43003016 was given before 40001001. The range
    // set by hand appears twice: merged into passageRefs, and alone in handPassageRefs so that a
    // reader can tell it apart.
    EXPECT_EQ(
        toJsonText(exported.terms[0].toJson()),
        uR"({"termId":"t1","term":{"label":"Grace"},"passageRefs":["40001001-40001005",)"
        uR"("43003016-43003018","45001001-45001002"],"handPassageRefs":["45001001-45001002"]})"_s);
    // The packed name is made from the term's id and the extension of the recording, so spoken.m4a
    // of t4 becomes audio/t4.m4a.
    EXPECT_EQ(exported.terms[1].packedAudioName, u"audio/t4.m4a");
    EXPECT_TRUE(exported.terms[1].term.isEmpty());
    ASSERT_EQ(exported.recordings.size(), 1);
    EXPECT_EQ(exported.recordings[0], std::pair(u"audio/t4.m4a"_s, QByteArray("sound")));
    // Without terms there is no archive at all, even with a good manifest.
    EXPECT_FALSE(encodeGlossaryArchive({}, glossaryManifestForProject(delivery, u"eng"_s, {}), {}));
}

TEST(GlossaryArchive, TheManifestMakesTheFileAContentBundle) {
    const auto manifest = glossaryManifestForProject(delivery, u"eng"_s, u" Kiswahili NT "_s);
    // Comparing the whole text fixes the order of the fields and the defaults as well as the
    // values. The spaces around the given name are gone.
    EXPECT_EQ(toJsonText(manifest.toJson()),
              uR"({"contentType":"glossary","publisher":"g3f2504e0","languageCode":"eng",)"
              uR"("translationName":"Kiswahili NT","bookNumber":0,"bookCode":"","bookName":"",)"
              uR"("version":"1.0.0","deliveryCode":"3F2504E0-4F89-41D3-9A05-0305E82C3301",)"
              uR"("minClientVersion":"1.0.16","projectTypes":["tradition","health","literacy",)"
              uR"("media","ancient"],"url":""})"_s);
    EXPECT_EQ(GlossaryExportManifest::fromJson(manifest.toJson()), manifest);
}

TEST(GlossaryArchive, NamesFollowTheDeliveryAndTheInterfaceLanguage) {
    // The publisher is a "g" and the first eight letters or digits of the delivery in lower case,
    // without hyphens. A short delivery is filled up with zeros: A-b gives ab, then ab000000.
    EXPECT_EQ(glossaryPublisherForDelivery(delivery), u"g3f2504e0");
    EXPECT_EQ(glossaryPublisherForDelivery(u"A-b"_s), u"gab000000");
    // The script matters for zh_Hant, the region in pt_BR does not change the language, and a tag
    // that is not known gives und.
    const std::pair<QString, QString> tags[] = {
        {u"zh_Hant"_s, u"zht"_s}, {u"pt_BR"_s, u"por"_s}, {u"en"_s, u"eng"_s}, {u"xx"_s, u"und"_s}};
    for (const auto& [tag, code] : tags) {
        EXPECT_EQ(glossaryLanguageCodeForUiTag(tag), code) << qPrintable(tag);
    }
    EXPECT_EQ(glossaryExportFileName(u"eng"_s, u"g3f2504e0"_s), u"g3f2504e0-eng-0.orvel");
    // Parts that do not fit are replaced or stripped: E is no language code and becomes und, and
    // ../G keeps only its letter, in lower case, so the name holds no path.
    EXPECT_EQ(glossaryExportFileName(u"E"_s, u"../G"_s), u"g-und-0.orvel");
}

TEST(GlossaryArchive, ArchivePathsStayInsideTheirFolder) {
    // A backslash counts as a separator and is accepted. Refused are absolute paths, drive
    // letters, steps upwards, empty parts, addresses with a scheme and blank names.
    const std::pair<QString, bool> names[] = {
        {u"audio/t1.m4a"_s, true},   {u"audio\\t1.m4a"_s, true},
        {u"/etc/passwd"_s, false},   {u"C:/x.m4a"_s, false},
        {u"audio/../../x"_s, false}, {u"audio//x"_s, false},
        {u"https://x/y"_s, false},   {u" "_s, false}};
    for (const auto& [name, kept] : names) {
        EXPECT_EQ(posixArchivePath(name).has_value(), kept) << qPrintable(name);
    }
    EXPECT_EQ(fileUnderRoot(u"/a/b"_s, u"audio/x.m4a"_s), u"/a/b/audio/x.m4a"_s);
    EXPECT_FALSE(fileUnderRoot(u"/a/b"_s, u"../c"_s));
    // This path resolves to /a/bc/x, which begins with the text /a/b without lying in that folder,
    // so comparing the start of the path is not enough.
    EXPECT_FALSE(fileUnderRoot(u"/a/b"_s, u"../bc/x"_s));
    // The root already ends in a slash, so adding another before the comparison would refuse every
    // file under it.
    EXPECT_EQ(fileUnderRoot(u"/"_s, u"audio/x.m4a"_s), u"/audio/x.m4a"_s);
}

class GlossaryFile : public testing::Test {
protected:
    // Takes raw names and bytes, so that a test can build archives without going through the
    // glossary encoder.
    QString write(const QString& name, const QList<std::pair<QString, QByteArray>>& entries) {
        const QString path = profile.outsidePath(name);
        writeFileDurably(path, buildZipInMemory(entries));
        return path;
    }
    // Goes through the same service as other content bundles, with the terms of use answered as
    // accepted so that they do not stand in the way. An empty result means that nothing was
    // installed.
    std::optional<ContentBundleImportResult> install(const QString& path) {
        ContentBundleService installer({.preferences = profile.preferences(),
                                        .folders = profile.folders(),
                                        .storage = storage,
                                        .termsAccepted = [] { return true; }});
        return test::await(installer.importContentBundle(path));
    }

    test::TempProfile profile;
    ResourceStorageState storage;
};

TEST_F(GlossaryFile, SharedTermsArriveWithTheirRecordingInAnotherProject) {
    ProjectKeyTerm grace = term(u"t1"_s, u"Grace"_s);
    grace.term.audioRef = u"grace.m4a"_s;
    grace.sources = {FiaTermSource{u"eng"_s, u"Grace"_s}};
    grace.passageRefs = {range(43003016, 43003018)};
    grace.handPassageRefs = {range(45001001, 45001002)};
    KeyTermMap terms;
    terms.insert(grace.id, grace);
    const auto bytes =
        encodeProjectGlossaryArchive(delivery, u"eng"_s, u"Team"_s, terms, [](const QString&) {
            return std::optional(QByteArray("grace audio"));
        });
    ASSERT_TRUE(bytes);
    const QString path = profile.outsidePath(u"g3f2504e0-eng-0.orvel"_s);
    writeFileDurably(path, *bytes);

    ZipReader archive(path);
    QStringList names;
    for (const ZipEntry& entry : archive.entries()) {
        names.append(entry.name);
    }
    EXPECT_EQ(names, (QStringList{u"manifest.json"_s, u"terms.json"_s, u"audio/t1.m4a"_s}));
    const auto decoded = decodeGlossaryArchiveFile(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->manifest.translationName, u"Team");

    const auto installed = install(path);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->publisher, u"g3f2504e0");
    // Differs from the file's label in case and in the spaces around it, to be matched with it
    // further down.
    ProjectKeyTerm local = term(u"mine"_s, u" grace "_s);
    const auto plan = planGlossaryImportFromBundle(installed->path, {}, countingIds(), importedAt);
    ASSERT_EQ(plan.added(), 1);
    const ProjectKeyTerm& arrived = plan.termsToAdd[0];
    EXPECT_EQ(arrived.term.label, u"Grace");
    // In the plan, audioRef is a path that can be read at once, not the name packed in the
    // archive.
    EXPECT_EQ(readFile(arrived.term.audioRef), QByteArray("grace audio"));
    EXPECT_EQ(arrived.passageRefs, QList{range(43003016, 43003018)});
    EXPECT_EQ(arrived.handPassageRefs, QList{range(45001001, 45001002)});
    // The term keeps the source it had and gains a pointer to the delivery and its id there, t1,
    // though in this project it has a new id.
    EXPECT_EQ(arrived.sources, (QList<TermSourcePointer>{FiaTermSource{u"eng"_s, u"Grace"_s},
                                                         DeliveryTermSource{delivery, u"t1"_s}}));

    // Planning again with the arrived term in the project adds and updates nothing, so importing
    // the same file twice is harmless.
    const auto again =
        planGlossaryImportFromBundle(installed->path, {arrived}, countingIds(), importedAt);
    EXPECT_EQ(again.added(), 0);
    EXPECT_TRUE(again.termsToUpdate.isEmpty());
    EXPECT_EQ(again.alreadyImported, 1);

    const auto joined =
        planGlossaryImportFromBundle(installed->path, {local}, countingIds(), importedAt);
    // The match by label makes this an update and not a second term, and it still counts as
    // already imported. The local label stays as it was typed, spaces included, and the recording
    // is filled in because the local term had none.
    EXPECT_EQ(joined.added(), 0);
    EXPECT_EQ(joined.alreadyImported, 1);
    ASSERT_EQ(joined.termsToUpdate.size(), 1);
    EXPECT_EQ(joined.termsToUpdate[0].term.label, u" grace ");
    EXPECT_EQ(joined.termsToUpdate[0].term.audioRef, arrived.term.audioRef);
}

TEST_F(GlossaryFile, ADuplicateWordInOneFileJoinsTheTermItMadeFirst) {
    ExportedGlossaryTerm first{
        .termId = u"a"_s, .term = {.label = u"Ark"_s}, .passageRefs = {range(1006014, 1006016)}};
    ExportedGlossaryTerm second{
        .termId = u"b"_s, .term = {.label = u"ARK"_s}, .passageRefs = {range(58011007, 58011007)}};
    ProjectKeyTerm own = term(u"x"_s, u"Ark"_s);
    own.term.audioRef = u"own.m4a"_s;
    // The first entry makes the term, ARK joins it because case does not count, and the repeat of
    // the first finds it there: one added, two already imported.
    const auto plan = planGlossaryImport(delivery, {}, {first, second, first}, countingIds(),
                                         importedAt, noAudio);
    ASSERT_EQ(plan.added(), 1);
    EXPECT_EQ(plan.alreadyImported, 2);
    EXPECT_EQ(plan.termsToAdd[0].passageRefs,
              (QList{range(1006014, 1006016), range(58011007, 58011007)}));
    // One source for each of the ids a and b; the repeated entry adds no third.
    EXPECT_EQ(plan.termsToAdd[0].sources.size(), 2);

    // The project's term has a recording of its own, so the one on offer must not replace it,
    // though the term is still updated.
    const auto kept = planGlossaryImport(delivery, {own}, {first}, countingIds(), importedAt,
                                         [](const ExportedGlossaryTerm&) { return u"new.m4a"_s; });
    ASSERT_EQ(kept.termsToUpdate.size(), 1);
    EXPECT_EQ(kept.termsToUpdate[0].term.audioRef, u"own.m4a");
    // A blank delivery cannot be pointed back to as a source, and nothing is planned from it.
    EXPECT_EQ(planGlossaryImport(u" "_s, {}, {first}, countingIds(), importedAt, noAudio).added(),
              0);
}

TEST(GlossaryImport, ARangeRepeatedInTheFileCountsOnce) {
    // Both lists hold a repeat: three ranges with one given twice leave two, and two equal ranges
    // set by hand leave one. The two lists together then give the three applicable ranges checked
    // at the end.
    const ExportedGlossaryTerm repeated{
        .termId = u"a"_s,
        .term = {.label = u"Ark"_s},
        .passageRefs = {range(1006014, 1006016), range(1001001, 1001002), range(1006014, 1006016)},
        .handPassageRefs = {range(2001001, 2001001), range(2001001, 2001001)}};
    const auto plan =
        planGlossaryImport(delivery, {}, {repeated}, countingIds(), importedAt, noAudio);
    ASSERT_EQ(plan.added(), 1);
    EXPECT_EQ(plan.termsToAdd[0].passageRefs,
              (QList{range(1001001, 1001002), range(1006014, 1006016)}));
    EXPECT_EQ(plan.termsToAdd[0].handPassageRefs, QList{range(2001001, 2001001)});
    EXPECT_EQ(plan.termsToAdd[0].applicablePassageRefs().size(), 3);
}

TEST_F(GlossaryFile, AnythingButAGlossaryWithTermsIsNotATermList) {
    // The smallest manifest that is accepted, as the good file after the loop shows. The cases
    // each spoil one thing in it or in the terms, so that a refusal has one cause.
    const QByteArray manifest = R"({"contentType":"glossary","publisher":"g1","languageCode":"eng",
        "deliveryCode":"d1"})";
    const QByteArray terms = R"([{"termId":"t","term":{"label":"Grace"}}])";
    // Some cases stay well formed so that only a limit can refuse them. Spaces after the list are
    // legal JSON, which leaves the size as the reason, and chopped(1) takes off the closing
    // bracket so that the list can go on with the padding before it is closed again. In the last
    // case the byte ff cannot occur in UTF-8. One sound term does not save a file in which another
    // has a number for its id.
    const std::pair<QString, QList<std::pair<QString, QByteArray>>> cases[] = {
        {u"key terms"_s,
         {{u"manifest.json"_s, QByteArray(manifest).replace("glossary", "key_terms")},
          {u"terms.json"_s, terms}}},
        {u"blank delivery"_s,
         {{u"manifest.json"_s, QByteArray(manifest).replace("\"d1\"", "\" \"")},
          {u"terms.json"_s, terms}}},
        {u"publisher of the wrong type"_s,
         {{u"manifest.json"_s, QByteArray(manifest).replace("\"g1\"", "7")},
          {u"terms.json"_s, terms}}},
        {u"no terms file"_s, {{u"manifest.json"_s, manifest}}},
        {u"no term left"_s,
         {{u"manifest.json"_s, manifest},
          {u"terms.json"_s, R"([1, {"termId":" "}, {"termId":"t2"}])"}}},
        {u"id of the wrong type"_s,
         {{u"manifest.json"_s, manifest},
          {u"terms.json"_s, R"([{"termId":"t","term":{"label":"a"}}, {"termId":5}])"}}},
        {u"a second terms file that an installer would write over the first"_s,
         {{u"manifest.json"_s, manifest}, {u"terms.json"_s, terms}, {u"./terms.json"_s, "[5]"}}},
        {u"terms files that differ only in case"_s,
         {{u"manifest.json"_s, manifest}, {u"terms.json"_s, terms}, {u"Terms.JSON"_s, "[5]"}}},
        {u"a terms file larger than any glossary, as a small archive unpacks to"_s,
         {{u"manifest.json"_s, manifest},
          {u"terms.json"_s, terms + QByteArray(64 * 1024 * 1024, ' ')}}},
        {u"terms padded with more values than any glossary holds"_s,
         {{u"manifest.json"_s, manifest},
          {u"terms.json"_s, terms.chopped(1) + ',' + test::zeroList(mostOutsideJsonValues) + ']'}}},
        {u"bad text"_s,
         {{u"manifest.json"_s, manifest},
          {u"terms.json"_s, "[{\"termId\":\"t\",\"term\":{\"label\":\"\xff\"}}]"}}},
    };
    for (const auto& [name, entries] : cases) {
        EXPECT_FALSE(decodeGlossaryArchiveFile(write(u"bad.orvel"_s, entries))) << qPrintable(name);
    }
    // The unspoiled pair decodes, which shows that the refusals above come from what each case
    // changed.
    EXPECT_TRUE(decodeGlossaryArchiveFile(
        write(u"good.orvel"_s, {{u"manifest.json"_s, manifest}, {u"terms.json"_s, terms}})));
    const QString notZip = profile.outsidePath(u"plain.orvel"_s);
    // The text names an entry that a glossary has, but the file is no zip.
    writeFileDurably(notZip, "manifest.json");
    EXPECT_FALSE(decodeGlossaryArchiveFile(notZip));
}

/// The system ends a file name at a nul: a folder named with one would be another publisher's.
TEST_F(GlossaryFile, ANulInThePublisherOrLanguageInstallsNothingAndSparesTheOthers) {
    const QByteArray terms = R"([{"termId":"t","term":{"label":"Grace"}}])";
    // The callers' doubled backslash puts the six characters of a JSON escape into the text, not a
    // nul byte, so the C strings here are not cut short and the nul appears only once the JSON is
    // read.
    const auto manifest = [](const char* publisher, const char* language) {
        return QByteArray(R"({"contentType":"glossary","publisher":")") + publisher +
               R"(","languageCode":")" + language + R"(","deliveryCode":"d1"})";
    };
    // Installed first, so that its folder is there to be overwritten: cut off at the nul, the
    // names in the first two cases below would both lead to g1 and eng.
    const auto installed =
        install(write(u"g1.orvel"_s, {{u"manifest.json"_s, manifest("g1", "eng")},
                                      {u"terms.json"_s, terms},
                                      {u"audio/t.m4a"_s, "grace"}}));
    ASSERT_TRUE(installed);
    for (const auto& [publisher, language] :
         {std::pair{"g1\\u0000x", "eng"}, std::pair{"g1", "eng\\u0000x"},
          std::pair{"\\u0000", "eng"}}) {
        const QString hostile =
            write(u"hostile.orvel"_s,
                  {{u"manifest.json"_s, manifest(publisher, language)}, {u"terms.json"_s, terms}});
        EXPECT_FALSE(install(hostile)) << publisher << " " << language;
    }
    // The first glossary must still load and its recording must be unchanged, since a refusal that
    // came after writing had begun would not be enough.
    EXPECT_TRUE(loadInstalledGlossary(installed->path));
    EXPECT_EQ(readFile(installed->path + u"/audio/t.m4a"_s), "grace");
}

TEST_F(GlossaryFile, AnAudioNameThatLeavesTheFolderGivesNoRecording) {
    const QString folder = profile.supportPath(u"content_bundles/g1/eng/0"_s);
    writeFileDurably(folder + u"/audio/t.m4a"_s, "inside");
    // This file really exists one level above the folder, so ../x.m4a is refused for where it
    // leads and not because nothing is there.
    writeFileDurably(profile.supportPath(u"content_bundles/g1/eng/x.m4a"_s), "outside");
    // The absolute path leads to the right file and is refused all the same, because a packed name
    // has to be relative. The last name is well formed, but there is no file behind it.
    const std::pair<QString, bool> names[] = {{u"audio/t.m4a"_s, true},
                                              {u"../x.m4a"_s, false},
                                              {folder + u"/audio/t.m4a"_s, false},
                                              {u"audio//t.m4a"_s, false},
                                              {u"audio/gone.m4a"_s, false}};
    for (const auto& [name, found] : names) {
        const ExportedGlossaryTerm exported{.termId = u"t"_s, .packedAudioName = name};
        EXPECT_EQ(!installedGlossaryAudioPath(folder, exported).isEmpty(), found)
            << qPrintable(name);
    }
    // With no label and a recording that is refused, nothing of the term is left, so the plan adds
    // none.
    const ExportedGlossaryTerm silent{.termId = u"t"_s, .packedAudioName = u"../x.m4a"_s};
    EXPECT_EQ(planGlossaryImport(delivery, {}, {silent}, countingIds(), importedAt,
                                 [&folder](const ExportedGlossaryTerm& exported) {
                                     return installedGlossaryAudioPath(folder, exported);
                                 })
                  .added(),
              0);
}

} // namespace
} // namespace orvel
