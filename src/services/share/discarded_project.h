#pragma once

#include <QString>

namespace orvel {

class OrvelAppState;

/// Takes back the project that an import made when nothing came into it, and makes the project
/// that was open before it the open one again.
void discardProjectCreatedByImport(OrvelAppState& state, const QString& created,
                                   const QString& previous);

} // namespace orvel
