/*
 * Tests how paragraph markers are parsed and which default style each one gets. The first test
 * covers the three ways in, tryParse, fromJson and orMargin, over one table of good and bad ids.
 * The style tests mostly compare styles with each other and with the base text, so the exact sizes
 * can be tuned without breaking them.
 */
#include "utils/literals.h"
#include "views/scripture_text/usfm_paragraph_style.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using Marker = ParagraphFormat::Marker;

TEST(ParagraphFormat, ReadsMarkersWithTheirLevels) {
    // A marker that has levels gets level 1 when none is written, so q and q1 are the same format.
    const std::pair<QString, std::optional<ParagraphFormat>> cases[] = {
        {u"m"_s, ParagraphFormat{.marker = Marker::m}},
        {u"p"_s, ParagraphFormat{.marker = Marker::p}},
        {u"q"_s, ParagraphFormat{.marker = Marker::q, .level = 1}},
        {u"q2"_s, ParagraphFormat{.marker = Marker::q, .level = 2}},
        {u"s1"_s, ParagraphFormat{.marker = Marker::s, .level = 1}},
        {u"li4"_s, ParagraphFormat{.marker = Marker::li, .level = 4}},
        {u"v"_s, ParagraphFormat{.marker = Marker::v}},
        // Levels belong only to the markers that have them, and only 1 to 4.
        {u"p2"_s, std::nullopt},
        {u"q0"_s, std::nullopt},
        {u"q5"_s, std::nullopt},
        {u"q12"_s, std::nullopt},
        {u"Q1"_s, std::nullopt},
        {u"\\p"_s, std::nullopt},
        {u"zz"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& [id, format] : cases) {
        EXPECT_EQ(ParagraphFormat::tryParse(id), format) << id.toStdString();
        if (format) {
            EXPECT_EQ(ParagraphFormat::fromJson(id), *format);
        } else {
            // For the same bad id tryParse gives nothing, fromJson throws and orMargin falls back
            // to m, so the caller chooses how strict to be.
            EXPECT_THROW(std::ignore = ParagraphFormat::fromJson(id), UnknownParagraphFormat);
            EXPECT_EQ(ParagraphFormat::orMargin(id), ParagraphFormat{.marker = Marker::m});
        }
    }
    EXPECT_EQ(ParagraphFormat::fromJson(u"q2").toJson(), u"q2"_s);
    // Level 1 is written without its digit, so q1 comes back as q while q2 keeps its number.
    EXPECT_EQ(ParagraphFormat::fromJson(u"q1").toJson(), u"q"_s);
}

TEST(UsfmParagraphStyle, SetsHeadingsApartFromTheScriptureText) {
    const TextStyle body = type::bodyLarge.withLeading(1.5);
    const auto style = [&](QStringView id) {
        return UsfmParagraphStyle::usfmDefaults(body, ParagraphFormat::fromJson(id));
    };
    for (const QStringView id : {u"s1", u"ms", u"mt", u"r", u"qa", u"sp"}) {
        EXPECT_FALSE(style(id).isBiblicalText) << id.toString().toStdString();
        // The sum is tested because a heading may have its space on either side.
        EXPECT_GT(style(id).spaceBefore + style(id).spaceAfter, 0);
    }
    for (const QStringView id : {u"p", u"m", u"q1", u"pi", u"li", u"d", u"v"}) {
        EXPECT_TRUE(style(id).isBiblicalText) << id.toString().toStdString();
        EXPECT_EQ(style(id).text.size, body.size);
    }
    EXPECT_GT(style(u"mt").text.size, style(u"s1").text.size);
    EXPECT_GT(style(u"s1").text.weight, body.weight);
    EXPECT_EQ(style(u"mt").alignment, TextAlign::Center);
    EXPECT_EQ(style(u"pc").alignment, TextAlign::Center);
    EXPECT_EQ(style(u"qr").alignment, TextAlign::End);
    EXPECT_TRUE(style(u"d").text.isItalic);
}

TEST(UsfmParagraphStyle, IndentsPoetryByLevelAndHangsItsWrappedLines) {
    // The last check sizes this to 32 and expects exactly twice the indent, so indents must grow
    // in proportion to the text size.
    const TextStyle body = type::bodyLarge;
    const auto style = [&](QStringView id) {
        return UsfmParagraphStyle::usfmDefaults(body, ParagraphFormat::fromJson(id));
    };
    // Where the first line starts. Wrapped lines start at indent alone, so with an indent of 3 and
    // a first line indent of -2 the first line starts at 1 and the rest hang at 3.
    const auto firstLine = [](const UsfmParagraphStyle& paragraph) {
        return paragraph.indent + paragraph.firstLineIndent;
    };
    // Compares the whole style: m adds nothing to the base text, neither indent nor space.
    EXPECT_EQ(style(u"m"), (UsfmParagraphStyle{.text = body}));
    EXPECT_GT(style(u"p").firstLineIndent, 0);
    EXPECT_GT(firstLine(style(u"q2")), firstLine(style(u"q1")));
    EXPECT_GT(firstLine(style(u"q3")), firstLine(style(u"q2")));
    for (const QStringView id : {u"q1", u"q2", u"li1"}) {
        EXPECT_LT(style(id).firstLineIndent, 0) << id.toString().toStdString();
        // The first line may hang back by no more than the indent, or it would start outside the
        // text column.
        EXPECT_GE(firstLine(style(id)), 0);
    }
    // Sizes follow the base style.
    EXPECT_EQ(
        UsfmParagraphStyle::usfmDefaults(body.sized(32), ParagraphFormat::fromJson(u"q2")).indent,
        2 * style(u"q2").indent);
}

} // namespace
} // namespace orvel
