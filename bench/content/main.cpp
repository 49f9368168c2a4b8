// Installing content against the plain tools that do the same work: a 500 MB bundle against
// `unzip` of it and `sha256sum` of its file.

#include "bench/content/cache_status.h"
#include "bench/harness/benchmark.h"
#include "services/content/install/content_bundle_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

using namespace orvel;
using namespace std::chrono_literals;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

void run(const QString& program, const QStringList& arguments) {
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
    QRandomGenerator random(7);
    const qint64 mediaBytes = totalBytes - 400 * 4096;
    constexpr int mediaFiles = 25;
    for (int index = 0; index < mediaFiles; ++index) {
        QByteArray bytes(mediaBytes / mediaFiles, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        test::makeFile(files + u"/audio/%1.mp3"_s.arg(index), bytes);
    }
    for (int index = 0; index < 400; ++index) {
        test::makeFile(files + u"/notes/%1.json"_s.arg(index), QByteArray(4096, 'n'));
    }
    const QString zip = folder + u"/bundle.zip"_s;
    ZipWriter writer(zip, ZipCompression::store);
    writer.addFile(u"manifest.json"_s, files + u"/manifest.json"_s);
    for (int index = 0; index < mediaFiles; ++index) {
        writer.addFile(u"audio/%1.mp3"_s.arg(index), files + u"/audio/%1.mp3"_s.arg(index));
    }
    for (int index = 0; index < 400; ++index) {
        writer.addFile(u"notes/%1.json"_s.arg(index), files + u"/notes/%1.json"_s.arg(index));
    }
    writer.finish();
    deleteTreeQuietly(files);
    return zip;
}

bool benchInstall(test::TempProfile& profile) {
    const QString zip = makeBundle(profile.outsidePath(u"install"_s), 500 * megabyte);
    const QString unpacked = profile.outsidePath(u"unpacked"_s);
    ResourceStorageState storage;
    ContentBundleService service({.preferences = profile.preferences(),
                                  .folders = profile.folders(),
                                  .storage = storage,
                                  .termsAccepted = [] { return true; }});
    // They take turns, and each counts at its best, so that other load weighs on none alone.
    constexpr int rounds = 3;
    auto tools = bench::Milliseconds::max();
    auto install = tools;
    for (int round = 0; round < rounds; ++round) {
        deleteTreeQuietly(unpacked);
        tools = std::min(tools, bench::timeOf([&] {
                             run(u"unzip"_s, {u"-q"_s, u"-o"_s, zip, u"-d"_s, unpacked});
                             run(u"sha256sum"_s, {zip});
                         }));
        install = std::min(install, bench::timeOf([&] {
                               if (!test::await(service.importContentBundle(zip))) {
                                   qFatal("The bundle did not install");
                               }
                           }));
    }
    return bench::report({.name = u"install a 500 MB bundle against unzip and sha256sum"_s,
                          .measured = install.count(),
                          .baseline = tools.count(),
                          .limit = 1.3});
}

} // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    test::TempProfile profile;
    bool met = benchInstall(profile);
    met = bench::benchCacheStatus() && met;
    return met ? 0 : 1;
}
