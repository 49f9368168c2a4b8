#include "bench/refine/compliance_checks.h"

#include "app/main_window.h"
#include "bench/harness/benchmark.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/refine/ai_tools_bar.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "support/assist/assist_setup.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/refine/refine_stage.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "views/compliance/compliance_report_card.h"
#include "views/speech/sentence_text.h"

#include <QTest>

#include <stdexcept>

namespace orvel::bench {
namespace {

/// What the window may pause at most while a check of thousands of findings comes in or opens. A
/// check that comes in holds it 15 to 30 ms, with only the new report encoded as it is kept, and
/// where every report kept in the project was encoded again, 56 to 65 ms; a saved one opens in 14
/// to 15 ms, and one of 40,000 findings in about 12 ms with its texts, and the sentences and spans
/// of its reading, made on a worker, where made here they took 180 to 230 ms.
constexpr double longCheckLimit = 100 / frameBudgetMs;
/// The read-aloud text of 40,000 findings is spanned once, on a worker: spanned here, and once
/// more for the taps that its reading offers, it held the window 67 to 100 ms.
constexpr double hostileCheckLimit = 2;
/// A step of the reading of 40,000 findings to its next sentence held the window 616 to 662 ms,
/// with every span of the text made and laid out again; only the sentence left and the one reached
/// are drawn anew now, and the window pauses 12 to 27 ms, as long as it pauses with the reading
/// idle (11 to 14 ms) but for an odd frame.
constexpr double readingStepLimit = 2;
/// Starting to read 40,000 findings aloud held the window 77 to 87 ms, with every sentence timed
/// for the voice word by word, and every span made again for the dimming, in the window's turn;
/// timed in one pass over the letters, with the spans made on a worker, 29 to 34 ms.
constexpr double readingStartLimit = 2;
/// The sentences that the reading is followed through.
constexpr int readingSteps = 12;
constexpr int findingCount = 4'000;
/// As many as a peer's project may bring, though the assistant never answers so many.
constexpr int hostileFindingCount = 40'000;
/// A whole Bible's takes, each checked once.
constexpr int checkedTakeCount = 5'000;
/// Long enough for what the card started in the background to come back and be shown.
constexpr int settleMs = 1500;

TranslationBrief brief() {
    return {.targetAudience = u"Families along the river"_s,
            .translationPhilosophy = u"Meaning first"_s,
            .keyTerms = {u"repent"_s},
            .completenessScore = 67};
}

/// A check as long as the assistant may answer: its findings say little each.
Json terseAnswer() {
    Json findings = Json::array();
    for (int number = 0; number < findingCount; ++number) {
        findings.push_back(Json{{"note", QString::number(number % 1000).toStdString()}});
    }
    return Json{{"overallNote", "Close to the brief."}, {"findings", std::move(findings)}};
}

/// A check of thousands of findings that say what they mean, as a peer's project may bring.
ComplianceReport longReport(int findingCount) {
    ComplianceReport report{.overallNote = u"Close to the brief, with a few words to weigh."_s};
    for (int number = 0; number < findingCount; ++number) {
        report.findings.append(
            {.category = u"keyTerm"_s,
             .severity = static_cast<ComplianceSeverity>(number % 3),
             .note = u"Finding %1: the word for repent is missing here"_s.arg(number),
             .excerpt = u"turn back"_s});
    }
    return report;
}

/// The checks of a whole Bible's other takes, a few findings each.
OrderedMap<QString, CachedComplianceReport> otherChecks() {
    OrderedMap<QString, CachedComplianceReport> checks;
    for (int number = 0; number < checkedTakeCount; ++number) {
        ComplianceReport report{.overallNote = u"Close to the brief, with a few words to weigh."_s};
        for (int finding = 0; finding < 5; ++finding) {
            report.findings.append(
                {.category = u"keyTerm"_s,
                 .severity = ComplianceSeverity::minor,
                 .note = u"The word for repent is missing in verse %1"_s.arg(finding + 1),
                 .excerpt = u"turn back"_s});
        }
        checks.insert(u"take-%1|en"_s.arg(number),
                      {.report = report,
                       .briefFingerprint = brief().contentFingerprint(),
                       .backTranslationFingerprint = u"0"_s.repeated(40)});
    }
    return checks;
}

/// The Refine tab on a take with a back translation, in a project with a brief and the assistant
/// switched on, whose other takes have all been checked; the take's compliance card is folded.
struct Rig {
    Rig() {
        test::makeAssistUsable(app);
        Project project = *app.state().projects().activeProject();
        project.translationBrief = brief();
        project.complianceReports = otherChecks();
        app.state().projects().updateProject(project);
        // The report's text shows beside its reading aloud.
        app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::assist);
        app.window().resize(1100, 760);
        showOnScreen(app.window());
        take = test::openInRefine(app);
        if (!app->waitFor(app.l10n().refineCheckBackTranslationTitle())) {
            throw std::runtime_error("the Refine tab offers no check");
        }
        QTest::qWait(settleMs);
    }

    /// Saves a check of the take as it stands.
    void save(const ComplianceReport& report) {
        app.state().assist().saveComplianceReport(
            take.id, {.report = report,
                      .briefFingerprint = brief().contentFingerprint(),
                      .backTranslationFingerprint = CachedComplianceReport::fingerprintOf(
                          backTranslationText(take).trimmed()),
                      .language = u"en"_s});
        QTest::qWait(settleMs);
    }

    /// Starts reading the report aloud and waits until the voice is at `first`.
    void startReading(const QString& first) {
        app->click(app.l10n().ttsListen());
        if (!test::waitUntil([&] { return app.speech.engine && tts().isPlaying(); })) {
            throw std::runtime_error("the report is not read aloud");
        }
        reach(first);
        // The whole text dims as the reading starts, and is laid out anew for it.
        if (!test::waitUntil([&] {
                return std::ranges::all_of(app->all<SentenceText>(), [](const SentenceText* text) {
                    return text->isLaidOut();
                });
            })) {
            throw std::runtime_error("the report was not laid out for its reading");
        }
        QTest::qWait(settleMs);
    }

    /// Moves the voice on to `word` and waits until the reading follows it.
    void reach(const QString& word) {
        const int before = tts().currentSentenceIndex();
        app.speech.engine->reach(word);
        if (!test::waitUntil([&] { return tts().currentSentenceIndex() != before; })) {
            throw std::runtime_error("the reading did not move on");
        }
    }

    [[nodiscard]] TtsService& tts() { return app.context().speech.sharedRuntimeInstance(); }

    /// Opens the card and waits until its report shows, to its last finding.
    void openCard(const QString& last) {
        app->find<ComplianceReportCard>().setExpanded(true);
        const bool shown = test::waitUntil([&] {
            return std::ranges::any_of(app->all<SentenceText>(), [&](const SentenceText* text) {
                return text->accessibleName().contains(last);
            });
        });
        if (!shown) {
            throw std::runtime_error("the report was not shown whole");
        }
    }

    test::ManualClock clock;
    test::StandInBackend backend{clock};
    test::TestApp app{
        {.clock = &clock, .cloudBackup = backend.config(), .trustsTestServers = true}};
    TranslationRecording take;
};

Milliseconds answerComes() {
    Rig rig;
    rig.backend.answerAi(u"assess_back_translation"_s, terseAnswer());
    return longestPause(settleMs, [&] { rig.openCard(u"Info — 999"_s); });
}

Milliseconds savedOpens(int findingCount) {
    Rig rig;
    rig.save(longReport(findingCount));
    return longestPause(settleMs, [&] { rig.openCard(u"Finding %1:"_s.arg(findingCount - 1)); });
}

/// The longest pause while the reading of a saved check of `findingCount` findings goes on from
/// one finding to the next.
Milliseconds readingGoesOn(int findingCount) {
    Rig rig;
    rig.save(longReport(findingCount));
    rig.openCard(u"Finding %1:"_s.arg(findingCount - 1));
    QTest::qWait(settleMs);
    rig.startReading(u"Finding 100:"_s);
    return longestPause(settleMs, [&] {
        for (int step = 1; step <= readingSteps; ++step) {
            rig.reach(u"Finding %1:"_s.arg(100 + step));
        }
    });
}

/// The longest pause while the reading of a saved check of `findingCount` findings starts, and the
/// whole text dims but for the sentence read.
Milliseconds readingStarts(int findingCount) {
    Rig rig;
    rig.save(longReport(findingCount));
    rig.openCard(u"Finding %1:"_s.arg(findingCount - 1));
    QTest::qWait(settleMs);
    return longestPause(settleMs, [&] { rig.startReading(u"Finding 100:"_s); });
}

} // namespace

void reportComplianceChecks(Report& report) {
    report(againstAFrame(u"the longest pause while a check of 4,000 findings comes in"_s,
                         answerComes(), longCheckLimit));
    report(againstAFrame(u"the longest pause while a saved check of 4,000 findings opens"_s,
                         savedOpens(findingCount), longCheckLimit));
    report(againstAFrame(u"the longest pause while a saved check of 40,000 findings opens"_s,
                         savedOpens(hostileFindingCount), hostileCheckLimit));
    report(
        againstAFrame(u"the longest pause while the reading of a check of 40,000 findings starts"_s,
                      readingStarts(hostileFindingCount), readingStartLimit));
    report(againstAFrame(u"the longest pause while a check of 40,000 findings is read from one "
                         "sentence to the next"_s,
                         readingGoesOn(hostileFindingCount), readingStepLimit));
}

} // namespace orvel::bench
