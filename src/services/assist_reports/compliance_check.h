#pragma once

#include "models/assist/compliance_report.h"
#include "models/assist/translation_brief.h"
#include "models/passages/pericope.h"
#include "services/assist_reports/assist_failure.h"
#include "services/assist_reports/assistant_access.h"
#include "utils/task.h"

#include <QObject>

#include <optional>

namespace orvel {

class AppLocalizations;
class BibleService;
class ConnectivityProvider;
class FiaContentService;
class OrvelAppState;

/// What a check of a back translation uses.
struct ComplianceCheckServices {
    OrvelAppState& state;
    const ConnectivityProvider& connectivity;
    BibleService& bible;
    FiaContentService& guides;
    AssistantFactory createAssistant;
};

/// The take whose back translation is checked against the brief.
struct ComplianceCheckInputs {
    TranslationBrief brief;
    Pericope passage;
    QString takeId;
    QString backTranslation;
};

/// The assistant's check of one take's back translation against the translation brief, without
/// widgets. It shows a saved report while it matches the brief and the text, one in another
/// language when there is no other, a saved one while offline, and else asks the assistant. Only
/// the newest request may change what is shown: one that was cancelled or superseded runs to its
/// end and is dropped.
class ComplianceCheck final : public QObject {
    Q_OBJECT

public:
    /// What takes the body of the view.
    enum class Body { nothing, loading, noBackTranslation, offlineEmpty, error, report };

    ComplianceCheck(ComplianceCheckServices services, ComplianceCheckInputs inputs,
                    QObject* parent = nullptr);
    ~ComplianceCheck() override;

    [[nodiscard]] const ComplianceCheckInputs& inputs() const { return _inputs; }
    [[nodiscard]] Body body() const;
    [[nodiscard]] bool hasReport() const { return body() == Body::report; }
    [[nodiscard]] const std::optional<ComplianceReport>& report() const { return _report; }
    /// The language of the report shown.
    [[nodiscard]] const QString& reportLanguage() const { return _reportLanguage; }
    /// What went wrong with the last request, kept until the next one. The view words it in the
    /// language of the moment.
    [[nodiscard]] std::optional<AssistFailure> failure() const { return _failure; }
    /// A saved report is shown because the device is offline.
    [[nodiscard]] bool isOfflineStale() const { return _offlineStale; }
    /// The report shown is in another language than the interface's.
    [[nodiscard]] bool isOtherLanguage() const { return _otherLanguage; }
    [[nodiscard]] bool isOnline() const;

    /// Shows what is saved, or asks for a report. Only the first call does anything.
    void start();
    /// Asks anew, whatever is saved; offline, shows the saved report.
    void regenerate();
    /// Stops waiting: the answer is dropped when it comes.
    void cancel();
    /// Starts over for another take, text or brief; the same inputs change nothing.
    void setInputs(ComplianceCheckInputs inputs);

signals:
    void changed();

private:
    void load();
    void serveOfflineFallback();
    void show(const CachedComplianceReport& saved, bool otherLanguage, bool offlineStale);
    [[nodiscard]] QCoro::Task<> generate(QString backTranslation, QString fingerprint);
    /// What one request to the assistant asks, and for which project.
    struct Request {
        int token = 0;
        QString language;
        QString project;
        ComplianceCheckInputs inputs;
    };
    /// Shows that a new request is under way, which supersedes any other.
    Request beginRequest();
    /// Saves the report, and shows it, while the project that asked is still the active one.
    void keepReport(const Request& request, const ComplianceReport& report,
                    const QString& fingerprint);

    ComplianceCheckServices _services;
    ComplianceCheckInputs _inputs;
    bool _started = false;
    bool _loading = false;
    int _token = 0;
    std::optional<AssistFailure> _failure;
    std::optional<ComplianceReport> _report;
    bool _noBackTranslation = false;
    bool _offlineEmpty = false;
    bool _offlineStale = false;
    bool _otherLanguage = false;
    QString _reportLanguage = u"en"_s;
};

/// The report as the HTML that is shown and read aloud, its fixed texts in `l10n`'s language.
[[nodiscard]] QString complianceReportHtml(const ComplianceReport& report,
                                           const AppLocalizations& l10n);

} // namespace orvel
