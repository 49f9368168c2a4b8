// Kills a process while it keeps one compliance report after another beside thousands kept
// before, and checks that at the next start every report is whole, the earlier ones as they were,
// and the one being saved either the last durable one or the next.

#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "support/child_test.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_ANSWER_SAVE_PROFILE";
constexpr int keptCount = 3'000;
constexpr int findingCount = 2'000;
const QString projectId = u"p1"_s;
const QString checkedTake = u"checked"_s;

CachedComplianceReport reportOf(const QString& note, int findings) {
    ComplianceReport report{.overallNote = note};
    for (int index = 0; index < findings; ++index) {
        report.findings.append({.severity = ComplianceSeverity::minor,
                                .note = u"%1, finding %2"_s.arg(note).arg(index),
                                .excerpt = u"turn back"_s});
    }
    return {.report = report, .briefFingerprint = u"brief"_s};
}

/// In the child: keeps the reports of many takes, then saves the check of one take again and
/// again, as regenerating it does, and says each once it is durable.
TEST(InterruptedAnswerSave, ChildSavesReports) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    OrvelAppState& state = install.state;
    Project project = test::makeProject(projectId);
    for (int index = 0; index < keptCount; ++index) {
        project.complianceReports.insert(u"take-%1|en"_s.arg(index),
                                         reportOf(u"take %1"_s.arg(index), 3));
    }
    state.projects().createProject(project);
    ASSERT_TRUE(test::await(state.flush()));
    for (int generation = 1;; ++generation) {
        state.assist().saveComplianceReport(
            checkedTake, reportOf(u"generation %1"_s.arg(generation), findingCount));
        ASSERT_TRUE(test::await(state.flush()));
        test::tellParent(generation);
    }
}

TEST(InterruptedAnswerSave, AKilledSaveLeavesEveryReportWhole) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < 4; ++life) {
        SCOPED_TRACE(testing::Message() << "life " << life);
        const QTemporaryDir base;
        const auto child = test::startChildTest(u"InterruptedAnswerSave.ChildSavesReports"_s,
                                                profileVariable, base.path());
        const int saved = test::killOnceCounted(*child, 1 + random.bounded(4), 300ms, random);
        ASSERT_GT(saved, 0);
        test::ReopenedInstall install(base.path());
        const Project* project = install.state.projects().projectById(projectId);
        ASSERT_TRUE(project);
        ASSERT_EQ(project->complianceReports.size(), keptCount + 1);
        for (int index = 0; index < keptCount; ++index) {
            ASSERT_EQ(project->complianceReports.get(u"take-%1|en"_s.arg(index)),
                      reportOf(u"take %1"_s.arg(index), 3));
        }
        const CachedComplianceReport checked =
            project->complianceReports.get(checkedTake + u"|en"_s)
                .value_or(CachedComplianceReport());
        const int generation = checked.report.overallNote.section(u' ', 1).toInt();
        EXPECT_GE(generation, saved);
        EXPECT_LE(generation, saved + 1);
        EXPECT_EQ(checked, reportOf(u"generation %1"_s.arg(generation), findingCount));
    }
}

} // namespace
} // namespace orvel
