#include "screen_reader.h"

#include "app/app_navigator.h"
#include "l10n/app_localizations.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "screens/refine/comment_bubble.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/overlays/layer_stack.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace orvel {
namespace {

/// The groups that a reader hears around each control below `top` that goes by `name`, in order.
QStringList groupsOf(const QWidget& top, const QString& name) {
    QStringList groups;
    for (QWidget* control : top.findChildren<QWidget*>()) {
        if (control->isVisible() && accessibleNameOf(control) == name &&
            test::isControl(QAccessible::queryAccessibleInterface(control)->role())) {
            groups.append(test::groupNameOf(*control));
        }
    }
    return groups;
}

class ScreenReaderGroups : public testing::TestWithParam<QString> {};

// Each comment's buttons are heard with the comment, whoever wrote it.
TEST_P(ScreenReaderGroups, EveryCommentsButtonsAreHeardWithItsComment) {
    test::TestApp app({.language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    test::openInRefine(app);
    {
        const auto batch = app.state().batch();
        const QString mine = app.state().identities().localFingerprint();
        for (const auto& [id, author] :
             {std::pair(u"c0"_s, mine), {u"c1"_s, u"f00d"_s}, {u"c2"_s, QString()}}) {
            RefineComment comment = test::makeComment(id);
            comment.authorFingerprint = author;
            app.state().comments().addRefineComment(comment);
        }
    }
    ASSERT_TRUE(app->waitFor(u"Text of c2"_s));
    app->settle();
    const QStringList comments{u"Text of c0"_s, u"Text of c1"_s, u"Text of c2"_s};
    EXPECT_EQ(groupsOf(layersOf(app), l10n.replyTooltip()), comments);
    EXPECT_EQ(groupsOf(layersOf(app), l10n.addReactionTooltip()), comments);
    // Its own comment is still removed from its menu, which a reader opens on the group.
    QAccessibleInterface* group =
        QAccessible::queryAccessibleInterface(app->all<CommentBubble>().front());
    EXPECT_TRUE(group->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
}

// The sheet of projects has a "More" on every tile, each heard with its project.
TEST_P(ScreenReaderGroups, EveryProjectsMoreIsHeardWithItsProject) {
    test::TestApp app({.language = GetParam()});
    Project other = test::makeProject(u"hills"_s);
    other.name = u"Hills"_s;
    app.state().projects().putProject(other);
    const QString active = app.state().projects().activeProject()->name;
    app.context().navigator.showProjectSelectorSheet();
    app->settle();
    QStringList heard;
    for (IconButton* more : app->all<IconButton>()) {
        if (accessibleNameOf(more) == app.l10n().moreActions()) {
            heard.append(
                QAccessible::queryAccessibleInterface(more)->text(QAccessible::Description));
        }
    }
    EXPECT_EQ(heard, (QStringList{active, other.name}));
}

// With no one to send to yet, the header and the empty card both offer to add someone.
TEST_P(ScreenReaderGroups, TheShareTabsTwoWaysToAddSomeoneAreHeardApart) {
    test::TestApp app({.language = GetParam()});
    const AppLocalizations& l10n = app.l10n();
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(test::waitUntil(
        [&] { return groupsOf(layersOf(app), l10n.trustCirclesAddSomeone()).size() == 2; }));
    const QStringList groups = groupsOf(layersOf(app), l10n.trustCirclesAddSomeone());
    EXPECT_NE(groups.front(), groups.back());
    EXPECT_TRUE(groups.contains(l10n.trustCirclesEmptyTitle()))
        << groups.join(u" | "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(, ScreenReaderGroups, testing::Values(u"en"_s, u"ar"_s),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
} // namespace orvel
