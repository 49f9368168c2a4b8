/*
 * Checks what a passage row draws and what it tells a screen reader, above all for texts that come
 * from another install. A tile is a plain value: a test fills in its fields, then draws it to an
 * image or asks for its name, description or height, with no window needed. The drawing tests
 * compare a tile with odd characters to the same tile without them, pixel by pixel. The last test
 * lays reference labels out as lines of text to see in which order their numbers stand.
 */
#include "views/passages/passage_row_tile.h"

#include "l10n/app_localizations.h"
#include "l10n/pericope_labels.h"
#include "l10n/ui_locale.h"
#include "models/passages/pericope.h"
#include "scripture/reference_format.h"
#include "support/hostile_texts.h"
#include "support/ui/text_line.h"
#include "utils/literals.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace orvel {
namespace {

QImage picture(const PassageRowTile& tile) {
    // One size for every form, so two pictures can differ only in what the tiles draw.
    QImage image(480, PassageRowTile::workHeight, QImage::Format_ARGB32);
    // A new image holds undefined pixels. Without the fill, two pictures of the same tile could
    // differ.
    image.fill(Qt::white);
    QPainter painter(&image);
    tile.draw(painter, image.rect());
    return image;
}

TEST(PassageRowTile, DrawsNoBoxForAControlCharacterFromAnotherInstall) {
    using Form = PassageRowTile::Form;
    for (const Form form : {Form::work, Form::chip, Form::titled}) {
        const PassageRowTile plain{.form = form,
                                   .reference = u"Ruth 1:1–5"_s,
                                   .title = u"Harvest song"_s,
                                   .detail = u"Hill"_s};
        // Copied from the plain tile, so the control characters are the only difference between
        // the two.
        PassageRowTile hostile = plain;
        hostile.reference = u"Ruth\u0007 1:1\u0001–5"_s;
        hostile.title = u"Harvest\u0007 song\u0001"_s;
        hostile.detail = u"Hi\u001Bll"_s;
        EXPECT_EQ(picture(hostile), picture(plain)) << static_cast<int>(form);
    }
}

TEST(PassageRowTile, AMarkOfDirectionInATitleFromAnotherInstallTurnsNothingAround) {
    using Form = PassageRowTile::Form;
    // The first turns the direction from its first letter on. The second closes an isolate that it
    // never opened and then starts a right-to-left stretch in the middle.
    const QString sent[] = {u"\u202EHarvest song"_s, u"Harvest\u2069\u202B song"_s};
    for (const Form form : {Form::work, Form::chip, Form::titled}) {
        const PassageRowTile plain{
            .form = form, .reference = u"Ruth 1:1–5"_s, .title = u"Harvest song"_s};
        for (const QString& title : sent) {
            PassageRowTile hostile = plain;
            hostile.title = title;
            EXPECT_EQ(picture(hostile), picture(plain)) << static_cast<int>(form);
        }
    }
}

// A reader hears what the row shows of a title from another install, not all 5,000 characters.
TEST(PassageRowTile, TellsAReaderTheTitleAsItShows) {
    using Form = PassageRowTile::Form;
    // Each entry pairs a text as it was sent with what may show of it. A titled tile is named by
    // that alone, a chip by its reference, a dot and then the title.
    for (const auto& [what, sent, shown] : test::hostileTexts()) {
        EXPECT_EQ((PassageRowTile{.form = Form::titled, .title = sent}.name()), shown) << what;
        EXPECT_EQ((PassageRowTile{.form = Form::chip, .reference = u"Ruth 1:1–5"_s, .title = sent}
                       .name()),
                  u"Ruth 1:1–5 · "_s + shown)
            << what;
    }
    // A title of nothing but marks and a space counts as no title, so no dot is left hanging after
    // the reference.
    EXPECT_EQ((PassageRowTile{.reference = u"Ruth 1:1–5"_s, .title = u"\u2067 \u200F"_s}.name()),
              u"Ruth 1:1–5"_s);
}

// A row is as tall as what shows of its title: marks of direction and what the cut leaves out
// would otherwise leave a blank line above and below a title of one line.
TEST(PassageRowTile, IsAsTallAsWhatShowsOfItsTitle) {
    constexpr int wide = 1'200;
    const int oneLine = PassageRowTile::titledHeight(u"Amina"_s, true, wide);
    // The first title has 300 invisible marks behind five letters, the second 5,000 characters of
    // words. At a width of 1,200 both have to come out as one line.
    for (const QString& title :
         {u"Amina"_s + u"\u2067\u200F\u2069"_s.repeated(100), u"word "_s.repeated(1'000)}) {
        EXPECT_EQ(PassageRowTile::titledHeight(title, true, wide), oneLine) << title.left(10);
    }
    // In a narrower row the same long title does wrap. Without this check, a height that never
    // changed would pass.
    EXPECT_GT(PassageRowTile::titledHeight(u"word "_s.repeated(1'000), true, 480), oneLine);
}

TEST(PassageRowTile, TellsAReaderItsPartsApartWithTheLanguagesOwnComma) {
    const struct {
        const char* language;
        QString said;
    } cases[] = {
        {"en", u"Refined, Hill, 1 recording"_s},
        {"ar", u"منقّحة، Hill، تسجيل واحد"_s},
    };
    for (const auto& [language, said] : cases) {
        const AppLocalizations l10n = lookupAppLocalizations(Locale(language));
        // The title is left out of the expected text because the name already tells it, and the
        // badge for actions adds nothing. What is said is the status, the detail and the number of
        // takes, in that order.
        const PassageRowTile tile{
            .status = RecordingStatus::refined,
            .title = u"Harvest song"_s,
            .detail = u"Hill"_s,
            .trailing = {PassageBadge::takes(1, l10n), PassageBadge::actions(l10n)}};
        EXPECT_EQ(tile.description(l10n), said) << language;
    }
}

// The marks of an import, an export and comments not yet seen are only drawn: a reader hears them.
TEST(PassageRowTile, TellsAReaderTheMarksThatOnlyShowAsIcons) {
    // The parts are said in the order of the badges. Comments are counted once as two and once as
    // one, since the wording changes with the number: Arabic writes the one as a word, without a
    // digit.
    const struct {
        const char* language;
        QString imported;
        QString exported;
    } cases[] = {
        {"en", u"Newly imported, 1 recording, 2 new comments"_s,
         u"Exported, 1 recording, 1 new comment"_s},
        {"ar", u"مستورد حديثًا، تسجيل واحد، 2 تعليقات جديدة"_s,
         u"تم تصديره، تسجيل واحد، تعليق جديد واحد"_s},
    };
    for (const auto& [language, imported, exported] : cases) {
        const AppLocalizations l10n = lookupAppLocalizations(Locale(language));
        const PassageRowTile fresh{.title = u"Harvest song"_s,
                                   .trailing = {PassageBadge::newlyImported(l10n),
                                                PassageBadge::takes(1, l10n),
                                                PassageBadge::unreadComments(2, l10n)}};
        EXPECT_EQ(fresh.description(l10n), imported) << language;
        const PassageRowTile sent{.title = u"Harvest song"_s,
                                  .trailing = {PassageBadge::exported(l10n),
                                               PassageBadge::takes(1, l10n),
                                               PassageBadge::unreadComments(1, l10n)}};
        EXPECT_EQ(sent.description(l10n), exported) << language;
    }
}

/// Whether, laid out in a line of the given direction, the "3" of "3:1" stands left of the "24".
bool readsRangeInOrder(const QString& label, Qt::LayoutDirection direction) {
    // A number that is not in the label gives -1 and makes the answer false, so a label that lost
    // its range cannot pass.
    const qsizetype start = label.indexOf(u"3:1"_s);
    const qsizetype end = label.indexOf(u"24"_s);
    return start >= 0 && end >= 0 &&
           test::cursorXOnLine(label, start + 1, direction) <
               test::cursorXOnLine(label, end + 1, direction);
}

TEST(PassageRowTile, KeepsTheNumbersOfARangeInOrderBesideRightToLeftText) {
    const AppLocalizations ar = l10nForUiLanguage(u"ar"_s);
    const AppLocalizations en = l10nForUiLanguage(u"en"_s);
    // The labels come from the different ways a reference is built: from a passage, from an index
    // and from a book name that may be empty, Latin or Arabic. Each is laid out in the direction
    // of its interface.
    const struct {
        QString label;
        Qt::LayoutDirection direction;
    } cases[] = {
        {PassageRowTile::ofWork({.book = u"Genesis"_s, .reference = u"3:1–24"_s}, ar).reference,
         Qt::RightToLeft},
        {formatIndexReference(u"01003001-01003024", u"ar").value_or(QString()), Qt::RightToLeft},
        {formatPericopeBookReference(QString(), ar, u"3:1–24"_s), Qt::RightToLeft},
        {formatPericopeBookReference(u"Custom"_s, ar, u"3:1–24"_s), Qt::RightToLeft},
        // A book named in Arabic script in an English interface.
        {formatPericopeBookReference(u"قصة"_s, en, u"3:1–24"_s), Qt::LeftToRight},
        {formatPericopeBookReference(u"Genesis"_s, en, u"3:1–24"_s), Qt::LeftToRight},
    };
    for (const auto& [label, direction] : cases) {
        EXPECT_TRUE(readsRangeInOrder(label, direction)) << label;
    }
    // A passage titled by its reference still shows it once.
    const Pericope titled{.book = u"Genesis"_s,
                          .reference = u"3:1–24"_s,
                          .title = formatIndexReference(u"01003001-01003024", u"ar").value()};
    // The title is the Arabic form of the reference while the book is stored as Genesis, so it is
    // recognised by what it refers to and not by equal text.
    EXPECT_EQ(PassageRowTile::ofWork(titled, ar).title, QString());
}

} // namespace
} // namespace orvel
