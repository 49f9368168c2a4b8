/*
 * Draws the community stage icons off screen and compares their pixels, so that stages 1 to 6 each
 * show a different mark in the colour asked for.
 */
#include "views/status/community_stage_icon.h"

#include <QImage>
#include <gtest/gtest.h>

namespace orvel {
namespace {

QImage drawn(int stage) {
    CommunityStageIcon icon(stage, 48, Qt::red);
    // The icon is never shown, so it has to be given its hinted size before it is drawn.
    icon.adjustSize();
    return icon.grab().toImage();
}

bool holdsRed(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == Qt::red) {
                return true;
            }
        }
    }
    return false;
}

TEST(CommunityStageIcon, EachStageHasItsOwnMarkInTheGivenColour) {
    QList<QImage> marks;
    for (int stage = 1; stage <= 6; ++stage) {
        const QImage mark = drawn(stage);
        EXPECT_TRUE(holdsRed(mark)) << stage;
        EXPECT_FALSE(marks.contains(mark)) << stage;
        marks.append(mark);
    }
    EXPECT_EQ(CommunityStageIcon(7, 48, Qt::red).sizeHint(), QSize(0, 0));
}

} // namespace
} // namespace orvel
