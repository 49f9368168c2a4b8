#pragma once

#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"

#include "support/app/test_app.h"
#include "support/images/photos.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {

/// The Translate tab of a whole application on a chosen passage, and the ways of adding and
/// reaching takes, photos and references that its tests share.
class TranslateTab : public testing::Test {
protected:
    TranslateTab() {
        app.state().selection().selectPericope(test::makePericope());
        app.state().settings().setTabIndex(tabIndex::translate);
    }

    TranslationRecording addTake(const QString& author = {}) {
        TranslationRecording take = test::makeTake();
        take.authorFingerprint = author;
        take.verseMarkers = test::makeMarkers(2);
        take.verseMarkers[1].backTranslation = u"God did not send"_s;
        app.addTake(take);
        app->settle();
        return *takes().recordingById(take.id);
    }
    TakeStore& takes() { return app.state().takes(); }
    /// Two takes of the passage, so that the recorder offers both.
    void addTwoTakes() {
        for (const QString& id : {u"take-1"_s, u"take-2"_s}) {
            app.addTake(test::makeTake(id));
        }
        app->settle();
    }
    /// The recorder's chip of the reference called `text`, or null.
    Chip* referenceChip(const QString& text) {
        for (Chip* chip : app->all<Chip>()) {
            if (chip->objectName() == u"reference-chip"_s && chip->text() == text) {
                return chip;
            }
        }
        return nullptr;
    }
    void chooseFromMenu(const QString& row) {
        app->rightClick(u"You"_s);
        app->click(row);
    }
    void upload(const QString& row, const QString& path) {
        app.context().ui.snackBars.clear();
        app.fileDialogs.filesToPick.append({path});
        app->click(*app->all<FloatingActionButton>().back());
        app->click(row);
    }
    QString outside(const QString& name) { return app.profile.outsidePath(name); }
    /// Uploads as `name` a photo of `size` that a camera held upright took, and accepts it into the
    /// passage.
    void addPhoto(const QString& name, QSize size) {
        upload(u"Upload image"_s,
               test::makeFile(outside(name + u".jpg"_s), test::rotatedPhoto(size)));
        ASSERT_TRUE(test::waitUntil([&] { return app->find(u"Done"_s).isEnabled(); }));
        app->click(u"Done"_s);
        ASSERT_TRUE(says(u"Image added to passage"_s));
    }
    /// Whether the keyboard is on the control called `tooltip` in the one row of its kind.
    template <typename Row>
    bool keyboardIsIn(const QString& tooltip) {
        const QWidget* focused = QApplication::focusWidget();
        const QList<Row*> rows = app->all<Row>();
        return focused && focused->toolTip() == tooltip && rows.size() == 1 &&
               rows.front()->isAncestorOf(focused);
    }
    bool says(const QString& text) {
        return test::waitUntil([&] { return app.snackBarText() == text; });
    }
    /// Chooses `action` from the menu of the photo's chip called `photo`, opened from the keyboard.
    void chooseForPhoto(const QString& photo, const QString& action) {
        app->find(photo).setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_F10, Qt::ShiftModifier);
        app->click(action);
    }
    /// Once the window has settled, the keyboard is on the photo's chip called `photo`.
    void expectKeyboardOnPhoto(const QString& photo) {
        app->settle();
        const QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, &app->find(photo));
    }

    test::TestApp app;
};

} // namespace orvel
