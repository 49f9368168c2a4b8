/*
 * Adds a member to the first trust circle there is, creating one when there is none.
 */
#include "support/security/team_circle.h"

#include "models/identity/public_identity_code.h"
#include "services/security/trust_circle_service.h"
#include "support/waiting.h"
#include "utils/literals.h"

namespace orvel::test {

void addToTeam(TrustCircleService& circles, const DeviceIdentity& own, const DeviceIdentity& member,
               Timestamp now) {
    // The member goes through its text code and back, so the circle gets only what such a code
    // carries.
    const TrustMember parsed =
        parsePublicIdentityCode(buildPublicIdentityTextCode(member), now).value();
    const QList<TrustCircle> existing = circles.circles();
    const TrustCircle circle =
        existing.isEmpty() ? await(circles.createCircle(u"Team"_s, own)) : existing.first();
    await(circles.addMember(circle.id, parsed));
}

} // namespace orvel::test
