#include "support/content/fixture_content.h"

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

} // namespace orvel::test
