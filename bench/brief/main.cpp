// The longest pause of the window's thread while the brief's page opens on a brief of a mebibyte
// whose words are one long text, on one of a few kilobytes, on one of lists of hundreds of
// thousands of items and on one of tens of thousands of versions, on two processors; while two
// versions of such lists are compared; while the history of those versions opens; and while the
// interview opens on a long conversation.

#include "bench/harness/benchmark.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screens/brief/brief_interview_screen.h"
#include "screens/brief/brief_version_screens.h"
#include "screens/brief/brief_view_screen.h"
#include "support/app/test_app.h"
#include "utils/literals.h"

#include <QTest>

#include <memory>

namespace orvel::bench {
namespace {

constexpr qsizetype briefBytes = 1 << 20;
constexpr qsizetype ordinaryBytes = 4 << 10;
/// What the longest pause may be on a long brief, in frames: it takes 20 to 30 ms, with the text
/// read aloud made, its blocks found and laid out and its sentences marked on workers, while the
/// window's thread takes in the blocks laid out.
constexpr double longTextLimit = 100 / frameBudgetMs;
/// On a brief of a few kilobytes, where it takes 12 to 17 ms. The page of a version of long lists
/// takes 15 to 25 ms, with the lines of its lists made on a worker that painting does not wait
/// for.
constexpr double ordinaryLimit = 2;
/// A conversation of many turns, each of which a user pasted at some length.
constexpr int longConversationTurns = 200;
constexpr qsizetype longTurnBytes = 2'000;
/// Lists of so many items in all, and so many versions: more than any team writes.
constexpr int longListItems = 200'000;
constexpr int manyVersions = 20'000;
/// Long enough for what the page started in the background to come back and be shown.
constexpr int settleMs = 1500;

QString sentences(qsizetype length) {
    QString text;
    for (int n = 0; text.size() < length; ++n) {
        text += u"The elders read sentence %1 aloud to the village. "_s.arg(n);
    }
    return text;
}

TranslationBrief longText() {
    return {.stakeholders = {u"Elders"_s},
            .targetAudience = u"Village readers"_s,
            .translationPhilosophy = sentences(briefBytes),
            .completenessScore = 50};
}

/// An app whose project holds `brief` in so many versions, each with a reason.
std::unique_ptr<test::TestApp> appWith(const TranslationBrief& brief, int versionCount = 1) {
    auto app = std::make_unique<test::TestApp>();
    app->state().assist().finalizeBriefVersion(brief);
    if (versionCount > 1) {
        Project project = *app->state().projects().activeProject();
        const BriefVersion last = project.briefVersions.constLast();
        project.briefVersions.clear();
        for (int number = 1; number <= versionCount; ++number) {
            BriefVersion version = last;
            version.versionNumber = number;
            version.reason = u"Change %1, which the team explained at some length"_s.arg(number);
            project.briefVersions.append(version);
        }
        app->state().projects().updateProject(project);
    }
    QTest::qWait(settleMs);
    return app;
}

Milliseconds openPage(const TranslationBrief& brief, int versionCount = 1) {
    const auto app = appWith(brief, versionCount);
    return longestPause(settleMs, [&] { BriefViewScreen::push(app->context().brief); });
}

Milliseconds openHistory(const TranslationBrief& brief, int versionCount) {
    const auto app = appWith(brief, versionCount);
    const BriefContext& context = app->context().brief;
    return longestPause(settleMs,
                        [&] { context.ui.pages.push(new BriefVersionHistoryScreen(context)); });
}

/// The page of the brief's last version, as the history opens it.
Milliseconds openVersion(const TranslationBrief& brief) {
    const auto app = appWith(brief);
    const BriefContext& context = app->context().brief;
    const BriefVersion version = context.state.assist().activeBriefVersions().constLast();
    return longestPause(settleMs, [&] {
        context.ui.pages.push(new BriefVersionDetailScreen(context, version, std::nullopt));
    });
}

/// The comparison of `older` with `newer`, as the page of a version opens it.
Milliseconds openComparison(const TranslationBrief& older, const TranslationBrief& newer) {
    const auto app = appWith(newer);
    const BriefContext& context = app->context().brief;
    const BriefVersion version = context.state.assist().activeBriefVersions().constLast();
    BriefVersion before = version;
    before.versionNumber = version.versionNumber - 1;
    before.brief = older;
    return longestPause(settleMs, [&] {
        context.ui.pages.push(new BriefVersionDiffScreen(context, before, version));
    });
}

/// A brief whose lists hold so many items in all.
TranslationBrief longLists(int items) {
    TranslationBrief brief = longText();
    brief.translationPhilosophy = sentences(ordinaryBytes);
    for (int n = 0; n < items; ++n) {
        QStringList& list = n % 3 == 0   ? brief.stakeholders
                            : n % 3 == 1 ? brief.keyTerms
                                         : brief.culturalAdaptations;
        list.append(u"Item %1 of the list"_s.arg(n));
    }
    return brief;
}

/// `brief` with every key term changed.
TranslationBrief withTermsChanged(TranslationBrief brief) {
    for (QString& term : brief.keyTerms) {
        term += u", as the team now says it"_s;
    }
    return brief;
}

/// The interview's page opening on a conversation of so many turns of so many characters, kept
/// from an earlier session.
Milliseconds openInterview(int turnCount, qsizetype turnLength) {
    test::TestApp app;
    BriefContext context = app.context().brief;
    context.interview = [](QList<BriefTurn>, std::optional<TranslationBrief>,
                           QString) -> QCoro::Task<BriefInterviewAnswer> {
        co_return BriefInterviewAnswer{};
    };
    QList<BriefTurn> history;
    for (int turn = 0; turn < turnCount; ++turn) {
        history.append(
            {turn % 2 ? BriefTurnRole::user : BriefTurnRole::assistant, sentences(turnLength)});
    }
    app.state().assist().saveBriefDraftSession({.history = history});
    QTest::qWait(settleMs);
    return longestPause(settleMs, [&] { BriefInterviewScreen::push(context); });
}

void run(Report& report) {
    report(againstAFrame(u"brief/one-long-text"_s, openPage(longText()), longTextLimit));
    TranslationBrief ordinary = longText();
    ordinary.translationPhilosophy = sentences(ordinaryBytes);
    report(againstAFrame(u"brief/ordinary"_s, openPage(ordinary), ordinaryLimit));
    // It takes 35 to 55 ms, with the text read aloud made on a worker: the window's thread takes
    // in the blocks of hundreds of thousands of lines laid out, and lets the old ones go.
    report(againstAFrame(u"brief/long-lists"_s, openPage(longLists(longListItems)), longTextLimit));
    report(againstAFrame(u"brief/version-of-long-lists"_s, openVersion(longLists(longListItems)),
                         longTextLimit));
    // It takes 15 to 25 ms, with the lists compared and their rows set apart on a worker.
    report(againstAFrame(
        u"brief/comparison-of-long-lists"_s,
        openComparison(longLists(longListItems), withTermsChanged(longLists(longListItems))),
        longTextLimit));
    report(
        againstAFrame(u"brief/many-versions"_s, openPage(ordinary, manyVersions), ordinaryLimit));
    // The history measures its cards a batch at a time, and takes 8 to 12 ms.
    report(againstAFrame(u"brief/history-of-many-versions"_s, openHistory(ordinary, manyVersions),
                         ordinaryLimit));
    // Held to the long brief's pause. It takes 14 to 24 ms, with only as many of the last turns
    // made as hold about twenty thousand characters, laid out at each width that the page passes
    // through as it opens, and the others left until they scroll into view.
    report(againstAFrame(u"brief/interview-of-long-turns"_s,
                         openInterview(longConversationTurns, longTurnBytes), longTextLimit));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "brief", .widgets = true},
                                      orvel::bench::run);
}
