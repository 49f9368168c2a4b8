/*
 * Drives the progress display and the target dialog of an import through a real window and reads
 * back what a user would see or get. A dialog test opens the dialog, which hands back a pending
 * answer at once, works the controls, and only then awaits that answer: a choice after Import,
 * std::nullopt after Cancel. The order matters, since awaiting before a button is clicked would
 * wait for an answer that nothing gives.
 */
#include "screens/share/tool_import_dialogs.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/sheet.h"

#include <QTextLayout>
#include <gtest/gtest.h>

namespace orvel::test {
namespace {

/// Where each of `units` lands on a right-to-left line of `text`, from the left: the edge between
/// it and the unit before, which should be of the same direction.
QList<qreal> placesOnARightToLeftLine(const QString& text, QStringView units, const QFont& font) {
    // Lays the text out without a widget, so the direction comes from the option alone and not
    // from the interface. The width of 1000 keeps a short counter on one line. Only the first
    // occurrence of a unit is measured, so a unit that is to be told apart must not occur earlier
    // in the text.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    QList<qreal> places;
    for (const QChar unit : units) {
        places << line.cursorToX(int(text.indexOf(unit)));
    }
    return places;
}

TEST(ToolImportProgress, CountsLeftToRightInARightToLeftLanguage) {
    TestWindow w;
    w.localization.setLanguage(u"ar"_s);
    ToolImportProgress progress;
    progress.show(w.ui(), 10, 23);
    const Label* message = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (const Label* label : w.window.findChildren<Label*>()) {
            if (label->isVisible() && label->text().contains(u'/')) {
                message = label;
            }
        }
        return message != nullptr;
    }));
    // The counter is what follows the first line break of the message.
    const QString counter = message->text().section(u'\n', 1);
    // In "10 / 23" the 0 and the 3 are each the second digit of their number, so the edge before
    // them lies inside a left-to-right run and has one clear place. Were the counter turned to "23
    // / 10", the 3 would land left of the 0.
    const QList<qreal> places = placesOnARightToLeftLine(counter, u"03", message->font());
    EXPECT_LT(places[0], places[1]) << "10 of 23 reads 10 / 23";
    progress.hide();
}

/// The project that an import's name may match.
Project kanoProject() {
    // The id is in lower case and the name is not, so an answer that held the name in place of the
    // id would show.
    Project kano = makeProject(u"kano"_s);
    kano.name = u"Kano"_s;
    return kano;
}

TEST(ImportTargetDialog, PreselectsTheMatchingProjectAndNeedsANameOnlyForANewOne) {
    TestWindow w;
    const Project kano = kanoProject();
    auto answer = showImportTargetDialog(w.ui(), {.takeCount = 3,
                                                  .suggestedName = u" kano "_s,
                                                  .existingProject = kano,
                                                  .nameMatchesExisting = true});
    ASSERT_TRUE(w.waitFor(u"Found 3 recordings. Where should they go?"_s));
    auto& import = dynamic_cast<Button&>(w.find(u"Import"_s));
    auto& name = dynamic_cast<TextField&>(w.find(u"import-target-name"_s));

    // An empty name tells which target is selected: Import stays enabled for the existing project
    // and goes disabled as soon as the new one is chosen.
    name.setText({});
    w.settle();
    EXPECT_TRUE(import.isEnabled()) << "the existing project needs no name";
    w.click(u"New project"_s);
    EXPECT_FALSE(import.isEnabled());
    w.click(name);
    w.type(u"  Zaria "_s);
    EXPECT_TRUE(import.isEnabled());
    // A name of marks that show nothing would make a project that the list shows blank.
    name.setText(u" \u200F\u2066\u200B "_s);
    w.settle();
    EXPECT_FALSE(import.isEnabled());
    // One visible letter is enough for a name. The control character and the spaces around it are
    // gone from the answer below, which is plain "Zaria".
    name.setText(u"  Zaria\u0007 "_s);
    w.settle();
    EXPECT_TRUE(import.isEnabled());
    // The label holds the isolating marks around the name, so the text to click must hold them
    // too. Switching to the existing project disables the field but keeps its text for the way
    // back.
    w.click(u"Add to “\u2068Kano\u2069”"_s);
    EXPECT_FALSE(name.isEnabled()) << "the name is not the existing project's";
    w.click(name);
    EXPECT_TRUE(name.hasFocus());
    w.click(import);
    EXPECT_EQ(await(std::move(answer)), ImportTargetChoice{.newProjectName = u"Zaria"_s})
        << "going into the name chooses a new project";
}

TEST(ImportTargetDialog, GivesTheExistingProjectWithTheSwitchAndNothingWhenCancelled) {
    TestWindow w;
    const Project kano = kanoProject();
    const ImportTargetQuestion question{.takeCount = 1,
                                        .suggestedName = u"Kano"_s,
                                        .existingProject = kano,
                                        .nameMatchesExisting = true,
                                        .showAllTakesToggle = true};
    auto answer = showImportTargetDialog(w.ui(), question);
    w.click(w.find(u"Import all takes"_s));
    w.click(u"Import"_s);
    // The suggested name does not come back with an existing project: the answer holds just its id
    // and the switch.
    EXPECT_EQ(await(std::move(answer)),
              (ImportTargetChoice{.existingProjectId = u"kano"_s, .importAllTakes = true}));

    auto cancelled = showImportTargetDialog(w.ui(), question);
    w.click(u"Cancel"_s);
    EXPECT_EQ(await(std::move(cancelled)), std::nullopt);
}

TEST(ImportTargetDialog, NamesTheExistingProjectOnOneLineSetApart) {
    // A name of marks and joiners alone would leave an empty pair of quotes.
    const std::pair<QString, QString> names[] = {
        {u"Kano\nNorth"_s, u"Add to “\u2068Kano North\u2069”"_s},
        {u"\u200F\u200D"_s, u"Add to “\u2068Unnamed project\u2069”"_s},
    };
    for (const auto& [name, shown] : names) {
        TestWindow w;
        Project kano = kanoProject();
        kano.name = name;
        auto answer = showImportTargetDialog(w.ui(), {.takeCount = 1, .existingProject = kano});
        w.settle();
        const QList<Label*> labels = w.find<Sheet>().findChildren<Label*>();
        EXPECT_TRUE(std::ranges::any_of(labels, [&shown](const Label* label) {
            return label->text() == shown;
        })) << shown.toStdString();
        w.click(u"Cancel"_s);
        EXPECT_EQ(await(std::move(answer)), std::nullopt);
    }
}

TEST(ImportTargetDialog, IsReadAndReachedInEveryDirection) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        TestWindow w;
        w.localization.setLanguage(language);
        const Project kano = kanoProject();
        auto answer = showImportTargetDialog(w.ui(), {.takeCount = 2,
                                                      .suggestedName = u"Luke"_s,
                                                      .existingProject = kano,
                                                      .showAllTakesToggle = true});
        w.settle();
        auto& dialog = w.find<Sheet>();
        const AccessibleReading found = readAccessibly(dialog);
        // Both lists of faults are joined, so one comparison with an empty list covers the reading
        // and the tabbing, and a failure prints what was found in either.
        EXPECT_EQ(found.faults + tabbingFaults(w, dialog, found.reachable), QStringList())
            << language.toStdString();
        // The button is found by its localized text, as the English word would not be there in the
        // Arabic round.
        w.click(w.l10n().cancelButton());
        EXPECT_EQ(await(std::move(answer)), std::nullopt);
    }
}

} // namespace
} // namespace orvel::test
