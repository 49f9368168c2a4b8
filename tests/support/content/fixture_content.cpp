#include "support/content/fixture_content.h"

#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace orvel::test {

QString fixtureContentFolder() {
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>();
        QProcess tool;
        tool.start(QStringLiteral(ORVEL_PYTHON),
                   {QStringLiteral(ORVEL_FIXTURE_CONTENT_TOOL), made->path(),
                    QStringLiteral("--pack-data"), QStringLiteral(ORVEL_PACK_DATA)});
        if (!tool.waitForFinished(120'000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0) {
            throw std::runtime_error("The fixture content could not be made: " +
                                     tool.readAllStandardError().toStdString());
        }
        return made;
    }();
    return folder->path();
}

QString fixtureBundle(const QString& id) {
    return fixtureContentFolder() + QStringLiteral("/bundles/") + id + QStringLiteral(".zip");
}

QString fixturePack(const QString& name) {
    return fixtureContentFolder() + QStringLiteral("/packs/") + name;
}

void extractFixtureBundle(const QString& id, const QString& folder) {
    ZipReader reader(fixtureBundle(id));
    for (const ZipEntry& entry : reader.entries()) {
        if (!entry.isFile) {
            continue;
        }
        const QString path = folder + u'/' + entry.name;
        QFile file(path);
        if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
            file.write(reader.read(entry, entry.size)) != entry.size) {
            throw std::runtime_error("Could not unpack " + path.toStdString());
        }
    }
}

} // namespace orvel::test
