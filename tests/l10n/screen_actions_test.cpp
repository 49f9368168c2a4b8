#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace orvel {
namespace {

using Text = QString (AppLocalizations::*)() const;

/// The actions that one screen, menu or row offers side by side, where a user who reads little
/// tells them apart by their words alone.
struct Screen {
    const char* name;
    std::vector<Text> actions;
};

using L = AppLocalizations;

const Screen screens[] = {
    {"navigation bar",
     {&L::navChoose, &L::navUnderstand, &L::navTranslate, &L::navRefine, &L::navShare}},
    {"take menu",
     {&L::editTooltip, &L::editName, &L::editVerseText, &L::addVerseText, &L::importMarkers,
      &L::navRefine, &L::copyToMine, &L::publish, &L::unpublish, &L::shareRecording,
      &L::removeAction}},
    {"custom passage menu", {&L::editTooltip, &L::removeAction}},
    {"passage corrections", {&L::editName, &L::editReferenceTitle}},
    {"project menu", {&L::editAction, &L::stagesTitle, &L::removeAction}},
    {"collection menu", {&L::editAction, &L::deleteCollectionAction}},
    {"recorder",
     {&L::continueRecording, &L::goToStart, &L::goToEnd, &L::previousVerse, &L::nextVerse,
      &L::playTooltip, &L::pauseTooltip, &L::newRecording, &L::cutButton, &L::copyButton,
      &L::pasteButton, &L::sendTooltip, &L::closeButton, &L::saveButton, &L::discardButton}},
    {"unsaved recording", {&L::pendingTakeRecoverButton, &L::pendingTakeDiscardButton}},
    {"voice note",
     {&L::continueRecording, &L::pauseTooltip, &L::previewTooltip, &L::resumeTooltip,
      &L::discardVoiceNote, &L::sendVoiceNote}},
    {"take transport", {&L::previousSection, &L::previousVerse, &L::nextVerse, &L::nextSection}},
    {"comment", {&L::replyTooltip, &L::addReactionTooltip}},
    {"share tab", {&L::exportLabel, &L::importLabel, &L::starterLabel}},
    {"share import preview", {&L::cancelButton, &L::importLabel}},
    {"trust exchange", {&L::showMyQr, &L::enterCode}},
    {"trust exchange confirmation", {&L::addToCircle, &L::enterCode}},
    {"trust circle card", {&L::deleteAction, &L::removeAction}},
    {"trust circle confirmation", {&L::yesButton, &L::noButton}},
    {"text import offer", {&L::backTranslationLabel, &L::transcriptionLabel}},
};

/// Hausa's own terms name refining a take as editing it ("gyara"); its take menu tells the two
/// apart by their icons. French, Indonesian and Lao remove with the toolkit's own word for delete,
/// and Hindi writes both as "हटाएँ": a circle's card deletes the circle from its heading and
/// removes a person from that person's row, and each button names what it acts on for a reader.
bool sharedOnPurpose(QStringView tag, const char* screen, const QString& word) {
    if (qstrcmp(screen, "trust circle card") == 0) {
        return tag == u"fr" || tag == u"id" || tag == u"lo" || tag == u"hi";
    }
    return tag == u"ha" && qstrcmp(screen, "take menu") == 0 && word == u"gyara";
}

TEST(ScreenActions, NoTwoActionsShownTogetherShareAWordInAnyLanguage) {
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        const AppLocalizations l10n(language);
        for (const Screen& screen : screens) {
            QStringList seen;
            for (const Text action : screen.actions) {
                const QString word = (l10n.*action)().trimmed().toCaseFolded();
                EXPECT_FALSE(seen.contains(word) &&
                             !sharedOnPurpose(language.tag, screen.name, word))
                    << language.tag.toString().toStdString() << ", " << screen.name << ": "
                    << word.toStdString();
                seen.append(word);
            }
        }
    }
}

} // namespace
} // namespace orvel
