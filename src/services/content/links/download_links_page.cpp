/*
 * Builds one HTML page of download links out of catalogue entries, and a file name for it. The
 * entries are first reduced to those that may be listed, then grouped by language, book and row,
 * and the markup is appended to one string from the head to the closing script. Style and script
 * are embedded, and the script finds its elements by the ids, classes and data attributes that the
 * markup functions write, so these must change together. Texts and catalogue values pass through
 * esc on their way into the markup. The groups hold pointers into the list of kept entries, which
 * has to outlive them unchanged.
 */
#include "services/content/links/download_links_page.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/content/catalog_rules.h"
#include "scripture/book_names.h"
#include "services/content/labels/bundle_label.h"
#include "utils/literals.h"
#include "utils/remote_url.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace orvel {
namespace {

/// What one row links to: the bundle, and the audio pack when there is one.
struct LinkedEntry {
    CatalogEntry entry;
    QString url;
    // Empty when the entry gives no pack address that can be normalised; row then leaves out the
    // second link.
    QString packUrl;
};

// The ampersand has to go first: replaced later, it would turn the "&lt;" made from "<" into
// "&amp;lt;". Both kinds of quote are replaced, so the result fits a quoted attribute as well as
// running text.
QString esc(const QString& text) {
    QString escaped = text;
    escaped.replace(u'&', u"&amp;"_s);
    escaped.replace(u'<', u"&lt;"_s);
    escaped.replace(u'>', u"&gt;"_s);
    escaped.replace(u'"', u"&quot;"_s);
    escaped.replace(u'\'', u"&#39;"_s);
    return escaped;
}

// The drawings are built once and handed out by reference. They take the text colour of the link
// around them through currentColor, and are hidden from screen readers because the link carries
// its own words.
const QString& iconFor(BundleArtifactKind kind) {
    static const QString document =
        u"<svg viewBox=\"0 0 24 24\" width=\"24\" height=\"24\" aria-hidden=\"true\"><path "
        "fill=\"currentColor\" d=\"M14 2H6c-1.1 0-2 .9-2 2v16c0 1.1.9 2 2 2h12c1.1 0 2-.9 "
        "2-2V8l-6-6zm2 16H8v-2h8v2zm0-4H8v-2h8v2zm-3-5V3.5L18.5 9H13z\"/></svg>"_s;
    static const QString picture =
        u"<svg viewBox=\"0 0 24 24\" width=\"24\" height=\"24\" aria-hidden=\"true\"><path "
        "fill=\"currentColor\" d=\"M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 "
        "2h14c1.1 0 2-.9 2-2zM8.5 13.5l2.5 3 3.5-4.5 4.5 6H5l3.5-4.5z\"/></svg>"_s;
    static const QString camera =
        u"<svg viewBox=\"0 0 24 24\" width=\"24\" height=\"24\" aria-hidden=\"true\"><path "
        "fill=\"currentColor\" d=\"M17 10.5V7c0-.55-.45-1-1-1H4c-.55 0-1 .45-1 1v10c0 .55.45 1 1 "
        "1h12c.55 0 1-.45 1-1v-3.5l4 4v-11l-4 4z\"/></svg>"_s;
    static const QString headphones =
        u"<svg viewBox=\"0 0 24 24\" width=\"24\" height=\"24\" aria-hidden=\"true\"><path "
        "fill=\"currentColor\" d=\"M12 3a9 9 0 0 0-9 9v7c0 1.1.9 2 2 2h3v-8H5v-1a7 7 0 0 1 14 "
        "0v1h-3v8h3c1.1 0 2-.9 2-2v-7a9 9 0 0 0-9-9z\"/></svg>"_s;
    switch (kind) {
    case BundleArtifactKind::images:
        return picture;
    case BundleArtifactKind::video:
        return camera;
    case BundleArtifactKind::audio:
        return headphones;
    case BundleArtifactKind::text:
        break;
    }
    return document;
}

// One bundle's row: a checkbox, the description and one or two links. The checkbox repeats the
// addresses of the links in its data attributes, since the script's bulk actions read them from
// there and not from the links.
QString row(const LinkedEntry& linked, const AppLocalizations& l10n, const QString& uiLanguage) {
    const CatalogEntry& entry = linked.entry;
    const QString label = bundleSourceWithType(entry, l10n, uiLanguage);
    const BundleArtifactKind kind = primaryArtifactKind(entry.contentType);
    const QString typeName = bundleTypeName(entry.contentType, l10n);
    const QString linkText = kind == BundleArtifactKind::text ? l10n.downloadLinksText() : typeName;
    const bool hasPack = !linked.packUrl.isEmpty();

    // The book and the language each go in under two names, the catalogue's and the localized or
    // native one, so that a search by either finds the row.
    QStringList searchParts{label,
                            entry.bookName,
                            localizedBookName(static_cast<int>(entry.bookNumber), uiLanguage),
                            typeName,
                            entry.license,
                            entry.languageName,
                            contentLanguageEndonym(entry.languageCode, QString())};
    // In Qt a null string equals an empty one, so this removes the empty parts too and the join
    // leaves no doubled blanks for them.
    searchParts.removeAll(QString());
    // Lower-cased here because the script lower-cases only the query and then looks for it as a
    // plain substring. A query may therefore run across two neighbouring parts.
    const QString search = searchParts.join(u' ').toLower();

    QString html;
    html += u"<div class=\"row\" data-search=\""_s + esc(search) + u"\">\n"_s;
    html += u"<input type=\"checkbox\" class=\"pick\" data-url=\""_s + esc(linked.url) + u'"';
    // The script asks whether the attribute is there, not whether it has a value, so it is written
    // only when there is a pack.
    if (hasPack) {
        html += u" data-audio=\""_s + esc(linked.packUrl) + u'"';
    }
    html += u" aria-label=\""_s + esc(label) + u"\">\n"_s;
    html += u"<div class=\"info\">\n"_s;
    html += u"<div class=\"tn\">"_s + esc(label) + u"</div>\n"_s;
    if (!entry.license.isEmpty()) {
        html += u"<div class=\"meta\">"_s + esc(entry.license) + u"</div>\n"_s;
    }
    // With a pack the audio's size stands on the second link, so the note appears only without
    // one.
    if (entry.audioFileCount > 0 && !hasPack) {
        html +=
            u"<div class=\"audio\">"_s +
            esc(l10n.downloadLinksAudioNote(isolated(formatContentBytes(entry.audioSizeBytes)))) +
            u"</div>\n"_s;
    }
    html += u"</div>\n"_s;
    html += u"<div class=\"dls\">\n"_s;
    // Text links stand in the first column of the grid and other kinds in the second, which lines
    // the links up from row to row.
    html += u"<a class=\"dl"_s + (kind == BundleArtifactKind::text ? QString() : u" col2"_s) +
            u"\" href=\""_s + esc(linked.url) + u"\" download>"_s + iconFor(kind) +
            u"<span class=\"lbl\">"_s + esc(linkText) + u"<span class=\"sz\">"_s +
            esc(isolated(formatContentBytes(entry.sizeBytes))) + u"</span></span></a>\n"_s;
    // The style rule for a link that follows another puts this one in the second column. After a
    // bundle link that already stands there, it lands on a new line of the grid below it.
    if (hasPack) {
        html += u"<a class=\"dl\" href=\""_s + esc(linked.packUrl) + u"\" download>"_s +
                iconFor(BundleArtifactKind::audio) + u"<span class=\"lbl\">"_s +
                esc(l10n.downloadLinksAudio()) + u"<span class=\"sz\">"_s +
                esc(isolated(formatContentBytes(entry.audioPackSizeBytes))) +
                u"</span></span></a>\n"_s;
    }
    html += u"</div>\n"_s;
    html += u"</div>\n"_s;
    return html;
}

// Only the indent of the numbered steps is mirrored by hand; the rest of the layout follows the
// page's direction through flex, grid and logical properties.
QString css(bool rightToLeft) {
    const QString listIndent = rightToLeft ? u"margin: 8px 20px 0 0; padding-right: 18px;"_s
                                           : u"margin: 8px 0 0 20px; padding-left: 18px;"_s;
    // The raw literal ends at the first closing bracket that is followed by a double quote, so the
    // style may not contain that pair. The hiding classes need their !important: .row is declared
    // after them with the same weight and sets display as well, so hidden rows would otherwise
    // stay in view.
    return uR"(<style>
:root { --accent: #0f766e; --ink: #1f2933; --muted: #52606d; --line: #e4e7eb; }
* { box-sizing: border-box; }
body { margin: 0; background: #f0f2f5; color: var(--ink);
  font: 15px/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", sans-serif; }
main { max-width: 760px; margin: 24px auto; background: #fff; border-radius: 12px;
  padding: 24px; box-shadow: 0 1px 3px rgba(0,0,0,.08); overflow-wrap: anywhere; }
h1 { font-size: 24px; margin: 0 0 8px; }
h2 { font-size: 18px; margin: 24px 0 8px; }
.lead { color: var(--muted); margin: 0 0 16px; }
.howto { background: #ecfdf5; border-radius: 8px; padding: 12px 16px; margin-bottom: 16px; }
.howto ol { )"_s +
           listIndent + uR"( }
.chips { display: flex; flex-wrap: wrap; gap: 8px; margin: 8px 0 12px; }
.chip { border: 1px solid var(--line); background: #fff; color: var(--ink); border-radius: 999px;
  padding: 6px 14px; font: inherit; cursor: pointer; }
.chip.on { background: var(--accent); border-color: var(--accent); color: #fff; }
.summary { color: var(--muted); margin: 8px 0; }
.search { width: 100%; padding: 10px 14px; border: 1px solid var(--line); border-radius: 999px;
  font: inherit; margin-bottom: 8px; }
.actbar { position: sticky; top: 0; z-index: 1; background: #fff; display: flex; flex-wrap: wrap;
  align-items: center; gap: 12px; padding: 8px 0; border-bottom: 1px solid var(--line); }
.selall { display: flex; align-items: center; gap: 6px; margin-inline-end: auto; }
.act { background: var(--accent); color: #fff; border: 0; border-radius: 999px;
  padding: 8px 16px; font: inherit; cursor: pointer; }
.act.ghost { background: #fff; color: var(--accent); border: 1px solid var(--accent); }
#copytext { display: none; width: 100%; margin-top: 8px; resize: vertical;
  font-family: ui-monospace, "Noto Sans Mono", monospace; font-size: 13px; }
.hint { color: var(--muted); font-size: 13px; }
.lang-hidden, .search-hidden, .search-empty { display: none !important; }
.book { margin-bottom: 12px; }
.bookhdr { background: #f5f7fa; font-weight: 600; padding: 6px 12px; border-radius: 6px; }
.row { display: flex; align-items: center; gap: 12px; padding: 10px 4px;
  border-bottom: 1px solid var(--line); }
.pick { width: 20px; height: 20px; flex: none; accent-color: var(--accent); }
.info { flex: 1; min-width: 0; }
.meta { color: var(--muted); font-size: 13px; }
.audio { color: var(--muted); font-size: 13px; font-style: italic; }
.dls { display: grid; grid-template-columns: 120px 120px; gap: 8px; flex: none; }
.dl { grid-column: 1; display: flex; align-items: center; gap: 6px; text-decoration: none;
  color: var(--ink); border: 1px solid var(--line); border-radius: 8px; padding: 6px 8px; }
.dl + .dl, .dl.col2 { grid-column: 2; }
.dl svg { flex: none; }
.lbl { display: flex; flex-direction: column; line-height: 1.2; }
.sz { color: var(--muted); font-size: 12px; }
@media (max-width: 480px) {
  .row { flex-wrap: wrap; }
  .dls { width: 100%; padding-inline-start: 32px; }
}
</style>
)"_s;
}

/// The script's part that finds the picks, the chosen addresses and the counts.
QString selectionScript() {
    // Opens the function that actionsScript closes, so that the later parts can use boxes,
    // visiblePicks, chosen and counts. Only rows in view count: a ticked row that a filter hides
    // keeps its tick but is neither counted nor downloaded. With nothing ticked in view, chosen
    // takes all the rows in view. Two ticked rows, one of them with a pack, give three addresses.
    return uR"((function () {
  var boxes = function () { return Array.prototype.slice.call(document.querySelectorAll('.pick')); };
  var hiddenAround = function (el) {
    return el.closest('.search-hidden, .lang-hidden, .search-empty') !== null;
  };
  var visiblePicks = function () { return boxes().filter(function (b) { return !hiddenAround(b); }); };
  var chosen = function () {
    var shown = visiblePicks();
    var checked = shown.filter(function (b) { return b.checked; });
    var picks = checked.length ? checked : shown;
    var urls = [];
    picks.forEach(function (b) {
      urls.push(b.getAttribute('data-url'));
      if (b.hasAttribute('data-audio')) { urls.push(b.getAttribute('data-audio')); }
    });
    return urls;
  };
  var selall = document.getElementById('selall');
  var counts = function () {
    var shown = visiblePicks();
    var checked = shown.filter(function (b) { return b.checked; });
    selall.checked = shown.length > 0 && checked.length === shown.length;
    document.getElementById('selcount').textContent = String(checked.length);
    document.getElementById('shown').textContent = String(shown.length);
  };
)"_s;
}

/// The script's part that filters by language, which only a page with the language bar has.
QString languageBarScript() {
    // Languages are hidden by a class of their own, apart from those of the search, so that either
    // filter can change without undoing the other. The chip for all languages carries an asterisk,
    // which is compared before any code. The counts are renewed because they cover only what is in
    // view.
    return uR"(  Array.prototype.forEach.call(document.querySelectorAll('[data-filter]'), function (chip) {
    chip.addEventListener('click', function () {
      var filter = chip.getAttribute('data-filter');
      Array.prototype.forEach.call(document.querySelectorAll('[data-filter]'), function (other) {
        other.classList.toggle('on', other === chip);
      });
      Array.prototype.forEach.call(document.querySelectorAll('section.lang'), function (section) {
        section.classList.toggle('lang-hidden',
          filter !== '*' && section.getAttribute('data-lang') !== filter);
      });
      counts();
    });
  });
)"_s;
}

/// The script's part that searches, selects, downloads one by one and copies the addresses.
QString actionsScript() {
    // The search goes from rows to books to languages, since each level looks at the classes just
    // set on the one below. Downloads run in hidden frames so that the page stays where it is;
    // they start 800 milliseconds apart, the third at 1600, and each frame is removed 90 seconds
    // after its start. Copying fills and selects the text box and leaves the copying itself to the
    // reader. The closing call to counts replaces the zeros in the markup.
    return uR"(  document.getElementById('search').addEventListener('input', function (event) {
    var query = event.target.value.trim().toLowerCase();
    Array.prototype.forEach.call(document.querySelectorAll('.row'), function (row) {
      row.classList.toggle('search-hidden',
        query !== '' && row.getAttribute('data-search').indexOf(query) < 0);
    });
    Array.prototype.forEach.call(document.querySelectorAll('.book'), function (book) {
      book.classList.toggle('search-hidden', book.querySelector('.row:not(.search-hidden)') === null);
    });
    Array.prototype.forEach.call(document.querySelectorAll('section.lang'), function (section) {
      section.classList.toggle('search-empty',
        section.querySelector('.book:not(.search-hidden)') === null);
    });
    counts();
  });
  boxes().forEach(function (b) { b.addEventListener('change', counts); });
  selall.addEventListener('change', function () {
    visiblePicks().forEach(function (b) { b.checked = selall.checked; });
    counts();
  });
  document.getElementById('dlsel').addEventListener('click', function () {
    chosen().forEach(function (url, i) {
      setTimeout(function () {
        var frame = document.createElement('iframe');
        frame.style.display = 'none';
        frame.src = url;
        document.body.appendChild(frame);
        setTimeout(function () { frame.remove(); }, 90000);
      }, i * 800);
    });
  });
  document.getElementById('copysel').addEventListener('click', function () {
    var text = document.getElementById('copytext');
    text.value = chosen().sort().join('\n');
    text.style.display = 'block';
    text.focus();
    text.select();
  });
  counts();
})();
)"_s;
}

// The order matters: the first part opens the enclosing function and defines the helpers, and the
// last part closes it.
QString pageScript(bool withLanguageBar) {
    return u"<script>\n"_s + selectionScript() +
           (withLanguageBar ? languageBarScript() : QString()) + actionsScript() + u"</script>\n"_s;
}

/// The entries that the page lists: none for use inside the application only, nor any of an id
/// that such an entry carries; the newest of each id; and only those with a web address.
QList<LinkedEntry> linkedEntries(const QList<CatalogEntry>& entries) {
    // Gathered in a pass of its own, so that an app-only entry bars its id even when it comes
    // after an open entry with the same id.
    QSet<QString> restricted;
    for (const CatalogEntry& entry : entries) {
        if (entry.isAppOnly()) {
            restricted.insert(entry.id);
        }
    }
    QList<CatalogEntry> newest;
    // From an id to its index in the list of the newest.
    QHash<QString, qsizetype> places;
    for (const CatalogEntry& entry : entries) {
        if (restricted.contains(entry.id)) {
            continue;
        }
        const auto place = places.constFind(entry.id);
        if (place == places.cend()) {
            places.insert(entry.id, newest.size());
            newest.append(entry);
        } else if (compareClientVersions(entry.version, newest.at(*place).version) > 0) {
            // Replaced in place, so the id keeps the position of its first entry. Versions 1, 3
            // and 2 of one id leave version 3 where version 1 stood; an equal version changes
            // nothing.
            newest[*place] = entry;
        }
    }
    QList<LinkedEntry> linked;
    for (const CatalogEntry& entry : std::as_const(newest)) {
        // Checked only after the newest has been chosen: an id whose newest entry has no usable
        // address is left out, and no older entry steps in for it.
        const auto url = normalizedRemoteHttpUrl(entry.url);
        if (!url) {
            continue;
        }
        // A pack address that cannot be used does not cost the entry its row; it only leaves the
        // pack's address empty.
        linked.append(
            {entry, *url, normalizedRemoteHttpUrl(entry.audioPackUrl).value_or(QString())});
    }
    return linked;
}

/// The listed entries of one content language.
struct Language {
    QString code;
    QString name;
    // Points into the list given to languagesOf and owns nothing; changing or destroying that list
    // would leave the pointers dangling.
    QList<const LinkedEntry*> entries;
};

/// The languages in the order of their names, each with its entries in the order of the list.
QList<Language> languagesOf(const QList<LinkedEntry>& kept) {
    QList<Language> languages;
    QHash<QString, qsizetype> places;
    for (const LinkedEntry& linked : kept) {
        const QString& code = linked.entry.languageCode;
        auto place = places.find(code);
        if (place == places.end()) {
            place = places.insert(code, languages.size());
            // The index was noted just before this append, so it is the new group's position. The
            // group takes its name from the first entry that has the code.
            languages.append({code, linked.entry.languageName, {}});
        }
        languages[*place].entries.append(&linked);
    }
    // Sorting moves the groups, so the noted indexes no longer hold from here on. Groups with
    // equal names stay in the order in which their codes first appeared. The order follows the
    // catalogue's names, also where the page shows a language's own name.
    std::stable_sort(languages.begin(), languages.end(),
                     [](const Language& a, const Language& b) { return a.name < b.name; });
    return languages;
}

// Gives plain text, which the caller escapes as a whole. The packs are summed apart from the
// bundles and mentioned only when their sum is above zero.
QString summary(const QList<LinkedEntry>& kept, const AppLocalizations& l10n) {
    qint64 bytes = 0;
    qint64 packBytes = 0;
    for (const LinkedEntry& linked : kept) {
        bytes += linked.entry.sizeBytes;
        packBytes += linked.entry.audioPackSizeBytes;
    }
    QString text = l10n.downloadLinksSummary(kept.size(), isolated(formatContentBytes(bytes)));
    if (packBytes > 0) {
        text += u" · "_s + l10n.downloadLinksSummaryAudio(isolated(formatContentBytes(packBytes)));
    }
    return text;
}

// Leaves the html element open for buildDownloadLinksHtml to close. The direction set here governs
// the whole page, and the robots entry asks search engines neither to list the page nor to follow
// its links.
QString pageHead(const AppLocalizations& l10n, bool rightToLeft) {
    QString html;
    html += u"<!DOCTYPE html>\n"_s;
    html += u"<html dir=\""_s + (rightToLeft ? u"rtl"_s : u"ltr"_s) + u"\">\n"_s;
    html += u"<head>\n<meta charset=\"utf-8\">\n"_s;
    html += u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"_s;
    html += u"<meta name=\"robots\" content=\"noindex, nofollow\">\n"_s;
    html += u"<title>"_s + esc(l10n.downloadLinksTitle()) + u"</title>\n"_s;
    html += css(rightToLeft);
    html += u"</head>\n"_s;
    return html;
}

/// The title, the lead and the steps.
QString pageIntroduction(const AppLocalizations& l10n) {
    QString html;
    html += u"<h1>"_s + esc(l10n.downloadLinksTitle()) + u"</h1>\n"_s;
    html += u"<p class=\"lead\">"_s + esc(l10n.downloadLinksIntro()) + u"</p>\n"_s;
    html +=
        u"<section class=\"howto\">\n<b>"_s + esc(l10n.downloadLinksHowTo()) + u"</b>\n<ol>\n"_s;
    // The steps carry no numbers of their own; the ordered list supplies them.
    for (const QString& step :
         {l10n.downloadLinksStep1(), l10n.downloadLinksStep2(), l10n.downloadLinksStep3()}) {
        html += u"<li>"_s + esc(step) + u"</li>\n"_s;
    }
    html += u"</ol>\n</section>\n"_s;
    return html;
}

QString languageBar(const QList<Language>& languages, const AppLocalizations& l10n) {
    QString html = u"<nav id=\"langbar\" class=\"chips\">\n"_s;
    // Starts out marked as chosen, which agrees with the sections: none of them is hidden when the
    // page opens.
    html += u"<button class=\"chip on\" data-filter=\"*\">"_s +
            esc(l10n.downloadLinksAllLanguages()) + u"</button>\n"_s;
    for (const Language& language : languages) {
        // The filter must equal the data-lang of the language's section. Both are escaped alike
        // and the browser undoes that on reading, so the script compares the plain codes.
        html += u"<button class=\"chip\" data-filter=\""_s + esc(language.code) + u"\">"_s +
                esc(contentLanguageEndonym(language.code, language.name)) + u"</button>\n"_s;
    }
    html += u"</nav>\n"_s;
    return html;
}

/// The search field, the bar of selection and actions, the box of addresses and the hint.
QString pageControls(const AppLocalizations& l10n) {
    QString html;
    // The ids in this block are the ones that the script looks up, and it does so without checking
    // for a missing element. A renamed id would stop the script at that point.
    html += u"<input id=\"search\" type=\"search\" class=\"search\" placeholder=\""_s +
            esc(l10n.downloadLinksSearch()) + u"\">\n"_s;
    html += u"<div class=\"actbar\">\n"_s;
    // One piece of text, which the label's flex gap would otherwise split inside the brackets.
    html += u"<label class=\"selall\"><input type=\"checkbox\" id=\"selall\"><span>"_s +
            esc(l10n.downloadLinksSelectAll()) +
            u" (<span id=\"shown\">0</span>)</span></label>\n"_s;
    html += u"<button class=\"act\" id=\"dlsel\">"_s + esc(l10n.downloadLinksDownloadSelected()) +
            u" (<span id=\"selcount\">0</span>)</button>\n"_s;
    html += u"<button class=\"act ghost\" id=\"copysel\">"_s + esc(l10n.downloadLinksCopyAll()) +
            u"</button>\n"_s;
    html += u"</div>\n"_s;
    // Named by the button that fills it.
    html += u"<textarea id=\"copytext\" rows=\"6\" readonly aria-label=\""_s +
            esc(l10n.downloadLinksCopyAll()) + u"\"></textarea>\n"_s;
    html += u"<p class=\"hint\">"_s + esc(l10n.downloadLinksBulkHint()) + u"</p>\n"_s;
    return html;
}

/// A language's books in ascending number, each with its rows by type name, then translation.
QString languageSection(const Language& language, const AppLocalizations& l10n,
                        const QString& uiLanguage) {
    QString html = u"<section class=\"lang\" data-lang=\""_s + esc(language.code) + u"\">\n"_s;
    html += u"<h2>"_s + esc(contentLanguageEndonym(language.code, language.name)) + u"</h2>\n"_s;
    // The map keeps its keys sorted, which puts the books in ascending order without a separate
    // sort.
    std::map<qint64, QList<const LinkedEntry*>> books;
    for (const LinkedEntry* linked : language.entries) {
        books[linked->entry.bookNumber].append(linked);
    }
    for (auto& [book, rows] : books) {
        QString name;
        // Only numbers from 1 to 66 are looked up: 43 asks for a localized name, while 0 or 67
        // goes straight to the catalogue's.
        if (book >= 1 && book <= 66) {
            name = localizedBookName(static_cast<int>(book), uiLanguage);
        }
        if (name.isEmpty()) {
            // The list is never empty, since it comes into being with its first entry. That entry
            // is read before the sort below, so the heading follows the order of the catalogue and
            // not that of the rows.
            name = rows.first()->entry.bookName;
        }
        // Compares the type names as shown, so the order of the rows changes with the interface
        // language. Rows that agree in type and translation name keep the catalogue's order.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto* a, const auto* b) {
            const QString typeA = bundleTypeName(a->entry.contentType, l10n);
            const QString typeB = bundleTypeName(b->entry.contentType, l10n);
            return typeA != typeB ? typeA < typeB
                                  : a->entry.translationName < b->entry.translationName;
        });
        html += u"<div class=\"book\">\n<div class=\"bookhdr\">"_s + esc(name) + u"</div>\n"_s;
        for (const LinkedEntry* linked : rows) {
            html += row(*linked, l10n, uiLanguage);
        }
        html += u"</div>\n"_s;
    }
    html += u"</section>\n"_s;
    return html;
}

} // namespace

// An empty list, or one with nothing to link to, still gives a complete page with its controls and
// no sections.
QString buildDownloadLinksHtml(const QList<CatalogEntry>& entries, const AppLocalizations& l10n,
                               bool rightToLeft, const QString& uiLanguage) {
    // Has to live unchanged until the sections are written, because the languages point into it.
    const QList<LinkedEntry> kept = linkedEntries(entries);
    const QList<Language> languages = languagesOf(kept);
    // With a single language there is nothing to choose between. The same flag decides on the bar
    // and on its part of the script, so that the two come or go together.
    const bool withLanguageBar = languages.size() >= 2;

    QString html = pageHead(l10n, rightToLeft);
    html += u"<body>\n<main>\n"_s;
    html += pageIntroduction(l10n);
    if (withLanguageBar) {
        html += languageBar(languages, l10n);
    }
    html += u"<p class=\"summary\">"_s + esc(summary(kept, l10n)) + u"</p>\n"_s;
    html += pageControls(l10n);
    for (const Language& language : languages) {
        html += languageSection(language, l10n, uiLanguage);
    }
    html += u"</main>\n"_s;
    // Placed after the content because it runs at once and looks up its elements straight away; in
    // the head it would find none of them.
    html += pageScript(withLanguageBar);
    html += u"</body>\n</html>\n"_s;
    return html;
}

// Keeps only ASCII letters, digits, underscores and dashes, so "Bible: John 3" becomes
// "Bible-John-3.html".
QString buildDownloadLinksFileName(const QString& label) {
    const auto isKept = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'-';
    };
    // Every run of other characters, and every run of dashes, becomes one dash.
    QString name;
    for (const QChar c : label.trimmed()) {
        const QChar kept = isKept(c) ? c : QChar(u'-');
        // A dash is added only when the name does not already end in one. The colon and the blank
        // in "Bible: John" thus give a single dash, and so do dashes that stand side by side in
        // the label itself.
        if (kept != u'-' || !name.endsWith(u'-')) {
            name += kept;
        }
    }
    // Trimming the label removed only blanks; a bracket or quote at either end has become a dash
    // by now.
    while (name.startsWith(u'-')) {
        name.remove(0, 1);
    }
    while (name.endsWith(u'-')) {
        name.chop(1);
    }
    // A label without a single kept character, such as one written wholly in Cyrillic, has shrunk
    // to nothing here and gives "content.html".
    return (name.isEmpty() ? u"content"_s : name) + u".html"_s;
}

} // namespace orvel
