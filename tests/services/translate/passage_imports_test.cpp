/*
 * Drives the import of audio, pictures and section markers through scripted file dialogs and
 * checks the notices, the stored records and the files on disk. Each test writes its input outside
 * the profile, queues it as the picker's answer, awaits the import, then reads the stores back.
 * The WAV inputs are built byte by byte, so that a chunk can claim a size it does not hold.
 * Notices and marker counts gather in lists on the fixture for as long as a test runs, so a loop
 * that judges notices case by case clears that list first.
 */
#include "filing_fixture.h"

#include "providers/images/image_store.h"
#include "providers/takes/take_store.h"
#include "services/translate/passage_imports.h"
#include "support/images/photos.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/records/builders.h"
#include "support/waiting.h"

#include <QDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace orvel {
namespace {

QByteArray littleEndian(quint32 value) {
    // The four bytes must exist before the next line, which writes straight into them. A value of
    // 16 gives 10 00 00 00 in hex.
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

/// A RIFF chunk whose header may claim another size than it holds.
QByteArray chunk(const char* id, const QByteArray& data, std::optional<quint32> claimed = {}) {
    // Without `claimed` the header tells the true size. No pad byte follows the data, so callers
    // pass data of even length to keep the next chunk where RIFF expects it.
    return id + littleEndian(claimed.value_or(data.size())) + data;
}

/// A WAV of one second of 48 kHz mono silence, with `extra` between its format and its samples.
QByteArray wave(const QByteArray& extra, std::optional<quint32> claimedSamples = {}) {
    constexpr quint32 rate = 48000;
    QByteArray format = QByteArray::fromHex("01000100") + littleEndian(rate) +
                        littleEndian(rate * 2) + QByteArray::fromHex("02001000");
    // `extra` comes before the samples, so a reader meets a bad chunk there before it reaches any
    // sound. The samples take rate * 2 = 96,000 bytes, two for each of 48,000 samples.
    const QByteArray body = "WAVE" + chunk("fmt ", format) + extra +
                            chunk("data", QByteArray(rate * 2, '\0'), claimedSamples);
    // The outer size is that of the bytes really present, even where `claimedSamples` makes the
    // data chunk lie.
    return "RIFF" + littleEndian(body.size()) + body;
}

/// A cue chunk with `count` points.
QByteArray cues(quint32 count) {
    QByteArray points = littleEndian(count);
    for (quint32 index = 0; index < count; ++index) {
        // A point takes 24 bytes, six fields of four, so 20,000 points make a chunk of 4 + 480,000
        // bytes.
        points += littleEndian(index) + littleEndian(index * 10) + "data" + littleEndian(0) +
                  littleEndian(0) + littleEndian(index * 10);
    }
    return chunk("cue ", points);
}

// The members are declared in the order they depend on each other: `images` takes `dialogs`, and
// `imports` takes both, so moving one up would hand out a reference to an object not yet built.
class PassageImporting : public test::FilingFixture {
protected:
    PassageImporting() {
        QObject::connect(&imports, &PassageImports::noticed, &imports,
                         [this](ImportNotice notice) { notices.append(notice); });
        QObject::connect(&imports, &PassageImports::markersImported, &imports,
                         [this](int count) { importedCounts.append(count); });
    }

    QString outside(const QString& name, const QByteArray& bytes) {
        return test::makeFile(install.outsidePath(name), bytes);
    }
    void importAudio(const QString& path) {
        // The outer list has an entry for each picker and the inner one the files picked in it. It
        // is set before the import starts, because the import asks for it on the way.
        dialogs.filesToPick = {{path}};
        test::await(imports.importAudio());
    }
    void importMarkers(const QString& takeId, const QByteArray& labelTrack) {
        dialogs.filesToPick = {{outside(u"labels.txt"_s, labelTrack)}};
        test::await(imports.importSectionMarkers(takeId));
    }
    QStringList recordingsFolder() {
        // Counts plain files only; a subfolder of recordings would not show up here.
        return QDir(install.supportPath(u"recordings"_s)).entryList(QDir::Files);
    }

    test::ScriptedFileDialogs dialogs;
    ImageAttachmentService images{dialogs, rig.recording().folders, install.preferences()};
    PassageImports imports{install.state(), rig.recording(), dialogs, filing, images};
    QList<ImportNotice> notices;
    QList<int> importedCounts;
};

TEST_F(PassageImporting, AudioThatCannotBeUsedIsRefusedAndLeavesNothingBehind) {
    // The first five fail by their content: `left(44)` keeps exactly the header and no sample, and
    // the cue chunk claims nearly 4 GB while holding four bytes. The last three hold a sound WAV
    // and fail by their name alone.
    const std::pair<QString, QByteArray> files[] = {
        {u"empty.wav"_s, {}},
        {u"header only.wav"_s, wave({}).left(44)},
        {u"wrong header.wav"_s, "RIFX" + wave({}).mid(4)},
        {u"text.mp3"_s, QByteArray("not audio at all\n").repeated(200)},
        {u"lying cue.wav"_s, wave(chunk("cue ", littleEndian(3), 0xFFFFFFF0))},
        {u"no extension"_s, wave({})},
        {u"bare dot."_s, wave({})},
        {u"picture.png"_s, wave({})},
    };
    for (const auto& [name, bytes] : files) {
        notices.clear();
        importAudio(outside(name, bytes));
        EXPECT_EQ(notices, QList{ImportNotice::failed}) << name.toStdString();
    }
    EXPECT_TRUE(install->takes().currentRecordings().isEmpty());
    EXPECT_TRUE(recordingsFolder().isEmpty());
    // A failed import must also give up the busy state, or the next request would be ignored.
    EXPECT_FALSE(imports.isImporting());
}

TEST_F(PassageImporting, OddButPlayableAudioBecomesATakeNamedAfterItsFile) {
    // The second file claims 48000 * 2 * 600 bytes, ten minutes, but holds one second. The third
    // has its lying chunk after the end that the RIFF header tells, so the samples are read before
    // it matters.
    const std::pair<QString, QByteArray> files[] = {
        {u"Many cues.WAV"_s, wave(cues(20'000))},
        {u"Cut short.wav"_s, wave({}, 48000 * 2 * 600)},
        {u"Lying end.wav"_s, wave({}) + chunk("cue ", littleEndian(0xFFFFFFFF), 0x7FFFFFFF)},
    };
    QStringList ids;
    // The lambda refers to the local list, which works because each import is awaited before the
    // test body ends.
    QObject::connect(&imports, &PassageImports::audioImported, &imports,
                     [&ids](const QString& id) { ids.append(id); });
    for (const auto& [name, bytes] : files) {
        importAudio(outside(name, bytes));
    }
    ASSERT_EQ(ids.size(), 3);
    QStringList labels;
    for (const QString& id : ids) {
        const auto take = install->takes().recordingById(id).value();
        labels.append(take.label.value_or(QString()));
        // The length comes from the sound that is there, not from the header: the file that claims
        // 600 s must still measure about 1 s.
        EXPECT_NEAR(take.durationMs, 1000, 60) << id.toStdString();
        EXPECT_EQ(take.filePath, install.supportPath(u"recordings/"_s + id + u".m4a"_s));
        EXPECT_TRUE(take.waveformEnvelopeKnown);
        // Cue points do not become verse markers, not even the 20,000 of the first file.
        EXPECT_TRUE(take.verseMarkers.isEmpty());
    }
    EXPECT_EQ(labels, (QStringList{u"Many cues"_s, u"Cut short"_s, u"Lying end"_s}));
    EXPECT_EQ(recordingsFolder().size(), 3);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(PassageImporting, APickedFileThatHoldsNoPictureIsToldAndTheOthersAreAdded) {
    const QByteArray png = test::encodePicture(test::twoColorPicture({8, 8}), "PNG");
    const QString notAPicture = outside(u"notes.png"_s, "GIF89a, no");
    const QString empty = outside(u"empty.jpg"_s, {});
    const struct {
        QStringList files;
        QList<ImportNotice> told;
    } cases[] = {
        {{notAPicture}, {ImportNotice::failed}},
        {{empty, outside(u"a.png"_s, png)}, {ImportNotice::failed, ImportNotice::imageAdded}},
    };
    // Pictures of earlier cases stay in the store, so the expected number is a running total.
    // Adding one per case is enough while no case holds more than one good picture.
    qsizetype added = 0;
    for (const auto& [files, told] : cases) {
        notices.clear();
        dialogs.filesToPick = {files};
        test::await(imports.importImages({}));
        EXPECT_EQ(notices, told) << files.join(u' ').toStdString();
        added += told.contains(ImportNotice::imageAdded) ? 1 : 0;
    }
    EXPECT_EQ(install->images().imageReferencesFor(test::makePericope().indexReference).size(),
              added);
}

// Passages of one reference share their pictures, but two without a reference, such as songs
// that another tool brought in, show only their own.
TEST_F(PassageImporting, APictureGoesWithItsPassageWhenThePassageHasNoReference) {
    const QByteArray png = test::encodePicture(test::twoColorPicture({8, 8}), "PNG");
    Pericope song = test::makePericope(u"custom-song"_s);
    song.indexReference.clear();
    // Copied after the reference was cleared, so the two passages differ in nothing but their id.
    Pericope closing = song;
    closing.id = u"custom-closing"_s;
    const Pericope verses = test::makePericope(u"custom-verses"_s);
    const Pericope sameVerses = test::makePericope(u"custom-same-verses"_s);
    // Only one passage of each pair gets a picture; the other shows whether it is shared.
    for (const Pericope& passage : {song, verses}) {
        install->selection().selectPericope(passage);
        dialogs.filesToPick = {{outside(passage.id + u".png"_s, png)}};
        test::await(imports.importImages({}));
    }
    const auto shown = [this](const Pericope& passage) {
        QStringList labels;
        for (const UserImageReference& image :
             install->images().imageReferencesForPassage(passage.indexReference, passage.id)) {
            labels.append(image.image.label);
        }
        return labels.join(u' ').toStdString();
    };
    EXPECT_EQ(shown(song), "custom-song");
    EXPECT_EQ(shown(closing), "");
    EXPECT_EQ(shown(verses), "custom-verses");
    EXPECT_EQ(shown(sameVerses), "custom-verses");

    // One that an earlier version filed under no reference cannot tell its passage, and stays in
    // sight on each passage without one.
    const UserImageReference earlier{
        .projectId = test::makeProject().id,
        .referenceId = {},
        .image = {u"earlier"_s, outside(u"earlier.png"_s, png), u"earlier"_s}};
    install->images().addImageReference(earlier);
    EXPECT_EQ(shown(song), "custom-song earlier");
    EXPECT_EQ(shown(closing), "earlier");
    EXPECT_EQ(shown(verses), "custom-verses");
}

TEST_F(PassageImporting, ASecondRequestDuringAnImportIsIgnored) {
    // Keeps the first import waiting at its picker, so that it is still under way when the second
    // request comes.
    dialogs.keepsPickersOpen = true;
    auto first = imports.importAudio();
    auto second = imports.importImages({});
    // This can finish while the first picker is open only because the second request is dropped;
    // if it queued behind the first, the wait would not end.
    test::await(std::move(second));
    EXPECT_EQ(dialogs.pickRequests.size(), 1);
    EXPECT_TRUE(imports.isImporting());
    // An answer without files ends the first import quietly, with no notice. It has to come before
    // the wait for `first`.
    dialogs.answerOpenPicker(std::nullopt);
    test::await(std::move(first));
    EXPECT_FALSE(imports.isImporting());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(PassageImporting, ALabelTrackReplacesTheMarkersOrSaysWhyNot) {
    struct Case {
        QByteArray labelTrack;
        // Empty where the import must leave the take's old markers alone.
        std::optional<QList<int>> verses;
        QList<ImportNotice> notices;
    };
    // Labels come out in order of time, and those without a verse reference are numbered 1, 2, 3.
    // In the fourth case the labels at 10 s and 500 s start at or after the end of the take and
    // are dropped, which leaves 16 and 17. Bytes that are not valid UTF-8 fail the whole track,
    // although its first line is good.
    const Case cases[] = {
        {"1.5\t3\t3:17\n0\t1.5\t3:16\n", QList{16, 17}, {}},
        {"0\t1\n1\t2\tintro\n2.25\t3\n", QList{1, 2, 3}, {}},
        {"\xEF\xBB\xBF"
         "0\t1.5\t3:16\r\n1.5\t3\t3:17\r\n",
         QList{16, 17},
         {}},
        // Made for a longer recording than this take of 10 s.
        {"0\t4\t3:16\n4\t10\t3:17\n10\t20\t3:18\n500\t501\t3:19\n", QList{16, 17}, {}},
        {"10\t20\t3:16\n500\t501\t3:17\n", std::nullopt, {ImportNotice::noMarkersFound}},
        {"no times here\n\n", std::nullopt, {ImportNotice::noMarkersFound}},
        {"0\t1\t3:16\n\xff\xfe\n", std::nullopt, {ImportNotice::failed}},
        {{}, std::nullopt, {ImportNotice::noMarkersFound}},
        {QByteArray("0 0\n").repeated(10'001), std::nullopt, {ImportNotice::failed}},
    };
    for (const Case& test : cases) {
        TranslationRecording take = test::makeTake();
        // Verse 18 is in no expected list, so finding it alone afterwards proves that the old
        // marker was kept.
        take.verseMarkers = test::makeMarkers(1, 18);
        install->takes().addRecording(take);
        notices.clear();
        importMarkers(take.id, test.labelTrack);

        QList<int> verses;
        // Read again from the store, since `take` is a local copy that the import does not change.
        const TranslationRecording stored = install->takes().recordingById(take.id).value();
        for (const auto& marker : stored.verseMarkers) {
            verses.append(marker.verseStart);
        }
        EXPECT_EQ(verses, test.verses.value_or(QList{18}))
            << test.labelTrack.left(40).toStdString();
        EXPECT_EQ(notices, test.notices) << test.labelTrack.left(40).toStdString();
        install->takes().removeRecording(take.id);
    }
    notices.clear();
    importMarkers(u"gone"_s, "0\t1\t3:16\n");
    EXPECT_EQ(notices, QList{ImportNotice::failed});
    // This list is not cleared between cases, so it also proves that refused tracks and the
    // unknown take report no count. The third number is the track with a byte order mark, and the
    // last counts the two labels kept out of four.
    EXPECT_EQ(importedCounts, (QList{2, 3, 2, 2}));
}

} // namespace
} // namespace orvel
