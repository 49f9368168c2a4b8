// Kills the application while a term's rendering is being recorded, and checks that the next
// start offers again what was typed beside it.

#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "support/app/test_app.h"
#include "support/child_test.h"
#include "support/waiting.h"
#include "views/key_terms/project_key_term_sheet.h"
#include "views/kit/controls/text_field.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_TERM_EDITING";

/// In the child: types a rendering into a new term, whose source word is still missing, records
/// it, and says so once the words are on the disk. It runs on until killed.
TEST(InterruptedTermEditing, ChildRecordsBesideTypedWords) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::TestApp app{{.profileBase = base}};
    auto shown = showProjectKeyTermSheet(app.context().keyTerms, {});
    ASSERT_TRUE(app->waitFor(app.l10n().recordVoiceNote()));
    app->fill(app->find(u"projectKeyTermRenderingField"_s), u"Neema"_s);
    app->click(app.l10n().recordVoiceNote());
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermStopRecording()));
    const QString projectId = app.state().projects().activeProjectId();
    ASSERT_TRUE(test::waitUntil([&] {
        return test::await(app.state().keyTerms().drafts().loadFor(projectId, u"new"_s))
            .draft.has_value();
    }));
    test::tellParentAndAwaitTheKill("recording");
}

TEST(InterruptedTermEditing, AKillDuringARecordingKeepsTheWordsTypedBesideIt) {
    const QTemporaryDir base;
    ASSERT_TRUE(test::killChildTestOnLine(
        {u"InterruptedTermEditing.ChildRecordsBesideTypedWords"_s, profileVariable, base.path()},
        "recording"));

    test::TestApp app{{.install = test::Install::empty, .profileBase = base.path()}};
    test::await(app.state().allRecordsRead());
    auto shown = showProjectKeyTermSheet(app.context().keyTerms, {});
    auto& rendering = dynamic_cast<TextField&>(app->find(u"projectKeyTermRenderingField"_s));
    EXPECT_TRUE(test::waitUntil([&] { return rendering.text() == u"Neema"_s; }))
        << qPrintable(rendering.text());
}

} // namespace
} // namespace orvel
