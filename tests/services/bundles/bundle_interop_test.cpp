/*
 * Exports bundles through the fixture and has a Python script, run as its own process, read them
 * back. The script gets a command, the bundle's path and what that command needs; its exit code
 * tells whether it succeeded, and its standard output carries JSON for the tests to compare.
 */
#include "bundle_fixture.h"
#include "support/test_environment.h"
#include "utils/base64.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Other programs read the bundles, knowing nothing but the format.

namespace orvel::test {
namespace {

struct ReaderRun {
    // Stays -1 unless the script finished, so a reader that hung or never started can't pass for a
    // success.
    int exitCode = -1;
    QByteArray output;
};

ReaderRun runReader(const QStringList& arguments) {
    // The system's interpreter, which has the cryptography package.
    QString python = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    if (python.isEmpty()) {
        python = QStandardPaths::findExecutable(u"python3"_s);
    }
    QProcess process;
    // Errors go to the test's own log, which leaves standard output to the JSON alone.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(python, QStringList{dataPath(u"services/bundles/open_bundle.py"_s)} + arguments);
    if (!process.waitForFinished(60'000)) {
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput()};
}

class BundleInterop : public ::testing::Test {
protected:
    BundleInterop() {
        // Quotes, a tab, a slash and letters beyond ASCII must all come through the manifest
        // unchanged.
        bundles.project.name = u"Marc — Évangile \"1\"\t/"_s;
        bundles.addTake(u"t1"_s, "first take");
        bundles.addTake(u"t2"_s, QByteArray(600'000, 'z'));
    }

    BundleFixture bundles;
    Sender ana{u"Ana"_s};
};

TEST_F(BundleInterop, OpenSslVerifiesTheSignature) {
    const QString bundle = bundles.exportBundle(
        bundles.request(BundleType::refine, SecurityLevel::signedOnly), bundles.signedBy(ana));
    EXPECT_EQ(runReader({u"verify-signature"_s, bundle, bundles.path({})}).exitCode, 0);

    // The same tools refuse a manifest changed after signing.
    auto entries = readArchive(bundle);
    // Both names have four letters, so the entry keeps its length and differs in content alone.
    entries[0].second.replace("Marc", "Mark");
    writeArchive(bundles.path(u"changed.orvel"_s), entries);
    EXPECT_NE(runReader({u"verify-signature"_s, bundles.path(u"changed.orvel"_s), bundles.path({})})
                  .exitCode,
              0);
}

TEST_F(BundleInterop, PythonOpensTheEnvelope) {
    const Sender ben(u"Ben"_s);
    auto options = bundles.sealed(ana, ben);
    const QString bundle =
        bundles.exportBundle(bundles.request(BundleType::refine, SecurityLevel::trusted), options);
    const ReaderRun run = runReader(
        {u"open-envelope"_s, bundle, encodeBase64(ben.exchange.seed), ben.identity.fingerprint});
    ASSERT_EQ(run.exitCode, 0);
    const Json found = parseJson(run.output);
    EXPECT_EQ(found["project"].get<QString>(), bundles.project.name);
    // "first take" is 10 bytes long.
    EXPECT_EQ(found["entries"]["audio/t1.m4a"], 10);
    EXPECT_EQ(found["entries"]["audio/t2.m4a"], 600'000);
}

} // namespace
} // namespace orvel::test
