#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

namespace orvel {

/// One cell of a worksheet: a text, a whole number or a decimal. A cell with none is an empty text.
struct XlsxCell {
    std::variant<std::monostate, QString, qint64, double> value;

    [[nodiscard]] static XlsxCell text(QString text) { return {std::move(text)}; }
    [[nodiscard]] static XlsxCell number(qint64 number) { return {number}; }
    [[nodiscard]] static XlsxCell decimal(double number) { return {number}; }

    bool operator==(const XlsxCell&) const = default;
};

struct XlsxSheet {
    /// The tab's name before it is made one that spreadsheet programs accept.
    QString name;
    /// Row 1 first, each from column A on; rows may differ in length.
    QList<QList<XlsxCell>> rows;
};

/// The bytes of a minimal workbook that spreadsheet programs open: texts as inline strings,
/// numbers as plain values, no styles. Throws `std::invalid_argument` for no sheets.
[[nodiscard]] QByteArray buildXlsx(const QList<XlsxSheet>& sheets);

/// "A" for 0, "Z" for 25, "AA" for 26.
[[nodiscard]] QString xlsxColumnName(int index);

/// The name that a workbook may give a tab; names are not made unique.
[[nodiscard]] QString xlsxSheetName(const QString& name);

} // namespace orvel
