/*
 * Turns a JSON tree into bytes that depend on its content and not on how its object keys were
 * ordered. `canonicalJsonBytes` walks the tree through `appendCanonical`, which recurses into
 * objects and arrays and adds each piece to one growing string. `canonicalizeJson` is a separate
 * walk that returns a tree instead of text. Both take their key order from `sortedMembers`, so the
 * two agree, and neither needs the other to run first.
 */
#include "models/bundles/manifest/canonical_json.h"

#include "utils/json.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <string>

namespace orvel {
namespace {

/// The shortest digits that read back to `value`, laid out as other installs write them: plain
/// from 1e-6 up to 1e21, with an exponent outside, and ".0" on a whole number.
void appendReal(std::string& out, double value) {
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // the buffer cannot run out.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, end);
    if (text.starts_with('-')) {
        out += '-';
        text.remove_prefix(1);
    }
    // The scientific form is split into bare digits and an exponent, and the number is laid out
    // again from those: 1500 arrives as "1.5e+03" and gives the digits "15" and the exponent 3.
    const std::size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    // `std::from_chars` accepts a minus but no leading plus, so a plus is stepped over; otherwise
    // "+03" would leave the exponent at 0.
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(),
                    exponent);
    // The value is 0.digits × 10^point.
    const int point = exponent + 1;
    const int count = int(digits.size());
    // Whole numbers: 1500 has `count` 2 and `point` 4, so two zeros are appended to give "1500.0".
    // Zero has the one digit "0" and `point` 1, and becomes "0.0".
    if (count <= point && point <= 21) {
        out += digits;
        out.append(std::size_t(point - count), '0');
        // Keeps a real apart from an integer of the same value, which is written without a
        // fraction.
        out += ".0";
    } else if (0 < point && point <= 21) {
        // The decimal point falls among the digits: 12.5 has the digits "125" and `point` 2.
        out.append(digits, 0, std::size_t(point));
        out += '.';
        out.append(digits, std::size_t(point));
    } else if (-6 < point && point <= 0) {
        // 0.00025 has the digits "25" and `point` -3, so three zeros go between the decimal point
        // and the digits.
        out += "0.";
        out.append(std::size_t(-point), '0');
        out += digits;
    } else {
        // 1e21 has `point` 22 and becomes "1e+21"; 1e-7 has `point` -6 and becomes "1e-7". The
        // exponent carries a sign either way and no padding zeros.
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += point - 1 < 0 ? '-' : '+';
        out += std::to_string(std::abs(point - 1));
    }
}

void appendText(std::string& out, const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Where `char` is signed, the bytes of a non-ASCII character are negative and would pass
        // for control characters below; the unsigned copy lets them through unchanged as UTF-8.
        const auto unit = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (unit < 0x20) {
                out += "\\u00";
                out += hex[unit >> 4];
                out += hex[unit & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

/// Object keys in the order of their UTF-16 code units, which differs from that of UTF-8 bytes.
std::vector<const Json::object_t::value_type*> sortedMembers(const Json& object) {
    // The pointers lead into `object`, so the result is good only while that object lives
    // unchanged.
    std::vector<std::pair<QString, const Json::object_t::value_type*>> keyed;
    for (const auto& member : object.get_ref<const Json::object_t&>()) {
        keyed.emplace_back(QString::fromStdString(member.first), &member);
    }
    // `QString` compares by code unit: U+1F600 begins with the surrogate D83D and sorts before
    // U+FF5E, though its UTF-8 bytes would sort after.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Json::object_t::value_type*> members;
    members.reserve(keyed.size());
    for (const auto& [key, member] : keyed) {
        members.push_back(member);
    }
    return members;
}

void appendCanonical(std::string& out, const Json& json) {
    switch (json.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto* member : sortedMembers(json)) {
            if (!first) {
                out += ',';
            }
            first = false;
            appendText(out, member->first);
            out += ':';
            appendCanonical(out, member->second);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& item : json) {
            if (!first) {
                out += ',';
            }
            first = false;
            appendCanonical(out, item);
        }
        out += ']';
        break;
    }
    case Json::value_t::string:
        appendText(out, json.get_ref<const std::string&>());
        break;
    case Json::value_t::number_integer:
        out += std::to_string(json.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(json.get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        appendReal(out, json.get<double>());
        break;
    case Json::value_t::boolean:
        out += json.get<bool>() ? "true" : "false";
        break;
    default:
        out += "null";
        break;
    }
}

} // namespace

Json canonicalizeJson(const Json& json) {
    if (json.is_object()) {
        Json sorted = Json::object();
        for (const auto* member : sortedMembers(json)) {
            sorted[member->first] = canonicalizeJson(member->second);
        }
        return sorted;
    }
    if (json.is_array()) {
        Json items = Json::array();
        for (const Json& item : json) {
            items.push_back(canonicalizeJson(item));
        }
        return items;
    }
    return json;
}

// Any change to the text built here, even to a digit or an escape, changes the bytes and so breaks
// the match with signatures made over the earlier form.
QByteArray canonicalJsonBytes(const Json& json) {
    std::string out;
    appendCanonical(out, json);
    return QByteArray::fromStdString(out);
}

} // namespace orvel
