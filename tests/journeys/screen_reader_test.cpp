#include "app/app_navigator.h"
#include "app/app_scope.h"
#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "providers/settings/settings_store.h"
#include "screens/progress/progress_summary_screen.h"
#include "support/app/guide_term.h"
#include "support/app/test_app.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/busy_dialog.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/understand_terms/key_term_sheet.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QSet>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::isControl;

QString describe(QAccessibleInterface& node) {
    const QObject* object = node.object();
    return u"\"%1\" (%2)"_s.arg(node.text(QAccessible::Name),
                                object ? object->objectName() + u' ' +
                                             QString::fromLatin1(object->metaObject()->className())
                                       : QString());
}

/// What a keyboard and a screen reader find of what shows: controls without a name, and enabled
/// controls that the keyboard cannot reach.
struct Reading {
    QStringList faults;
    QList<QWidget*> reachable;
};

void read(QAccessibleInterface& node, Reading& found) {
    for (int index = 0; index < node.childCount(); ++index) {
        QAccessibleInterface* child = node.child(index);
        if (!child || child->state().invisible) {
            continue;
        }
        if (isControl(child->role())) {
            if (child->text(QAccessible::Name).trimmed().isEmpty()) {
                found.faults.append(u"no name: "_s + describe(*child));
            }
            auto* widget = qobject_cast<QWidget*>(child->object());
            if (widget && widget->isEnabled() && !child->state().disabled) {
                if ((widget->focusPolicy() & Qt::TabFocus) == 0) {
                    found.faults.append(u"not focusable: "_s + describe(*child));
                } else {
                    found.reachable.append(widget);
                }
            }
        }
        read(*child, found);
    }
}

/// Tabs through what shows once round, and says which reachable controls the focus never met.
QStringList unreached(test::TestApp& app, const QList<QWidget*>& reachable) {
    QSet<QWidget*> met;
    for (int step = 0; step < 2 * reachable.size() + 8; ++step) {
        app->press(Qt::Key_Tab);
        if (QWidget* focus = QApplication::focusWidget()) {
            met.insert(focus);
        }
    }
    QStringList faults;
    for (QWidget* widget : reachable) {
        if (!met.contains(widget)) {
            faults.append(u"never focused by Tab: "_s +
                          describe(*QAccessible::queryAccessibleInterface(widget)));
        }
    }
    return faults;
}

QStringList faultsOf(test::TestApp& app) {
    app->settle();
    Reading found;
    // What is under a sheet or page is covered, and the keyboard rightly stays out of it.
    auto* kit = qobject_cast<KitWindow*>(&app.window());
    kit = kit ? kit : app.window().findChild<KitWindow*>();
    QWidget* top = kit ? kit->layers().top() : nullptr;
    read(*QAccessible::queryAccessibleInterface(top ? top : &app.window()), found);
    EXPECT_FALSE(found.reachable.isEmpty()) << (top ? top->metaObject()->className() : "no layer");
    return found.faults + unreached(app, found.reachable);
}

TEST(ScreenReader, NamesAndReachesEveryControlOfTheWelcomeAndItsRecovery) {
    test::TestApp app({.install = test::Install::empty});
    EXPECT_EQ(faultsOf(app), QStringList()) << "language";
    app->click(app.l10n().continueButton());
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeRestoreBackupButton()));
    EXPECT_EQ(faultsOf(app), QStringList()) << "setup";
    app->click(app.l10n().welcomeRestoreBackupButton());
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "recovery";
}

TEST(ScreenReader, NamesAndReachesEveryControlOfThePagesWhoseFlowsAreServices) {
    test::TestApp app;
    app.context().navigator.showGetContent({});
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "get content";
    app->goBack();
    app->settle();

    app.context().navigator.showProjectKeyTerms();
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "key terms";
    app->goBack();
    app->settle();

    ProgressSummaryScreen::push(app.context().progress);
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "progress summary";
    app->goBack();
    app->settle();

    app->click(app.l10n().infoTooltip());
    app->settle();
    EXPECT_EQ(faultsOf(app), QStringList()) << "information and the emergency panel";
}

QString accessibleNameOf(QWidget* widget) {
    return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name)
                  : QString();
}

TEST(ScreenReader, ABusyDialogTellsWhatRunsAndGivesTheFocusBackOnceDone) {
    test::TestApp app;
    app.navigator().showTab(tabIndex::share);
    QWidget& importCard = app->find(u"share-import"_s);
    importCard.setFocus(Qt::TabFocusReason);
    BusyDialog busy =
        BusyDialog::open(app.context().ui, {.message = u"Importing"_s, .name = u"busy"_s});
    app->settle();
    QWidget& dialog = app->find(u"busy"_s);
    ASSERT_TRUE(dialog.isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &dialog);
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), u"Importing"_s);
    busy.setMessage(u"Importing 1 / 2"_s);
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), u"Importing 1 / 2"_s);
    app->press(Qt::Key_Space);
    EXPECT_TRUE(busy.isOpen()) << "what lies under it cannot be pressed";

    busy.close();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == &importCard; }));
}

TEST(ScreenReader, ATermSheetIsNamedAndKeepsTheFocusOnWhatReadsIt) {
    test::TestApp app;
    const std::optional<ProjectKeyTerm> term = test::addTermSourcedInTheGuide(app);
    ASSERT_TRUE(term);
    const ProjectKeyTerm& repent = *term;
    QCoro::Task<> details =
        showProjectKeyTermDetailSheet(app.context().translate.keyTerms, repent, {});
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<TermSourcesSection>().isEmpty(); }));
    app->click(*app->all<TermSourcesSection>().front()->findChild<Tappable*>());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<FiaKeyTermSheet>().isEmpty(); }));
    app->settle();
    FiaKeyTermSheet& sheet = *app->all<FiaKeyTermSheet>().front();
    const QString title = sheet.findChild<OrvelSelectableRegion*>()->toPlainText();
    ASSERT_FALSE(title.isEmpty());
    EXPECT_EQ(accessibleNameOf(QApplication::focusWidget()), title);

    const AppLocalizations& l10n = app.l10n();
    app->find(l10n.playTooltip()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return app->shows(l10n.pauseTooltip()); }));
    EXPECT_TRUE(test::waitUntil([&] {
        return accessibleNameOf(QApplication::focusWidget()) == l10n.pauseTooltip();
    })) << accessibleNameOf(QApplication::focusWidget()).toStdString();
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] {
        return accessibleNameOf(QApplication::focusWidget()) == l10n.playTooltip();
    })) << accessibleNameOf(QApplication::focusWidget()).toStdString();
    EXPECT_FALSE(app->shows(u"term-occurrence-list"_s)) << "the presses reached the passages";
    sheet.dismiss();
    app->goBack();
    test::await(std::move(details));
}

} // namespace
} // namespace orvel
