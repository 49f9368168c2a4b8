/*
 * Writes small sample exports of three recording tools into a folder, with spoken audio made on
 * the spot. Words become samples through `spokenWords`, then either encoded audio (`spoken`) or a
 * WAV with cues (`cuedWav`), and the writers pack them together with the tool's metadata. The
 * records refer to each other by id, file name or verse number, so a change to one value has to be
 * carried through to the others.
 */
#include "support/tool_exports/sample_exports.h"

#include "support/tool_exports/riff_wave.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QFile>

namespace orvel::test {
namespace {

// In each call the name has the same extension as the archive entry that receives the audio;
// change the two together.
QByteArray spoken(const QString& text, const QString& name) {
    return encodedAudio(spokenWords(text), name);
}

QByteArray cuedWav(const QString& text, QList<WavCue> cues, std::optional<QString> artist = {}) {
    // At 48000 frames a second a cue at 48000 stands at 1 s. Without an artist no "INFO" list is
    // written.
    return RiffWave{.sampleRate = 48000,
                    .data = pcm16(spokenWords(text)),
                    .cues = std::move(cues),
                    .artist = std::move(artist)}
        .bytes();
}

void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries) {
    ZipWriter writer(path);
    for (const auto& [name, bytes] : entries) {
        writer.addBytes(name, bytes);
    }
    writer.finish();
}

} // namespace

void writeSampleApmExport(const QDir& folder, const SampleApmNames& names) {
    // Two regions that meet at 1.2 s, labelled with the verses of passage 10, which the
    // transcription of its second version also marks.
    const Json verses = toJsonText(Json::array(
        {{{"name", "Verse"},
          {"regionInfo",
           {{"regions", Json::array({{{"start", 0}, {"end", 1.2}, {"label", "1:1"}},
                                     {{"start", 1.2}, {"end", 2.5}, {"label", "1:2"}}})}}}}}));
    // Links run upwards by id: passages 10 and 11 lie in section 5, that in plan 3, that in
    // project 7. Numbers come both as text and as numbers, and the book as "luk" and "LUK", to
    // cover either form. Passage 10 has versions 1 and 2 (media 20 and 21); media 30 on the same
    // passage is a comment's audio, told apart by its artifact type. Discussion 40 marks 1.5-2.25
    // of version 1 and has one spoken and one written comment. The first audio path has a
    // backslash, though its file is stored with a slash.
    ApmExportFixture()
        .project(u"7"_s, names.project, names.language)
        .row(u"plans"_s, apmRow(u"3"_s, {}, {{"project", {{"data", {{"id", 7}}}}}}))
        .row(u"sections"_s, apmRow(u"5"_s, {{"plan-id", 3}, {"sequencenum", "1"}}))
        .row(u"passages"_s, apmRow(u"10"_s, {{"section-id", 5},
                                             {"sequencenum", 1},
                                             {"book", "luk"},
                                             {"start-chapter", 1},
                                             {"start-verse", 1},
                                             {"end-chapter", 1},
                                             {"end-verse", 2}}))
        .row(u"passages"_s, apmRow(u"11"_s, {{"section-id", 5},
                                             {"sequencenum", 2},
                                             {"book", "LUK"},
                                             {"start-chapter", "1"},
                                             {"start-verse", "3"},
                                             {"end-chapter", "1"},
                                             {"end-verse", "4"}}))
        .row(u"passagestatechanges"_s, apmRow(u"1"_s, {{"passage-id", 10},
                                                       {"state", "transcribed"},
                                                       {"date-created", "2024-04-01T09:00:00Z"}}))
        .row(u"mediafiles"_s, apmRow(u"20"_s, {{"passage-id", 10},
                                               {"version-number", 1},
                                               {"artifact-type-id", nullptr},
                                               {"date-created", "2024-04-01T08:00:00Z"}}))
        .row(u"mediafiles"_s,
             apmRow(u"21"_s, {{"passage-id", 10},
                              {"version-number", 2},
                              {"segments", verses},
                              {"transcription", "\\v 1 In the beginning \\v 2 was the word"},
                              {"date-created", "2024-04-02T08:00:00Z"}}))
        .row(u"mediafiles"_s, apmRow(u"22"_s, {{"passage-id", 11}, {"version-number", 1}}))
        .row(u"mediafiles"_s,
             apmRow(u"30"_s, {{"passage-id", 10}, {"artifact-type-id", "comment"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"20"_s, {{"audio-url", "media\\v1.mp3"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"21"_s, {{"audio-url", "media/v2.m4a"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"22"_s, {{"audio-url", "media/p2.mp3"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"30"_s, {{"audio-url", "media/comment.m4a"}}))
        .row(u"users"_s, apmRow(u"1"_s, {{"name", "Amina"}}))
        .row(u"discussions"_s,
             apmRow(u"40"_s,
                    {{"mediafile-id", 20}, {"subject", "1.5-2.25"}, {"creator-user-id", 1}}))
        .row(u"comments"_s, apmRow(u"50"_s, {{"discussion-id", 40},
                                             {"mediafile-id", 30},
                                             {"date-created", "2024-04-03T08:00:00Z"}}))
        .row(u"comments"_s, apmRow(u"51"_s, {{"discussion-id", 40},
                                             {"comment-text", "Slower here"},
                                             {"date-created", "2024-04-03T09:00:00Z"}}))
        .file(u"media/v1.mp3"_s, spoken(u"In the beginning was the word"_s, u"a.mp3"_s))
        .file(u"media/v2.m4a"_s, spoken(u"In the beginning, the word"_s, u"a.m4a"_s))
        .file(u"media/p2.mp3"_s, spoken(u"And the word was with God"_s, u"a.mp3"_s))
        .file(u"media/comment.m4a"_s, spoken(u"Please say this more slowly"_s, u"a.m4a"_s))
        .write(folder.filePath(names.file));
}

void writeSampleAvttExport(const QDir& folder) {
    // The first name covers verses 1 to 4, but its timecodes go 1:1, 1:2, 1:3 and then 1:5 at 2.6
    // s: verse 4 is absent and verse 5 lies outside the range. The second recording has a project
    // prefix, another spelling of the book and a gap at verse 4; the third has no reference at
    // all. Neither of these has timecodes.
    writeZip(folder.filePath(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s),
             {{u"Luke 1.1-4-audio.mp3"_s, spoken(u"Many have set out to write"_s, u"a.mp3"_s)},
              {u"Luke 1.1-4-timecodes.txt"_s, "0.0\t1.1\tLUK 1:1\n1.1\t2.0\tLUK 1:2\n"
                                              "2.0\t2.6\tLUK 1:3\n2.6\t3.0\tLUK 1:5\n"},
              {u"My-Project-Lukas 2.1-3, 2.5-audio.mp3"_s,
               spoken(u"In those days a decree went out"_s, u"a.mp3"_s)},
              {u"Intro Song-audio.mp3"_s, spoken(u"Sing to the Lord"_s, u"a.mp3"_s)}});
}

void writeSampleBttExport(const QDir& folder) {
    // Two chunks of chapter 1: verses 3-5 with two takes and 6-7 with one. The start "6" is text
    // where the other verses are numbers. The take names must match the entries under takes/
    // below.
    const QByteArray manifest = R"({"language": {"slug": "sw", "name": "Kiswahili"},
  "book": {"slug": "mrk", "number": 41}, "mode": {"type": "chunk"},
  "manifest": [{"chapter": 1, "chunks": [
    {"startv": 3, "endv": 5, "takes": [{"name": "mrk_c01_v03-05_t1.wav"}, {"name": "mrk_c01_v03-05_t2.wav"}]},
    {"startv": "6", "endv": 7, "takes": [{"name": "mrk_c01_v06-07_t1.wav"}]}]}]})";
    // The selection names take 2 of the first chunk, whose cues for verses 3, 4 and 5 stand at 0,
    // 1 and 2 s. Take 1 has neither cues nor an artist. The take of verses 6-7 has no cues, but
    // its artist text holds markers as JSON, where 72000 puts verse 7 at 1.5 s.
    writeZip(
        folder.filePath(u"btt_mark.zip"_s),
        {{u"manifest.json"_s, manifest},
         {u"selected.json"_s, R"(["takes/mrk_c01_v03-05_t2.wav"])"},
         {u"takes/mrk_c01_v03-05_t1.wav"_s, cuedWav(u"A voice crying out"_s, {})},
         {u"takes/mrk_c01_v03-05_t2.wav"_s,
          cuedWav(u"A voice of one calling in the wilderness"_s,
                  {{1, 0, u"3"_s}, {2, 48000, u"4"_s}, {3, 96000, u"5"_s}})},
         {u"takes/mrk_c01_v06-07_t1.wav"_s, cuedWav(u"John wore clothing made of camel hair"_s, {},
                                                    uR"({"markers": {"6": 0, "7": 72000}})"_s)}});
    QFile container(folder.filePath(u"mark.tr"_s));
    if (!container.open(QIODevice::WriteOnly)) {
        throw FileError(container.fileName(), container.errorString());
    }
    // Four leading bytes and 60 zeros make a container of 64 bytes with no recording in it.
    container.write("aoh!" + QByteArray(60, '\0'));
}

} // namespace orvel::test
