// The longest pause of the window's thread in the Share tab's lists of a large project, on two
// processors: the export options over thousands of takes, a tick of one, a choice of none and then
// all, the text format over a passage for each four of them, and the result of a bundle that
// brought as many.

#include "bench/harness/benchmark.h"
#include "screens/share/export_options_sheet.h"
#include "screens/share/export_take_row.h"
#include "screens/share/import_sheets.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/security/trust_circle_service.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/ui/test_window.h"
#include "views/kit/layout/scroll_column.h"

#include <QScrollBar>
#include <QTest>

namespace orvel::bench {
namespace {

/// What a person takes for a window that answers at once.
constexpr Milliseconds answerBudget{100};
/// Long enough for what a step put off to run and be painted.
constexpr int settleMs = 300;

// Builds `count` takes that differ only in id, label, order, duration and status. Ids count from 0
// and labels from 1, so the first is rec_0 with the label "Take 1".
QList<TranslationRecording> takesOf(int count) {
    QList<TranslationRecording> takes;
    takes.reserve(count);
    for (int index = 0; index < count; ++index) {
        TranslationRecording take = test::makeTake(u"rec_%1"_s.arg(index));
        take.label = u"Take %1"_s.arg(index + 1);
        take.orderIndex = index;
        // Durations climb by a second and start again after 600 takes: index 599 gives 599,000 ms,
        // index 600 gives 0. A list this long therefore also holds takes of no length.
        take.durationMs = 1000 * (index % 600);
        // Indexes 0, 3, 6 and so on are affirmed, so both statuses are mixed all the way down the
        // list.
        take.status = index % 3 == 0 ? RecordingStatus::affirmed : RecordingStatus::draft;
        takes.append(take);
    }
    return takes;
}

// Each field is the longest single pause seen during its step and the settling after it, not the
// step's total time.
struct Figures {
    Milliseconds open;
    Milliseconds listShown;
    Milliseconds tick;
    Milliseconds none;
    Milliseconds toTheEnd;
    Milliseconds all;
    Milliseconds textFormat;
    Milliseconds importResult;
};

/// The export options of a project whose takes are all the user's own, in a window.
class Options {
public:
    // One passage is made for each four takes, so 2,000 takes give 500 passages. The count comes
    // from the parameter, while the sheet is later given the copy in `_takes`.
    explicit Options(const QList<TranslationRecording>& takes)
        : _takes(takes), _texts(test::psalmsWithText(int(takes.size()) / 4, 4)) {
        window.window.resize(1100, 760);
    }

    // Runs the steps as one session on one sheet: each starts from what the one before left on
    // screen, so changing their order changes what is measured. Widgets are looked up between the
    // measured calls, which keeps the search out of the figures.
    Figures measure() {
        Figures figures;
        const AppLocalizations& l10n = window.l10n();
        figures.open = longestPause(settleMs, [&] {
            window.ui().sheets.show(new ExportOptionsSheet(
                window.ui(),
                {.projectId = u"project-1"_s, .currentTakes = _takes, .projectTakes = _takes},
                {.circles = _circles,
                 .isOwnRecording = [](const TranslationRecording&) { return true; },
                 .text = {.textRequest =
                              [this](QSet<QString> types, ProjectTextExportFormat,
                                     ProjectTextFilesMode) {
                                  // Each call builds a new request from the passages made in the
                                  // constructor; only the text types vary, and the format and
                                  // files mode are ignored.
                                  return std::make_shared<const ProjectTextExportRequest>(
                                      ProjectTextExportRequest{.project = test::makeProject(),
                                                               .pericopes = _texts.passages,
                                                               .recordings = _texts.takes,
                                                               .textTypes = std::move(types)});
                              },
                          .isProjectActive = [] { return true; },
                          .textExports = _textExports}}));
        });
        QWidget& refine = window.find(u"share-bundle-type-0"_s);
        figures.listShown =
            longestPause(settleMs, [&] { QTest::mouseClick(&refine, Qt::LeftButton); });
        // The row is found by the title the sheet gives the first take, so this must follow the
        // click that shows the list.
        QWidget& first = window.find(exportTakeTitle(l10n, _takes.first()));
        figures.tick = longestPause(settleMs, [&] { QTest::mouseClick(&first, Qt::LeftButton); });
        QWidget& all = window.find(l10n.allButton());
        figures.all = longestPause(settleMs, [&] { QTest::mouseClick(&all, Qt::LeftButton); });
        QWidget& none = window.find(l10n.noneButton());
        figures.none = longestPause(settleMs, [&] { QTest::mouseClick(&none, Qt::LeftButton); });
        QScrollBar& bar = *window.find<ExportOptionsSheet>().scroller()->verticalScrollBar();
        // One jump over the whole list rather than a scroll by steps, so the rows at the end are
        // reached at once.
        figures.toTheEnd = longestPause(settleMs, [&] { bar.setValue(bar.maximum()); });
        QWidget& text = window.find(l10n.exportFormatText());
        figures.textFormat =
            longestPause(settleMs, [&] { QTest::mouseClick(&text, Qt::LeftButton); });
        // The options sheet is dismissed and the window settled outside any measured call, so that
        // this work does not count towards the import result.
        window.press(Qt::Key_Escape);
        window.settle();

        // The result is filled before the clock starts, with one received recording for each take,
        // so only showing it is measured.
        BundleImportResult result;
        for (const TranslationRecording& take : _takes) {
            BundleRecording received{.id = take.id, .durationMs = take.durationMs};
            received.label = take.label;
            result.manifest.recordings.append(received);
        }
        figures.importResult = longestPause(settleMs, [&] {
            showImportResult(window.ui(), result, int(_takes.size()), std::nullopt, {}, [] {});
        });
        return figures;
    }

    test::TestWindow window;

private:
    QList<TranslationRecording> _takes;
    const test::TempProfile _profile;
    test::ScriptedSecureStore _secrets;
    test::ManualClock _clock;
    // Built from `_secrets` and `_clock`, which must stay declared above it, as members are
    // initialised in the order of declaration. `_textExports` depends on `_profile` in the same
    // way.
    TrustCircleService _circles{_secrets, _clock};
    const test::PassagesWithText _texts;
    ProjectTextExportService _textExports{_profile.folders()};
};

void run(Report& report) {
    for (const int count : {2'000, 10'000}) {
        // The temporary lasts only for this statement, so the window and data of the 2,000 takes
        // are gone before those of the 10,000 are made.
        const Figures figures = Options(takesOf(count)).measure();
        // Listed in the order in which the steps ran. The names become part of the reported ones,
        // as in "share-lists/2000/tick".
        const std::pair<const char*, Milliseconds> steps[] = {
            {"open", figures.open},
            {"list-shown", figures.listShown},
            {"tick", figures.tick},
            {"all", figures.all},
            {"none", figures.none},
            {"to-the-end", figures.toTheEnd},
            {"text-format", figures.textFormat},
            {"import-result", figures.importResult},
        };
        for (const auto& [name, pause] : steps) {
            // Both sizes are held to the same fixed budget of 100 ms, not compared with each
            // other.
            report(u"share-lists/%1/%2"_s.arg(count).arg(QLatin1StringView(name)), pause,
                   answerBudget);
        }
    }
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "share_lists", .widgets = true},
                                      orvel::bench::run);
}
