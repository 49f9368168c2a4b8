#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/controls/label.h"
#include "views/kit/theme/text_block.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace orvel {

namespace {

QString longText(qsizetype size) {
    const QString sentence = u"In the beginning was the word, and the word was with God. "_s;
    return sentence.repeated(size / sentence.size() + 1).left(size);
}

// A hostile text of some two million characters, in a label of a few lines: measuring it and
// drawing it costs what those lines cost, and it still reads as cut.
TEST(TextBlock, LaysOutOnlyWhatItsLinesCanShowOfAVeryLongTextWithoutHoldingTheWindow) {
    const struct {
        const char* what;
        QString text;
        /// Colour emoji are slow to shape, and a line as wide as the widest screen holds many.
        qint64 mostMs = 150;
    } cases[] = {
        {"sentences", longText(2'000'000)},
        {"long paragraphs", (longText(40'000) + u'\n').repeated(50)},
        {"one word", QString(2'000'000, u'W')},
        {"marks on letters", u"a\u0301\u0302\u0303"_s.repeated(500'000)},
        {"emoji", QString::fromUcs4(U"\U0001F600\U0001F44D\U0001F3FD").repeated(300'000), 800},
        {"Arabic",
         u"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u0647\u0650 "_s.repeated(
             200'000)},
    };
    for (const auto& [what, text, mostMs] : cases) {
        for (const int lines : {1, 3}) {
            QElapsedTimer took;
            took.start();
            Label label({.text = text, .maxLines = lines});
            label.resize(label.sizeHint().boundedTo({300, 1000}));
            const int height = label.heightForWidth(300);
            label.resize(300, height);
            QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
            label.render(&image);
            EXPECT_LT(took.elapsed(), mostMs) << what << " on " << lines;
            EXPECT_TRUE(label.isElided()) << what << " on " << lines;
            EXPECT_EQ(height, lines * type::bodyMedium.lineHeight()) << what << " on " << lines;
            EXPECT_GT(label.sizeHint().width(), 300) << what << " on " << lines;
        }
    }
}

} // namespace

} // namespace orvel
