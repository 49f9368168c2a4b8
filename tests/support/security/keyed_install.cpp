/*
 * Creates the identity, then reads its key pairs, an order that the fields' declaration in the
 * struct fixes.
 */
#include "support/security/keyed_install.h"

#include "support/waiting.h"
#include "utils/literals.h"

namespace orvel::test {

KeyedInstall::KeyedInstall(const QString& name)
    : identity(await(identities.createIdentity(name, u"en"_s))),
      signing(await(identities.getSigningKeyPair())),
      exchange(await(identities.getExchangeKeyPair())) {}

} // namespace orvel::test
