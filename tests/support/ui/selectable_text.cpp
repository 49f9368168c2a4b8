/*
 * Checks that a selectable region shows all of its text as text, width, font and direction change.
 * showsWhole holds the region against what its document needs, and its height-for-width answers
 * against trial layouts by heightAt. expectShownWholeThroughChanges makes one change at a time and
 * settles the window before it asks again.
 */
#include "support/ui/selectable_text.h"

#include "utils/literals.h"
#include "views/kit/controls/selectable_region.h"

#include <QFontInfo>
#include <QTextDocument>
#include <QtMath>

namespace orvel::test {

namespace {

/// How tall the shown document is at `width`, laid out there for a moment.
int heightAt(const OrvelSelectableRegion& region, int width) {
    QTextDocument& document = *region.document();
    const qreal shownWidth = document.textWidth();
    document.setTextWidth(width);
    const int height = qCeil(document.size().height());
    // The document is the one on show, so its width must be put back, or the region would be left
    // laid out for the trial width.
    document.setTextWidth(shownWidth);
    return height;
}

} // namespace

testing::AssertionResult showsWhole(const OrvelSelectableRegion& region) {
    const int needed = qCeil(region.document()->size().height());
    // Height alone is not enough: a document still laid out for an older, wider viewport would
    // need fewer lines than the text really takes. Spare height passes.
    if (region.height() < needed || region.document()->textWidth() != region.viewport()->width()) {
        return testing::AssertionFailure()
               << "shown " << region.width() << "x" << region.height() << " for a text that needs "
               << needed << " at " << region.document()->textWidth();
    }
    // A layout also asks how tall the text would be at other widths before it settles.
    for (const int width : {region.width() / 2, region.width() + 100}) {
        // A region 360 wide is asked about 180 and 460, one narrower and one wider than it stands.
        if (region.heightForWidth(width) != heightAt(region, width)) {
            return testing::AssertionFailure()
                   << "measured " << region.heightForWidth(width) << " at " << width
                   << " for a text that needs " << heightAt(region, width);
        }
    }
    return testing::AssertionSuccess();
}

void expectShownWholeThroughChanges(const UiDriver& window, QWidget& host,
                                    OrvelSelectableRegion& region, const RegionChanges& changes) {
    const QString sentence = u"and the word was with them all the days of the long journey. "_s;
    // Lengths go 12, 366, 14 and 183 characters, so the text both grows and shrinks.
    const QString texts[] = {u"A few words."_s, sentence.repeated(6), u"Shorter again."_s,
                             sentence.repeated(3)};
    // The last width stays for the font and direction steps, and for the next text.
    const int widths[] = {520, 180, 360};
    for (const QString& text : texts) {
        changes.setText(text);
        window.settle();
        EXPECT_TRUE(showsWhole(region)) << "after new text of " << text.size();
        for (const int width : widths) {
            host.setFixedWidth(width);
            window.settle();
            EXPECT_TRUE(showsWhole(region)) << "at " << width << " with text of " << text.size();
        }
        const QFont font = region.font();
        QFont larger = font;
        // QFontInfo gives a pixel size even for a font set in points. The division drops the
        // fraction: 13 becomes 19.
        larger.setPixelSize(QFontInfo(font).pixelSize() * 3 / 2);
        for (const QFont& each : {larger, font}) {
            region.setFont(each);
            window.settle();
            EXPECT_TRUE(showsWhole(region)) << "in a font of " << QFontInfo(each).pixelSize();
        }
        // Left to right comes last, so the next text does not start mirrored.
        for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            changes.setDirection(direction);
            window.settle();
            EXPECT_TRUE(showsWhole(region)) << "in direction " << direction;
        }
    }
}

} // namespace orvel::test
