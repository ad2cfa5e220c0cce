/*
 * Checks the widget helpers on real Qt widgets: passing the main window's font to a dialog and its
 * children, centring a control in its parent or a window on the screen, and fitting a button to
 * its caption. The centring test takes one child through several sizes and positions, so each
 * expected point depends on the steps before it.
 */
#include "foundation/zGraphicUtilsWidgets.h"

#include <QGuiApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

TEST(Widgets, ApplicationFontReachesTheWholeTreeAndKeepsStyles)
{
    QDialog dialog;
    auto* label = new QLabel(QStringLiteral("x"), &dialog);
    QFont bold(QStringLiteral("DejaVu Serif"), 15);
    bold.setBold(true);
    label->setFont(bold);
    ApplyApplicationFont(&dialog); // no main window yet: nothing changes
    EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Serif"));

    // An existing QMainWindow is enough, even one never shown. Family and size come from it, while
    // the label keeps its bold.
    QMainWindow main;
    main.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    ApplyApplicationFont(&dialog);
    EXPECT_EQ(label->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(label->font().pointSize(), 9);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(dialog.font().family(), QStringLiteral("Liberation Sans"));
    ApplyApplicationFont(nullptr);
}

TEST(Widgets, CentringAndFitting)
{
    QWidget parent;
    parent.resize(300, 200);
    auto* child = new QPushButton(&parent);
    child->resize(100, 50);
    CenterControl(child);
    EXPECT_EQ(child->pos(), QPoint(100, 75));
    child->move(3, 9);
    CenterControlHorizontally(child);
    EXPECT_EQ(child->pos(), QPoint(100, 9));
    // (300 - 400) / 2 would be -50, but a child wider than its parent is put at 0.
    child->resize(400, 50);
    CenterControl(child);
    EXPECT_EQ(child->pos(), QPoint(0, 75));

    QWidget window;
    window.resize(200, 100);
    CenterControl(&window);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(window.pos(), QPoint((screen.width() - window.frameGeometry().width()) / 2,
                                   (screen.height() - window.frameGeometry().height()) / 2));

    SetCaptionAndFitWidth(child, QStringLiteral("Generate"));
    EXPECT_EQ(child->text(), QStringLiteral("Generate"));
    EXPECT_EQ(child->width(), child->fontMetrics().horizontalAdvance(QStringLiteral("Generate")) + 32);
}

} // namespace
