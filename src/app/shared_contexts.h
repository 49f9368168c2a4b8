#pragma once

#include "views/compliance/compliance_report_context.h"
#include "views/end_user_terms/end_user_terms_context.h"
#include "views/helper_chat/helper_chat_context.h"
#include "views/key_terms/key_terms_context.h"
#include "views/speech/read_aloud_context.h"

#include <memory>

namespace orvel {

class AppServices;
class TermSourceEntries;
struct AppScope;

/// The contexts that several screens refer to, made before any screen's own.
struct SharedContexts {
    [[nodiscard]] static ReadAloudContext readAloud(const AppScope& scope, AppServices& services);
    [[nodiscard]] static EndUserTermsContext contentTerms(const AppScope& scope,
                                                          AppServices& services);
    [[nodiscard]] static HelperChatContext helperChat(const AppScope& scope, AppServices& services);
    [[nodiscard]] static ComplianceReportContext complianceReport(const AppScope& scope,
                                                                  AppServices& services);
    /// Without its opener of sources, which needs this context and comes after it.
    [[nodiscard]] static KeyTermsContext keyTerms(const AppScope& scope, AppServices& services);
    [[nodiscard]] static std::shared_ptr<TermSourceEntries> termSources(const AppScope& scope,
                                                                        AppServices& services);
};

} // namespace orvel
