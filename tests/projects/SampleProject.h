#pragma once

#include <QString>

class TCRVProject;

namespace ProjectTest {

// The file name of the sample model the program opens on its first run.
inline const QString SampleFileName = QStringLiteral("online-shop.tvk");
// The date the sample was made; the sample keeps it as its creation date.
inline const QString SampleCreated = QStringLiteral("2026-12-18");

// Builds the sample model of an online shop into a new project on the PostgreSQL 9 target:
// domains, a sequence, entities with keys, defaults, checks, unique constraints, indexes and a
// trigger, identifying, non-identifying and subcategory relationships, a view, a procedure, a
// rule, a text area, a stamp and a group box, shown on a main diagram and two subject diagrams.
void BuildOnlineShop(TCRVProject& Project);

} // namespace ProjectTest
