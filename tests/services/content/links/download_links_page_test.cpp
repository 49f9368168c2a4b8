/*
 * Checks the page of download links written from catalogue entries, and the file name made from
 * its label. `linked` gives an entry and `page` turns a list of them into HTML. Some tests search
 * that text for markup; others hand it to runInBrowser, which loads it in headless Chromium with a
 * script of the test's own. That script clicks or measures and leaves its findings as JSON in an
 * attribute of the body, which the test then compares. The browser tests need
 * chromium-headless-shell on the PATH and fail without it.
 */
#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "services/content/links/download_links_page.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The id goes into the name and the address, so searching the page for an id finds an entry that
// is shown. The size of 2048 bytes reads as "2 KB".
CatalogEntry linked(QString id, QString language, qint64 book, QString version = u"1.0"_s) {
    CatalogEntry entry;
    entry.id = std::move(id);
    entry.contentType = ContentType::bibleText;
    entry.translationName = u"Bible "_s + entry.id;
    entry.languageCode = std::move(language);
    entry.languageName = entry.languageCode.toUpper();
    entry.bookNumber = book;
    entry.version = std::move(version);
    entry.sizeBytes = 2048;
    entry.url = u"https://content.test/"_s + entry.id + u".zip"_s;
    return entry;
}

QString page(const QList<CatalogEntry>& entries, bool rightToLeft = false) {
    return buildDownloadLinksHtml(entries, AppLocalizations(), rightToLeft, u"en"_s);
}

TEST(DownloadLinksPage, ListsTheNewestOfEachIdAndNothingForUseInsideTheApplication) {
    CatalogEntry restricted = linked(u"locked"_s, u"eng"_s, 2);
    restricted.usageRestriction = u"appOnly"_s;
    // The twin is newer and carries no restriction, yet the id must stay off the page: one
    // restricted entry withholds the whole id, whichever version is the newest.
    CatalogEntry twin = linked(u"locked"_s, u"eng"_s, 2, u"2.0"_s);
    const QString html = page({linked(u"web"_s, u"eng"_s, 1, u"1.2"_s),
                               linked(u"web"_s, u"eng"_s, 1, u"1.10"_s), restricted, twin});

    EXPECT_EQ(html.count(u"class=\"row\""_s), 1);
    EXPECT_FALSE(html.contains(u"locked"_s));
    // U+2068 and U+2069 isolate the size from the direction of the text around it, so the figure
    // and its unit keep their order. The 2 KB are the 2048 bytes of the one row left.
    EXPECT_TRUE(html.contains(u"1 file · \u20682 KB\u2069"_s));
    EXPECT_FALSE(html.contains(u"id=\"langbar\""_s)) << "one language has no filter";
    EXPECT_TRUE(html.startsWith(u"<!DOCTYPE html>\n<html dir=\"ltr\">"_s));
}

TEST(DownloadLinksPage, WritesOnlyWebAddressesAndShowsTextAsWritten) {
    CatalogEntry script = linked(u"script"_s, u"eng"_s, 1);
    script.url = u"javascript:alert(1)"_s;
    CatalogEntry named = linked(u"named"_s, u"eng"_s, 70);
    named.translationName = u"<b>\"Bold\" & 'quoted'</b>"_s;
    named.bookName = u"Jubilees"_s;
    named.audioPackUrl = u"JavaScript:alert(2)"_s;
    named.audioFileCount = 3;
    named.audioSizeBytes = 5 * 1024 * 1024;
    const QString html = page({script, named}, true);

    EXPECT_FALSE(html.contains(u"javascript:"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains(u"<b>\""_s));
    EXPECT_TRUE(html.contains(u"&lt;b&gt;&quot;Bold&quot; &amp; &#39;quoted&#39;&lt;/b&gt;"_s));
    EXPECT_TRUE(html.contains(u"<div class=\"bookhdr\">Jubilees</div>"_s));
    EXPECT_TRUE(html.contains(u"Audio (\u20685 MB\u2069) — available inside the app"_s))
        << "a pack that is not on the web is no pack";
    EXPECT_TRUE(html.contains(u"<html dir=\"rtl\">"_s));
    // The shorthand runs top, right, bottom, left, so on a right-to-left page the 20 pixels of
    // indent lie on the right.
    EXPECT_TRUE(html.contains(u"margin: 8px 20px 0 0; padding-right: 18px;"_s));
}

TEST(DownloadLinksPage, FileNamesKeepOnlySafeCharacters) {
    const std::pair<QString, QString> cases[] = {
        {u"ab12-EN-resources-2026-01-02T030405Z"_s, u"ab12-EN-resources-2026-01-02T030405Z.html"_s},
        {u"  é/\\..x  y--z "_s, u"x-y-z.html"_s},
        {u" ?! ** "_s, u"content.html"_s},
    };
    // In the second label the accented letter, slashes and dots go, runs of spaces or hyphens
    // become one hyphen, and none is left at the ends. The third has nothing to keep and falls
    // back to "content".
    for (const auto& [label, name] : cases) {
        EXPECT_EQ(buildDownloadLinksFileName(label), name) << label;
    }
}

/// Runs the page in a headless browser window `width` pixels wide with a script of its own after
/// the page's, and gives what that script left in the body's "data-result", as JSON.
Json runInBrowser(const QString& html, const QString& testScript, int width = 1100) {
    const QString browser = QStandardPaths::findExecutable(u"chromium-headless-shell"_s);
    if (browser.isEmpty()) {
        throw std::runtime_error("chromium-headless-shell is not installed");
    }
    // Holds the page and the browser's profile, and is removed with both at the end. The process
    // is declared later and so destroyed earlier: a browser still running after a timeout is
    // killed before its folder goes.
    const QTemporaryDir folder;
    const QString path = folder.filePath(u"links.html"_s);
    QString page = html;
    // Just before the closing tag, the test's script runs after the page's own has set up its
    // handlers, so its clicks find them. It must not contain a closing script tag, which would end
    // it early.
    page.replace(u"</body>"_s, u"<script>\n"_s + testScript + u"\n</script>\n</body>"_s);
    writeFileDurably(path, page.toUtf8());
    QProcess process;
    // No proxy answers, so nothing leaves the computer even if the page asked.
    process.start(browser,
                  {u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                   u"--proxy-server=127.0.0.1:9"_s,
                   u"--user-data-dir="_s + folder.filePath(u"profile"_s),
                   u"--window-size=%1,900"_s.arg(width), u"--dump-dom"_s, u"file://"_s + path});
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
        throw std::runtime_error("The browser failed: " +
                                 process.readAllStandardError().toStdString());
    }
    const QString dom = QString::fromUtf8(process.readAllStandardOutput());
    // A quote inside the attribute is dumped as an entity, so the first bare quote ends the value.
    // The script's own text, dumped too, writes the name in single quotes and does not match.
    const QRegularExpressionMatch found =
        QRegularExpression(u"data-result=\"([^\"]*)\""_s).match(dom);
    if (!found.hasMatch()) {
        throw std::runtime_error("The page left no result");
    }
    QString json = found.captured(1);
    // The ampersand comes last. Undone first, it could turn an escaped ampersand followed by
    // "quot;" into the entity of a quote, and the other step would make that a bare quote that
    // breaks the JSON.
    json.replace(u"&quot;"_s, u"\""_s).replace(u"&amp;"_s, u"&"_s);
    return parseJson(QStringView(json));
}

TEST(DownloadLinksPage, FiltersSearchesAndSelectsInABrowser) {
    CatalogEntry withPack = linked(u"spa-1"_s, u"spa"_s, 1);
    withPack.audioPackUrl = u"https://content.test/packs/spa-1.orvel"_s;
    withPack.audioPackSizeBytes = 4096;
    const QString html = page({linked(u"eng-1"_s, u"eng"_s, 1), linked(u"eng-43"_s, u"eng"_s, 43),
                               withPack, linked(u"fra-40"_s, u"fra"_s, 40)});
    // The steps build on each other: a filter or search stays until the script resets it. Setting
    // a field's value from a script raises no event, so the input event is sent by hand.
    const Json result = runInBrowser(html, uR"(
      var counts = function () {
        return [document.getElementById('shown').textContent,
                document.getElementById('selcount').textContent];
      };
      var result = {start: counts()};
      document.querySelector('[data-filter="spa"]').click();
      result.spanish = counts();
      document.getElementById('copysel').click();
      result.spanishLinks = document.getElementById('copytext').value;
      document.querySelector('[data-filter="*"]').click();
      var search = document.getElementById('search');
      search.value = ' JOHN ';
      search.dispatchEvent(new Event('input'));
      result.john = counts();
      result.hiddenBooks = document.querySelectorAll('.book.search-hidden').length;
      result.emptyLanguages = document.querySelectorAll('section.lang.search-empty').length;
      search.value = '';
      search.dispatchEvent(new Event('input'));
      document.querySelectorAll('.pick')[0].click();
      result.oneChecked = counts();
      document.getElementById('copysel').click();
      result.checkedLinks = document.getElementById('copytext').value;
      var all = document.getElementById('selall');
      all.click();
      result.allChecked = counts().concat([all.checked]);
      document.body.setAttribute('data-result', JSON.stringify(result));
    )"_s);

    const auto pair = [](const char* shown, const char* selected) {
        return Json::array({shown, selected});
    };
    EXPECT_EQ(result["start"], pair("4", "0"));
    EXPECT_EQ(result["spanish"], pair("1", "0"));
    // With nothing checked, the button copies the links of the rows shown, here the one Spanish
    // row: its audio pack first, then its text.
    EXPECT_EQ(result["spanishLinks"],
              "https://content.test/packs/spa-1.orvel\nhttps://content.test/spa-1.zip");
    EXPECT_EQ(result["john"], pair("1", "0"));
    // Book 43 is John, found although the search is typed in capitals with spaces around it. The
    // other three of the four books are hidden, and Spanish and French have none left, while
    // English keeps John.
    EXPECT_EQ(result["hiddenBooks"], 3);
    EXPECT_EQ(result["emptyLanguages"], 2);
    EXPECT_EQ(result["oneChecked"], pair("4", "1"));
    EXPECT_EQ(result["checkedLinks"], "https://content.test/eng-1.zip") << "only what is checked";
    // One row was checked already; the click on the box for all checks the other three too rather
    // than clearing them.
    EXPECT_EQ(result["allChecked"], Json::array({"4", "4", true}));
}

// What the page writes as one phrase reads as one: a count right inside its brackets, and a size
// with its figure first on a right-to-left page too.
TEST(DownloadLinksPage, KeepsCountsAndSizesWholeInABrowser) {
    CatalogEntry withPack = linked(u"arb-1"_s, u"arb"_s, 1);
    withPack.audioPackUrl = u"https://content.test/packs/arb-1.orvel"_s;
    withPack.audioPackSizeBytes = 4096;
    // The count lies right of the bracket on one page and left of it on the other, so the larger
    // difference is the real gap: a bracket from 100 to 105 and a count from 105 to 113 give 0 and
    // -13. Sizes are judged by where their first digit and first capital are drawn, not by their
    // order in the text.
    const QString script = uR"(
      var rectOf = function (node, index) {
        var range = document.createRange();
        range.setStart(node, index);
        range.setEnd(node, index + 1);
        return range.getBoundingClientRect();
      };
      var shown = document.getElementById('shown');
      var before = shown.previousSibling;
      var bracket = rectOf(before, before.textContent.length - 1);
      var count = shown.getBoundingClientRect();
      var result = {bracketGap: Math.max(count.left - bracket.right, bracket.left - count.right)};
      result.figureFirst = Array.prototype.map.call(document.querySelectorAll('.sz'), function (sz) {
        var text = sz.firstChild;
        return rectOf(text, text.textContent.search(/[0-9]/)).left <
               rectOf(text, text.textContent.search(/[A-Z]/)).left;
      });
      document.body.setAttribute('data-result', JSON.stringify(result));
    )"_s;
    for (const bool rightToLeft : {false, true}) {
        const Json result = runInBrowser(page({withPack}, rightToLeft), script);
        EXPECT_LT(result["bracketGap"].get<double>(), 1.5) << "right to left: " << rightToLeft;
        EXPECT_EQ(result["figureFirst"], Json::array({true, true}))
            << "right to left: " << rightToLeft;
    }
}

// On a phone's width a row's download buttons go under its name, which stays whole beside the box.
TEST(DownloadLinksPage, GivesEachNameItsLineInANarrowWindow) {
    CatalogEntry withPack = linked(u"arb-1"_s, u"arb"_s, 1);
    withPack.translationName = u"Open Bible with a long name"_s;
    withPack.audioPackUrl = u"https://content.test/packs/arb-1.orvel"_s;
    withPack.audioPackSizeBytes = 4096;
    // The height of the name over its line height gives its number of lines. The line height must
    // be a length: "normal" is no number, and JSON would write null.
    const QString script = uR"(
      var label = document.querySelector('.tn').getBoundingClientRect();
      var links = document.querySelector('.dls').getBoundingClientRect();
      document.body.setAttribute('data-result', JSON.stringify({
        nameLines: Math.round(label.height / parseFloat(getComputedStyle(document.querySelector('.tn')).lineHeight)),
        linksBelow: links.top >= label.bottom}));
    )"_s;
    for (const bool rightToLeft : {false, true}) {
        const Json result = runInBrowser(page({withPack}, rightToLeft), script, 360);
        EXPECT_EQ(result["nameLines"], 1) << "right to left: " << rightToLeft;
        EXPECT_EQ(result["linksBelow"], true) << "right to left: " << rightToLeft;
    }
}

// A screen reader names every control: by its label, its text or, for the fields, what they hold.
TEST(DownloadLinksPage, NamesEveryControlForAScreenReader) {
    const QString script = uR"(
      var unnamed = [];
      document.querySelectorAll('input, textarea, button, a').forEach(function (control) {
        var label = control.closest('label');
        var name = control.getAttribute('aria-label') || control.getAttribute('placeholder') ||
                   (label ? label.textContent : '') || control.textContent;
        if (!name.trim()) { unnamed.push(control.id || control.className); }
      });
      document.body.setAttribute('data-result', JSON.stringify(unnamed));
    )"_s;
    // Two languages, since a page with one has no language filter, whose controls must be named
    // too.
    const QString html = page({linked(u"eng-1"_s, u"eng"_s, 1), linked(u"fra-40"_s, u"fra"_s, 40)});
    EXPECT_EQ(runInBrowser(html, script), Json::array());
}

// A name with no place to break, as a catalogue may send, wraps inside its row rather than widen
// the page: on a right-to-left page the window would otherwise open on empty space.
TEST(DownloadLinksPage, BreaksANameThatHasNoSpacesInsideThePage) {
    CatalogEntry unbroken = linked(u"eng-70"_s, u"eng"_s, 70);
    unbroken.translationName = QString(300, u'W');
    unbroken.bookName = QString(300, u'B');
    unbroken.license = QString(300, u'L');
    // A page wider than its window has a scrollWidth beyond innerWidth. The row is checked against
    // both edges, because what overflows goes to the left on a right-to-left page.
    const QString script = uR"(
      var main = document.querySelector('main').getBoundingClientRect();
      var row = document.querySelector('.row').getBoundingClientRect();
      document.body.setAttribute('data-result', JSON.stringify({
        pageFits: document.documentElement.scrollWidth <= window.innerWidth,
        rowInside: row.left >= main.left && row.right <= main.right}));
    )"_s;
    for (const bool rightToLeft : {false, true}) {
        const Json result = runInBrowser(page({unbroken}, rightToLeft), script);
        EXPECT_EQ(result["pageFits"], true) << "right to left: " << rightToLeft;
        EXPECT_EQ(result["rowInside"], true) << "right to left: " << rightToLeft;
    }
}

} // namespace
} // namespace orvel
