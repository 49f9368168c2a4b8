/*
 * Composes the ready-made questions about a recording. One function turns verse markers into
 * labelled lines; another sets the chosen instruction before a text and enforces the length limit.
 */
#include "models/assist/recording_prompt.h"

#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

// There is no default case, so compilers can warn when a new prompt lacks its instruction. A value
// outside the enum would reach Q_UNREACHABLE, which is undefined behaviour in release builds.
QString instructionOf(HelperRecordingPrompt prompt) {
    switch (prompt) {
    case HelperRecordingPrompt::read:
        return u"Give a mechanical, word-by-word rendering of this recording's text into the "
               u"language of this conversation. For each segment show the original wording, then "
               u"the literal rendering beneath it. Annotate key terms and explain idioms. Do not "
               u"assess quality."_s;
    case HelperRecordingPrompt::check:
        return u"Check this recording's text against my project brief. If you already "
               u"rendered this exact recording text word-by-word in this conversation, use that "
               u"rendering \u2014 do not redo it. If the recording text has changed since then, "
               u"render the current text first. Each finding must quote the original-language "
               u"wording, with any word-by-word rendering in parentheses \u2014 never quote only a "
               u"rendering the team did not write."_s;
    }
    Q_UNREACHABLE();
}

} // namespace

QString labelledRecordingText(const QList<TranslationVerseMarker>& markers) {
    QStringList lines;
    // Sorting makes the lines follow the markers' positions, whatever the list's order. A verse
    // with a blank back translation leaves no line, not even its label.
    for (const TranslationVerseMarker& marker : sortTranslationVerseMarkersByPosition(markers)) {
        if (!isBlank(marker.backTranslation)) {
            lines.append(marker.label() + u": "_s + trim(marker.backTranslation));
        }
    }
    return lines.join(u'\n');
}

HelperRecordingPromptResult composeRecordingPrompt(HelperRecordingPrompt prompt,
                                                   const QString& recordingText) {
    const QString text = trim(recordingText);
    // The empty result has neither a text nor tooLong, which is how callers tell "nothing to ask
    // about" from "too much".
    if (text.isEmpty()) {
        return {};
    }
    QString composed = instructionOf(prompt) + u"\n\n"_s + text;
    // The limit covers instruction, blank line and text together: 8000 units pass, 8001 do not.
    // The text is never cut short to fit.
    if (composed.size() > helperPromptMaxLength) {
        return {.tooLong = true};
    }
    return {.text = std::move(composed)};
}

} // namespace orvel
