/*
 * Escapes text for HTML and appends headed lists to a buffer that the caller owns, escaping the
 * title and the items as they are written.
 */
#include "utils/html_build.h"

namespace orvel {

QString escapeHtmlText(const QString& text) {
    // The ampersand goes first, so that the entities written after it are not escaped again.
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&amp;"));
    escaped.replace(u'<', QStringLiteral("&lt;"));
    escaped.replace(u'>', QStringLiteral("&gt;"));
    return escaped;
}

void writeHtmlListSection(QString& buffer, const QString& title, const QStringList& items) {
    // Filtered before anything is written, since the heading depends on whether an item is left: "
    // a " and "  " give the single entry "a".
    QStringList kept;
    for (const QString& item : items) {
        if (QString trimmed = item.trimmed(); !trimmed.isEmpty()) {
            kept.append(std::move(trimmed));
        }
    }
    if (kept.isEmpty()) {
        return;
    }
    buffer += QStringLiteral("<h3>") + escapeHtmlText(title) + QStringLiteral("</h3><ul>");
    for (const QString& item : kept) {
        buffer += QStringLiteral("<li>") + escapeHtmlText(item) + QStringLiteral("</li>");
    }
    buffer += QStringLiteral("</ul>");
}

} // namespace orvel
