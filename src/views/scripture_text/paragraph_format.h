#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>

namespace orvel {

/// Thrown for a paragraph format id that is not a USFM paragraph marker.
class UnknownParagraphFormat : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// How a line of scripture text is set: the USFM paragraph marker that opens it, with its level
/// ("q2" is poetry at level 2). Titles and headings are formats too.
struct ParagraphFormat {
    enum class Marker {
        // Titles and headings.
        mt,
        mte,
        ms,
        mr,
        s,
        sr,
        r,
        d,
        sp,
        sd,
        cl,
        cd,
        // Paragraphs.
        p,
        m,
        po,
        pr,
        cls,
        pmo,
        pm,
        pmc,
        pmr,
        pi,
        mi,
        nb,
        pc,
        ph,
        b,
        // Poetry.
        q,
        qr,
        qc,
        qa,
        qm,
        qd,
        // Lists.
        lh,
        li,
        lf,
        lim,
        /// Not a marker: a verse that goes on in the paragraph of the line before.
        v,
    };

    static constexpr int maximumLevel = 4;

    Marker marker = Marker::m;
    /// 1 for markers that have no levels.
    int level = 1;

    /// Reads "p", "q2", "s1" and the like. Throws `UnknownParagraphFormat`.
    [[nodiscard]] static ParagraphFormat fromJson(QStringView id);
    [[nodiscard]] static std::optional<ParagraphFormat> tryParse(QStringView id);
    /// As lines are shown: an id that cannot be read is a plain paragraph.
    [[nodiscard]] static ParagraphFormat orMargin(QStringView id);

    /// The id, with the level only where the marker has levels and it is above 1.
    [[nodiscard]] QString toJson() const;

    /// Whether the line's words are scripture, and not a title, heading or the like.
    [[nodiscard]] bool isBiblicalText() const;
    /// Whether the line goes on in the paragraph before instead of opening one.
    [[nodiscard]] bool continuesParagraph() const { return marker == Marker::v; }

    bool operator==(const ParagraphFormat&) const = default;
};

} // namespace orvel
