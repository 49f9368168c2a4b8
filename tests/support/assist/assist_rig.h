#pragma once

#include "models/assist/translation_brief.h"
#include "models/passages/pericope.h"
#include "platform/network/http_client.h"
#include "services/assist_reports/assistant_access.h"
#include "support/app/test_app.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_secure_store.h"

#include <gtest/gtest.h>

namespace orvel::test {

/// Mark 1:1–8.
inline const QString markOpening = u"41001001-41001008"_s;
/// John 1:1–3, in a Bible that may be used only inside the application.
inline const QString johnAppOnly = u"43001001-43001003"_s;

/// A brief with what the assistant needs.
[[nodiscard]] TranslationBrief minimalBrief(const QString& audience = u"Village children"_s);

/// The application with the assistant switched on, an ancient-text project and a brief, the
/// fixture Bible of Mark (openly licensed), a Bible of John for use in the application only, the
/// study guide of Mark, and the stand-in backend that answers the assistant and that the
/// application is set up for.
class AssistRig : public ::testing::Test {
protected:
    /// `withGuide`: the study guide too, whose pictures a shown study tab would fetch from
    /// addresses that lead nowhere.
    explicit AssistRig(bool withGuide = true);

    /// A client of the stand-in backend for each request.
    [[nodiscard]] AssistantFactory assistant();
    /// The body of each "ai-assist" call of `operation`, in order.
    [[nodiscard]] QList<Json> bodiesOf(const QString& operation) const;
    void goOffline();
    void goOnline();
    /// Makes another project active, as the user would.
    void switchProject(const QString& id = u"project-2"_s);

    ManualClock clock;
    StandInBackend backend{clock};
    ScriptedSecureStore secrets;
    HttpClient http{{.extraAuthorities = {TestAuthority::shared().certificate()}}};
    BackendSession session{backend.config(), http, secrets, clock};
    /// The clock stands still, so that a waiting line shows its first label alone.
    TestApp app{{.clock = &clock, .cloudBackup = backend.config(), .trustsTestServers = true}};
    Pericope mark;
    Pericope john;
    TranslationBrief brief = minimalBrief();
};

} // namespace orvel::test
