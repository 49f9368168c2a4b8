/*
 * Translates paragraph marks such as "q2" between text and a marker with a level, and tells the
 * marks of biblical text from the others. Reading and writing go by one table, which gives each
 * marker its name and whether it takes a level. Level 1 is not written out, so "q1" is read but
 * comes back as "q".
 */
#include "views/scripture_text/paragraph_format.h"

#include "utils/literals.h"

#include <array>

namespace orvel {

namespace {

using Marker = ParagraphFormat::Marker;

struct MarkerName {
    Marker marker;
    QStringView name;
    bool hasLevels = false;
};

constexpr std::array markerNames{
    MarkerName{Marker::mt, u"mt", true},   MarkerName{Marker::mte, u"mte", true},
    MarkerName{Marker::ms, u"ms", true},   MarkerName{Marker::mr, u"mr"},
    MarkerName{Marker::s, u"s", true},     MarkerName{Marker::sr, u"sr"},
    MarkerName{Marker::r, u"r"},           MarkerName{Marker::d, u"d"},
    MarkerName{Marker::sp, u"sp"},         MarkerName{Marker::sd, u"sd", true},
    MarkerName{Marker::cl, u"cl"},         MarkerName{Marker::cd, u"cd"},
    MarkerName{Marker::p, u"p"},           MarkerName{Marker::m, u"m"},
    MarkerName{Marker::po, u"po"},         MarkerName{Marker::pr, u"pr"},
    MarkerName{Marker::cls, u"cls"},       MarkerName{Marker::pmo, u"pmo"},
    MarkerName{Marker::pm, u"pm"},         MarkerName{Marker::pmc, u"pmc"},
    MarkerName{Marker::pmr, u"pmr"},       MarkerName{Marker::pi, u"pi", true},
    MarkerName{Marker::mi, u"mi"},         MarkerName{Marker::nb, u"nb"},
    MarkerName{Marker::pc, u"pc"},         MarkerName{Marker::ph, u"ph", true},
    MarkerName{Marker::b, u"b"},           MarkerName{Marker::q, u"q", true},
    MarkerName{Marker::qr, u"qr"},         MarkerName{Marker::qc, u"qc"},
    MarkerName{Marker::qa, u"qa"},         MarkerName{Marker::qm, u"qm", true},
    MarkerName{Marker::qd, u"qd"},         MarkerName{Marker::lh, u"lh"},
    MarkerName{Marker::li, u"li", true},   MarkerName{Marker::lf, u"lf"},
    MarkerName{Marker::lim, u"lim", true}, MarkerName{Marker::v, u"v"},
};

// Expects a row for every marker: for one without, this would dereference the end of the table. A
// new marker therefore needs its row above.
const MarkerName& nameOf(Marker marker) {
    return *std::ranges::find(markerNames, marker, &MarkerName::marker);
}

} // namespace

std::optional<ParagraphFormat> ParagraphFormat::tryParse(QStringView id) {
    qsizetype letters = 0;
    // Splits "q2" into "q" and "2". The whole run of letters is looked up, so "lim" is not taken
    // for "li", and "Q2" has no name at all and is refused.
    while (letters < id.size() && id[letters] >= u'a' && id[letters] <= u'z') {
        ++letters;
    }
    const QStringView name = id.first(letters);
    const QStringView digits = id.sliced(letters);
    const auto* found = std::ranges::find(markerNames, name, &MarkerName::name);
    if (found == markerNames.end()) {
        return std::nullopt;
    }
    if (digits.isEmpty()) {
        return ParagraphFormat{.marker = found->marker};
    }
    // A level is a single digit from 1 to maximumLevel, on a marker that has levels: "q0", "q12"
    // and "p1" are all refused.
    if (!found->hasLevels || digits.size() != 1 || digits[0] < u'1' ||
        digits[0] > QChar(u'0' + maximumLevel)) {
        return std::nullopt;
    }
    return ParagraphFormat{.marker = found->marker, .level = digits[0].unicode() - u'0'};
}

ParagraphFormat ParagraphFormat::fromJson(QStringView id) {
    if (auto format = tryParse(id)) {
        return *format;
    }
    throw UnknownParagraphFormat("Unknown paragraph format \"" + id.toString().toStdString() + '"');
}

ParagraphFormat ParagraphFormat::orMargin(QStringView id) {
    // An unknown mark gives the default format here, where fromJson() throws.
    return tryParse(id).value_or(ParagraphFormat{});
}

QString ParagraphFormat::toJson() const {
    const MarkerName& name = nameOf(marker);
    QString id = name.name.toString();
    if (name.hasLevels && level > 1) {
        id += QString::number(level);
    }
    return id;
}

bool ParagraphFormat::isBiblicalText() const {
    switch (marker) {
    case Marker::mt:
    case Marker::mte:
    case Marker::ms:
    case Marker::mr:
    case Marker::s:
    case Marker::sr:
    case Marker::r:
    case Marker::sp:
    case Marker::sd:
    case Marker::cl:
    case Marker::cd:
    case Marker::qa:
        return false;
    // A marker added later counts as biblical text unless it is listed above.
    default:
        return true;
    }
}

} // namespace orvel
