#include "views/passages/passage_row_tile.h"

#include "utils/literals.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace orvel {
namespace {

QImage picture(const PassageRowTile& tile) {
    QImage image(480, PassageRowTile::workHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    tile.draw(painter, image.rect());
    return image;
}

TEST(PassageRowTile, DrawsNoBoxForAControlCharacterFromAnotherInstall) {
    using Form = PassageRowTile::Form;
    for (const Form form : {Form::work, Form::chip, Form::titled}) {
        const PassageRowTile plain{.form = form, .title = u"Harvest song"_s, .detail = u"Hill"_s};
        PassageRowTile hostile = plain;
        hostile.title = u"Harvest\u0007 song\u0001"_s;
        hostile.detail = u"Hi\u001Bll"_s;
        EXPECT_EQ(picture(hostile), picture(plain)) << static_cast<int>(form);
    }
}

} // namespace
} // namespace orvel
