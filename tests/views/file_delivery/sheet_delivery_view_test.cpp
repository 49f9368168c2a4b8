/*
 * Puts a file through the delivery question once for each way of answering it: two buttons, Escape
 * and Enter. Each round starts a delivery, answers, then compares the path in the result and the
 * notice in the snack bar.
 */
#include "views/file_delivery/sheet_delivery_view.h"

#include "support/delivery/delivery_rig.h"
#include "support/platform/temp_profile.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"

namespace orvel {
namespace {

TEST(SheetDeliveryView, DeliversWhereTheUserSaysAndReportsIt) {
    const test::TempProfile profile;
    test::DeliveryRig rig{profile.folders()};
    test::TestWindow window;
    const QString file = test::makeFile(profile.supportPath(u"text.txt"_s));
    const QString chosen = test::makeFile(profile.outsidePath(u"chosen.txt"_s));
    rig.dialogs.saveTargets = {chosen};

    const QString enter = u"Enter"_s;
    const QString escape = u"Escape"_s;
    // Two rows end in saving to the device, by click and by Enter, so a second target joins the
    // first.
    rig.dialogs.saveTargets.append(chosen);
    const std::tuple<QString, std::optional<QString>, QString> cases[] = {
        {u"Save to device"_s, chosen, u"Saved."_s},
        {u"Send to another app"_s, *profile.folders().downloadsDirectory() + u"/text.txt"_s,
         u"Saved."_s},
        {escape, std::nullopt, u"Cancelled."_s},
        // The keyboard's default is the filled choice.
        {enter, chosen, u"Saved."_s},
    };
    for (const auto& [answer, savedPath, notice] : cases) {
        // Three of the rows expect the same "Saved.", so a notice left from an earlier round could
        // pass for the new one.
        window.ui().snackBars.clear();
        auto result =
            rig.delivery.shareOrSaveFile(deliveryViewFor(window.ui(), &window.window), file);
        ASSERT_TRUE(window.waitFor(u"Where should it go?"_s));
        if (answer == escape) {
            window.goBack();
        } else if (answer == enter) {
            window.press(Qt::Key_Return);
        } else {
            window.click(answer);
        }
        // Awaited only after the question is answered, as the result depends on that answer.
        EXPECT_EQ(test::await(std::move(result)).savedPath, savedPath);
        EXPECT_EQ(window.snackBarText(), notice);
    }
}

} // namespace
} // namespace orvel
