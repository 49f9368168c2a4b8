/*
 * Builds file names for exports from free text, a time and an extension. Each part is cleaned and
 * hyphenated, the non-empty parts are joined with underscores, and the UTC stamp and extension go
 * on last. Only the joined text is shortened, so the stamp and the extension survive in full. The
 * recording and verse text names are thin wrappers that choose the parts.
 */
#include "models/formats/export_names.h"

#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <QDateTime>
#include <QLocale>

namespace orvel {
namespace {

constexpr qsizetype maxStemLength = 180;
constexpr qsizetype maxNameBytes = 255;
/// Left free for what callers add: an extension to a stem, a number to tell twins apart, ".tmp".
constexpr qsizetype suffixBytes = 16;

// Removes any run of the given characters from the end, which may leave nothing.
QString withoutTrailing(QString text, QStringView characters) {
    while (!text.isEmpty() && characters.contains(text.back())) {
        text.chop(1);
    }
    return text;
}

QString cutToFit(const QString& base, qsizetype maxLength, qsizetype maxBytes) {
    // Both limits are needed: letters that take several bytes in UTF-8 can pass the byte limit
    // while the text is still short enough in characters.
    const QString cut = truncateUtf8(truncateText(base, maxLength), maxBytes);
    // Only a shortened text loses its trailing separators, since the cut may fall just after one.
    return cut.size() == base.size() ? base : withoutTrailing(cut, u"-_");
}

} // namespace

QString exportNamePart(const QString& text) {
    static const Pattern separators(uR"([\s_'’\-]+)");
    // Cleaning comes first, so a forbidden character becomes a blank and then a hyphen: "Mark 1:5"
    // gives "mark-1-5".
    return separators.split(sanitizeFilenameSegment(text).toLower(), Qt::SkipEmptyParts).join(u'-');
}

QString buildOrvelExportName(const QStringList& parts, QStringView extension, Timestamp timestamp,
                             const QString& project) {
    QStringList pieces = {u"orvel"_s, exportNamePart(project)};
    for (const QString& part : parts) {
        pieces.append(exportNamePart(part));
    }
    // Empty parts, such as a missing label or project, would otherwise leave two underscores in a
    // row.
    pieces.removeAll(QString());

    // The C locale keeps the digits plain whatever the interface language.
    const QString stamp =
        QLocale::c().toString(timestamp.toUtc().toDateTime(), u"_yyyy-MM-dd_HHmm'Z'");
    const QStringView bareExtension = extension.startsWith(u'.') ? extension.sliced(1) : extension;
    const QString ending = bareExtension.isEmpty() ? stamp : u"%1.%2"_s.arg(stamp, bareExtension);

    // For "m4a" the stamp has 17 characters and the whole ending 21 bytes, which leaves the joined
    // text 180 - 17 = 163 characters and 255 - 16 - 21 = 218 bytes.
    return cutToFit(pieces.join(u'_'), maxStemLength - stamp.size(),
                    maxNameBytes - suffixBytes - ending.toUtf8().size()) +
           ending;
}

QString buildRecordingExportName(Timestamp createdAt, const std::optional<QString>& label,
                                 const QString& passageReference, const QString& projectName) {
    return buildOrvelExportName({passageReference, label.value_or(QString())}, u"m4a", createdAt,
                                projectName);
}

QString buildVerseTextExportStem(Timestamp timestamp, const QString& passageReference,
                                 const QString& projectName, const QString& typeLabel) {
    return buildOrvelExportName({passageReference, typeLabel}, {}, timestamp, projectName);
}

QString sanitizeFilenameSegment(const QString& text) {
    // Delete and the controls above it are as unsafe in a name as those below the blank.
    static const Pattern forbidden(uR"([<>:"/\\|?*\x00-\x1F\x7F-\x9F])");
    // A mark of direction could show the name turned around, "x.exe" dressed as "exe.x".
    QString bare = replaceLoneSurrogates(text);
    bare.removeIf(isDirectionMark);
    // A blank instead of nothing keeps the words on either side apart. Trailing dots and blanks go
    // last, as the replacement can itself leave a blank at the end.
    return withoutTrailing(collapseWhitespace(forbidden.replaceAll(bare, u" ")), u". ");
}

QString guardReservedFilenameStem(const QString& stem) {
    static const Pattern reserved(u"^(?:con|prn|aux|nul|com[1-9]|lpt[1-9])$");
    const QString bare = withoutTrailing(trim(stem), u". ");
    // The pattern must match the whole stem: "CON. " becomes "_CON", while "console" stays as it
    // is.
    return reserved.hasMatch(bare.toLower()) ? u'_' + bare : bare;
}

} // namespace orvel
