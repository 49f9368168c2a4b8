// Exports of other recording tools made by hand to mislead their readers, each brought in through
// the Share tab's import road as a user would: nothing may crash, write outside the application's
// folders, leave working files behind, or keep half an import while saying that it came in.

#include "l10n/display_text.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/share/share_import_rig.h"
#include "services/share/tool_export_samples.h"
#include "services/tool_imports/tool_export_import.h"
#include "services/tool_imports/tool_import_service.h"
#include "support/records/builders.h"
#include "support/tool_exports/riff_wave.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::apmRow;
using test::await;
using testing::IsEmpty;

/// Every file below `folder`, by its path relative to it.
QStringList filesBelow(const QString& folder) {
    QStringList found;
    // Hidden and System take in dot files and things such as broken links and pipes, so a stray
    // one left by an import is not overlooked.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        found.append(QDir(folder).relativeFilePath(files.next()));
    }
    // The iterator promises no order, and the callers compare whole lists, so the names are
    // sorted.
    found.sort();
    return found;
}

// A file that cannot be opened gives the same empty bytes as an empty file. Where an entry is then
// looked up in them, the offset is -1 and the test's own check stops it.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating matters because several tests write one path again and again: a shorter file must not
// keep the tail of a longer one.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// The offset of the central directory record of the entry named `name`.
qsizetype centralRecordOf(const QByteArray& zip, const QByteArray& name) {
    // In a central directory record the length of the name stands at byte 28 and the name itself
    // at byte 46. The signature may also turn up by chance in the data of an entry, so a match
    // counts only when the wanted name stands there too.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0;
         at = zip.indexOf("PK\x01\x02", at + 4)) {
        const auto length = qFromLittleEndian<quint16>(zip.constData() + at + 28);
        if (zip.mid(at + 46, length) == name) {
            return at;
        }
    }
    return -1;
}

/// The offset of the local header of the entry named `name`.
qsizetype localHeaderOf(const QByteArray& zip, const QByteArray& name) {
    const qsizetype central = centralRecordOf(zip, name);
    // Byte 42 of the central record holds the offset of the local header. An unknown name gives -1
    // here as well.
    return central < 0 ? -1 : qsizetype(qFromLittleEndian<quint32>(zip.constData() + central + 42));
}

/// Marks the entry named `name` as stored behind a password, which no export asks for.
void lockEntry(QByteArray& zip, const QByteArray& name) {
    const qsizetype central = centralRecordOf(zip, name);
    const qsizetype local = localHeaderOf(zip, name);
    ASSERT_GE(central, 0);
    // Bit 0 of the flags says that an entry is encrypted. The flags stand at byte 8 of the central
    // record and byte 6 of the local header, and both are set so that the two agree. The data
    // itself stays as it was.
    zip[central + 8] = char(zip[central + 8] | 1);
    zip[local + 6] = char(zip[local + 6] | 1);
}

// Builds a WAV file whose outer size is true even when the chunks inside lie about theirs. The
// size counts everything after itself: the 4 bytes of "WAVE" and a 24-byte format chunk give 28.
QByteArray wavWith(const QList<QByteArray>& chunks) {
    QByteArray body = "WAVE";
    for (const QByteArray& chunk : chunks) {
        body += chunk;
    }
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), size.data());
    return "RIFF" + size + body;
}

// RIFF numbers are little-endian whatever the machine is: 48000, or 0xBB80, becomes the bytes 80
// BB 00 00.
QByteArray u32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

/// A chunk header whose size says `declared`, followed by `data`, whatever its length.
QByteArray lyingChunk(const QByteArray& id, quint32 declared, const QByteArray& data) {
    return id + u32(declared) + data;
}

// Describes plain 16-bit PCM with one channel, so a frame is 2 bytes and a rate of 48000 gives
// 96000 bytes a second.
QByteArray fmtChunk(int sampleRate) {
    QByteArray data(16, '\0');
    qToLittleEndian<quint16>(1, data.data());
    qToLittleEndian<quint16>(1, data.data() + 2);
    qToLittleEndian<quint32>(quint32(sampleRate), data.data() + 4);
    qToLittleEndian<quint32>(quint32(sampleRate * 2), data.data() + 8);
    qToLittleEndian<quint16>(2, data.data() + 12);
    qToLittleEndian<quint16>(16, data.data() + 14);
    return test::riffChunk("fmt ", data);
}

// The speech is made once and kept for the run, so tests that call this get the same samples. It
// is raw PCM without a header, and the callers put it beside a 48000 Hz format chunk.
QByteArray speech48k() {
    static const QByteArray samples = test::pcm16(test::spokenWords(u"A voice in the desert"_s));
    return samples;
}

// Wraps the chunks in an otherwise sound manifest for chapter 1 of Mark, so whatever is wrong with
// it comes from the chunks that a test passes in.
QByteArray bttManifest(const Json& chunks) {
    const Json manifest{{"language", {{"slug", "sw"}, {"name", "Kiswahili"}}},
                        {"book", {{"slug", "mrk"}, {"number", 41}}},
                        {"manifest", Json::array({{{"chapter", 1}, {"chunks", chunks}}})}};
    return QByteArray::fromStdString(manifest.dump());
}

/// The attributes of a passage of `book` from verse 1 of `firstChapter` to `lastVerse` of
/// `lastChapter`.
Json passageAttributes(const char* book, int firstChapter, int lastChapter, int lastVerse) {
    // For example, "LUK", 1, 1, 2 stands for Luke 1:1-2, which an imported take then carries as
    // 42001001-42001002.
    return {{"book", book},
            {"start-chapter", firstChapter},
            {"start-verse", 1},
            {"end-chapter", lastChapter},
            {"end-verse", lastVerse}};
}

// Each test gets a fresh fixture, so projects, takes and files do not pass from one test to the
// next. The rig is a base class and is therefore built before the members here, which lets
// `samples` ask the install for its path.
class HostileToolExports : public testing::Test, protected test::ShareImportRig {
protected:
    void SetUp() override { test::prepareToolImports(*this, samples); }

    // The archive is written outside the application's folders. As an argument of importAndCheck
    // it is finished before that method lists those files, so it does not count as something the
    // import wrote.
    [[nodiscard]] QString zip(const QString& name,
                              const QList<std::pair<QString, QByteArray>>& entries,
                              ZipCompression compression = ZipCompression::deflate) {
        const QString path = install.outsidePath(name);
        ZipWriter writer(path, compression);
        for (const auto& [entry, bytes] : entries) {
            writer.addBytes(entry, bytes);
        }
        writer.finish();
        return path;
    }

    // Null when there is no such project, which importAndCheck uses to tell whether the project
    // made for an import was taken away again.
    [[nodiscard]] const Project* projectNamed(const QString& name) {
        return test::projectNamed(*this, name);
    }

    // The list is empty both when the project is missing and when it holds no takes, so
    // importAndCheck compares the project's existence separately.
    [[nodiscard]] TakeList takesOf(const QString& name) {
        const Project* project = projectNamed(name);
        return project ? install->takes().takesInProject(project->id) : TakeList();
    }

    /// Imports the file into a new project named `name`, and checks what every import must
    /// leave, whatever it brought.
    void importAndCheck(const QString& path, const QString& name = u"Hostile"_s) {
        // The target is always a new project, and every version of a take is asked for. A test
        // that has already brought takes into one name needs another for its next import, because
        // the checks below tie the project and the success messages to the same import.
        view.targetChoice = ImportTargetChoice{.newProjectName = name, .importAllTakes = true};
        view.errors.clear();
        view.successes.clear();
        // Another project is opened first, and the last check finds it still without takes:
        // nothing may land in the project that merely happened to be open.
        install->projects().setActiveProject(u"earlier"_s);
        const QStringList outside = filesBelow(install.outsidePath(u""_s));
        await(imports.importFromPath(path));
        // Files are counted only after the install has settled, so that work still under way is
        // not mistaken for something left behind.
        install.settle();
        EXPECT_FALSE(imports.isImporting());
        EXPECT_EQ(filesBelow(install.outsidePath(u""_s)), outside) << "wrote outside";
        EXPECT_THAT(filesBelow(install.folders().orvelTempDirectory()), IsEmpty());
        // Every converted file belongs to a take, and every take has one.
        const QDir recordings(install.supportPath(u"recordings"_s));
        // Deleted and source takes are asked for too, so that a file counts as stray only when
        // none of these takes names it.
        QStringList referenced;
        for (const TranslationRecording& take : install->takes().recordingsForProjectId(
                 QString(), {.includeDeleted = true, .includeSource = true})) {
            referenced.append(recordings.relativeFilePath(take.filePath));
            EXPECT_GT(QFileInfo(take.filePath).size(), 0) << take.filePath.toStdString();
        }
        referenced.sort();
        // One comparison catches three faults: a file without a take, a take without its file, and
        // two takes that share a file, since that name would then stand twice in one list.
        EXPECT_EQ(filesBelow(recordings.path()), referenced);
        // The project made for the import stays only with takes, and only when they are told.
        EXPECT_EQ(projectNamed(name) != nullptr, !takesOf(name).isEmpty());
        // A success is told exactly when takes came in, so an import that failed halfway cannot
        // claim to have worked.
        EXPECT_EQ(view.successes.isEmpty(), takesOf(name).isEmpty())
            << view.successes.join(u'\n').toStdString();
        EXPECT_TRUE(takesOf(u"earlier"_s).isEmpty());
    }

    QDir samples{install.outsidePath(u"samples"_s)};
};

TEST_F(HostileToolExports, CutShortArchivesAreRefusedWhole) {
    for (const QString& name : {u"apm_two_passages.ptf"_s, u"btt_mark.zip"_s,
                                u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s}) {
        // A zip's end record is the last thing in it, so even the cut that keeps 97 percent loses
        // it: of 10000 bytes, 9700 stay.
        const QByteArray whole = readAll(samples.filePath(name));
        for (const double kept : {0.1, 0.5, 0.97}) {
            SCOPED_TRACE(name.toStdString() + " cut at " + std::to_string(kept));
            const QString path = install.outsidePath(u"cut_"_s + name);
            writeAll(path, whole.first(qsizetype(double(whole.size()) * kept)));
            importAndCheck(path);
            EXPECT_EQ(view.errors, QStringList{localization.l10n().avttImportFailed()});
        }
    }
}

TEST_F(HostileToolExports, AReadableArchiveThatNoReaderKnowsIsCalledUnrecognised) {
    importAndCheck(zip(u"holiday.zip"_s, {{u"photos/beach.txt"_s, "sand"}}));
    // The file opens well as a zip, so the user is told that it was not recognised, and not that
    // reading it failed as with the cut archives above.
    EXPECT_EQ(view.errors,
              QStringList{withFileEndingsIsolated(localization.l10n().importUnrecognizedFile())});
}

TEST_F(HostileToolExports, DamagedOrLyingAudioEntriesFailTheImportAndLeaveNothing) {
    enum class Damage { flippedBytes, declaredShorter, declaredLonger, locked };
    for (const Damage damage :
         {Damage::flippedBytes, Damage::declaredShorter, Damage::declaredLonger, Damage::locked}) {
        SCOPED_TRACE(int(damage));
        // The sample is read again for every kind of damage, so each import meets one kind and not
        // those before it as well.
        QByteArray bytes = readAll(samples.filePath(u"apm_two_passages.ptf"_s));
        const QByteArray name = "media/p2.mp3";
        const qsizetype central = centralRecordOf(bytes, name);
        const qsizetype local = localHeaderOf(bytes, name);
        ASSERT_GE(central, 0);
        // Bytes 20 and 24 of the central record hold the compressed and the uncompressed size of
        // the entry.
        const auto size = qFromLittleEndian<quint32>(bytes.constData() + central + 24);
        const auto compressed = qFromLittleEndian<quint32>(bytes.constData() + central + 20);
        // The data follows the 30 fixed bytes of the local header, the name and the extra field,
        // whose lengths stand at bytes 26 and 28. With the 12 letters of this name and no extra
        // field it would start 42 bytes in.
        const qsizetype data = local + 30 +
                               qFromLittleEndian<quint16>(bytes.constData() + local + 26) +
                               qFromLittleEndian<quint16>(bytes.constData() + local + 28);
        switch (damage) {
        case Damage::flippedBytes:
            // Inverting 64 bytes a third of the way in changes no size and no header, so the
            // damage shows only when the data itself is read.
            for (quint32 at = compressed / 3; at < compressed / 3 + 64; ++at) {
                bytes[data + at] = char(~bytes[data + at]);
            }
            break;
        case Damage::declaredShorter:
            // Both headers get the same false size, so comparing them reveals nothing. The
            // compressed size stays true, and unpacking yields about twice what is declared.
            qToLittleEndian<quint32>(size / 2, bytes.data() + central + 24);
            qToLittleEndian<quint32>(size / 2, bytes.data() + local + 22);
            break;
        case Damage::declaredLonger:
            // 0xF0000000 is just over four billion bytes. A reader that set aside the declared
            // size before unpacking would ask for all of it.
            qToLittleEndian<quint32>(0xF0000000U, bytes.data() + central + 24);
            qToLittleEndian<quint32>(0xF0000000U, bytes.data() + local + 22);
            break;
        case Damage::locked:
            lockEntry(bytes, name);
            break;
        }
        const QString path = install.outsidePath(u"damaged.ptf"_s);
        writeAll(path, bytes);
        importAndCheck(path);
        EXPECT_THAT(view.successes, IsEmpty());
        // The export was recognised, and is said to be unreadable rather than unknown.
        EXPECT_EQ(view.errors, QStringList{localization.l10n().avttImportFailed()});
    }
    // The other two kinds of export get a locked entry as well, each with an audio file of its
    // own, and have to give the same message.
    for (const auto& [file, entry] :
         {std::pair(u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s, "Intro Song-audio.mp3"),
          std::pair(u"btt_mark.zip"_s, "takes/mrk_c01_v06-07_t1.wav")}) {
        SCOPED_TRACE(file.toStdString());
        QByteArray bytes = readAll(samples.filePath(file));
        lockEntry(bytes, entry);
        const QString path = install.outsidePath(u"locked_"_s + file);
        writeAll(path, bytes);
        importAndCheck(path);
        EXPECT_EQ(view.errors, QStringList{localization.l10n().avttImportFailed()});
    }
}

TEST_F(HostileToolExports, AnOlderVersionThatIsDamagedFailsTheImportBeforeAnyTakeIsStored) {
    // The scan reads only the newest versions; the import of every version meets the damage.
    QByteArray bytes = readAll(samples.filePath(u"apm_two_passages.ptf"_s));
    const qsizetype local = localHeaderOf(bytes, "media/v1.mp3");
    ASSERT_GE(local, 0);
    const qsizetype data = local + 30 + qFromLittleEndian<quint16>(bytes.constData() + local + 26) +
                           qFromLittleEndian<quint16>(bytes.constData() + local + 28);
    // Inverts 64 bytes of the older version's data and leaves the newest version whole, so the
    // export still looks sound when it is first scanned.
    for (qsizetype at = data + 100; at < data + 164; ++at) {
        bytes[at] = char(~bytes[at]);
    }
    const QString path = install.outsidePath(u"old_damage.ptf"_s);
    writeAll(path, bytes);
    importAndCheck(path);
    EXPECT_EQ(view.errors.size(), 1);

    // The second round goes into a project that already exists. It cannot be taken away after a
    // failure as a new one can, so its takes and its passages are checked directly.
    Project other = test::makeProject(u"other"_s);
    other.name = u"Other"_s;
    install->projects().createProject(other);
    view.targetChoice = ImportTargetChoice{.existingProjectId = other.id, .importAllTakes = true};
    view.errors.clear();
    await(imports.importFromPath(path));
    EXPECT_EQ(view.errors.size(), 1);
    EXPECT_THAT(view.successes, IsEmpty());
    EXPECT_TRUE(install->takes().takesInProject(other.id).isEmpty());
    // A new service loads the passages from the stored preferences, so this sees what the failed
    // import wrote there and not what another object holds in memory.
    CustomPassageService passages(install.preferences());
    passages.load(other.id);
    EXPECT_THAT(passages.passages(), IsEmpty());
}

TEST_F(HostileToolExports, EntryNamesThatClimbOrLinkStayInsideTheImport) {
    const QByteArray mp3 =
        test::encodedAudio(test::spokenWords(u"Comfort my people"_s), u"a.mp3"_s);
    const QString avtt =
        zip(u"AVTT-Names.zip"_s, {{u"../../Luke 1.1-4-audio.mp3"_s, mp3},
                                  {u"/tmp/Luke 1.5-6-audio.mp3"_s, mp3 + "x"},
                                  {u"..\\..\\Luke 1.7-8-audio.mp3"_s, mp3 + "xx"},
                                  {u"C:\\Luke 1.9-10-audio.mp3\\..\\..\\x"_s, mp3}});
    importAndCheck(avtt);
    // Three entries end in a Luke reference and .mp3 once the folders before them are set aside.
    // The last part of the fourth is just "x", so it is no audio file.
    EXPECT_EQ(takesOf(u"Hostile"_s).size(), 3);

    // An entry stored as a link is read as the text of its target, never followed.
    const QString apm = install.outsidePath(u"linked.ptf"_s);
    {
        test::ApmExportFixture()
            .project(u"7"_s, u"Linked"_s, u"Hausa"_s)
            .row(u"passages"_s, apmRow(u"10"_s, passageAttributes("LUK", 1, 1, 2)))
            .row(u"mediafiles"_s, apmRow(u"20"_s, {{"passage-id", 10}, {"version-number", 1}}))
            .row(u"attachedmediafiles"_s, apmRow(u"20"_s, {{"audio-url", "media/a.mp3"}}))
            .file(u"media/a.mp3"_s, install.supportPath(u"recordings"_s).toUtf8())
            .write(apm);
        // The fixture writes ordinary files, so the entry is turned into a link by hand. Its
        // content is already the path of the recordings folder, which is how a zip stores the
        // target of a link.
        QByteArray bytes = readAll(apm);
        const qsizetype central = centralRecordOf(bytes, "media/a.mp3");
        ASSERT_GE(central, 0);
        // Byte 5 of the central record names the system that made the entry, and 3 is Unix. The
        // upper half of the attributes at byte 38 is then a Unix mode, and 0120777 is that of a
        // symbolic link.
        bytes[central + 5] = char(3);
        qToLittleEndian<quint32>(0120777U << 16, bytes.data() + central + 38);
        writeAll(apm, bytes);
    }
    // The first import has left takes in the project named Hostile, so this one needs a name of
    // its own for the checks to hold.
    importAndCheck(apm, u"Linked"_s);
    EXPECT_THAT(view.successes, IsEmpty());
}

TEST_F(HostileToolExports, EmptyAndForeignAudioBecomeErrorsBesideWhatCameIn) {
    const QByteArray mp3 = test::encodedAudio(test::spokenWords(u"Make straight"_s), u"a.mp3"_s);
    // Beside one sound file stand an empty one, a playlist under an .mp3 name that points to a
    // local file, and a WAV with a format but no samples. A decoder that went by content could
    // follow the playlist.
    const QString path =
        zip(u"AVTT-Empty.zip"_s, {{u"Luke 1.1-4-audio.mp3"_s, mp3},
                                  {u"Luke 1.5-6-audio.mp3"_s, QByteArray()},
                                  {u"Luke 1.7-8-audio.mp3"_s, "#EXTM3U\nfile:///etc/passwd\n"},
                                  {u"Luke 1.9-10-audio.wav"_s, wavWith({fmtChunk(48000)})}});
    importAndCheck(path);
    // One sound take is kept although three others fail, and the three failures are told in a
    // single message.
    EXPECT_EQ(takesOf(u"Hostile"_s).size(), 1);
    EXPECT_EQ(view.successes.size(), 1);
    EXPECT_EQ(view.errors.size(), 1);
}

TEST_F(HostileToolExports, TimecodesAndVerseLayersWithOutsizedNumbersMarkOnlyRealVerses) {
    const QByteArray mp3 = test::encodedAudio(test::spokenWords(u"Prepare the way"_s), u"a.mp3"_s);
    // A start of 1e300 seconds fits no whole number of milliseconds, -5 lies before the recording
    // begins, and the largest 32-bit number as both chapter and verse overflows when the two are
    // combined.
    const QByteArray timecodes = "1e300\t2e300\tLUK 1:2\n"
                                 "-5\t1\tLUK 1:3\n"
                                 "0.5\t0.9\tLUK 2147483647:2147483647\n"
                                 "0.2\t0.4\tLUK 1:1\0\xFF\xFE\n"
                                 "nan\tinf\tLUK 1:4\n";
    const QByteArray utf16 =
        "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(u"0.1\t0.2\tLUK 1:5\n"), 28);
    importAndCheck(zip(u"AVTT-Numbers.zip"_s, {{u"Luke 1.1-4-audio.mp3"_s, mp3},
                                               {u"Luke 1.1-4-timecodes.txt"_s, timecodes},
                                               {u"Luke 1.5-6-audio.mp3"_s, mp3 + "x"},
                                               {u"Luke 1.5-6-timecodes.txt"_s, utf16}}));
    for (const TranslationRecording& take : takesOf(u"Hostile"_s)) {
        for (const TranslationVerseMarker& marker : take.verseMarkers) {
            // How many markers come in is left open. Those that do must lie within their take, and
            // since each passage keeps to one chapter, their numbers are plain verses below 1000.
            EXPECT_GE(marker.positionMs, 0);
            EXPECT_LE(marker.positionMs, take.durationMs);
            EXPECT_TRUE(marker.verseStart >= 1 && marker.verseStart <= 999) << marker.verseStart;
        }
    }

    // With verses numbered as chapter times 1000 plus verse, the first label gives 2147482000 +
    // 2000000000 = 4147482000, past the 32-bit limit of 2147483647, though its chapter part alone
    // still fits. The second region starts far beyond the audio.
    const Json layers = toJsonText(Json::array(
        {{{"name", "Verse"},
          {"regionInfo",
           {{"regions",
             Json::array({{{"start", 0.1}, {"end", 0.2}, {"label", "2147482:2000000000"}},
                          {{"start", 1e300}, {"end", 2e300}, {"label", "1:2"}},
                          {{"start", 0.3}, {"end", 0.4}, {"label", "2:1"}}})}}}}}));
    const QString path = install.outsidePath(u"layers.ptf"_s);
    test::ApmExportFixture()
        .project(u"7"_s, u"Layers"_s, u"Hausa"_s)
        .row(u"passages"_s, apmRow(u"10"_s, passageAttributes("LUK", 1, 2, 2)))
        .row(u"mediafiles"_s,
             apmRow(u"20"_s, {{"passage-id", 10}, {"version-number", 1}, {"segments", layers}}))
        .row(u"attachedmediafiles"_s, apmRow(u"20"_s, {{"audio-url", "media/a.mp3"}}))
        .file(u"media/a.mp3"_s, mp3)
        .write(path);
    importAndCheck(path, u"Layers"_s);
    const TakeList layered = takesOf(u"Layers"_s);
    ASSERT_EQ(layered.size(), 1);
    // Only the third region is left. Its start of 0.3 seconds becomes 300 ms, and since the
    // passage runs over two chapters, 2:1 is written as 2001.
    EXPECT_EQ(layered.first().verseMarkers,
              (QList<TranslationVerseMarker>{{.verseStart = 2001, .positionMs = 300}}));
}

TEST_F(HostileToolExports, WavChunksThatLieAboutTheirSizesGiveWhatTheyHold) {
    const QByteArray speech = speech48k();
    // A cue point of 24 bytes: its id 1, four fields left at zero, and the frame it marks. Frame
    // 48000 at 48000 Hz lies 1000 ms in.
    const QByteArray cuePoint = u32(1) + QByteArray(16, '\0') + u32(48000);
    const QList<std::pair<QString, QByteArray>> takes{
        // Its cue chunk counts four billion points in a few bytes, and its last list runs on.
        {u"mrk_c01_v01-03_t1.wav"_s,
         wavWith(
             {fmtChunk(48000), test::riffChunk("data", speech),
              test::riffChunk("cue ", u32(0xFFFFFFFFU) + cuePoint),
              test::riffChunk("LIST", "adtl" + test::riffChunk("labl", u32(1) + "2")),
              lyingChunk("LIST", 0xFFFFFFF0U, "adtl" + test::riffChunk("labl", u32(1) + "3"))})},
        // Its data runs past the end of the file, so nothing after it is read.
        {u"mrk_c01_v04-06_t1.wav"_s,
         wavWith({fmtChunk(48000), lyingChunk("data", 0x7FFFFFF0U, speech),
                  test::riffChunk("cue ", u32(1) + cuePoint),
                  test::riffChunk("LIST", "adtl" + test::riffChunk("labl", u32(1) + "5"))})},
        // Its format is nonsense.
        {u"mrk_c01_v07-09_t1.wav"_s, wavWith({lyingChunk("fmt ", 16, QByteArray(16, '\xFF')),
                                              test::riffChunk("data", speech)})},
    };
    Json chunks = Json::array();
    // The manifest has to be the first entry but needs the chunks built in the loop below, so its
    // place is held with empty bytes and filled in afterwards.
    QList<std::pair<QString, QByteArray>> entries{{u"manifest.json"_s, QByteArray()}};
    for (int index = 0; index < takes.size(); ++index) {
        // Each take gets three verses of its own: index 0 gives 1 to 3, index 1 gives 4 to 6 and
        // index 2 gives 7 to 9, as in the file names.
        chunks.push_back({{"startv", 1 + 3 * index},
                          {"endv", 3 + 3 * index},
                          {"takes", Json::array({{{"name", takes[index].first.toStdString()}}})}});
        entries.append({u"takes/"_s + takes[index].first, takes[index].second});
    }
    entries.first().second = bttManifest(chunks);
    importAndCheck(zip(u"lying_wavs.zip"_s, entries));
    const TakeList imported = takesOf(u"Hostile"_s);
    // The take with a senseless format is the one that fails and gives the one error. The other
    // two keep the audio they really hold.
    ASSERT_EQ(imported.size(), 2);
    EXPECT_EQ(view.errors.size(), 1);
    // The cue with id 1 is labelled "2", which makes verse 2 at 1000 ms. The label "3" for the
    // same cue, in the list that runs on, does not replace it.
    EXPECT_EQ(imported[0].verseMarkers,
              (QList<TranslationVerseMarker>{{.verseStart = 2, .positionMs = 1000}}));
    EXPECT_TRUE(imported[1].verseMarkers.isEmpty());
}

TEST_F(HostileToolExports, BttManifestsThatClimbOrOverflowStayInsideTheImport) {
    const QByteArray wav = wavWith({fmtChunk(48000), test::riffChunk("data", speech48k())});
    // The verses are out of range, the wrong way round, written as text or missing, and the names
    // climb, are null or are no objects at all. No number of takes is expected; the checks of
    // importAndCheck have to hold whatever comes in.
    const Json chunks =
        Json::array({{{"startv", 2147483647},
                      {"endv", -2147483647},
                      {"takes", Json::array({{{"name", "../../../x_c01_v01_t1.wav"}}})}},
                     {{"startv", 1e300},
                      {"takes", Json::array({{{"name", "/etc/passwd"}}, {{"name", nullptr}}, 5})}},
                     {{"startv", "-3"},
                      {"endv", "4"},
                      {"takes", Json::array({{{"name", "b_c01_v01_t1.wav"}}})}}});
    // One entry has the very name that the manifest gives it, while the other two share just the
    // last part of theirs, so looking up by full path and by file name are both tried.
    importAndCheck(zip(u"climbing.zip"_s, {{u"manifest.json"_s, bttManifest(chunks)},
                                           {u"../../../x_c01_v01_t1.wav"_s, wav},
                                           {u"a/b_c01_v01_t1.wav"_s, wav + "x"},
                                           {u"passwd"_s, wav}}));
}

TEST_F(HostileToolExports, ATakeListedTwiceComesInOnce) {
    const QByteArray wav = wavWith({fmtChunk(48000), test::riffChunk("data", speech48k())});
    const Json twice =
        Json::array({{{"name", "mrk_c01_v01-02_t1.wav"}}, {{"name", "mrk_c01_v01-02_t1.wav"}}});
    // The same name is listed six times, twice in each of three chunks, and one of those chunks
    // claims other verses. Two entries in different folders answer to it as well.
    const Json chunks = Json::array({{{"startv", 1}, {"endv", 2}, {"takes", twice}},
                                     {{"startv", 1}, {"endv", 2}, {"takes", twice}},
                                     {{"startv", 3}, {"endv", 4}, {"takes", twice}}});
    importAndCheck(zip(u"twice.zip"_s, {{u"manifest.json"_s, bttManifest(chunks)},
                                        {u"a/mrk_c01_v01-02_t1.wav"_s, wav},
                                        {u"b/mrk_c01_v01-02_t1.wav"_s, wav + "x"}}));
    EXPECT_EQ(takesOf(u"Hostile"_s).size(), 1);
    // Repeating a take is no failure: the repeats are passed over without a message.
    EXPECT_THAT(view.errors, IsEmpty());
}

TEST_F(HostileToolExports, AnEntryNamedOverAndOverIsNotStagedPastWhatAnExportHolds) {
    // A few compressed kilobytes of silence that the listing names over and over: staged each
    // time, they would write gigabytes before the first conversion.
    constexpr int namings = 70;
    // 64 << 20 is 64 MiB of zero samples, which deflate shrinks to very little. Written out for
    // each of the 70 namings, it would come to 4480 MiB.
    const QByteArray silence =
        wavWith({fmtChunk(48000), test::riffChunk("data", QByteArray(64 << 20, '\0'))});
    Json chunks = Json::array();
    for (int verse = 1; verse <= namings; ++verse) {
        chunks.push_back(
            {{"startv", verse}, {"takes", Json::array({{{"name", "mrk_c01_v01_t1.wav"}}})}});
    }
    const QString btt = zip(u"named_over.zip"_s, {{u"manifest.json"_s, bttManifest(chunks)},
                                                  {u"mrk_c01_v01_t1.wav"_s, silence}});
    // The same trick in the tables of the other format: 70 passages have a media row each, and all
    // the rows point to the one audio file.
    test::ApmExportFixture fixture;
    fixture.project(u"7"_s, u"Over"_s, u"Hausa"_s).file(u"media/a.wav"_s, silence);
    for (int passage = 1; passage <= namings; ++passage) {
        const QString id = QString::number(passage);
        fixture.row(u"passages"_s, apmRow(id, passageAttributes("LUK", 1, 1, passage)))
            .row(u"mediafiles"_s, apmRow(u"m"_s + id, {{"passage-id", passage}}))
            .row(u"attachedmediafiles"_s, apmRow(u"m"_s + id, {{"audio-url", "media/a.wav"}}));
    }
    const QString apm = install.outsidePath(u"named_over.ptf"_s);
    fixture.write(apm);
    for (const auto& [path, kind] :
         {std::pair(btt, ToolExportKind::btt), std::pair(apm, ToolExportKind::apm)}) {
        SCOPED_TRACE(path.toStdString());
        importAndCheck(path);
        EXPECT_THAT(view.successes, IsEmpty());
        // The refusal is for the export as a whole, so there is one message and not one for each
        // naming.
        EXPECT_EQ(view.errors.size(), 1);
        // The first run's import, which asks no scan first, is refused as well.
        EXPECT_THROW(
            std::ignore = await(importToolExport(
                {install.state(), install.preferences(), install.folders()}, kind, path, {})),
            ArchiveBoundsError);
        // The direct import threw instead of returning, and its working files have to be gone
        // after that too. importAndCheck looked before it ran.
        EXPECT_THAT(filesBelow(install.folders().orvelTempDirectory()), IsEmpty());
    }
}

TEST_F(HostileToolExports, TablesInOtherEncodingsOrWithDuplicateIdsImportAsTheyRead) {
    const QByteArray mp3 = test::encodedAudio(test::spokenWords(u"Behold your God"_s), u"a.mp3"_s);
    const QString path = install.outsidePath(u"duplicates.ptf"_s);
    test::ApmExportFixture()
        .project(u"7"_s, u"Twice"_s, u"Hausa"_s)
        .row(u"passages"_s, apmRow(u"10"_s, passageAttributes("LUK", 1, 1, 2)))
        .row(u"passages"_s, apmRow(u"10"_s, passageAttributes("MRK", 9, 9, 2)))
        .row(u"mediafiles"_s, apmRow(u"20"_s, {{"passage-id", 10}, {"version-number", 1}}))
        .row(u"mediafiles"_s, apmRow(u"20"_s, {{"passage-id", 10}, {"version-number", 2}}))
        .row(u"attachedmediafiles"_s, apmRow(u"20"_s, {{"audio-url", "media/a.mp3"}}))
        .row(u"attachedmediafiles"_s, apmRow(u"20"_s, {{"audio-url", "media/b.mp3"}}))
        .file(u"media/a.mp3"_s, mp3)
        .file(u"media/b.mp3"_s, mp3 + "b")
        .write(path);
    importAndCheck(path);
    // Passages, media rows and attachments each have two rows with one id, yet one take comes out.
    // It refers to Luke 1:1-2, so the first passage row holds and the later one from Mark is
    // passed over.
    ASSERT_EQ(takesOf(u"Hostile"_s).size(), 1);
    EXPECT_EQ(takesOf(u"Hostile"_s).first().indexReference, u"42001001-42001002"_s);

    // A table in UTF-16 is no table: the export is refused rather than read without it.
    const QString utf16 =
        zip(u"utf16.ptf"_s,
            {{u"data/passages.json"_s,
              "\xFF\xFE" +
                  QByteArray(reinterpret_cast<const char*>(u"{\"data\":[{\"id\":\"1\"}]}"), 44)},
             {u"media/a.mp3"_s, mp3}});
    // The project is named anew because Hostile still holds the take from the import above, while
    // this import has to end without a project.
    importAndCheck(utf16, u"Encoded"_s);
    EXPECT_EQ(view.errors.size(), 1);
}

TEST_F(HostileToolExports, TooManyEntriesOrAnInflatedTableAreRefused) {
    QList<std::pair<QString, QByteArray>> many;
    // The entries are empty and stored as they are, so the archive stays small although it lists
    // 8194 names with its manifest. Size alone would give no reason to refuse it.
    for (int index = 0; index < 8193; ++index) {
        many.append({u"media/%1.mp3"_s.arg(index), QByteArray()});
    }
    many.append({u"manifest.json"_s, bttManifest(Json::array())});
    importAndCheck(zip(u"many.zip"_s, many, ZipCompression::store));
    EXPECT_EQ(view.errors.size(), 1);

    // Tables of zeros that inflate past what tables may hold together.
    const QByteArray zeros(160 * 1024 * 1024, ' ');
    importAndCheck(zip(u"inflated.ptf"_s, {{u"data/passages.json"_s, "[" + zeros + "]"},
                                           {u"data/mediafiles.json"_s, "[" + zeros + "]"}}));
    EXPECT_EQ(view.errors.size(), 1);
}

} // namespace
} // namespace orvel
