#pragma once

#include <QString>

#include <optional>

namespace orvel {

class OrvelAppState;
struct BundleManifest;

/// Takes back the project that an import made when nothing came into it, and makes the project
/// that was open before it the open one again.
void discardProjectCreatedByImport(OrvelAppState& state, const QString& created,
                                   const QString& previous);

/// The project that applying a bundle of `manifest` makes, when there is none of its id here yet.
/// A resource bundle fills the resource project that it shares with the others of its source.
[[nodiscard]] std::optional<QString> projectThisBundleWouldMake(const OrvelAppState& state,
                                                                const BundleManifest& manifest);

/// Takes back `created`, which applying a bundle of `manifest` made, when nothing came into it: no
/// take, and none of what a project holds without takes.
void discardBundleProjectLeftEmpty(OrvelAppState& state, const BundleManifest& manifest,
                                   const QString& created, const QString& previous);

} // namespace orvel
