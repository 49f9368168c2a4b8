/*
 * Builds the recordings exports that the APM import tests read, and runs the import on them in a
 * temporary install. A test takes the rows and audio of `twoPassages`, may add rows of its own,
 * writes them to an archive with `writeExport` and hands the path to `import`. What was stored is
 * then looked up by a passage's place in project "p1". `SetUp` has to come first, since the import
 * needs an active project and puts the local fingerprint into each take's source id.
 */
#include "services/tool_imports/apm_import_fixture.h"

#include "models/tool_imports/import_source.h"
#include "platform/audio/ffmpeg.h"
#include "providers/identities/identity_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

namespace orvel::test {
namespace {

Json verseLayer(std::initializer_list<std::pair<const char*, double>> regions) {
    // Each region lasts half a second whatever follows it, so neighbours may overlap: starts 0.0
    // and 0.4 give 0.0–0.5 and 0.4–0.9.
    Json list = Json::array();
    for (const auto& [label, start] : regions) {
        list.push_back({{"start", start}, {"end", start + 0.5}, {"label", label}});
    }
    return toJsonText(Json::array({{{"name", "Verse"}, {"regionInfo", {{"regions", list}}}}}));
}

} // namespace

const QString ApmImportFixture::fingerprint = u"Local-Local-Local"_s;

void ApmImportFixture::SetUp() {
    install->identities().setLocalFingerprint(fingerprint);
    install->projects().createProject(makeProject(u"p1"_s));
    // Without an active project the import brings in nothing and returns an error.
    install->projects().setActiveProject(u"p1"_s);
}

ApmExportFixture ApmImportFixture::twoPassages() {
    // Encoded once per process, as every call can share the bytes.
    static const QByteArray mp3 = encodedAudio(spokenWords(u"In the beginning"_s), u"a.mp3"_s);
    static const QByteArray m4a = encodedAudio(spokenWords(u"Many have set out"_s), u"a.m4a"_s);
    ApmExportFixture fixture;
    // Version 2 carries the markers and text, so a default import yields a marker at 400 ms for
    // 1:2, while version 1 comes in only when all versions are asked for. The backslash in the
    // audio path of m1 has to lead to the entry media/one.mp3. That entry and song.mp3 hold the
    // same bytes, so their takes can't be told apart by checksum alone.
    fixture.project(u"9"_s, u"Luke"_s, u"Hausa"_s)
        .row(u"sections"_s, apmRow(u"s1"_s, {{"sequencenum", 1}}))
        .row(u"passages"_s, apmRow(u"10"_s, {{"section-id", "s1"},
                                             {"sequencenum", 1},
                                             {"book", "LUK"},
                                             {"start-chapter", 1},
                                             {"start-verse", 1},
                                             {"end-chapter", 1},
                                             {"end-verse", 4}}))
        .row(u"passages"_s,
             apmRow(u"11"_s, {{"section-id", "s1"}, {"sequencenum", 2}, {"title", "Song"}}))
        .row(u"passagestatechanges"_s,
             apmRow(u"c1"_s, {{"passage-id", "10"}, {"state", "approved"}}))
        .row(u"mediafiles"_s, apmRow(u"m1"_s, {{"passage-id", "10"},
                                               {"version-number", 1},
                                               {"date-created", "1999-05-01T00:00:00Z"}}))
        .row(u"mediafiles"_s,
             apmRow(u"m2"_s, {{"passage-id", "10"},
                              {"version-number", 2},
                              {"segments", verseLayer({{"1:1", 0.0}, {"1:2", 0.4}})},
                              {"transcription", "\\v 1 In the beginning \\v 2 Many"},
                              {"date-created", "2024-05-01T10:00:00Z"}}))
        .row(u"mediafiles"_s, apmRow(u"m3"_s, {{"passage-id", "11"}, {"version-number", 1}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m1"_s, {{"audio-url", "media\\one.mp3"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m2"_s, {{"audio-url", "media/two.m4a"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"m3"_s, {{"audio-url", "media/song.mp3"}}))
        .file(u"media/one.mp3"_s, mp3)
        .file(u"media/two.m4a"_s, m4a)
        .file(u"media/song.mp3"_s, mp3);
    return fixture;
}

ApmExportFixture ApmImportFixture::commentedOn(const char* mediaId) {
    ApmExportFixture fixture = twoPassages();
    // The comment reaches a take only through its discussion, so `mediaId` has to be one of m1, m2
    // or m3.
    fixture.row(u"discussions"_s, apmRow(u"d1"_s, {{"mediafile-id", mediaId}}))
        .row(u"comments"_s, apmRow(u"c1"_s, {{"discussion-id", "d1"}, {"comment-text", "Good"}}));
    return fixture;
}

TranslationRecording ApmImportFixture::holderOfVersionTwo(const QString& path, const QString& id,
                                                          const QString& projectId) {
    ZipReader archive(path);
    // The archive must already be written and hold this entry, because the result of `find` is
    // dereferenced unchecked.
    const QString checksum =
        sha256Hex(archive.read(*archive.find(u"media/two.m4a"), qint64(1) << 24));
    TranslationRecording take = makeTake(id, u"elsewhere"_s, projectId);
    take.authorFingerprint = fingerprint;
    // Built from the same parts as an import's id, passage 10 and media m2 included, so that the
    // import recognises this take as its own.
    take.sourceRecordingId =
        toolImportSourceId(checksum, fingerprint, u"ptfimport"_s, apmTakeKey(u"10"_s, u"m2"_s));
    take.sourceFileChecksum = checksum;
    return take;
}

QString ApmImportFixture::writeExport(const ApmExportFixture& fixture) {
    // The counter rises first, giving export1.ptf, then export2.ptf, so a second export in one
    // test leaves the first in place.
    const QString path = install.outsidePath(u"export%1.ptf"_s.arg(++_exports));
    fixture.write(path);
    return path;
}

ApmImportResult ApmImportFixture::import(const QString& path, ApmImportOptions options) {
    ApmImportService service(install.state(), install.preferences(), install.folders(),
                             Ffmpeg::locate());
    // Waits for the result here, while the local service still exists.
    return await(service.importPtf(path, std::move(options)));
}

QString ApmImportFixture::passageAt(int place) {
    CustomPassageService passages(install.preferences());
    // Loads anew on each call, so passages stored by an import just before are seen. `place`
    // counts from 0 and must lie within the list.
    passages.load(u"p1"_s);
    return passages.passages()[place].id;
}

QString ApmImportFixture::firstTakeOf(int place) {
    // The passage must have at least one take, as `front` on an empty list is undefined.
    return install->takes().recordingsFor(passageAt(place)).front().id;
}

} // namespace orvel::test
