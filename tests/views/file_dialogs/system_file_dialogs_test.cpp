/*
 * Opens the system file dialogs over a real window and answers them as a user would. Each call to
 * `dialogs` returns a result that is awaited only after the dialog has been accepted, closed,
 * cancelled or replaced, because nothing would settle it before. Other tests measure the layout,
 * right to left and in a narrow window.
 */
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/file_dialogs/system_file_dialogs.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;

// Members are built in the order declared, so the profile is there to give `dialogs` its folders,
// and `dialogs` is destroyed before the window it was given.
class FileDialogsTest : public testing::Test {
protected:
    FileDialogsTest() {
        window.show();
        dialogs.setWindow(&window);
    }

    // Takes the newest dialog, as an earlier one may still be a child of the window. One must have
    // been opened, since `last()` needs a list that isn't empty.
    QFileDialog& dialog() { return *window.findChildren<QFileDialog*>().last(); }

    void choose(const QString& path) {
        dialog().findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(path);
        // `accept()` is protected in `QFileDialog` but public in `QDialog`. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog&>(dialog()).accept();
    }

    test::TempProfile profile;
    QWidget window;
    SystemFileDialogs dialogs{profile.folders()};
};

TEST_F(FileDialogsTest, GivesWhatWasChosenAndSuggestsANameBesideIt) {
    const QString file = test::makeFile(profile.outsidePath(u"take.wav"_s));
    auto picking = dialogs.pickFilesSafely(pickExtensionFilter({u"wav"_s, u"mp3"_s}));
    EXPECT_EQ(dialog().nameFilters(), QStringList{u"*.wav *.mp3"_s});
    choose(file);
    EXPECT_EQ(await(std::move(picking)).singlePath(), file);

    auto saving = dialogs.pickSaveTarget(u"pack.orvel"_s);
    // Accepted without typing a path: the name is the suggested one and the folder is that of the
    // file picked above.
    static_cast<QDialog&>(dialog()).accept();
    EXPECT_EQ(await(std::move(saving)), profile.outsidePath(u"pack.orvel"_s));
}

TEST_F(FileDialogsTest, LeavesTheWindowFreeAndGivesWayToTheNextDialogOrToACancel) {
    auto first = dialogs.pickFilesSafely({});
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    auto second = dialogs.pickFolder(u"Where?"_s);
    // Opening the second dialog settles the first with an empty choice, so its caller isn't left
    // waiting.
    EXPECT_EQ(await(std::move(first)), PickedFiles());
    dialog().close();
    EXPECT_EQ(await(std::move(second)), std::nullopt);

    auto third = dialogs.pickFilesSafely({});
    // Becomes null if cancelling deletes the dialog, so the check below holds for one that is
    // deleted or merely hidden.
    const QPointer<QFileDialog> shown = &dialog();
    dialogs.cancel();
    EXPECT_EQ(await(std::move(third)), PickedFiles());
    EXPECT_TRUE(!shown || !shown->isVisible());
    dialogs.cancel();
}

// In Arabic the texts of a file's size and type are longer than the samples that the dialog sizes
// its columns by, and it drew the icons of its buttons over their text.
TEST_F(FileDialogsTest, ShowsWholeColumnsAndTheTextOfItsButtons) {
    const QString file = test::makeFile(profile.outsidePath(u"a very long name of a take.m4a"_s));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto picking = dialogs.pickFilesSafely({});
    dialog().setDirectory(QFileInfo(file).path());
    auto* files = dialog().findChild<QTreeView*>(u"treeView"_s);
    ASSERT_TRUE(files);
    EXPECT_TRUE(test::waitUntil([&] { return files->model()->rowCount(files->rootIndex()) > 0; }));
    const QModelIndex shown = files->model()->index(0, 0, files->rootIndex());
    // Starts at 1, leaving out the column of the long file name.
    for (int column = 1; column < files->header()->count(); ++column) {
        const QString text = shown.siblingAtColumn(column).data().toString();
        EXPECT_TRUE(test::waitUntil([&] {
            return files->columnWidth(column) > files->fontMetrics().horizontalAdvance(text);
        })) << text.toStdString();
    }
    for (const QAbstractButton* button : dialog().findChild<QDialogButtonBox*>()->buttons()) {
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
    }
    // The direction belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
    dialogs.cancel();
    EXPECT_EQ(await(std::move(picking)), PickedFiles());
}

// In the narrowest window the dialog keeps to the window's size, and all it holds still shows.
TEST_F(FileDialogsTest, FitsANarrowWindowWithEverythingItHolds) {
    window.resize(360, 560);
    auto saving = dialogs.pickSaveTarget(u"take.orvel"_s);
    QFileDialog& shown = dialog();
    ASSERT_TRUE(test::waitUntil([&] { return shown.isVisible(); }));
    EXPECT_LE(shown.width(), window.width());
    EXPECT_LE(shown.height(), window.height());
    EXPECT_LE(shown.minimumSizeHint().width(), shown.width());
    for (const QWidget* part :
         {static_cast<QWidget*>(shown.findChild<QDialogButtonBox*>()),
          static_cast<QWidget*>(shown.findChild<QLineEdit*>(u"fileNameEdit"_s))}) {
        ASSERT_TRUE(part);
        // Mapped into the dialog's coordinates, where `rect()` starts at 0,0, so the two
        // rectangles can be compared.
        const QRect place(part->mapTo(&shown, QPoint()), part->size());
        EXPECT_TRUE(shown.rect().contains(place)) << part->objectName().toStdString();
    }
    dialogs.cancel();
    EXPECT_EQ(await(std::move(saving)), std::nullopt);
}

} // namespace
} // namespace orvel
