/*
 * Puts filter and tick buttons above an object grid. A click on a filter button reloads the rows,
 * and ObjectPassesFilter reads the buttons' checked states to accept or reject an object. The
 * buttons are siblings of the grid, not its children, so the grid has to place them, take them
 * along to a new parent and delete them itself. They are held in QPointers because the parent may
 * destroy them first.
 */
#include "editors/zExtendedGrid.h"

#include "editors/zFilterGrid.h"
#include "foundation/zDialogs.h"
#include "foundation/zStringUtils.h"

#include <QEvent>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

using namespace Qt::StringLiterals;

TCRVFilterButton::TCRVFilterButton(const QString& Name, QWidget* Parent) : TBoundGridButton(Name, Parent) {}

// Gives the object's dynamic class, so a "10TCRVEntity" from typeid becomes "TCRVEntity". If
// demangling fails the raw name is returned, and a null object gives an empty string.
QString ObjectClassName(const TCRVNamedObject* Obj)
{
    if (!Obj)
        return QString();
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*Obj).name(), nullptr, nullptr, &status);
    const QString r =
        status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(typeid(*Obj).name());
    // The demangler allocates its result with malloc, so it has to be released with free.
    std::free(name);
    return r;
}

TCRVExtendedGrid::TCRVExtendedGrid(QWidget* Owner) : TCRVGrid(Owner)
{
    const auto button = [this](const QString& Glyph) {
        auto* b = new TBoundGridButton(NextFreeChildName(parentWidget(), u"BoundButton_"_s), parentWidget());
        b->setIcon(FilterBarGlyph(Glyph));
        b->setAutoRaise(false);
        b->setFixedSize(24, 24);
        return b;
    };
    SelectAllButton = button(u"CHECK"_s);
    UnselectAllButton = button(u"UNCHECK"_s);
    connect(SelectAllButton, &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { SelectAllClick(); }); });
    connect(UnselectAllButton, &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { UnselectAllClick(); }); });
}

TCRVExtendedGrid::~TCRVExtendedGrid()
{
    // Buttons the parent has already destroyed are null by now, and deleting null does nothing.
    ClearFilterButtons();
    delete SelectAllButton;
    delete UnselectAllButton;
}

QList<QWidget*> TCRVExtendedGrid::BarControls() const
{
    QList<QWidget*> r;
    for (const auto& b : FilterButtons)
        if (b)
            r << b;
    for (QWidget* w : std::initializer_list<QWidget*>{SelectAllButton, UnselectAllButton})
        if (w)
            r << w;
    return r;
}

TCRVFilterButton* TCRVExtendedGrid::AddFilterButton(const QString& Key, const QString& Hint, int ImageIndex,
                                                    bool Down, bool GroupEnd)
{
    auto* b = new TCRVFilterButton(NextFreeChildName(parentWidget(), u"BoundButton_"_s), parentWidget());
    b->setAutoRaise(false);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint);
    b->Key = Key;
    b->GroupEnd = GroupEnd;
    b->setCheckable(true); // each button alone in its group, so it toggles freely
    b->setChecked(Down);
    b->setFixedSize(24, 24);
    // The glyph is taken here once, so FilterImages has to be set before buttons are added; an
    // index outside the list leaves the button without an icon.
    if (FilterImages && ImageIndex >= 0 && ImageIndex < FilterImages->size())
        b->setIcon(FilterImages->at(ImageIndex));
    connect(b, &QToolButton::clicked, this, [this] { HandleEventErrors([this] { LoadRows(); }); });
    FilterButtons << b;
    // A child added to a parent that is already visible stays hidden until shown; otherwise it
    // appears together with the parent.
    if (parentWidget() && parentWidget()->isVisible())
        b->show();
    Relayout();
    return b;
}

void TCRVExtendedGrid::ClearFilterButtons()
{
    for (int i = int(FilterButtons.size()) - 1; i >= 0; --i)
        delete FilterButtons.at(i);
    FilterButtons.clear();
    Relayout();
}

void TCRVExtendedGrid::SetCheckButtonsVisible(bool Visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{SelectAllButton, UnselectAllButton})
        if (w)
            w->setVisible(Visible);
    Relayout();
}

bool TCRVExtendedGrid::CheckButtonsVisible() const
{
    // Asks whether the button would show once its parent does, so the answer also holds before the
    // window opens.
    return SelectAllButton && SelectAllButton->isVisibleTo(parentWidget());
}

void TCRVExtendedGrid::GetRowObjects(QList<TCRVNamedObject*>& List) const
{
    for (int i = 0; i < RowCount(); ++i)
        List << Row(i)->Obj;
}

// An object is rejected when buttons exist for its class and none of them is down. With a single
// button "TCRVEntity" that is up, entities vanish while objects of other classes stay.
bool TCRVExtendedGrid::ObjectPassesFilter(TCRVNamedObject* Obj)
{
    bool accept = true;
    if (!FilterButtons.isEmpty()) {
        bool found = false;
        bool down = false;
        for (const auto& b : FilterButtons) {
            if (!b)
                continue;
            // The handler starts from the C++ class name and may replace it, for instance to file
            // several classes under one button.
            QString className = ObjectClassName(Obj);
            if (OnGetClassName)
                OnGetClassName(Obj, className);
            if (SameText(className, b->Key)) {
                found = true;
                if (b->isChecked()) {
                    down = true;
                    break;
                }
            }
        }
        accept = !found || down;
    }
    // Runs last with the result so far, so the handler can overrule the buttons either way.
    if (OnFilterObject)
        OnFilterObject(Obj, accept);
    return accept;
}

void TCRVExtendedGrid::LoadRows()
{
    // Remembered as an object, since row positions may change with the reload; if the filter now
    // hides it, the focus is not restored.
    TCRVNamedObject* focused = GetFocusedObject();
    TCRVGrid::LoadRows();
    if (focused && FindNodeOfObject(focused))
        FocusRowOfObject(focused);
}

void TCRVExtendedGrid::SetAllSelected(bool Value)
{
    CancelEditNode();
    setCurrentIndex(QModelIndex());
    // Goes through the loaded rows, so objects filtered out keep their Selected value.
    for (int i = 0; i < RowCount(); ++i)
        Row(i)->Obj->Selected = Value;
    viewport()->update();
}

bool TCRVExtendedGrid::AnyBarButtonVisible() const
{
    for (QWidget* w : BarControls())
        if (w->isVisibleTo(parentWidget()))
            return true;
    return false;
}

void TCRVExtendedGrid::SetBounds(const QRect& Rect)
{
    // Stores the full area including the bar, so that repeated layouts start from it and do not
    // shrink the grid further.
    m_Requested = Rect;
    Relayout();
}

void TCRVExtendedGrid::Relayout()
{
    // Nothing is placed before the first SetBounds, and m_Placing ends a nested call at once if
    // placing the grid leads back here.
    if (!m_Requested.isValid() || m_Placing)
        return;
    m_Placing = true;
    if (!AnyBarButtonVisible()) {
        TCRVGrid::SetBounds(m_Requested);
        m_Placing = false;
        return;
    }
    // An area of 400 by 300 at 0, 0 leaves the grid 268 pixels from y 32. The buttons then sit at
    // y 4, with 4 pixels free above and below.
    TCRVGrid::SetBounds(m_Requested.adjusted(0, 32, 0, 0));
    const QRect g = geometry();
    const int top = g.top() - 28;
    int x = g.left();
    bool anyFilter = false;
    for (const auto& b : FilterButtons) {
        if (!b || !b->isVisibleTo(parentWidget()))
            continue;
        anyFilter = true;
        b->move(x, top);
        // Three filter buttons, the second ending a group, stand at 0, 24 and 56 and leave x at
        // 80; the tick buttons follow at 90 and 114.
        x += 24 + (b->GroupEnd ? 8 : 0);
    }
    if (CheckButtonsVisible()) {
        const int left = anyFilter ? x + 10 : g.left();
        SelectAllButton->move(left, top);
        if (UnselectAllButton)
            UnselectAllButton->move(left + 24, top);
    }
    m_Placing = false;
}

bool TCRVExtendedGrid::event(QEvent* Event)
{
    const bool result = TCRVGrid::event(Event);
    if (Event->type() == QEvent::ParentChange)
        for (QWidget* w : BarControls()) {
            // Changing the parent hides a widget, so its own visibility flag is read first and put
            // back afterwards.
            const bool visible = !w->isHidden();
            w->setParent(parentWidget());
            w->setVisible(visible);
        }
    return result;
}
