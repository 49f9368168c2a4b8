/*
 * Connects takes and the recorder with the sheets for section texts and key terms. A term opened
 * from a take carries the take's id and the passage in view, so that its sheet can relate to both.
 * withTermSheets() gives a recorder's host the same sheets, adding the live session's data that
 * the recorder passes with each call. The callbacks hold the context by reference, so it must
 * outlive the sheets and the host.
 */
#include "screens/translate/take_sheets.h"

#include "models/takes/translation_recording.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "screens/translate/translate_context.h"
#include "services/key_terms/active_glossary.h"
#include "services/recorder/recorder_options.h"
#include "utils/async.h"
#include "views/key_terms/project_key_term_catalog_sheet.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/section_text/verse_text_sheet.h"

namespace orvel {

namespace {

std::optional<QString> passageForTerms(const TranslateContext& app, const QString& indexReference) {
    return passageInViewForTerms(indexReference, app.state.collections().isViewingCollection());
}

} // namespace

void showTermOfMark(const TranslateContext& app, const TranslationRecording& take,
                    const TakeTermMark& mark) {
    launch(showTakeTermMarkSheet(
        app.keyTerms, mark,
        {.passageInView = passageForTerms(app, take.indexReference), .focusRecordingId = take.id}));
}

void showSectionTexts(const TranslateContext& app, const TranslationRecording& take,
                      const QString& kind, bool readOnly) {
    // std::cref keeps std::bind_front from copying the context. The sheet supplies the two
    // remaining arguments, the take and the mark.
    showVerseTextSheet(app.sectionTexts, take,
                       {.initialType = kind,
                        .readOnly = readOnly,
                        .onOpenTermMark = std::bind_front(showTermOfMark, std::cref(app))});
}

// The host comes by value, gets its three term callbacks replaced, and is returned with everything
// else as it was.
RecorderHost withTermSheets(RecorderHost host, const TranslateContext& app,
                            const RecorderOptions& options) {
    // The passage and ids are copied out here, once, so the callbacks do not depend on `options`
    // after this function returns. What belongs to the session comes through `access` at each call
    // instead.
    const auto detailOptions = [passage = passageForTerms(app, options.indexReference),
                                takeId = options.recordingId,
                                pericopeId = options.pericopeId](const LiveTermAccess& access) {
        return TermDetailOptions{.passageInView = passage,
                                 .focusRecordingId = takeId,
                                 .liveSession = access.liveSession,
                                 .onRemove = access.onRemove,
                                 .sessionPericopeId = pericopeId};
    };
    host.onOpenTermMark = [&app, detailOptions](const TakeTermMark& mark,
                                                const LiveTermAccess& access) {
        launch(showTakeTermMarkSheet(app.keyTerms, mark, detailOptions(access)));
    };
    host.onInspectTerm = [&app, detailOptions](const QString& termId,
                                               const LiveTermAccess& access) {
        // The term is looked up when it is tapped; if the id finds none, nothing opens.
        if (const ProjectKeyTerm* term = liveKeyTerm(app.state, termId)) {
            launch(showProjectKeyTermDetailSheet(app.keyTerms, *term, detailOptions(access)));
        }
    };
    host.showTermCatalog = [&app](const TermCatalogRequest& request) {
        // Unlike the two callbacks above, this one returns the catalog's result to the recorder
        // instead of launching the sheet and moving on.
        return showProjectKeyTermCatalog(app.keyTerms, request.options.passage, request.options.all,
                                         request.markedTermIds);
    };
    return host;
}

} // namespace orvel
