/*
 * Builds workbooks with buildXlsx and checks them from two sides. readBack passes the bytes
 * through a file to a spreadsheet reader and compares cell values, while entryText unpacks one XML
 * part where the exact markup matters. The column and tab names are also checked directly through
 * xlsxColumnName and xlsxSheetName.
 */
#include "support/workbooks.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/xlsx_writer.h"
#include "utils/zip/zip_reader.h"

#include <QTemporaryDir>

#include <limits>

#include <gmock/gmock.h>

namespace orvel {
namespace {

/// The sheets as openpyxl reads them: a list of {"name", "rows"}.
Json readBack(const QByteArray& workbook) {
    // The folder is deleted with its file when this returns, so the workbook must be fully read
    // into the Json by then.
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"book.xlsx"_s);
    writeFileDurably(path, workbook);
    return test::readWorkbook(path);
}

// Gives an empty text when the archive has no entry of that name. The limit allows for one MiB of
// unpacked XML.
QString entryText(const QByteArray& workbook, const QString& name) {
    ZipReader archive = ZipReader::fromBytes(workbook);
    const ZipEntry* entry = archive.find(name);
    return entry ? QString::fromUtf8(archive.read(*entry, 1 << 20)) : QString();
}

TEST(XlsxWriter, WritesWhatASpreadsheetReaderReads) {
    // The second row has four cells and the first two, and the name of the second sheet holds
    // characters that a tab may not.
    const QByteArray workbook = buildXlsx({
        {.name = u"Recordings"_s,
         .rows = {{XlsxCell::text(u"Project"_s), XlsxCell::text(u"Comments"_s)},
                  {XlsxCell::text(u"Kano «Team»"_s), XlsxCell::number(3), XlsxCell{},
                   XlsxCell::decimal(2.5)}}},
        {.name = u"a/b:c"_s, .rows = {}},
    });
    const Json sheets = readBack(workbook);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0]["name"], "Recordings");
    // A short row reads as padded to the longest.
    EXPECT_EQ(sheets[0]["rows"][0], Json::array({"Project", "Comments", nullptr, nullptr}));
    EXPECT_EQ(sheets[0]["rows"][1][0], "Kano «Team»");
    // An empty cell given in the row reads as an empty text, whereas the padding of a short row
    // reads as null.
    EXPECT_EQ(sheets[0]["rows"][1][2], "");
    EXPECT_EQ(sheets[0]["rows"][1][1], 3);
    EXPECT_EQ(sheets[0]["rows"][1][3], 2.5);
    EXPECT_EQ(sheets[1]["name"], "a b c");
    EXPECT_EQ(sheets[1]["rows"], Json::array());

    // The parts are numbered by the position of their sheets from 1. A sheet without rows still
    // needs its sheetData element, here an empty one.
    EXPECT_EQ(entryText(workbook, u"xl/worksheets/sheet2.xml"_s),
              uR"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
              uR"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
              uR"(<sheetData></sheetData></worksheet>)"_s);
}

TEST(XlsxWriter, KeepsTextsWhole) {
    const QByteArray workbook =
        buildXlsx({{.name = u"S"_s,
                    .rows = {{XlsxCell::text(u"x<y & z"_s), XlsxCell::text(u"one\vtwo\nthree"_s),
                              XlsxCell::text(u"  padded  "_s),
                              // Characters that no XML file may hold, as a peer's label can bring.
                              XlsxCell::text(u"a"_s + QChar(0xFFFF) + u"b"_s + QChar(0xFFFE))}}}});
    const Json row = readBack(workbook)[0]["rows"][0];
    // The vertical tab and the two noncharacters vanish without a blank in their place, while the
    // line feed and the outer blanks stay.
    EXPECT_EQ(row, Json::array({"x<y & z", "onetwo\nthree", "  padded  ", "ab"}));
    EXPECT_THAT(entryText(workbook, u"xl/worksheets/sheet1.xml"_s).toStdString(),
                testing::HasSubstr("x&lt;y &amp; z"));
}

// A cell's number has no form for NaN or the infinities, so they become empty texts and the cells
// after them keep their columns. 1e-7 shows that a very small number still arrives as a number.
TEST(XlsxWriter, WritesADecimalThatNoNumberCanHoldAsAnEmptyText) {
    const QByteArray workbook =
        buildXlsx({{.name = u"S"_s,
                    .rows = {{XlsxCell::decimal(std::numeric_limits<double>::quiet_NaN()),
                              XlsxCell::decimal(std::numeric_limits<double>::infinity()),
                              XlsxCell::decimal(-std::numeric_limits<double>::infinity()),
                              XlsxCell::decimal(1e-7)}}}});
    EXPECT_EQ(readBack(workbook)[0]["rows"][0], Json::array({"", "", "", 1e-7}));
    EXPECT_THAT(entryText(workbook, u"xl/worksheets/sheet1.xml"_s).toStdString(),
                testing::Not(testing::AnyOf(testing::HasSubstr("nan"), testing::HasSubstr("inf"))));
}

TEST(XlsxWriter, NamesCellsByColumnAndRow) {
    // 27 cells fill the indexes 0 to 26, A to AA, so the appended one has index 27 and belongs in
    // AB1. In the second row two empty cells come first, and the number must still be named C2.
    QList<XlsxCell> wide(27, XlsxCell::text(u"."_s));
    wide.append(XlsxCell::text(u"AB"_s));
    const QByteArray workbook = buildXlsx(
        {{.name = u"S"_s, .rows = {wide, {XlsxCell{}, XlsxCell{}, XlsxCell::number(3)}}}});
    const QString xml = entryText(workbook, u"xl/worksheets/sheet1.xml"_s);
    EXPECT_TRUE(xml.contains(uR"(<c r="AB1" t="inlineStr"><is><t xml:space="preserve">AB</t>)"_s));
    EXPECT_TRUE(xml.contains(uR"(<c r="C2"><v>3</v></c>)"_s)) << xml.toStdString();

    // The names have no zero digit, so AA follows Z. One and two letters make 26 + 26 * 26 = 702
    // names, the indexes 0 to 701, and 702 is the first with three.
    const std::pair<int, QString> columns[] = {{0, u"A"_s},   {25, u"Z"_s},   {26, u"AA"_s},
                                               {27, u"AB"_s}, {701, u"ZZ"_s}, {702, u"AAA"_s}};
    for (const auto& [index, name] : columns) {
        EXPECT_EQ(xlsxColumnName(index), name) << index;
    }
}

TEST(XlsxWriter, MakesTabNamesThatWorkbooksAccept) {
    // Forbidden characters become blanks and the ends are trimmed of blanks and apostrophes; if
    // nothing is left the name is "Sheet". The limit is 31 characters. The long title would end in
    // a blank there, so it comes out with 30.
    const std::pair<QString, QString> cases[] = {
        {u"a/b:c"_s, u"a b c"_s},
        {u"'Q1'"_s, u"Q1"_s},
        {QString(40, u'x'), QString(31, u'x')},
        {u"Progress of the book of Exodus and all"_s, u"Progress of the book of Exodus"_s},
        {u"///"_s, u"Sheet"_s},
        {u"[*?]"_s, u"Sheet"_s},
    };
    for (const auto& [name, cleaned] : cases) {
        EXPECT_EQ(xlsxSheetName(name), cleaned) << name.toStdString();
    }
    // A control character is dropped when the name is written, not turned into a blank.
    const Json sheets = readBack(buildXlsx({{.name = u"Tom's \"notes\""_s, .rows = {}},
                                            {.name = QString::fromUtf16(u"a\0b", 3), .rows = {}}}));
    EXPECT_EQ(sheets[0]["name"], "Tom's \"notes\"");
    EXPECT_EQ(sheets[1]["name"], "ab");
}

TEST(XlsxWriter, RefusesAWorkbookWithoutSheets) {
    // A list without sheets is refused with an exception before there are any bytes to store.
    EXPECT_THROW(std::ignore = buildXlsx({}), std::invalid_argument);
}

} // namespace
} // namespace orvel
