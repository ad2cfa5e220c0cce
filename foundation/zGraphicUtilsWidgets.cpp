/*
 * Copies the main window's family and size onto a tree of widgets, and sizes and centres single
 * controls. The main window is looked up among the top-level widgets on each call, so a font pass
 * made before it exists changes nothing. The placing functions work from the sizes at the moment
 * of the call and don't follow later resizing.
 */
#include "foundation/zGraphicUtilsWidgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QScreen>
#include <QVariant>

QWidget* ApplicationMainForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    return nullptr;
}

namespace {

void ApplyFont(QObject* Obj, const QFont& Main)
{
    if (auto* widget = qobject_cast<QWidget*>(Obj)) {
        const QFont current = widget->font();
        if (current.family() != Main.family() || current.pointSize() != Main.pointSize()) {
            QFont font = current;
            font.setFamily(Main.family());
            // A font set in pixels reports a point size of -1, which setPointSize does not take;
            // only the family is copied then.
            if (Main.pointSize() > 0)
                font.setPointSize(Main.pointSize());
            widget->setFont(font);
        }
    }
    for (QObject* child : Obj->children())
        ApplyFont(child, Main);
}

} // namespace

void ApplyApplicationFont(QObject* Obj)
{
    QWidget* main = ApplicationMainForm();
    if (!Obj || !main)
        return;
    ApplyFont(Obj, main->font());
}

void SetCaptionAndFitWidth(QWidget* Control, const QString& Text)
{
    Control->resize(Control->fontMetrics().horizontalAdvance(Text) + 32, Control->height());
    // Labels and buttons have a "text" property; a control without one shows the text as its
    // window title.
    if (Control->metaObject()->indexOfProperty("text") >= 0)
        Control->setProperty("text", Text);
    else
        Control->setWindowTitle(Text);
}

void CenterControl(QWidget* Control)
{
    if (Control->isWindow()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QSize available = screen->geometry().size();
        const QSize own = Control->frameGeometry().size();
        Control->move(std::max(0, (available.width() - own.width()) / 2),
                      std::max(0, (available.height() - own.height()) / 2));
        return;
    }
    // Qt counts a widget without a parent as a window, so a parent exists here. A control 300 wide
    // in a parent 200 wide would get -50 and is put at 0.
    const QWidget* parent = Control->parentWidget();
    Control->move(std::max(0, (parent->width() - Control->width()) / 2),
                  std::max(0, (parent->height() - Control->height()) / 2));
}

void CenterControlHorizontally(QWidget* Control)
{
    const QWidget* parent = Control->parentWidget();
    if (!parent || Control->isWindow())
        return;
    Control->move(std::max(0, (parent->width() - Control->width()) / 2), Control->y());
}
