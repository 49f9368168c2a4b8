/*
 * Walks through what a screen reader is told about the running app and collects what is wrong,
 * then looks at a few screens more closely. faultsOf() goes through the shown nodes below a
 * window, and checkNode() judges their names, roles and states, adding a readable line for each
 * fault. The sweeping tests run in English and Arabic and compare the collected list with an empty
 * one, so a failure prints the faults together. The later tests check exact names, and drive the
 * app by state, press or key before reading the result.
 */
#include "app/app_navigator.h"
#include "app/main_window.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/kit/controls/choice_bar.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"

#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::isControl;

/// What a screen reader must take the kit's pieces for, found from what they are.
std::optional<QAccessible::Role> expectedRole(const QObject& object) {
    if (qobject_cast<const Label*>(&object)) {
        return QAccessible::StaticText;
    }
    // Choices are known by their parent bar, not by their own class, so a button placed in a bar
    // is covered without being listed here.
    if (const auto* bar = qobject_cast<const ChoiceBar*>(object.parent())) {
        if (qobject_cast<const TabBar*>(bar) || qobject_cast<const NavigationBar*>(bar)) {
            return QAccessible::PageTab;
        }
        // A segmented button whose choices are check boxes gets no expectation and falls through
        // to the end.
        if (qobject_cast<const SegmentedButton*>(bar) &&
            bar->choiceRole() != QAccessible::CheckBox) {
            return QAccessible::RadioButton;
        }
    }
    return std::nullopt;
}

QString describe(QAccessibleInterface& node) {
    const QObject* object = node.object();
    // The role is written in hexadecimal, so a page tab shows as 25. A node without an object gets
    // empty brackets.
    return u"%1 \"%2\" (%3)"_s.arg(QString::number(node.role(), 16), node.text(QAccessible::Name),
                                   object
                                       ? object->objectName() + u' ' +
                                             QString::fromLatin1(object->metaObject()->className())
                                       : QString());
}

/// The faults of one node: no name, the wrong role, or a state that does not follow the control.
void checkNode(QAccessibleInterface& node, QStringList& faults) {
    const QAccessible::Role role = node.role();
    const QAccessible::State state = node.state();
    // Trimmed, so that a name of blanks counts as none. Nodes that are not controls may go
    // unnamed.
    if (isControl(role) && node.text(QAccessible::Name).trimmed().isEmpty()) {
        faults.append(u"no name: "_s + describe(node));
    }
    const QObject* object = node.object();
    if (!object) {
        return;
    }
    if (const auto expected = expectedRole(*object); expected && *expected != role) {
        faults.append(u"wrong role: "_s + describe(node));
    }
    const auto* button = qobject_cast<const QAbstractButton*>(object);
    if (!button || !button->isCheckable()) {
        return;
    }
    // The bit that carries the choice depends on the node: `selected` for tabs and for whatever
    // calls itself selectable, `checked` for the rest. A chosen radio button that is not
    // selectable must therefore report `checked`.
    const bool says = role == QAccessible::PageTab ? state.selected
                      : state.selectable           ? state.selected
                                                   : state.checked;
    // A Pressable may hold a selected state of its own, which then outranks isChecked(). Without
    // one, the button's checked flag is what the reader must be told.
    const bool chosen = qobject_cast<const Pressable*>(button) &&
                                static_cast<const Pressable*>(button)->selectedState()
                            ? *static_cast<const Pressable*>(button)->selectedState()
                            : button->isChecked();
    if (says != chosen) {
        faults.append(u"state not told: "_s + describe(node));
    }
}

struct Walk {
    QStringList faults;
    int controls = 0;
};

void walk(QAccessibleInterface& node, Walk& found) {
    for (const test::ShownNode& shown : test::shownNodesBelow(node)) {
        found.controls += isControl(shown.node->role()) ? 1 : 0;
        checkNode(*shown.node, found.faults);
    }
}

/// The faults of what shows, having seen that there are at least `fewest` controls to find. A
/// sheet keeps readers out of the screen under it, so only its own controls are found.
QStringList faultsOf(QWidget& window, int fewest = 6) {
    Walk found;
    walk(*QAccessible::queryAccessibleInterface(&window), found);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. The
    // faults are returned even when too few controls are found.
    EXPECT_GE(found.controls, fewest);
    return found.faults;
}

// Qt owns the interface, so the reference must not be used after the widget is gone.
QAccessibleInterface& accessible(QWidget& widget) {
    return *QAccessible::queryAccessibleInterface(&widget);
}

/// An install with an identity and a take of the chosen passage, so that every tab has content.
void prepare(test::TestApp& app) {
    std::ignore = test::await(app.context().identity.createIdentity(u"Amina"_s, u"en"_s));
    const TranslationRecording take = test::makeTakeWithVerses();
    app.addTake(take);
    // The passage is built from the take's own id and reference, so the chosen passage is the one
    // that has the take.
    app.state().selection().selectPericope(
        test::makePericope(take.pericopeId, take.indexReference));
}

// A failed ASSERT returns from this helper and not from the test that called it, which goes on
// with the failure recorded.
void openShareTab(test::TestApp& app) {
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-identity-card"_s));
}

class Accessibility : public testing::TestWithParam<QString> {};

TEST_P(Accessibility, NamesEveryControlOfEveryTabAndTheExportSheetWithItsRole) {
    test::TestApp app({.language = GetParam()});
    prepare(app);
    for (const int tab : {tabIndex::choose, tabIndex::understand, tabIndex::translate,
                          tabIndex::refine, tabIndex::share}) {
        app.navigator().showTab(tab);
        app->settle();
        EXPECT_EQ(faultsOf(app.window()), QStringList()) << "tab " << tab;
    }
    // The loop ends on the share tab, so its card can be awaited without switching again.
    ASSERT_TRUE(app->waitFor(u"share-identity-card"_s));

    app->click(u"share-export"_s);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    EXPECT_EQ(faultsOf(app.window()), QStringList()) << "export sheet";
}

TEST_P(Accessibility, NamesEveryControlOfTheInformationAndTrustSheets) {
    test::TestApp app({.language = GetParam()});
    prepare(app);
    app.navigator().showAppInfoSheet();
    app->settle();
    EXPECT_EQ(faultsOf(app.window(), 4), QStringList()) << "app information";
    // The sheet has to go first, or readers would still be kept out of the share tab under it.
    app->goBack();

    openShareTab(app);
    app->click(u"share-trust-exchange"_s);
    app->settle();
    EXPECT_EQ(faultsOf(app.window(), 4), QStringList()) << "trust exchange";
}

// The language code becomes the end of the test's name, so a failure under Arabic is listed with
// /ar and one under English with /en.
INSTANTIATE_TEST_SUITE_P(, Accessibility, testing::Values(u"en"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

TEST(AccessibilityOfTheTabs, TellsWhichTabIsChosen) {
    test::TestApp app;
    auto& navigation = app->find<NavigationBar>();
    QAccessibleInterface& bar = accessible(navigation);
    EXPECT_EQ(bar.role(), QAccessible::PageTabList);
    EXPECT_EQ(bar.text(QAccessible::Name), app.l10n().navigationBarLabel());
    // ASSERT, because the loop and the press below dereference the children.
    ASSERT_EQ(bar.childCount(), 5);
    // Set in the store and not by a click, so the bar has to follow the state.
    app.state().settings().setTabIndex(tabIndex::refine);
    app->settle();
    QStringList selected;
    for (int index = 0; index < bar.childCount(); ++index) {
        QAccessibleInterface& tab = *bar.child(index);
        EXPECT_EQ(tab.role(), QAccessible::PageTab);
        if (tab.state().selected) {
            selected.append(tab.text(QAccessible::Name));
        }
    }
    // Comparing the whole list also catches a second tab that claims to be selected.
    EXPECT_EQ(selected, QStringList{app.l10n().navRefine()});

    // A reader's press chooses the tab, as a click does.
    bar.child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    app->settle();
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::choose);
}

TEST(AccessibilityOfTheShareTab, NamesWhatEachExportAndImportIsFor) {
    test::TestApp app;
    prepare(app);
    openShareTab(app);
    const AppLocalizations& l10n = app.l10n();
    const std::pair<QString, QString> cards[] = {
        {u"share-export"_s, l10n.shareCardName(l10n.exportLabel(), l10n.shareProjectSection())},
        {u"share-import"_s, l10n.shareCardName(l10n.importLabel(), l10n.shareProjectSection())},
        {u"share-resources-export"_s,
         l10n.shareCardName(l10n.exportLabel(), l10n.shareResourcesSection())},
        {u"share-resources-import"_s,
         l10n.shareCardName(l10n.importLabel(), l10n.shareResourcesSection())}};
    QSet<QString> names;
    for (const auto& [card, name] : cards) {
        EXPECT_EQ(accessible(app->find(card)).text(QAccessible::Name), name) << card;
        names.insert(name);
    }
    // Names that match the expected texts could still be the same in pairs. Four distinct ones
    // show that both the action and the section are told apart.
    EXPECT_EQ(names.size(), 4);
}

TEST(AccessibilityOfTheExportSheet, AnnouncesTheKindsAsChoicesAndFocusesWhatComesNext) {
    test::TestApp app;
    prepare(app);
    openShareTab(app);
    app->click(u"share-export"_s);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    const AppLocalizations& l10n = app.l10n();

    QAccessibleInterface& refine = accessible(app->find(u"share-bundle-type-0"_s));
    EXPECT_EQ(refine.role(), QAccessible::RadioButton);
    EXPECT_EQ(refine.text(QAccessible::Name), l10n.bundleTypeRefine());
    EXPECT_FALSE(refine.state().checked);
    EXPECT_NE(accessible(app->find(u"share-bundle-type-4"_s)).text(QAccessible::Name),
              refine.text(QAccessible::Name));

    // The key press goes to the focused widget, so the kind must have the focus before Return can
    // choose it.
    app->find(u"share-bundle-type-0"_s).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Return);
    app->settle();
    QAccessibleInterface& chosen = accessible(app->find(u"share-bundle-type-0"_s));
    EXPECT_TRUE(chosen.state().checked);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    // isAncestorOf() is false for the widget itself, so the focus must be on something inside the
    // scope section, and the next line wants that to be a radio button.
    EXPECT_TRUE(app->find(u"share-export-scope"_s).isAncestorOf(focused));
    EXPECT_EQ(accessible(*focused).role(), QAccessible::RadioButton);
}

TEST(AccessibilityOfTheComposer, LeavesTheFocusInTheBarOnceACommentIsSent) {
    test::TestApp app;
    test::openInRefine(app);
    const AppLocalizations& l10n = app.l10n();
    app->click(l10n.addCommentHint());
    app->type(u"Slower here"_s);
    app->press(Qt::Key_Return);
    // Sending may finish later than the key press, so the focus is judged once the comment is
    // there.
    ASSERT_TRUE(test::waitUntil([&] { return !test::commentsOn(app).isEmpty(); }));
    // The next comment is typed where the last one was; on the voice-note button that takes
    // Send's place, a space would start a note.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(accessible(*focused).text(QAccessible::Name), l10n.addCommentHint());
}

} // namespace
} // namespace orvel
