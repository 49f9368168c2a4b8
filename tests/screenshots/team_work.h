#pragma once

#include "models/passages/pericope.h"
#include "models/projects/project.h"
#include "support/app/test_app.h"

// What the pictured team is working on.

namespace orvel::test {

/// Gives the project that the application starts with a name of its own.
void nameProject(TestApp& app);

/// Gives the device Amina Yusuf's identity, named in the pictures' language, unless it has one.
void giveOwnIdentity(TestApp& app);

[[nodiscard]] Project teamBible(const QString& id = u"bible"_s,
                                const QString& name = u"Lakeside Bible"_s);

/// John 3:16–18.
[[nodiscard]] Pericope passageOnLove();

/// Mark 1:1–8, which the fixture content covers.
[[nodiscard]] Pericope markOpening();

/// The fixture content's Bible, study guide and both kinds of notes on Mark, as Get Content
/// installs them.
void installStudyContent(TestApp& app);

/// Writes a drawing of a storyteller outside the profile and gives its path.
[[nodiscard]] QString makeDrawing(const TestApp& app, const QString& name);

} // namespace orvel::test
