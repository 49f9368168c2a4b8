#include "services/assist/brief_translation.h"

#include "providers/assist/assist_store.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(briefTranslation, "orvel.brief.translation")

} // namespace

BriefTranslation::BriefTranslation(AssistStore& assist, const BriefTranslator& translator,
                                   QObject* parent)
    : QObject(parent), _assist(assist), _translator(translator) {}

QCoro::Task<> BriefTranslation::translate(QString language) {
    const auto brief = _assist.activeBrief();
    if (!brief || _translating) {
        co_return;
    }
    if (!_translator) {
        _problem = Problem::unavailable;
        emit changed();
        co_return;
    }
    _translating = true;
    _problem = Problem::none;
    emit changed();
    // Taken before sending: a brief changed meanwhile must not pass for the one translated.
    const QString fingerprint = _assist.activeBriefFingerprint();
    try {
        const TranslationBrief translated = co_await guarded(this, _translator(*brief, language));
        // A brief deleted or changed meanwhile is not the one translated, and keeping the answer
        // would put the words of a deleted brief back into the project.
        if (_assist.activeBriefFingerprint() != fingerprint) {
            qCInfo(briefTranslation) << "The brief changed while it was translated";
        } else if (translated.hasAnyContent()) {
            // An answer without any of the brief would show the brief translated as nothing.
            _assist.saveBriefTranslation(language,
                                         {.brief = translated, .sourceFingerprint = fingerprint});
        } else {
            qCInfo(briefTranslation) << "The assistant translated the brief into nothing";
            _problem = Problem::unreachable;
        }
    } catch (const std::exception& error) {
        qCInfo(briefTranslation) << "The brief could not be translated:" << error.what();
        _problem = Problem::unreachable;
    }
    _translating = false;
    emit changed();
}

} // namespace orvel
