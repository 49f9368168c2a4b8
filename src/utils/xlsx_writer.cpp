/*
 * Builds the XML parts of a workbook as strings and packs them into a zip archive in memory.
 * `buildXlsx` puts the parts that describe the package and list the sheets first, then one
 * worksheet part for each sheet. A sheet's position, counted from 1, ties these together: its part
 * name, content type, relationship and sheet id all carry that number, so the loops that write
 * them must count alike.
 */
#include "utils/xlsx_writer.h"

#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace orvel {
namespace {

constexpr auto xmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"_L1;
constexpr auto contentTypesNamespace =
    "http://schemas.openxmlformats.org/package/2006/content-types"_L1;
constexpr auto relationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships"_L1;
constexpr auto spreadsheetNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main"_L1;
// Not the namespace of the relationship parts: this one gives the workbook's `r:id` attributes
// their meaning.
constexpr auto documentRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships"_L1;
constexpr auto officeDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"_L1;
constexpr auto worksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"_L1;

/// The most characters a spreadsheet program shows in a tab's name.
constexpr qsizetype maxSheetNameLength = 31;

/// What XML 1.0 cannot hold at all: control characters other than tab, line feed and carriage
/// return, and the two noncharacters at the end of the basic plane. A spreadsheet program refuses
/// the whole workbook for one of them in a label.
bool isForbiddenInXml(QChar c) {
    // Tested by UTF-16 unit, so both halves of a surrogate pair pass.
    const char16_t unit = c.unicode();
    return (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0xFFFE ||
           unit == 0xFFFF;
}

// Leaves quotes as they are, so the result suits the text of an element; attributes need
// `escapedAttribute`.
QString escaped(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (isForbiddenInXml(c)) {
            continue;
        }
        switch (c.unicode()) {
        case u'&':
            result += u"&amp;"_s;
            break;
        case u'<':
            result += u"&lt;"_s;
            break;
        case u'>':
            result += u"&gt;"_s;
            break;
        default:
            result += c;
        }
    }
    return result;
}

// Quotes are replaced last: done first, the ampersand of each new entity would itself be escaped.
QString escapedAttribute(const QString& text) {
    return escaped(text).replace(u'"', u"&quot;"_s);
}

// Gives the shortest text that reads back as the same double, with a point whatever the locale:
// 0.1 gives "0.1". The longest such text has 24 characters, so the buffer always suffices.
QString decimalText(double number) {
    char buffer[32];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), number).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

void appendCell(QString& xml, const QString& reference, const XlsxCell& cell) {
    const auto numberCell = [&](const QString& text) {
        xml += u"<c r=\""_s + reference + u"\"><v>"_s + text + u"</v></c>"_s;
    };
    // Without `xml:space`, a reader may drop blanks at the ends of the text.
    const auto textCell = [&](const QString& text) {
        xml += u"<c r=\""_s + reference + u"\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"_s +
               escaped(text) + u"</t></is></c>"_s;
    };
    // A cell that holds no value matches none of these types and ends in the last branch, as an
    // empty text.
    if (const auto* text = std::get_if<QString>(&cell.value)) {
        textCell(*text);
    } else if (const auto* whole = std::get_if<qint64>(&cell.value)) {
        numberCell(QString::number(*whole));
    } else if (const auto* decimal = std::get_if<double>(&cell.value);
               decimal && std::isfinite(*decimal)) {
        numberCell(decimalText(*decimal));
    } else {
        // No value can stand for infinity or NaN, which would make the file unreadable.
        textCell({});
    }
}

QString worksheetXml(const XlsxSheet& sheet) {
    QString xml =
        xmlDeclaration + u"<worksheet xmlns=\""_s + spreadsheetNamespace + u"\"><sheetData>"_s;
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QString rowNumber = QString::number(r + 1);
        xml += u"<row r=\""_s + rowNumber + u"\">"_s;
        const auto& cells = sheet.rows[r];
        // Both indexes count from 0, while references count rows from 1: r = 1 and c = 27 give
        // "AB2".
        for (qsizetype c = 0; c < cells.size(); ++c) {
            appendCell(xml, xlsxColumnName(int(c)) + rowNumber, cells[c]);
        }
        xml += u"</row>"_s;
    }
    return xml + u"</sheetData></worksheet>"_s;
}

QString contentTypesXml(qsizetype sheetCount) {
    QString xml =
        xmlDeclaration + u"<Types xmlns=\""_s + contentTypesNamespace + u"\">"_s +
        uR"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"_s +
        uR"(<Default Extension="xml" ContentType="application/xml"/>)"_s +
        uR"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"_s;
    // The default for "xml" says only that a part is XML, so each worksheet needs an override that
    // names its type.
    for (qsizetype i = 1; i <= sheetCount; ++i) {
        xml +=
            u"<Override PartName=\"/xl/worksheets/sheet"_s + QString::number(i) +
            uR"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"_s;
    }
    return xml + u"</Types>"_s;
}

// A reader starts from this part to find the workbook; the target is relative to the root of the
// package.
QString packageRelationshipsXml() {
    return xmlDeclaration + u"<Relationships xmlns=\""_s + relationshipsNamespace +
           u"\"><Relationship Id=\"rId1\" Type=\""_s + officeDocumentType +
           u"\" Target=\"xl/workbook.xml\"/></Relationships>"_s;
}

QString workbookXml(const QList<XlsxSheet>& sheets) {
    QString xml = xmlDeclaration + u"<workbook xmlns=\""_s + spreadsheetNamespace +
                  u"\" xmlns:r=\""_s + documentRelationshipsNamespace + u"\"><sheets>"_s;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString number = QString::number(i + 1);
        // The name is cleaned before it is escaped, so the length limit counts its own characters
        // and can't cut an entity in two.
        xml += u"<sheet name=\""_s + escapedAttribute(xlsxSheetName(sheets[i].name)) +
               u"\" sheetId=\""_s + number + u"\" r:id=\"rId"_s + number + u"\"/>"_s;
    }
    return xml + u"</sheets></workbook>"_s;
}

QString workbookRelationshipsXml(qsizetype sheetCount) {
    QString xml = xmlDeclaration + u"<Relationships xmlns=\""_s + relationshipsNamespace + u"\">"_s;
    for (qsizetype i = 1; i <= sheetCount; ++i) {
        const QString number = QString::number(i);
        // Targets are relative to the folder of the workbook part, hence no "xl/" in front. The
        // ids must match the `r:id` values in `workbookXml`.
        xml += u"<Relationship Id=\"rId"_s + number + u"\" Type=\""_s + worksheetType +
               u"\" Target=\"worksheets/sheet"_s + number + u".xml\"/>"_s;
    }
    return xml + u"</Relationships>"_s;
}

} // namespace

// Takes an index from 0 on and finds the letters from the last to the first.
QString xlsxColumnName(int index) {
    QString letters;
    while (true) {
        letters.prepend(QChar(u'A' + index % 26));
        if (index < 26) {
            return letters;
        }
        // There is no letter for zero, so one is taken off at each step: 702 gives "A" and leaves
        // 26, which gives "A" and leaves 0, the last "A" of "AAA".
        index = index / 26 - 1;
    }
}

// Turns "'Q1/Q2'" into "Q1 Q2": the slash becomes a blank, then the apostrophes at the ends go.
QString xlsxSheetName(const QString& name) {
    QString cleaned = name;
    for (const QChar c : QStringView(u"[]:*?/\\")) {
        cleaned.replace(c, u' ');
    }
    cleaned = cleaned.trimmed();
    // Apostrophes inside the name stay. The bounds meet when the name has nothing else, which
    // leaves it empty.
    qsizetype first = 0;
    qsizetype last = cleaned.size();
    while (first < last && cleaned[first] == u'\'') {
        ++first;
    }
    while (last > first && cleaned[last - 1] == u'\'') {
        --last;
    }
    cleaned = cleaned.mid(first, last - first);
    if (cleaned.size() > maxSheetNameLength) {
        // The cut can fall just after a blank, so the ends are trimmed again.
        cleaned = cleaned.left(maxSheetNameLength).trimmed();
    }
    // Reached with nothing left by names such as "[?]", whose characters all became blanks.
    return cleaned.isEmpty() ? u"Sheet"_s : cleaned;
}

QByteArray buildXlsx(const QList<XlsxSheet>& sheets) {
    if (sheets.isEmpty()) {
        throw std::invalid_argument("sheets: a workbook needs at least one sheet");
    }
    // These paths must match the part names and targets written inside the XML, since readers find
    // the parts through them.
    QList<std::pair<QString, QByteArray>> entries{
        {u"[Content_Types].xml"_s, contentTypesXml(sheets.size()).toUtf8()},
        {u"_rels/.rels"_s, packageRelationshipsXml().toUtf8()},
        {u"xl/workbook.xml"_s, workbookXml(sheets).toUtf8()},
        {u"xl/_rels/workbook.xml.rels"_s, workbookRelationshipsXml(sheets.size()).toUtf8()},
    };
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        entries.append({u"xl/worksheets/sheet"_s + QString::number(i + 1) + u".xml"_s,
                        worksheetXml(sheets[i]).toUtf8()});
    }
    return buildZipInMemory(entries);
}

} // namespace orvel
