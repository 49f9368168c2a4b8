// Installing content against the plain tools that do the same work: a 500 MB bundle against
// `unzip` of it and `sha256sum` of its file. And the memory that a pack's import needs, which must
// not grow with the pack: a 2 GB pack against a 200 MB one, each imported in a process of its own.

#include "bench/content/cache_status.h"
#include "bench/harness/benchmark.h"
#include "platform/network/http_client.h"
#include "services/content/content_cache_service.h"
#include "services/content/install/content_bundle_service.h"
#include "services/content/packs/resource_pack_import.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/folder_tree.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

// 64 bits wide, because 2048 * megabyte is 2,147,483,648, one more than a 32-bit int holds.
constexpr qint64 megabyte = 1024 * 1024;

// Waits without a time limit. A program that cannot be started also ends the benchmark, since
// waitForFinished() then returns false.
void runProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        qFatal("%s failed", qPrintable(program));
    }
}

/// Like a study guide: a few large media files that do not compress, and many small texts.
QString makeBundle(const QString& folder, qint64 totalBytes) {
    const QString files = folder + u"/files"_s;
    test::makeFile(files + u"/manifest.json"_s,
                   R"({"publisher":"bench","languageCode":"eng","bookNumber":1,"version":"1"})");
    // The fixed seed gives the same bytes on every run.
    QRandomGenerator random(7);
    // The texts take 400 * 4096 = 1,638,400 bytes and the media the rest, so totalBytes must be
    // larger than that. For 500 MB each of the 25 media files gets 20,905,984 bytes.
    const qint64 mediaBytes = totalBytes - 400 * 4096;
    constexpr int mediaFiles = 25;
    for (int index = 0; index < mediaFiles; ++index) {
        QByteArray bytes(mediaBytes / mediaFiles, Qt::Uninitialized);
        // The buffer starts uninitialised and is filled in whole 32-bit words, hence the division
        // by 4.
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        test::makeFile(files + u"/audio/%1.mp3"_s.arg(index), bytes);
    }
    for (int index = 0; index < 400; ++index) {
        test::makeFile(files + u"/notes/%1.json"_s.arg(index), QByteArray(4096, 'n'));
    }
    const QString zip = folder + u"/bundle.zip"_s;
    // Entries are stored uncompressed, so the archive is about as large as totalBytes.
    ZipWriter writer(zip, ZipCompression::store);
    writer.addFile(u"manifest.json"_s, files + u"/manifest.json"_s);
    for (int index = 0; index < mediaFiles; ++index) {
        writer.addFile(u"audio/%1.mp3"_s.arg(index), files + u"/audio/%1.mp3"_s.arg(index));
    }
    for (int index = 0; index < 400; ++index) {
        writer.addFile(u"notes/%1.json"_s.arg(index), files + u"/notes/%1.json"_s.arg(index));
    }
    // A zip's directory stands at its end, so the archive is complete only after this call, and
    // the source files are kept until then.
    writer.finish();
    deleteTreeQuietly(files);
    return zip;
}

// Every round imports the same zip, so the first round installs the bundle and the later ones
// import it again into the same profile.
void benchInstall(test::TempProfile& profile, bench::Report& report) {
    const QString zip = makeBundle(profile.outsidePath(u"install"_s), 500 * megabyte);
    const QString unpacked = profile.outsidePath(u"unpacked"_s);
    ResourceStorageState storage;
    ContentBundleService service({.preferences = profile.preferences(),
                                  .folders = profile.folders(),
                                  .storage = storage,
                                  .termsAccepted = [] { return true; }});
    constexpr int rounds = 3;
    const auto [tools, install] = bench::leastInTurns(
        rounds,
        [&] {
            // Removed outside the timed part: unzip writes into a fresh folder each round, and the
            // deletion does not count against the tools.
            deleteTreeQuietly(unpacked);
            return bench::timeOf([&] {
                // With -o unzip never stops to ask about overwriting, a question that would block
                // the endless wait in runProgram.
                runProgram(u"unzip"_s, {u"-q"_s, u"-o"_s, zip, u"-d"_s, unpacked});
                runProgram(u"sha256sum"_s, {zip});
            });
        },
        [&] {
            return bench::timeOf([&] {
                if (!test::await(service.importContentBundle(zip))) {
                    qFatal("The bundle did not install");
                }
            });
        });
    // With the tools at 2 seconds, the install may take 2.6.
    report(u"install a 500 MB bundle against unzip and sha256sum"_s, install, tools, 1.3);
}

/// A pack of one bundle whose audio makes up its size, and a few cached media files.
QString makePack(const QString& folder, qint64 totalBytes) {
    const QString sources = folder + u"/sources"_s;
    QRandomGenerator random(11);
    // Kept beside the sources folder, not in it, so that deleting the sources leaves the pack.
    const QString pack = folder + u"/pack.orvel"_s;
    ZipWriter writer(pack, ZipCompression::store);
    const QString root = u"bundles/bench/eng/1/"_s;
    writer.addBytes(root + u"manifest.json"_s,
                    R"({"publisher":"bench","languageCode":"eng","bookNumber":1,"version":"1"})");
    constexpr int files = 20;
    constexpr int mediaFiles = 3;
    QString media;
    for (int index = 0; index < files; ++index) {
        // The number of files is fixed, so their size grows with the pack: about 10 MB each at 200
        // MB, about 102 MB each at 2 GB. An import that held a whole file in memory would show it
        // in its peak.
        QByteArray bytes(totalBytes / files, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        const QString source = test::makeFile(sources + u"/%1.bin"_s.arg(index), bytes);
        // The first 3 files become cached media, listed in pack.json with address, checksum and
        // size; the other 17 become the bundle's audio.
        if (index < mediaFiles) {
            const QString name = u"media/%1.mp3"_s.arg(index);
            writer.addFile(name, source);
            // %1 is the separator: empty for the first entry and a comma for later ones, which
            // keeps the JSON array valid.
            media += u"%1{\"url\":\"https://m.example/%2.mp3\",\"file\":\"%3\","
                     "\"checksum\":\"%4\",\"sizeBytes\":%5}"_s.arg(media.isEmpty() ? u""_s : u","_s)
                         .arg(index)
                         .arg(name, sha256Hex(QByteArrayView(bytes)))
                         .arg(bytes.size());
        } else {
            writer.addFile(root + u"audio/%1.m4a"_s.arg(index), source);
        }
    }
    // Written last because the media list, with its checksums, is complete only after the loop.
    writer.addBytes(u"pack.json"_s,
                    (u"{\"format\":\"orvel-resource-pack\",\"version\":1,\"createdAt\":\"\","
                     "\"resources\":[{\"catalogId\":\"bench-eng-1\",\"publisher\":\"bench\","
                     "\"languageCode\":\"eng\",\"bookNumber\":1,\"contentType\":\"study_guide\","
                     "\"version\":\"1\",\"media\":["_s +
                     media + u"]}]}"_s)
                        .toUtf8());
    writer.finish();
    deleteTreeQuietly(sources);
    return pack;
}

/// In a child process: imports the pack into a fresh profile and prints its peak memory.
void importPackAndReport(const QString& pack) {
    test::TempProfile profile;
    ResourceStorageState storage;
    const SystemClock clock;
    HttpClient http;
    ContentCacheService cache(profile.preferences(), profile.folders(), storage, http, clock);
    ResourcePackImportService service({.preferences = profile.preferences(),
                                       .folders = profile.folders(),
                                       .storage = storage,
                                       .cache = cache,
                                       .ledger = {}});
    const auto result = test::await(service.importPack(pack));
    // Media that failed would leave part of the work undone and make the peak look too low, so a
    // partial import counts as a failure.
    if (!result || result->failedMediaCount != 0) {
        qFatal("The pack did not import");
    }
    bench::printPeakResident();
}

// Runs this same executable again with "import-pack". A process's peak memory never falls, so two
// imports in one process could not be told apart.
qint64 peakOfImport(const QString& pack) {
    QProcess child;
    // The child's errors go straight to this process's error output, which leaves its standard
    // output to the number alone.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {u"import-pack"_s, pack});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        qFatal("The import failed");
    }
    // The whole output must be one number, as toLongLong() returns 0 for other text. The child may
    // print nothing else there.
    return child.readAllStandardOutput().trimmed().toLongLong();
}

// Each pack is deleted once measured, before the next is made. While a pack is being built its
// sources lie beside it, so the large one briefly needs about 4 GB of disk.
void benchPackMemory(test::TempProfile& profile, bench::Report& report) {
    const QString small = makePack(profile.outsidePath(u"small"_s), 200 * megabyte);
    const qint64 smallPeak = peakOfImport(small);
    deleteTreeQuietly(profile.outsidePath(u"small"_s));
    const QString large = makePack(profile.outsidePath(u"large"_s), 2048 * megabyte);
    const qint64 largePeak = peakOfImport(large);
    deleteTreeQuietly(profile.outsidePath(u"large"_s));
    // The peaks are divided by 1024 to get MiB, so the child has to report KiB. A small peak of
    // 100 MiB allows the large pack 110.
    report({.name = u"peak memory of a 2 GB pack import against a 200 MB one"_s,
            .measured = largePeak / 1024.0,
            .baseline = smallPeak / 1024.0,
            .limit = 1.1,
            .unit = u"MiB"_s});
}

void run(bench::Report& report) {
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 2 && arguments[1] == u"cache-status"_s) {
        bench::benchCacheStatus(report);
        return;
    }
    // This is the child started by peakOfImport(). It must return before the benchmarks below, or
    // each child would run them and start children of its own.
    if (arguments.size() == 3 && arguments[1] == u"import-pack"_s) {
        importPackAndReport(arguments[2]);
        return;
    }
    test::TempProfile profile;
    benchInstall(profile, report);
    // Frees the zip, the unpacked copy and the installed bundle, some 1.5 GB, before the packs are
    // written.
    deleteTreeQuietly(profile.outsidePath(u"install"_s));
    deleteTreeQuietly(profile.outsidePath(u"unpacked"_s));
    deleteTreeQuietly(profile.supportPath(u"content_bundles"_s));
    benchPackMemory(profile, report);
    bench::benchCacheStatus(report);
}

} // namespace

// run() reads QCoreApplication::arguments(), which needs an application object. None exists here,
// so it is handed over as a callback.
int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {}, run);
}
