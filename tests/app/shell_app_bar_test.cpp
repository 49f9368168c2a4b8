#include "app/app_navigator.h"
#include "app/backed_up_restart.h"
#include "app/main_window.h"
#include "app/shell_app_bar.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/assist/assist_setup.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace orvel {
namespace {

class NarrowAppBar : public testing::TestWithParam<QString> {};

// The fullest bar: a project with key terms on the tab with most buttons, with the assistant and
// cloud backup both offered.
TEST_P(NarrowAppBar, KeepsEveryActionOfTheFullestTabInsideTheNarrowestWindow) {
    test::ManualClock clock;
    test::StandInBackend backend{clock};
    test::TestApp app({.language = GetParam(),
                       .clock = &clock,
                       .cloudBackup = backend.config(),
                       .trustsTestServers = true});
    test::makeAssistUsable(app);
    TranslationRecording take = test::makeTake();
    take.indexReference = u"41001001-41001008"_s;
    app.state().takes().addRecording(take);
    test::restartBackedUp(app, backend);
    app.navigator().showTab(tabIndex::understand);
    const AppLocalizations& l10n = app.l10n();
    ASSERT_TRUE(app->waitFor(l10n.translationBriefTitle()));
    ASSERT_TRUE(app->waitFor(u"cloudBackupStatus"_s));
    app->resize(360, 560);

    const QWidget& bar = app->find<ShellAppBar>();
    const QRect inside(bar.mapToGlobal(QPoint()), bar.size());
    QStringList shown;
    for (Pressable* action : bar.findChildren<Pressable*>()) {
        if (!action->isVisibleTo(&app.window())) {
            continue;
        }
        const QString name = QAccessible::queryAccessibleInterface(action)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << action->metaObject()->className();
        const QRect place(action->mapToGlobal(QPoint()), action->size());
        EXPECT_TRUE(inside.contains(place) && place.width() >= 40)
            << qPrintable(name) << " at " << place.x() << "+" << place.width();
        shown.append(name);
    }
    for (const QString& expected : {l10n.translationBriefTitle(), l10n.briefProjectProgressButton(),
                                    l10n.projectKeyTermsTitle(), l10n.getContent(),
                                    l10n.changeLanguageTooltip(), l10n.infoTooltip()}) {
        EXPECT_TRUE(shown.contains(expected)) << qPrintable(expected);
    }
    // The project's button, which is the title, and seven actions.
    EXPECT_EQ(shown.size(), 8) << qPrintable(shown.join(u", "));
    // The title gives way to them: the project's name is cut with an ellipsis, down to none,
    // rather than cut off by the bar in the middle of a letter.
    app->settle();
    for (const Label* text : bar.findChildren<Label*>()) {
        if (text->isVisibleTo(&app.window())) {
            EXPECT_EQ(text->visibleRegion(), QRegion(text->rect())) << qPrintable(text->text());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, NarrowAppBar, testing::Values(u"en"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
} // namespace orvel
