// The longest pause of the window's thread in the heavy flows of a whole-Bible profile, on two
// processors: moving between its books and chapters, searching it, changing the interface language,
// making the window narrow while the list of passages is full and saving the texts of a take of
// ten thousand sections.

#include "app/tab_shell.h"
#include "bench/harness/benchmark.h"
#include "bench/installed_app/installed_app.h"
#include "bench/profile/generated_profile.h"
#include "l10n/ui_locale.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/choose/passage_list.h"
#include "screens/choose/passage_list_model.h"
#include "screens/choose/passage_search_row.h"
#include "support/ui/ui_driver.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/sheet.h"
#include "views/section_text/verse_text_sheet.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace orvel::bench {
namespace {

constexpr int timeoutMs = 120'000;
/// Long enough for what a step started in the background to come back and be shown.
constexpr int settleMs = 400;
/// A label track may give a take as many.
constexpr int longTakeSections = 10'000;

/// The window of a whole-Bible profile, with its tabs, shown on the desktop.
class Window {
public:
    explicit Window(const QString& root) : _install(foldersIn(root)) {
        QCoro::waitFor(_install.app.state.initialLoadComplete());
        _install.app.ui.pages.setHome(new TabShell(_install.app, stageTabs()));
        _install.window->resize(1100, 760);
        _ui.emplace(*_install.window);
        if (!QTest::qWaitForWindowExposed(_install.window.get(), timeoutMs)) {
            qFatal("The window was not shown");
        }
    }

    [[nodiscard]] AppScope& app() { return _install.app; }
    [[nodiscard]] QWidget& window() { return *_install.window; }
    [[nodiscard]] const test::UiDriver& ui() const { return *_ui; }

    [[nodiscard]] PassageList& passages() {
        _ui->click(_install.app.l10n().navChoose());
        return _ui->find<PassageList>();
    }

private:
    InstalledApp _install;
    std::optional<test::UiDriver> _ui;
};

void tapRow(PassageList& list, int row) {
    const QModelIndex index = list.model()->index(row, 0);
    list.scrollTo(index);
    QTest::qWait(settleMs);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(index).center());
}

/// Opens every eighth book, and its first chapter, from the Choose tab.
Milliseconds moveBetweenBooks(Window& window) {
    return longestPause(settleMs, [&] {
        for (int book = 0; book < 66; book += 8) {
            PassageList& list = window.passages();
            auto& model = static_cast<PassageListModel&>(*list.model());
            int header = -1;
            for (int row = 0, seen = 0; row < model.rowCount(); ++row) {
                if (model.isHeader(row) && seen++ == book) {
                    header = row;
                    break;
                }
            }
            if (header < 0) {
                qFatal("Book %d has no header", book);
            }
            if (!model.headerAt(header).expanded) {
                tapRow(list, header);
                QTest::qWait(settleMs);
            }
            tapRow(list, header + 1);
            QTest::qWait(settleMs);
        }
    });
}

Milliseconds search(Window& window) {
    std::ignore = window.passages();
    auto* field = window.window().findChild<PassageSearchRow*>()->findChild<QLineEdit*>();
    field->setFocus();
    return longestPause(settleMs, [&] {
        for (const char key : QByteArray("e\bgenesis\b\b\b\b\b\b\bjohn 3\b\b\b\b\b\b")) {
            key == '\b' ? QTest::keyClick(field, Qt::Key_Backspace) : QTest::keyClick(field, key);
            QTest::qWait(60);
        }
    });
}

Milliseconds switchLanguages(Window& window) {
    std::ignore = window.passages();
    return longestPause(settleMs, [&] {
        for (const Locale& locale : supportedLocales()) {
            window.app().state.settings().setUiLanguage(uiLanguageTagFor(locale));
            QTest::qWait(settleMs);
        }
        window.app().state.settings().setUiLanguage(u"en"_qs);
    });
}

/// With every book open, from the widest window down to the narrowest in steps.
Milliseconds narrow(Window& window) {
    PassageList& list = window.passages();
    auto& model = static_cast<PassageListModel&>(*list.model());
    for (int row = model.rowCount() - 1; row >= 0; --row) {
        if (model.isHeader(row) && !model.headerAt(row).expanded) {
            tapRow(list, row);
        }
    }
    QTest::qWait(settleMs);
    return longestPause(settleMs, [&] {
        for (int width = 1600; width >= 360; width -= 124) {
            window.window().resize(width, std::max(560, width * 760 / 1100));
            QTest::qWait(50);
        }
    });
}

/// Types into the first section of a take of ten thousand and saves, from the Translate tab.
Milliseconds saveSectionTexts(Window& window) {
    AppScope& app = window.app();
    const QString id = generatedTakeId(0);
    QList<TranslationVerseMarker> markers;
    for (int verse = 1; verse <= longTakeSections; ++verse) {
        markers.append({.verseStart = verse, .positionMs = verse});
    }
    app.state.takes().setRecordingMarkers(id, markers);
    window.window().resize(1100, 760);
    window.ui().click(app.l10n().navTranslate());
    showVerseTextSheet(app.translate.sectionTexts, *app.state.takes().recordingById(id), {});
    window.ui().fill(*window.ui().find<Sheet>().findChild<TextField*>(), u"first"_qs);
    QTest::qWait(settleMs);
    const Milliseconds pause = longestPause(settleMs, [&] {
        window.ui().click(app.l10n().saveButton());
        if (!window.ui().waitForGone(app.l10n().saveButton())) {
            qFatal("The section text editor did not close");
        }
    });
    if (app.state.takes().recordingById(id)->verseMarkers.first().backTranslation != u"first"_qs) {
        qFatal("The section texts were not saved");
    }
    return pause;
}

void run(Report& report) {
    const QTemporaryDir root;
    generateProfile(foldersIn(root.path()), wholeBible);
    Window window(root.path());

    const std::pair<const char*, Milliseconds (*)(Window&)> flows[] = {
        {"stalls/books-and-chapters", moveBetweenBooks}, {"stalls/search", search},
        {"stalls/languages", switchLanguages},           {"stalls/narrowing", narrow},
        {"stalls/section-texts", saveSectionTexts},
    };
    // Told against a frame, and not judged: a tab's first layout and painting of a new screen
    // cannot go to a worker, and no limit is set for them. What can go, goes.
    for (const auto& [name, flow] : flows) {
        report(againstAFrame(QString::fromLatin1(name), flow(window), std::nullopt));
    }
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "stalls", .widgets = true},
                                      orvel::bench::run);
}
