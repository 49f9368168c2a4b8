/*
 * Exports takes as ZIP archives and reads them back with the unzip program, checking names, texts,
 * index, limits and cancelling. The fixture joins a temporary profile, a clock set by hand and the
 * service, and records the progress it reports. Tests make takes with take, run exportTakes, and
 * look inside through entries and unzip. Two helpers keep thread pools occupied, to prove where
 * the work runs and what happens when the service goes before it starts. The naming rules are also
 * tested directly, without an archive.
 */
#include "services/bundles/exports/recordings_archive_layout.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/child_process.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDirIterator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <functional>

#include <gmock/gmock.h>

namespace orvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The service calls this for the wording of a take's number, which is its order index plus one:
// index 1 gives "Recording 2".
QString recordingNumber(int number) {
    return u"Recording "_s + QString::number(number);
}

class RecordingsZipExport : public testing::Test {
protected:
    RecordingsZipExport() {
        project.name = u"Demo"_s;
        // Fractions from all exports of a test gather in one list, so a test that checks them
        // should export once.
        QObject::connect(&service, &RecordingsZipExportService::progress,
                         [this](double fraction) { progress.append(fraction); });
    }

    /// A take of Mark 1:1–8 whose audio holds `audio`, or has no file when that is empty.
    TranslationRecording take(const QString& id, const QByteArray& audio = "audio",
                              const QString& fileName = u"final_output.m4a"_s) {
        auto take = test::makeTake(id, u"mark-1"_s, project.id);
        take.indexReference = u"41001001-41001008"_s;
        take.createdAt = test::at("2025-03-07T14:05:00Z");
        // Each id has its own folder, so takes may share a file name. The path is set even when no
        // file is made, which is how a take with missing audio looks.
        take.filePath = profile.supportPath(u"recordings/"_s + id + u'/' + fileName);
        if (!audio.isEmpty()) {
            test::makeFile(take.filePath, audio);
        }
        return take;
    }

    RecordingsZipExportResult exportTakes(QList<TranslationRecording> takes,
                                          RecordingsZipExportOptions options = {}) {
        return test::await(service.exportRecordingsZip(project.id, project, recordingNumber,
                                                       std::move(takes), u"en"_s, options));
    }

    [[nodiscard]] QString unzip(const QStringList& arguments) const {
        // A non-zero exit fails the test, so reading an entry also checks that unzip accepts the
        // archive.
        const auto run = test::await(runProcess(u"unzip"_s, arguments));
        EXPECT_TRUE(run.succeeded()) << run.errorOutput;
        return QString::fromUtf8(run.output);
    }

    [[nodiscard]] QStringList entries(const QString& path) const {
        return unzip({u"-Z1"_s, path}).split(u'\n', Qt::SkipEmptyParts);
    }

    test::TempProfile profile;
    // The same time as the takes' creation, so 2025-03-07_1405Z appears in the names of both the
    // archive and its recordings. The clock and the profile must be declared before the service,
    // which is built from them.
    test::ManualClock clock{test::at("2025-03-07T14:05:00Z")};
    RecordingsZipExportService service{profile.preferences(), profile.folders(), clock};
    Project project = test::makeProject(u"p1"_s);
    QList<double> progress;
};

TEST_F(RecordingsZipExport, ArchivesAudioWithItsTextsAndAnIndex) {
    auto described = take(u"t1"_s, "first audio");
    described.orderIndex = 1;
    described.label = u"rough"_s;
    // Verse 2 is put before the bridge 1–3 on purpose: the text files sort by verse, while the
    // timing file keeps the order of the markers.
    described.verseMarkers = {
        {.verseStart = 2, .positionMs = 83'456, .backTranslation = u"two"_s},
        {.verseStart = 1,
         .verseEnd = 3,
         .positionMs = 0,
         .backTranslation = u" one "_s,
         .transcription = u"uno\r\ndos\tmás"_s},
    };
    // The extension in capitals comes out as .wav.
    auto bare = take(u"t2"_s, "second audio", u"take.WAV"_s);
    // Has a path but no file, so it is counted as skipped and listed in the index under its id.
    const auto gone = take(u"t3"_s, {});

    const auto result = exportTakes({described, gone, bare});
    EXPECT_EQ(result.recordingCount, 2);
    EXPECT_EQ(QFileInfo(result.zipPath).fileName(),
              u"orvel_demo_recordings_2025-03-07_1405Z.zip"_s);
    // The colon of "Mark 1:1–8" can't stand in a file name on some systems and becomes a space.
    // The texts inside the archive keep it.
    const QString first = u"Demo - Mark 1 1–8 - Recording 2 - rough - 2025-03-07_1405Z"_s;
    const QString second = u"Demo - Mark 1 1–8 - Recording 1 - 2025-03-07_1405Z"_s;
    // A take's audio comes first, then its texts and its timing; the index closes the archive.
    EXPECT_THAT(entries(result.zipPath),
                ElementsAre(first + u".m4a"_s, first + u"_transcription.txt"_s,
                            first + u"_back_translation.txt"_s, first + u"_section_timing.txt"_s,
                            second + u".wav"_s, u"archive_index.txt"_s));
    EXPECT_EQ(unzip({u"-p"_s, result.zipPath, first + u".m4a"_s}), u"first audio"_s);

    EXPECT_EQ(unzip({u"-p"_s, result.zipPath, first + u"_back_translation.txt"_s}),
              u"Type: Back Translation\nProject: Demo\nPassage: Mark 1:1–8\nRecording: "_s + first +
                  u"\nAudio File: "_s + first + u".m4a\n\nVerse\tText\n1–3\tone\n2\ttwo\n"_s);
    // The blank transcription of verse 2 is left out, but the timing lists every marker. A text
    // of several lines stays on its verse's line.
    EXPECT_THAT(unzip({u"-p"_s, result.zipPath, first + u"_transcription.txt"_s}).toStdString(),
                testing::EndsWith("Verse\tText\n1–3\tuno dos más\n"));
    // 83,456 ms is one minute and 23.456 seconds.
    EXPECT_THAT(unzip({u"-p"_s, result.zipPath, first + u"_section_timing.txt"_s}).toStdString(),
                testing::EndsWith("Section\tPosition Ms\tTimestamp\n2\t83456\t1:23.456\n"
                                  "1–3\t0\t0:00.000\n"));

    const QString index = unzip({u"-p"_s, result.zipPath, u"archive_index.txt"_s});
    const QString exported = clock.now().toDateTime().toString(u"yyyy-MM-dd_HH-mm"_s);
    EXPECT_EQ(index, u"Type: Recordings ZIP\nProject: Demo\nExported: "_s + exported +
                         u"\nRecordings Included: 2\nRecordings Skipped (missing audio): 1\n\n"_s +
                         first + u"\n  Audio: "_s + first +
                         u".m4a\n  Transcription: included\n  Back Translation: included\n"
                         u"  Section Timing: included\n\n"_s +
                         second + u"\n  Audio: "_s + second +
                         u".wav\n  Transcription: omitted (empty)\n"
                         u"  Back Translation: omitted (empty)\n"
                         u"  Section Timing: omitted (empty)\n\n"
                         u"Skipped Recordings\n  t3\n\n"_s);

    // Three takes and four even steps: a take without audio doesn't leave a gap in the progress.
    EXPECT_THAT(progress, ElementsAre(0.0, 0.25, 0.5, 0.75, 1.0));
}

TEST_F(RecordingsZipExport, GivesShortNamesThatStayApartWithinEachFolder) {
    auto other = take(u"t3"_s);
    other.projectId = u"p2"_s;
    const RecordingsZipExportOptions options{
        .archiveName = u"All of us"_s,
        .groupByProject = true,
        .projectNameResolver = [](const QString& id) { return id == u"p2" ? u"CON"_s : u"Demo"_s; },
        .useFullNames = false};

    const auto result = exportTakes({take(u"t1"_s), take(u"t2"_s), other}, options);
    EXPECT_EQ(QFileInfo(result.zipPath).fileName(),
              u"orvel_all-of-us_recordings_2025-03-07_1405Z.zip"_s);
    // Numbers are given within a folder: the second take in Demo becomes (2), while the same name
    // in _CON needs none.
    EXPECT_THAT(entries(result.zipPath),
                ElementsAre(u"Demo/Mark 1 1–8.m4a"_s, u"Demo/Mark 1 1–8 (2).m4a"_s,
                            u"_CON/Mark 1 1–8.m4a"_s, u"archive_index.txt"_s));

    // A number that a name of its own took is passed over.
    const auto labelled = [this](const QString& id, const QString& label) {
        auto unplaced = take(id);
        // Without a reference the label becomes the file's name, which lets the test choose names
        // freely.
        unplaced.indexReference.clear();
        unplaced.label = label;
        return unplaced;
    };
    // The first take holds "Intro (3)" by its own label. The plain "Intro" takes then get no
    // number, (2), and (4), since (3) is gone, and the last gets (5).
    const auto numbered =
        exportTakes({labelled(u"n1"_s, u"Intro (3)"_s), labelled(u"n2"_s, u"Intro"_s),
                     labelled(u"n3"_s, u"Intro"_s), labelled(u"n4"_s, u"Intro"_s),
                     labelled(u"n5"_s, u"Intro"_s)},
                    {.useFullNames = false});
    EXPECT_THAT(entries(numbered.zipPath),
                ElementsAre(u"Intro (3).m4a"_s, u"Intro.m4a"_s, u"Intro (2).m4a"_s,
                            u"Intro (4).m4a"_s, u"Intro (5).m4a"_s, u"archive_index.txt"_s));
}

TEST_F(RecordingsZipExport, FailsWithoutAudioAndLeavesNoFile) {
    // An empty selection and a selection whose files are all missing fail with messages of their
    // own, so a user can tell them apart.
    EXPECT_THAT([&] { exportTakes({}); }, testing::ThrowsMessage<RecordingsZipExportException>(
                                              HasSubstr("No recordings selected for ZIP export")));
    EXPECT_THAT([&] { exportTakes({take(u"t1"_s, {}), take(u"t2"_s, {})}); },
                testing::ThrowsMessage<RecordingsZipExportException>(
                    HasSubstr("No selected recordings had audio files available for ZIP export")));
    EXPECT_TRUE(QDir(profile.folders().orvelTempDirectory()).isEmpty());
}

TEST_F(RecordingsZipExport, RefusesAnArchiveOverItsLimitsAndLeavesNoFile) {
    // Sparse files: their sizes are what the limits read, and they take no room on disk.
    const auto sized = [this](const QString& id, qint64 size) {
        auto sparse = take(id);
        QFile file(sparse.filePath);
        // The take's small file is grown to the size wanted without writing its bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size));
        return sparse;
    };
    constexpr qint64 gibibyte = qint64(1) << 30;
    // Four entries a take, so that the index is one too many.
    auto described = take(u"t"_s);
    described.verseMarkers = {
        {.verseStart = 1, .backTranslation = u"b"_s, .transcription = u"t"_s}};
    // 16,384 takes of four entries, audio, two texts and timing, make 65,536, and the index brings
    // it to 65,537.
    QList<TranslationRecording> many(16'384, described);

    const std::pair<QList<TranslationRecording>, const char*> cases[] = {
        {many, "Archive exceeds the maximum entry count limit"},
        {{sized(u"big"_s, 4 * gibibyte + 1)}, "Archive entry exceeds the maximum file size limit"},
        {{sized(u"half1"_s, 2 * gibibyte + 1), sized(u"half2"_s, 2 * gibibyte)},
         "Archive exceeds the maximum uncompressed size limit"},
    };
    for (const auto& [takes, message] : cases) {
        EXPECT_THAT([&] { exportTakes(takes); },
                    testing::ThrowsMessage<RecordingsZipExportException>(HasSubstr(message)));
    }
    EXPECT_TRUE(QDir(profile.folders().orvelTempDirectory()).isEmpty());
}

/// Keeps workers busy until released, so that work handed to them meanwhile waits: `start` hands
/// them each of `jobs` jobs, of which `running` must have begun.
class BusyWorkers {
public:
    // Returns once enough jobs have begun or patience runs out. It doesn't fail by itself, so
    // check isBusy before relying on the workers being held.
    BusyWorkers(int jobs, int running, const std::function<void(std::function<void()>)>& start)
        : _jobs(jobs) {
        for (int job = 0; job < jobs; ++job) {
            // The semaphores outlive this object for the threads that are still leaving them.
            start([gates = _gates] {
                // Reports that the job has begun, then holds its thread until release opens the
                // gate.
                gates->running.release();
                gates->open.acquire();
            });
        }
        _busy = _gates->running.tryAcquire(running, int(test::patience.count()));
    }
    // Opens the gate even when a test leaves early on a failed assertion; otherwise the held
    // threads would never come back.
    ~BusyWorkers() { release(); }
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;

    [[nodiscard]] bool isBusy() const { return _busy; }

    // One permit for each job, counting those that haven't begun yet. The exchange leaves zero
    // behind, so the destructor's call after an explicit release adds none.
    void release() { _gates->open.release(std::exchange(_jobs, 0)); }

private:
    struct Gates {
        QSemaphore running;
        QSemaphore open;
    };

    std::shared_ptr<Gates> _gates = std::make_shared<Gates>();
    int _jobs;
    bool _busy = false;
};

/// Every thread of the shared pool.
class BusyPool final : public BusyWorkers {
public:
    BusyPool()
        : BusyWorkers(QThreadPool::globalInstance()->maxThreadCount(),
                      QThreadPool::globalInstance()->maxThreadCount(),
                      [](std::function<void()> job) {
                          QThreadPool::globalInstance()->start(std::move(job));
                      }) {}
};

/// The workers of long work: more jobs than the workers, so that every one of them is taken.
class BusyBackground final : public BusyWorkers {
public:
    BusyBackground()
        : BusyWorkers(
              QThread::idealThreadCount() + 1, std::max(1, QThread::idealThreadCount() - 1),
              [](std::function<void()> job) { launch(offThreadInBackground(std::move(job))); }) {}
};

// Painting hands large fills to the shared pool and waits for them: an archive that takes minutes
// to write leaves that pool free.
TEST_F(RecordingsZipExport, WritesWhileTheSharedPoolIsBusy) {
    BusyPool pool;
    ASSERT_TRUE(pool.isBusy());
    const auto result = exportTakes({take(u"t1"_s, "first audio")});
    // Reached only if the export finished while the pool was held. One that waited for the pool
    // would be stuck in the line above.
    pool.release();
    EXPECT_EQ(result.recordingCount, 1);
    EXPECT_TRUE(QFileInfo::exists(result.zipPath));
}

TEST(RecordingsZipExportCancel, StopsWhenTheServiceGoesAndLeavesNoFile) {
    test::TempProfile profile;
    const test::ManualClock clock;
    // Held by pointer so that the test can destroy it while its export is still pending.
    auto service = std::make_unique<RecordingsZipExportService>(profile.preferences(),
                                                                profile.folders(), clock);
    QList<TranslationRecording> takes;
    for (const QString& id : {u"t1"_s, u"t2"_s}) {
        auto take = test::makeTake(id);
        take.filePath = test::makeFile(profile.supportPath(id + u".m4a"_s), "audio");
        takes.append(take);
    }
    // The service goes while its archive waits for a worker.
    BusyBackground workers;
    ASSERT_TRUE(workers.isBusy());
    auto exporting =
        service->exportRecordingsZip({}, test::makeProject(), recordingNumber, takes, u"en"_s);
    // The service has to go before the workers are released. The other way round, the export could
    // finish first and there would be nothing to cancel.
    service.reset();
    workers.release();
    EXPECT_THROW(std::ignore = test::await(std::move(exporting)), Cancelled);
    EXPECT_TRUE(QDir(profile.folders().orvelTempDirectory()).isEmpty());
}

TEST_F(RecordingsZipExport, LabelsAPassageByWhatIsKnownOfIt) {
    auto unplaced = take(u"t1"_s);
    unplaced.indexReference.clear();
    // A label of spaces counts as none, so with no reference either, the general word "Passage" is
    // left.
    unplaced.label = u"  "_s;
    auto labelled = unplaced;
    labelled.id = u"t2"_s;
    labelled.label = u" Draft "_s;
    // The labels are keyed by take id, so the copied take needed an id of its own.
    const auto labels =
        service.resolvePassageLabels(project.id, {unplaced, labelled, take(u"t3"_s)}, u"en"_s);
    EXPECT_EQ(labels.value(u"t1"_s), u"Passage"_s);
    EXPECT_EQ(labels.value(u"t2"_s), u"Draft"_s);
    EXPECT_EQ(labels.value(u"t3"_s), u"Mark 1:1–8"_s);
    // The labels are shown in the interface, in its language.
    EXPECT_EQ(service.resolvePassageLabels(project.id, {unplaced}, u"ar"_s).value(u"t1"_s),
              u"مقطع"_s);
}

TEST(RecordingsArchiveLayout, NamesTakesReadably) {
    const Timestamp created = test::at("2025-03-07T14:05:00Z");
    EXPECT_EQ(fullRecordingStem(u"Demo"_s, u"Mark 1:1–8"_s, u"Recording 2"_s, u"rough"_s, created),
              u"Demo - Mark 1 1–8 - Recording 2 - rough - 2025-03-07_1405Z"_s);
    // A part with nothing usable in it is dropped together with its separator, which leaves the
    // date alone.
    EXPECT_EQ(fullRecordingStem({}, u"::"_s, {}, u"  "_s, created), u"2025-03-07_1405Z"_s);
    const QString cut = fullRecordingStem(QString(200, u'a'), u"b"_s, {}, {}, created);
    // The date at the end is never cut: " - 2025-03-07_1405Z" takes 19 characters and the ellipsis
    // one, which leaves 160 for the name.
    EXPECT_EQ(cut.size(), 180);
    EXPECT_TRUE(cut.endsWith(u"a… - 2025-03-07_1405Z"_s));
    // The cut falls inside the emoji, which goes whole.
    const QString emoji =
        fullRecordingStem(QString(159, u'a') + u"😀😀"_s, u"b"_s, {}, {}, created);
    EXPECT_TRUE(emoji.isValidUtf16());
    EXPECT_EQ(emoji, QString(159, u'a') + u"… - 2025-03-07_1405Z"_s);
    // Within 180 characters, but not within what a file system unpacks with the text endings.
    const QString arabic = fullRecordingStem(QString(150, QChar(0x0645)), u"b"_s, {}, {}, created);
    EXPECT_LE(arabic.toUtf8().size(), 255 - 21 - 8);
    EXPECT_TRUE(arabic.endsWith(QChar(0x0645) + u"… - 2025-03-07_1405Z"_s));

    // An extension is kept in lower case. A missing one, or one as long as the 11 letters here,
    // gives way to .m4a, while 9 letters still pass.
    const std::pair<QString, QString> extensions[] = {{u"/a/take.WAV"_s, u".wav"_s},
                                                      {u"/a/take"_s, u".m4a"_s},
                                                      {u"/a/take.abcdefghijk"_s, u".m4a"_s},
                                                      {u"/a/take.abcdefghi"_s, u".abcdefghi"_s}};
    for (const auto& [path, extension] : extensions) {
        EXPECT_EQ(archiveAudioExtension(path), extension) << path.toStdString();
    }
    EXPECT_EQ(sectionTimestamp(83'456), u"1:23.456"_s);
    // Seconds are filled to two places and milliseconds to three, so 5 s and 7 ms read 05.007.
    EXPECT_EQ(sectionTimestamp(605'007), u"10:05.007"_s);
    // No part of a position before the start is negative of its own.
    EXPECT_EQ(sectionTimestamp(-5'123), u"-0:05.123"_s);
    EXPECT_EQ(sectionTimestamp(-65'007), u"-1:05.007"_s);
}

TEST_F(RecordingsZipExport, KeepsEachNameOfAHeaderOnItsOwnLine) {
    // A name from another install may hold breaks and tabs, which would forge lines of their own.
    project.name = u"Demo\r\nRecordings Included: 9\tx"_s;
    // Breaks in the ids matter as well, since the index lists a skipped take by its id.
    auto described = take(u"t1\nt9"_s);
    described.verseMarkers = {{.verseStart = 1, .transcription = u"uno"_s}};
    const auto result = exportTakes({described, take(u"t2\nt8"_s, {})});
    ASSERT_EQ(result.recordingCount, 1);
    const QString transcription = entries(result.zipPath).filter(u"_transcription"_s).value(0);
    const QStringList header =
        unzip({u"-p"_s, result.zipPath, transcription}).split(u'\n').first(3);
    // The carriage return and line feed together become one space, so the forged count stays
    // inside the project's line.
    EXPECT_THAT(header,
                ElementsAre(u"Type: Transcription"_s, u"Project: Demo Recordings Included: 9 x"_s,
                            u"Passage: Mark 1:1–8"_s));
    const QStringList index = unzip({u"-p"_s, result.zipPath, u"archive_index.txt"_s}).split(u'\n');
    EXPECT_EQ(index.value(1), u"Project: Demo Recordings Included: 9 x"_s);
    EXPECT_EQ(index.value(3), u"Recordings Included: 1"_s);
    // The two empty strings come from splitting the line break and the blank line that end the
    // index.
    EXPECT_THAT(index.mid(index.indexOf(u"Skipped Recordings"_s)),
                ElementsAre(u"Skipped Recordings"_s, u"  t2 t8"_s, QString(), QString()));
}

TEST_F(RecordingsZipExport, WritesAnArabicReferenceAsPlainText) {
    auto described = take(u"t1"_s);
    described.verseMarkers = {{.verseStart = 1, .transcription = u"uno"_s}};
    // Calls the service directly, because exportTakes is fixed to English.
    const auto result = test::await(
        service.exportRecordingsZip(project.id, project, recordingNumber, {described}, u"ar"_s));
    const QString transcription = entries(result.zipPath).filter(u"_transcription"_s).value(0);
    const QString passage = unzip({u"-p"_s, result.zipPath, transcription}).split(u'\n').value(2);
    // On screen the reference is set apart from the book's name; in a file, it is plain.
    const QString shown =
        service.resolvePassageLabels(project.id, {described}, u"ar"_s).value(u"t1"_s);
    // If the label on screen held no formatting characters, the comparison below would hold
    // without anything having been removed.
    ASSERT_NE(shown, withoutDirectionalFormatting(shown));
    EXPECT_EQ(passage, u"Passage: "_s + withoutDirectionalFormatting(shown));
    EXPECT_THAT(passage.toStdString(), HasSubstr("1:1\u20138"));
}

TEST_F(RecordingsZipExport, HostileNamesStayExtractableInsideTheChosenFolder) {
    const auto unplaced = [this](const QString& id, const QString& label) {
        auto take = this->take(id);
        take.indexReference.clear();
        take.label = label;
        return take;
    };
    auto folderAsAudio = take(u"t3"_s);
    // A folder exists at this path but is no audio file, so this take is skipped and three of the
    // four remain.
    folderAsAudio.filePath = profile.supportPath(u"recordings"_s);
    // 6,000 bytes in UTF-8, far beyond the 255 a single name may have on common file systems.
    const QString huge = QString(3000, QChar(0x0645));
    const RecordingsZipExportOptions options{
        .groupByProject = true,
        .projectNameResolver = [huge](const QString&) { return u"../../"_s + huge; },
        .useFullNames = false};
    const auto result =
        exportTakes({unplaced(u"t1"_s, u"..\\..\\a/b\x01\nc"_s), unplaced(u"t2"_s, huge),
                     folderAsAudio, take(u"t4"_s, "\0"_ba)},
                    options);
    EXPECT_EQ(result.recordingCount, 3);
    const QTemporaryDir target;
    std::ignore = unzip({u"-q"_s, result.zipPath, u"-d"_s, target.path()});
    QStringList names;
    QDirIterator files(target.path(),
                       QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (const QString path = files.next(); QFileInfo(path).isFile()) {
            names.append(path);
        }
    }
    // Three recordings without texts, and the index. A file unpacked outside the target, or one
    // overwriting another, would make the count fall short.
    EXPECT_EQ(names.size(), 4) << names.join(u'\n').toStdString();
    for (const auto& entry : entries(result.zipPath)) {
        // The limit is checked on the last part of the path and in bytes, which is how file
        // systems count a name.
        EXPECT_LE(entry.section(u'/', -1).toUtf8().size(), 255) << entry.size();
    }
}

} // namespace
} // namespace orvel
