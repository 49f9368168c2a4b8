#pragma once

#include <QString>

namespace orvel::test {

/// The folder of the fixture content set: "catalog.json", "bundles/ID.zip" and "packs/NAME.orvel".
/// Made once per test program by the tool that writes it.
[[nodiscard]] QString fixtureContentFolder();

/// A bundle ZIP of the set by its catalogue id, such as "ofxguide-eng-41".
[[nodiscard]] QString fixtureBundle(const QString& id);
[[nodiscard]] QString fixturePack(const QString& name);

/// Unpacks a bundle of the set into `folder`, as an install of it lays it out.
void extractFixtureBundle(const QString& id, const QString& folder);

/// Writes into `folder` a translator-notes bundle of Mark holding `count` notes, one on each
/// verse number from 1:1 on, spread over `sections` sections: as many as a hostile bundle holds.
void writeManyTranslatorNotes(const QString& folder, int count, int sections);

} // namespace orvel::test
