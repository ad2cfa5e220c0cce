/*
 * Opens the modal summary with four different counts and checks that each lands in its own label
 * with the right side's name.
 */
#include "compare/frmComparisonSummary.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ComparisonSummary, CountsAndSideNames)
{
    QString texts[4];
    // The label texts are copied while the dialog is open, since it can no longer be reached once
    // the call below returns.
    QTimer::singleShot(0, [&texts] {
        auto* form = qobject_cast<TFormComparisonSummary*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), u"Comparison results summary"_s);
        texts[0] = form->lIdentical->text();
        texts[1] = form->lDifferent->text();
        texts[2] = form->lOnlyInSource->text();
        texts[3] = form->lOnlyInDestination->text();
        EXPECT_TRUE(form->lOnlyInSource->wordWrap());
        form->accept();
    });
    ShowComparisonSummary(nullptr, u"Model"_s, u"A very long database name that has to wrap within its label"_s, 0, 2,
                          7, 3);
    EXPECT_EQ(texts[0], u"7 identical objects."_s);
    EXPECT_EQ(texts[1], u"3 objects with differences."_s);
    // An object only in the source is missing from the destination, so this label names the other
    // side.
    EXPECT_EQ(texts[2], u"0 objects do not exist in \"A very long database name that has to wrap within its label\"."_s);
    EXPECT_EQ(texts[3], u"2 objects do not exist in \"Model\"."_s);
}
