// Writing the audio of a bundle as the stored writer does, hashing each file while it streams into
// the archive, against libzip's writer in store mode. libzip writes the entries only when it is
// closed, in the order in which they were added, and the manifest at the front of a bundle holds
// the checksums of the files behind it, so with libzip each file must first be read to hash it.
//
//   bench_zip_writers          both, on files in the page cache
//   bench_zip_writers --cold   both, each round after the page cache was dropped (needs root)

#include "bench/harness/benchmark.h"
#include "bench/harness/take_files.h"
#include "services/bundles/stored_zip_writer.h"
#include "support/platform/temp_profile.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace orvel;

namespace {

constexpr int takeCount = 400;
constexpr qint64 takeBytes = qint64(1) * 1024 * 1024;
constexpr int rounds = 3;

using Files = QHash<QString, QString>;

void dropPageCache() {
    ::sync();
    QFile control(u"/proc/sys/vm/drop_caches"_s);
    if (!control.open(QIODevice::WriteOnly) || control.write("1") != 1) {
        throw std::runtime_error("Dropping the page cache needs root");
    }
}

/// One pass: each file is hashed on its way into the archive, as the bundle export does.
void writeOnePass(const Files& files, const QString& archive) {
    const auto zip = StoredZipWriter::open(archive);
    const auto manifest = zip->reserve(u"manifest.json"_s, 64 * files.size());
    QByteArray checksums;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        Hasher digest;
        zip->addFile("audio/"_L1 + file.key(), file.value(),
                     [&digest](QByteArrayView chunk) { digest.add(chunk); });
        checksums += digest.hexDigest().toLatin1();
    }
    zip->fill(manifest, checksums);
    zip->finish();
}

/// Two passes: the checksums first, for the manifest that libzip must be given before it writes.
void writeTwoPasses(const Files& files, const QString& archive) {
    QByteArray checksums;
    for (const QString& path : files) {
        Hasher digest;
        readFileInChunks(path, [&digest](QByteArrayView chunk) { digest.add(chunk); });
        checksums += digest.hexDigest().toLatin1();
    }
    ZipWriter zip(archive, ZipCompression::store);
    zip.addBytes(u"manifest.json"_s, checksums);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        zip.addFile("audio/"_L1 + file.key(), file.value());
    }
    zip.finish();
}

bench::Milliseconds measure(void (*write)(const Files&, const QString&), const Files& files,
                            const QString& archive, bool cold) {
    return bench::median(rounds, [&] {
        QFile::remove(archive);
        if (cold) {
            dropPageCache();
        }
        return bench::timeOf([&] { write(files, archive); });
    });
}

void run(bench::Report& report) {
    const bool cold = QCoreApplication::arguments().contains(u"--cold"_s);
    const test::TempProfile profile;
    QList<TranslationRecording> takes;
    const Files files =
        bench::writeRandomTakes(profile.outsidePath(u"takes"_s), takeCount, takeBytes, takes);
    const QString archive = profile.outsidePath(u"bundle.zip"_s);
    const auto onePass = measure(writeOnePass, files, archive, cold);
    const auto twoPasses = measure(writeTwoPasses, files, archive, cold);
    report(cold ? u"libzip over stored, cold"_s : u"libzip over stored, cached"_s, twoPasses,
           onePass, std::nullopt);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {.onALaptop = "zip_writers"}, run);
}
