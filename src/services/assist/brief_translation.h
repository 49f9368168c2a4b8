#pragma once

#include "models/assist/translation_brief.h"
#include "utils/task.h"

#include <QObject>

#include <functional>

namespace orvel {

class AssistStore;

/// Gives the brief translated into a language, by its code. Throws when the assistant cannot be
/// reached or answers with something that is not a brief.
using BriefTranslator =
    std::function<QCoro::Task<TranslationBrief>(TranslationBrief brief, QString language)>;

/// Puts the active brief into another language through the assistant and keeps the translation
/// for as long as the brief stays as it was sent. One request runs at a time.
class BriefTranslation final : public QObject {
    Q_OBJECT

public:
    /// Why the last translation came to nothing.
    enum class Problem { none, unavailable, unreachable };

    /// An empty `translator` means that no assistant can be reached from this build.
    BriefTranslation(AssistStore& assist, const BriefTranslator& translator, QObject* parent);

    [[nodiscard]] bool isTranslating() const { return _translating; }
    [[nodiscard]] Problem problem() const { return _problem; }

    QCoro::Task<> translate(QString language);

signals:
    void changed();

private:
    AssistStore& _assist;
    const BriefTranslator& _translator;
    bool _translating = false;
    Problem _problem = Problem::none;
};

} // namespace orvel
