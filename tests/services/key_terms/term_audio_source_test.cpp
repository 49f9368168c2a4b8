#include "services/key_terms/term_audio_source.h"

#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// A record names the team's recordings relative to the support folder. A path that the folder
// cannot place, such as one that climbs out of it, would otherwise be read from wherever the
// process runs.
TEST(TermAudioSource, PlaysARecordingOnlyWhereTheSupportFolderPlacesIt) {
    const QTemporaryDir root;
    const QDir base(root.path());
    const QString support = base.filePath(u"support"_s);
    const QString own = support + u"/project_key_terms/take.m4a"_s;
    writeFileDurably(own, "ours");
    writeFileDurably(base.filePath(u"outside.m4a"_s), "not a recording");
    const QString working = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(working); });
    ASSERT_TRUE(QDir::setCurrent(support + u"/project_key_terms"_s));

    struct Case {
        const char* what;
        QString path;
        QString supportFolder;
        std::optional<QString> played;
    };
    const Case cases[] = {
        {"its stored form", u"project_key_terms/take.m4a"_s, support, own},
        {"its own absolute path", own, support, own},
        {"a path out of the support folder", u"../../outside.m4a"_s, support, std::nullopt},
        {"a path without a known support folder", u"../../outside.m4a"_s, {}, std::nullopt},
    };
    for (const Case& test : cases) {
        const auto source =
            sourceForTermPlayback(test.path, TermAudioKind::recording, test.supportFolder, {});
        EXPECT_EQ(source ? std::optional(source->location) : std::nullopt, test.played)
            << test.what;
    }
}

} // namespace
} // namespace orvel
