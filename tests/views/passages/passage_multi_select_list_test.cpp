#include "views/passages/passage_multi_select_list.h"

#include "models/passages/pericope.h"
#include "models/takes/translation_recording.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/controls/label.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(PassageMultiSelectList, TicksWhatIsShownAndLeavesTheRestAlone) {
    const QList<PassageMultiSelectItem> items{
        {u"a"_s, u"The flood"_s},
        PassageMultiSelectItem::fromPassage({u"b"_s, u"Ruth"_s, u"1:1–22"_s}, {})};
    QSet<QString> ticked{u"hidden"_s};
    test::TestWindow window;
    PassageMultiSelectList* list = nullptr;
    list = &window.show(new PassageMultiSelectList(
        window.ui(), {.header = label(u"Header"_s),
                      .footer = label(u"Footer"_s),
                      .onSelectionChanged = [&](const QSet<QString>& ids) {
                          list->setItems(items, ticked = ids);
                      }}));
    EXPECT_TRUE(window.shows(u"No passages found"_s));
    list->setItems(items, ticked);

    window.click(u"Ruth 1:1–22"_s);
    EXPECT_EQ(ticked, QSet({u"hidden"_s, u"b"_s}));
    window.click(u"Select all"_s);
    EXPECT_EQ(ticked.size(), 3);
    window.click(u"Select all"_s);
    EXPECT_EQ(ticked, QSet{u"hidden"_s});

    list->setSelectable(false);
    window.click(u"The flood"_s);
    window.click(u"Select all"_s);
    EXPECT_EQ(ticked.size(), 1);
    EXPECT_TRUE(window.shows(u"Header"_s) && window.shows(u"Footer"_s));
}

TEST(PassageMultiSelectList, DrawsATitleWithoutBoxesOrMarksOfDirectionFromAnotherInstall) {
    test::TestWindow window;
    auto& list = window.show(new PassageMultiSelectList(window.ui(), {}));
    const auto picture = [&](const QString& title) {
        list.setItems({{u"a"_s, title}}, {});
        return list.grab().toImage();
    };
    EXPECT_EQ(picture(u"The flood"_s), picture(u"The flood"_s));
    EXPECT_EQ(picture(u"\u202EThe flood"_s), picture(u"The flood"_s)) << "turned around";
}

TEST(PassageMultiSelectList, KeepsARowInSightInALowWindow) {
    QWidget part;
    const std::pair<int, MultiSelectArrangement> cases[] = {
        {600, {.pinsFooter = true}},
        {300, {.pinsFooter = true, .headerBelowRows = true}},
        {185, {.headerBelowRows = true}},
        {100, {.headerBelowRows = true, .compact = true, .searchHeight = 48}},
    };
    for (const auto& [height, expected] : cases) {
        EXPECT_EQ(MultiSelectArrangement::forHeight(
                      height, {.header = &part, .headerHeight = 226, .footer = &part}),
                  expected)
            << height;
    }
}

} // namespace
} // namespace orvel
