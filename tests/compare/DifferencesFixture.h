/*
 * Builds a differences list in memory for tests of the comparison windows and the HTML export.
 * MakeTestDifferences creates each row through AddTestDifference, which fills the common fields
 * and returns the row, so that the detail lines can be added straight to it. The order of the rows
 * matters, because tests pick them by index.
 */
#pragma once

// A small hand-made differences list covering every status and kind the windows show, with
// texts that would break a page if written as markup.

#include "compare/zDifferences.h"
#include "model/zModelConsts.h"

#include <memory>

namespace CompareTest {

inline TCRVDifference* AddTestDifference(TCRVDifferences& List, TCRVObjectKind Kind, const char* ClassName,
                                         TCRVDifferenceStatus Status, const QString& Left, const QString& Right)
{
    TCRVDifference* d = List.AddDifference();
    d->ObjectKind = Kind;
    d->ObjectClassName = QString::fromLatin1(ClassName);
    d->Status = Status;
    d->LeftName = Left;
    d->RightName = Right;
    // Counted after the row was added, so row 0 gets identifier 1 and row 5 gets 6; no two rows
    // share one.
    d->ObjectID = List.Count();
    // Only the unchanged CUSTOMERS row starts out unselected.
    d->Selected = Status != dsUnchanged;
    return d;
}

// Rows: 0 changed table, 1 unchanged table, 2 left-only view, 3 right-only domain, 4 changed text
// area (no kind button), 5 changed rule.
inline std::unique_ptr<TCRVDifferences> MakeTestDifferences()
{
    auto list = std::make_unique<TCRVDifferences>();
    TCRVDifference* t = AddTestDifference(*list, okEntity, "TCRVEntity", dsChanged, QStringLiteral("ORDERS"),
                                          QStringLiteral("ORDERS"));
    t->AddDetail(dsUnchanged, QStringLiteral("CREATE TABLE ORDERS ("), QStringLiteral("CREATE TABLE ORDERS ("));
    // The BOLD tags mark the parts that differ, while the < and > inside them are plain text; a
    // page has to turn the first into formatting and escape the second.
    t->AddDetail(dsChanged, QStringLiteral("  QTY <BOLD>INTEGER</BOLD> CHECK (<BOLD>QTY<0</BOLD>),"),
                 QStringLiteral("  QTY <BOLD>SMALLINT</BOLD> CHECK (<BOLD>QTY>0</BOLD>),"));
    t->AddDetail(dsLeftOnly, QStringLiteral("  NOTE VARCHAR(20) DEFAULT 'a&b \"q\"'"), QString());
    t->AddDetail(dsRightOnly, QString(), QStringLiteral("  <script>alert(1)</script> INTEGER"));
    t->Description = QStringLiteral("Modify table");
    AddTestDifference(*list, okEntity, "TCRVEntity", dsUnchanged, QStringLiteral("CUSTOMERS"),
                      QStringLiteral("CUSTOMERS"))
        ->AddDetail(dsUnchanged, QStringLiteral("CREATE TABLE CUSTOMERS"), QStringLiteral("CREATE TABLE CUSTOMERS"));
    AddTestDifference(*list, okView, "TCRVView", dsLeftOnly, QStringLiteral("V<1>"), QString())
        ->AddDetail(dsLeftOnly, QStringLiteral("CREATE VIEW \"V<1>\" AS SELECT 1"), QString());
    // The name already looks like an escaped ampersand, so it shows whether the export escapes it
    // once more, as it must to display the name as it is.
    AddTestDifference(*list, okDomain, "TCRVDomain", dsRightOnly, QString(), QStringLiteral("D_&amp;"))
        ->AddDetail(dsRightOnly, QString(), QStringLiteral("CREATE DOMAIN \"D_&amp;\" INTEGER"));
    AddTestDifference(*list, okTextArea, "TCRVTextArea", dsChanged, QStringLiteral("Note"), QStringLiteral("Note"))
        ->AddDetail(dsChanged, QStringLiteral("old"), QStringLiteral("new"));
    AddTestDifference(*list, okRule, "TCRVRule", dsChanged, QStringLiteral("R1"), QStringLiteral("R1"))
        ->AddDetail(dsChanged, QStringLiteral("CHECK (<BOLD>A</BOLD> < B)"), QStringLiteral("CHECK (<BOLD>C</BOLD> < B)"));
    return list;
}

} // namespace CompareTest
