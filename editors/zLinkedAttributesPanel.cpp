/*
 * Edits which parent attribute is linked to which child attribute, working on its own copy of the
 * relationship's pairs and drawing them as lines between two lists. Initialize loads that copy,
 * the button and drops change it through LinkButtonClick, and StorePairs writes it back. What the
 * button does depends on the two selected lines, which LinkState condenses into one number.
 * Scrolling, selecting and key presses end in Refresh, which brings button, layout and lines up to
 * date. A single event filter does the painting, dragging and dropping for the child widgets.
 */
#include "editors/zLinkedAttributesPanel.h"

#include "editors/frmArrangeLinkedAttributesOrder.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// PaintLinks uses a fixed x of 88, which is 12 short of this width, so the two must change
// together.
constexpr int StripWidth = 100;
// The child list takes only drags that carry this format; for others the filter returns false and
// the event goes on to the list itself.
const QString DragFormat = u"application/x-tarvik-parent-attribute"_s;

TCRVAttribute* AttributeNamed(const TCRVEntity* Entity, const QListWidget* List)
{
    const QListWidgetItem* item = List->currentItem();
    // A list can keep a current item after its selection is cleared, so both are tested; otherwise
    // a line that no longer looks selected could be linked.
    if (!Entity || !item || !item->isSelected())
        return nullptr;
    return dynamic_cast<TCRVAttribute*>(Entity->Attributes.FindByName(item->text()));
}

} // namespace

TScrollListBox::TScrollListBox(QWidget* Parent) : QListWidget(Parent)
{
    // Scrolling by item makes the scroll bar's value the index of the first visible row, and
    // EndHeight calculates with it as such.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (OnScroll)
            OnScroll(this);
    });
}

TCRVLinkedAttributesPanel::TCRVLinkedAttributesPanel(QWidget* Owner, TCRVRelationship* ARelationship)
    : QWidget(Owner), Relationship(ARelationship)
{
    setObjectName(u"LinkedAttributesPanel"_s);
    ParentList = new TScrollListBox(this);
    ParentList->setObjectName(u"ParentList"_s);
    ChildList = new TScrollListBox(this);
    ChildList->setObjectName(u"ChildList"_s);
    ChildList->setAcceptDrops(true);
    ChildList->viewport()->setAcceptDrops(true);
    LinkPaintBox = new QWidget(this);
    LinkPaintBox->setObjectName(u"LinkPaintBox"_s);
    LinkPaintBox->setFixedWidth(StripWidth);
    ParentLabel = new QLabel(this);
    ChildLabel = new QLabel(this);
    const TCRVEntity* parent = Relationship->GetParentEntity();
    const TCRVEntity* child = Relationship->GetChildEntity();
    ParentLabel->setText((parent ? parent->GetName() : QString()) + u':');
    ChildLabel->setText((child ? child->GetName() : QString()) + u':');
    LinkButton = new QPushButton(u"Unlinked"_s, this);
    LinkButton->setObjectName(u"LinkButton"_s);
    LinkButton->setFixedWidth(90);
    LinkButton->setEnabled(false);
    connect(LinkButton, &QPushButton::clicked, this, [this] { LinkButtonClick(); });
    // Mouse and drag events reach a list's viewport while keys reach the list itself, so the
    // filter is installed on both.
    for (TScrollListBox* list : {ParentList, ChildList}) {
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        list->OnScroll = [this](QObject*) { Refresh(); };
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { Refresh(); });
    }
    LinkPaintBox->installEventFilter(this);
}

void TCRVLinkedAttributesPanel::Initialize()
{
    ParentList->clear();
    ChildList->clear();
    const TCRVEntity* parent = Relationship->GetParentEntity();
    const TCRVEntity* child = Relationship->GetChildEntity();
    for (int i = 0; parent && i < parent->Attributes.Count(); ++i)
        ParentList->addItem(parent->GetAttribute(i)->GetName());
    for (int i = 0; child && i < child->Attributes.Count(); ++i)
        ChildList->addItem(child->GetAttribute(i)->GetName());
    ParentAttributes.clear();
    ChildAttributes.clear();
    // Both lists grow by one entry per pair, even if a lookup gives null, so that position i stays
    // the same pair in both. A null entry is drawn at height 0 and left out by StorePairs.
    for (int i = 0; i < Relationship->PairCount(); ++i) {
        const TCRVPair* pair = Relationship->GetPair(i);
        ParentAttributes.append(Relationship->FindParentAttribute(pair->KeyID));
        ChildAttributes.append(Relationship->FindChildAttribute(pair->ForeignKeyID));
    }
    LayoutChildren();
    Refresh();
}

void TCRVLinkedAttributesPanel::StorePairs()
{
    // Pairs the user left as they were keep their objects.
    bool same = Relationship->PairCount() == ParentAttributes.size();
    // The comparison goes by position, so the same pairs in another order count as a change. A
    // null on either side also counts as one.
    for (int i = 0; same && i < Relationship->PairCount(); ++i) {
        const TCRVPair* pair = Relationship->GetPair(i);
        same = ParentAttributes.at(i) && ChildAttributes.at(i) &&
               pair->KeyID == ParentAttributes.at(i)->ID() &&
               pair->ForeignKeyID == ChildAttributes.at(i)->ID();
    }
    if (same)
        return;
    // After any difference the whole set is rebuilt from the lists, which also gives the pairs
    // their new order.
    Relationship->Pairs->ClearAndFree();
    for (int i = 0; i < ParentAttributes.size() && i < ChildAttributes.size(); ++i)
        if (ParentAttributes.at(i) && ChildAttributes.at(i))
            Relationship->AddPair(ParentAttributes.at(i)->ID(), ChildAttributes.at(i)->ID());
}

TCRVAttribute* TCRVLinkedAttributesPanel::SelectedParent() const
{
    return AttributeNamed(Relationship->GetParentEntity(), ParentList);
}

TCRVAttribute* TCRVLinkedAttributesPanel::SelectedChild() const
{
    return AttributeNamed(Relationship->GetChildEntity(), ChildList);
}

// With the pairs (A, X) and (B, Y), selecting A and X gives 1, and C with Z gives 2 as both are
// free. A with Y or C with X gives 0, because one side is already linked elsewhere; connecting
// therefore never puts an attribute into a second pair.
int TCRVLinkedAttributesPanel::LinkState() const
{
    TCRVAttribute* p = SelectedParent();
    TCRVAttribute* c = SelectedChild();
    if (!p || !c)
        return 0;
    const int at = ParentAttributes.indexOf(p);
    if (at >= 0 && at < ChildAttributes.size() && ChildAttributes.at(at) == c)
        return 1;
    if (at < 0 && !ChildAttributes.contains(c))
        return 2;
    return 0;
}

void TCRVLinkedAttributesPanel::UpdateLinkButton()
{
    // Indexed by LinkState's result, so the order of the captions must follow its numbers.
    static const char* const captions[] = {"Unlinked", "Disconnect", "Connect"};
    const int state = LinkState();
    LinkButton->setText(QLatin1String(captions[state]));
    LinkButton->setEnabled(state != 0);
    QPalette p = LinkButton->palette();
    const QColor text = state == 0 ? QColor(Qt::red) : state == 1 ? QColor(0, 128, 0) : QColor(Qt::white);
    // The disabled group is set too, or the style would grey out the red text of state 0, in which
    // the button is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::ButtonText, text);
    // White text needs a dark face to be read.
    p.setColor(QPalette::Button, state == 2 ? QColor(0, 96, 0) : palette().color(QPalette::Button));
    LinkButton->setPalette(p);
}

void TCRVLinkedAttributesPanel::LinkButtonClick()
{
    const int state = LinkState();
    if (state == 2) {
        ParentAttributes.append(SelectedParent());
        ChildAttributes.append(SelectedChild());
    } else if (state == 1) {
        // State 1 guarantees that the selected parent is found and that the child stands at the
        // same position, so one index removes the pair from both lists.
        const int at = ParentAttributes.indexOf(SelectedParent());
        ParentAttributes.removeAt(at);
        ChildAttributes.removeAt(at);
    }
    Refresh();
}

void TCRVLinkedAttributesPanel::Refresh()
{
    // This only schedules the painting, so the lines are drawn after the layout below has been
    // renewed.
    LinkPaintBox->update();
    UpdateLinkButton();
    LayoutChildren();
}

void TCRVLinkedAttributesPanel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    LayoutChildren();
}

// The lists and the strip get the same top and height, so a height measured in a list can be used
// in the strip unchanged. For a width of 500 each list is 250 - 50 = 200 wide, the strip covers
// 200 to 300 and the child list starts at 300. With a button 24 high, its bottom is 25 and the
// lists start at 30.
void TCRVLinkedAttributesPanel::LayoutChildren()
{
    const int W = width(), H = height();
    LinkButton->move((W - LinkButton->width()) / 2, 2);
    const int top = LinkButton->geometry().bottom() + 1 + 4;
    const int listWidth = qMax(0, W / 2 - StripWidth / 2);
    const int listHeight = qMax(0, H - top);
    ParentList->setGeometry(0, top, listWidth, listHeight);
    ChildList->setGeometry(W - listWidth, top, listWidth, listHeight);
    ParentLabel->adjustSize();
    ChildLabel->adjustSize();
    // The labels stand above the lists, beside the button.
    ParentLabel->move(0, top - 4 - ParentLabel->height());
    ChildLabel->move(ChildList->x(), top - 4 - ChildLabel->height());
    LinkPaintBox->setGeometry(listWidth, top, StripWidth, listHeight);
}

// Gives the middle of the attribute's row, taking the first row's height for all rows. With rows
// 20 high, a frame of 1 and row 2 on top, row 5 lies at (5 - 2) * 20 + 10 + 1 = 71. Rows scrolled
// out of view are clamped to the list's top or bottom edge, so their lines still point the right
// way.
int TCRVLinkedAttributesPanel::EndHeight(const QListWidget* List, const TCRVAttribute* Attribute) const
{
    if (!Attribute || List->count() == 0)
        return 0;
    int row = -1;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->text().compare(Attribute->GetName(), Qt::CaseInsensitive) == 0) {
            row = i;
            break;
        }
    // The size hint can be negative or zero, hence the minimum of 1.
    const int h = qMax(1, List->sizeHintForRow(0));
    const int first = List->verticalScrollBar()->value();
    const int y = (row - first) * h + h / 2 + List->frameWidth();
    return qBound(0, y, List->height());
}

QList<QPair<int, int>> TCRVLinkedAttributesPanel::LinkEnds() const
{
    QList<QPair<int, int>> ends;
    for (int i = 0; i < ParentAttributes.size() && i < ChildAttributes.size(); ++i)
        ends.append(
            {EndHeight(ParentList, ParentAttributes.at(i)), EndHeight(ChildList, ChildAttributes.at(i))});
    return ends;
}

void TCRVLinkedAttributesPanel::PaintLinks()
{
    QPainter canvas(LinkPaintBox);
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::black);
    // Each link is a short level stub at either list and a slanting line between the stubs.
    for (const auto& [y1, y2] : LinkEnds()) {
        canvas.drawLine(0, y1, 13, y1);
        canvas.drawLine(StripWidth, y2, 88, y2);
        canvas.drawLine(88, y2, 12, y1);
        // Small triangles pointing into each list.
        canvas.drawPolygon(QPolygon({QPoint(0, y1), QPoint(8, y1 - 4), QPoint(8, y1 + 4)}));
        canvas.drawPolygon(QPolygon(
            {QPoint(StripWidth, y2), QPoint(StripWidth - 8, y2 - 4), QPoint(StripWidth - 8, y2 + 4)}));
    }
}

bool TCRVLinkedAttributesPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // The strip is a plain widget, painted from here while its paint event is being delivered, the
    // time at which Qt allows a painter on it. Returning true keeps its own handler from running.
    if (Watched == LinkPaintBox && Event->type() == QEvent::Paint) {
        PaintLinks();
        return true;
    }
    // A left-button move over the parent list starts dragging its line at once.
    if (Watched == ParentList->viewport() && Event->type() == QEvent::MouseMove) {
        const auto* e = static_cast<QMouseEvent*>(Event);
        // Equality, not a bit test: a move with a second button held down starts no drag.
        if (e->buttons() == Qt::LeftButton && ParentList->currentItem()) {
            auto* drag = new QDrag(ParentList);
            auto* data = new QMimeData;
            data->setData(DragFormat, ParentList->currentItem()->text().toUtf8());
            drag->setMimeData(data);
            // This returns only when the drag has ended, so a drop on the child list has already
            // been handled by then. The text in the data is not read there; the link comes from
            // the lists' selections.
            drag->exec(Qt::LinkAction);
            return true;
        }
    }
    if (Watched == ChildList->viewport()) {
        // A drag enter event is derived from the drag move event in Qt, so one cast serves both.
        if (Event->type() == QEvent::DragEnter || Event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDragMoveEvent*>(Event);
            if (!e->mimeData()->hasFormat(DragFormat))
                return false;
            if (ChildList->isEnabled())
                ChildList->setFocus();
            if (QListWidgetItem* item = ChildList->itemAt(e->position().toPoint())) {
                // The line under the pointer becomes both current and selected, as AttributeNamed
                // requires, so the button shows during the drag what a drop would do.
                ChildList->setCurrentItem(item);
                item->setSelected(true);
            }
            UpdateLinkButton();
            e->acceptProposedAction();
            return true;
        }
        if (Event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(Event);
            if (!e->mimeData()->hasFormat(DragFormat))
                return false;
            e->acceptProposedAction();
            // A drop acts just as a click on the button would, and changes nothing in state 0.
            LinkButtonClick();
            return true;
        }
    }
    // Every click, key or wheel in either list repaints the links and updates the button.
    switch (Event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        if (Watched == ParentList || Watched == ChildList || Watched == ParentList->viewport() ||
            Watched == ChildList->viewport())
            Refresh();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}

bool ArrangeLinkedAttributesOrder(TCRVRelationship* Relationship, QList<TCRVAttribute*>& ParentAttributes,
                                  QList<TCRVAttribute*>& ChildAttributes)
{
    TFormArrangeLinkedAttributesOrder form(ApplicationMainForm(), Relationship, ParentAttributes,
                                           ChildAttributes);
    return form.exec() == QDialog::Accepted;
}
