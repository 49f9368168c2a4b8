#pragma once

#include "models/assist/brief_history.h"
#include "models/assist/translation_brief.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_context.h"
#include "screens/brief/brief_view_screen.h"
#include "services/assist/brief_interview.h"
#include "support/app/test_app.h"
#include "utils/literals.h"
#include "views/speech/sentence_text.h"

#include <optional>
#include <stdexcept>

namespace orvel::test {

/// What the brief's pages are tested with: two versions of a brief, a project that the assistant
/// serves, and the assistant's side of an interview.
inline const TranslationBrief firstBrief = {.stakeholders = {u"Elders"_s},
                                            .targetAudience = u"Village readers"_s,
                                            .translationPhilosophy = u"Meaning first"_s,
                                            .keyTerms = {u"grace"_s, u"faith"_s},
                                            .completenessScore = 67};

inline TranslationBrief secondBrief() {
    TranslationBrief brief = firstBrief;
    brief.targetAudience = u"Young readers"_s;
    brief.keyTerms = {u"faith"_s, u"mercy"_s};
    return brief;
}

/// The runs of the brief's words that show, as drawn, and whether each is struck through.
inline QList<std::pair<QString, bool>> shownRuns(const test::UiDriver& driver) {
    QList<std::pair<QString, bool>> runs;
    for (const SentenceText* text : driver.all<SentenceText>()) {
        if (text->isVisible()) {
            for (const SentenceSpan& span : text->spans()) {
                runs.append({span.text, span.style.isStruckOut});
            }
        }
    }
    return runs;
}

/// Whether every text of the brief's words that shows is laid out at its width.
inline bool allLaidOut(const test::UiDriver& driver) {
    return std::ranges::all_of(driver.all<SentenceText>(), [](const SentenceText* text) {
        return !text->isVisible() || text->isLaidOut();
    });
}

/// Sentences of numbered words, `length` characters or a few more, as a peer's project or a
/// pasted answer may hold.
inline QString manyWords(const QString& word, qsizetype length) {
    QString text;
    for (int number = 0; text.size() < length; ++number) {
        text += word + QString::number(number) + (number % 12 == 11 ? u". "_s : u" "_s);
    }
    return text;
}

/// The texts of the runs that show struck through.
inline QStringList struckOutRuns(const test::UiDriver& driver) {
    QStringList texts;
    for (const auto& [text, struck] : shownRuns(driver)) {
        if (struck) {
            texts.append(text);
        }
    }
    return texts;
}

inline void makeAssistUsable(test::TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().settings().setOrvelAssistEnabled(true);
}

/// The assistant's side of an interview, answered in order; a missing answer is a failure.
struct ScriptedInterviewer {
    struct Request {
        QList<BriefTurn> history;
        std::optional<TranslationBrief> partialBrief;
        QString language;
    };

    QList<std::optional<BriefInterviewAnswer>> answers;
    QList<Request> requests;

    QCoro::Task<BriefInterviewAnswer> answer(QList<BriefTurn> history,
                                             std::optional<TranslationBrief> partialBrief,
                                             QString language) {
        requests.append({history, partialBrief, language});
        const auto next = answers.isEmpty() ? std::nullopt : answers.takeFirst();
        if (!next) {
            throw std::runtime_error("unreachable");
        }
        co_return *next;
    }

    [[nodiscard]] BriefContext offeredIn(test::TestApp& app) {
        makeAssistUsable(app);
        BriefContext context = app.context().brief;
        context.backendConfigured = true;
        context.interview = [this](QList<BriefTurn> history,
                                   std::optional<TranslationBrief> partial, QString language) {
            return answer(std::move(history), std::move(partial), std::move(language));
        };
        return context;
    }
};

} // namespace orvel::test
