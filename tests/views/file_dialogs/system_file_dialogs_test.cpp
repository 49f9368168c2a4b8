#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/file_dialogs/system_file_dialogs.h"
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;

class FileDialogsTest : public testing::Test {
protected:
    FileDialogsTest() {
        window.show();
        dialogs.setWindow(&window);
    }

    QFileDialog& dialog() { return *window.findChildren<QFileDialog*>().last(); }

    void choose(const QString& path) {
        dialog().findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(path);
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
    static_cast<QDialog&>(dialog()).accept();
    EXPECT_EQ(await(std::move(saving)), profile.outsidePath(u"pack.orvel"_s));
}

TEST_F(FileDialogsTest, LeavesTheWindowFreeAndGivesWayToTheNextDialogOrToACancel) {
    auto first = dialogs.pickFilesSafely({});
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    auto second = dialogs.pickFolder(u"Where?"_s);
    EXPECT_EQ(await(std::move(first)), PickedFiles());
    dialog().close();
    EXPECT_EQ(await(std::move(second)), std::nullopt);

    auto third = dialogs.pickFilesSafely({});
    const QPointer<QFileDialog> shown = &dialog();
    dialogs.cancel();
    EXPECT_EQ(await(std::move(third)), PickedFiles());
    EXPECT_TRUE(!shown || !shown->isVisible());
    dialogs.cancel();
}

} // namespace
} // namespace orvel
