/*
 * Pictures text selected by dragging the pointer, in a note that spans several blocks and in a
 * study step beside it. The scene shows both views in one column and lets the layout settle, then
 * asks `wordEdge` for the points to drag between. Those points are read from the laid-out text, so
 * they hold for either language and reading direction, but not across a later change of layout.
 */
#include "providers/settings/settings_store.h"
#include "screenshots/scene.h"
#include "services/speech/speech_services.h"
#include "views/content_views/expanded_content.h"
#include "views/content_views/otn_rich_content.h"
#include "views/kit/layout/scroll_column.h"
#include "views/speech/sentence_text.h"

namespace orvel::test {
namespace {

const QString englishNote =
    u"<h3>Mark 1:4</h3><p>John baptized people in the wilderness. He told them to turn away "
    "from their sins.</p><p>The word <b>baptize</b> means to wash with water as a sign.</p>"_s;
const QString arabicNote = u"<h3>مرقس ١: ٤</h3><p>كان يوحنا يعمّد الناس في البرية. وكان "
                           "يدعوهم إلى التوبة عن خطاياهم.</p><p>كلمة <b>يعمّد</b> تعني الغسل "
                           "بالماء علامة.</p>"_s;
// Used for both interface languages, unlike the note, which has an Arabic text of its own.
const QString englishStep =
    u"<p>Listen to the passage. Who came to the <span data-resourceType=\"FIAKeyTerms\">"
    "wilderness</span>?</p><p>Tell the story again in your own words.</p>"_s;

/// Where the pointer stands at the start of `word` in a block, or at its end.
QPoint wordEdge(const RichBlockColumn& column, int block, const QString& word, bool end) {
    // The word must occur in the block's laid-out text, and its first occurrence counts. For its
    // end, the last letter is measured: `means`, found at 10, gives character 14.
    const SentenceText& text = *column.blockView(block);
    const int found = static_cast<int>(text.laidOutText().indexOf(word));
    const QRect character =
        text.characterRect(end ? found + static_cast<int>(word.size()) - 1 : found);
    // Just outside the word, which is where a word starts even where its letters join.
    const bool left = (column.layoutDirection() == Qt::LeftToRight) != end;
    // Left to right, a word starts at its left edge and ends at its right; right to left, it is
    // the other way round. The point is then moved from the block's coordinates to the column's,
    // which the drag works in.
    return text.mapTo(&column, QPoint(left ? character.left() - 1 : character.right() + 1,
                                      character.center().y()));
}

const Scene selection("text-selection", [](TestApp& app, const Shoot& shoot) {
    const bool arabic = app.state().settings().uiLanguage() == u"ar";
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    auto* note = new OtnRichContent(app.context().ui, tts,
                                    {.html = arabic ? arabicNote : englishNote,
                                     .contentLanguage = arabic ? u"arb"_s : u"eng"_s});
    const FiaKeyTerm wilderness{.name = u"wilderness"_s, .language = u"eng"_s};
    // The lookup answers with the same term whatever name is asked for, so the step's key term
    // resolves without any glossary content.
    auto* step = new ExpandedContent(
        app.context().ui,
        {.step = {.html = englishStep},
         .keyTerms = {
             .lookupByName = [wilderness](const QString&) { return std::optional(wilderness); },
             .onKeyTermTap = [](const QString&, const std::optional<FiaKeyTerm>&) {}}});
    app.show(new ScrollColumn({.padding = {16, 8}, .spacing = 8, .maxWidth = readingWidth},
                              {note, step}));
    app->settle();
    // `blocks()` gives a const view, while the drag sends pointer events to the widget and needs
    // it mutable.
    auto& column = const_cast<RichBlockColumn&>(note->blocks());
    // The heading is block 0, so this runs from the first paragraph into the second.
    app->drag(column, wordEdge(column, 1, arabic ? u"البرية"_s : u"wilderness"_s, false),
              wordEdge(column, 2, arabic ? u"تعني"_s : u"means"_s, true));
    // Across a key term, whose icon is drawn selected with it.
    auto& steps = const_cast<RichBlockColumn&>(step->blocks());
    app->drag(steps, wordEdge(steps, 0, u"came"_s, false), wordEdge(steps, 0, u"story"_s, true));
    shoot(u"text-selection-notes"_s);
});

} // namespace
} // namespace orvel::test
