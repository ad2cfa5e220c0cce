/*
 * Lets the user reorder the linked attribute pairs of a relationship and hands the result back
 * through the two lists the caller passed by reference. The lists run in parallel: index i of both
 * forms one pair, which FillList turns into one line of text. MoveLine changes only the lines,
 * while AutoArrange rewrites the lists and refills the lines from them. On OK, FormCloseQuery
 * reads the lines back, finds the parent attributes by name and rebuilds both lists in that order.
 */
#include "editors/frmArrangeLinkedAttributesOrder.h"

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// FillList puts this between the two names, and FormCloseQuery splits at the bare arrow and trims
// the blanks, so both must keep using the same arrow.
const QString Separator = u" <-> "_s;
}

TFormArrangeLinkedAttributesOrder::TFormArrangeLinkedAttributesOrder(QWidget* Owner,
                                                                     TCRVRelationship* Relationship,
                                                                     QList<TCRVAttribute*>& ParentAttributes,
                                                                     QList<TCRVAttribute*>& ChildAttributes)
    : TFormObjectEditor(Owner), m_Relationship(Relationship), m_ParentAttributes(ParentAttributes),
      m_ChildAttributes(ChildAttributes)
{
    setObjectName(u"FormArrangeLinkedAttributesOrder"_s);
    setWindowTitle(u"Arrange linked attributes"_s);
    Position = poMainFormCenter;
    bHelp->hide();
    resize(420, 320);
    auto* panel = new QWidget(Panel1);
    Panel1->layout()->addWidget(panel);
    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel(u"Arrange linked attributes:"_s, panel), 0, 0, 1, 2);
    lb = new QListWidget(panel);
    lb->setObjectName(u"lb"_s);
    grid->addWidget(lb, 1, 0);
    auto* arrows = new QVBoxLayout;
    const auto arrow = [&](const QString& Name, const QString& Hint, QStyle::StandardPixmap Icon) {
        auto* b = new QToolButton(panel);
        b->setObjectName(Name);
        b->setToolTip(Hint);
        b->setIcon(style()->standardIcon(Icon));
        b->setAutoRaise(true);
        arrows->addWidget(b);
        return b;
    };
    sbUp = arrow(u"sbUp"_s, u"Move Upwards"_s, QStyle::SP_ArrowUp);
    sbDown = arrow(u"sbDown"_s, u"Move Downwards"_s, QStyle::SP_ArrowDown);
    arrows->addStretch(1);
    grid->addLayout(arrows, 1, 1);
    bAutoArrange = new QPushButton(u"Auto-arrange based on key order..."_s, panel);
    bAutoArrange->setObjectName(u"bAutoArrange"_s);
    grid->addWidget(bAutoArrange, 2, 0, 1, 2, Qt::AlignLeft);
    connect(sbUp, &QToolButton::clicked, this, [this] { MoveLine(-1); });
    connect(sbDown, &QToolButton::clicked, this, [this] { MoveLine(1); });
    connect(bAutoArrange, &QPushButton::clicked, this, [this] { AutoArrange(); });
    FillList();
}

void TFormArrangeLinkedAttributesOrder::FillList()
{
    lb->clear();
    // Stops at the end of the shorter list, so an entry without a partner gets no line.
    for (int i = 0; i < m_ParentAttributes.size() && i < m_ChildAttributes.size(); ++i) {
        const TCRVAttribute* p = m_ParentAttributes.at(i);
        const TCRVAttribute* c = m_ChildAttributes.at(i);
        lb->addItem((p ? p->GetName() : QString()) + Separator + (c ? c->GetName() : QString()));
    }
}

void TFormArrangeLinkedAttributesOrder::MoveLine(int Step)
{
    const int row = lb->currentRow();
    const int other = row + Step;
    // Without a selection the row is -1. At the edges nothing moves: row 0 with Step -1 gives -1,
    // and the last of 3 lines with Step 1 gives 3, the count.
    if (row < 0 || other < 0 || other >= lb->count())
        return;
    // takeItem makes the caller the owner until insertItem gives the item back. Selecting it again
    // lets repeated clicks carry the same line further.
    QListWidgetItem* item = lb->takeItem(row);
    lb->insertItem(other, item);
    lb->setCurrentRow(other);
}

// Sorts the pairs as the lists hold them, not as the lines show them, so moves made with the
// arrows are replaced.
void TFormArrangeLinkedAttributesOrder::AutoArrange()
{
    const TCRVEntity* parent = m_Relationship->GetParentEntity();
    QList<QPair<int, int>> order; // position in the parent entity, pair index
    for (int i = 0; i < m_ParentAttributes.size() && i < m_ChildAttributes.size(); ++i) {
        const int at = parent ? parent->Attributes.IndexOf(m_ParentAttributes.at(i)) : -1;
        if (at >= 0)
            order.append({at, i});
    }
    // Positions 4, 0, 2 for the pairs 0, 1, 2 give the pair order 1, 2, 0; the index kept beside
    // the position lets each child follow its parent.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    QList<TCRVAttribute*> parents, children;
    for (const auto& [position, index] : order) {
        parents.append(m_ParentAttributes.at(index));
        children.append(m_ChildAttributes.at(index));
    }
    m_ParentAttributes = parents;
    m_ChildAttributes = children;
    FillList();
}

void TFormArrangeLinkedAttributesOrder::FormCloseQuery(int ModalResult)
{
    if (ModalResult != mrOk)
        return;
    const TCRVEntity* parent = m_Relationship->GetParentEntity();
    QList<TCRVAttribute*> parents, children;
    for (int i = 0; i < lb->count(); ++i) {
        const QString name = lb->item(i)->text().section(u"<->"_s, 0, 0).trimmed();
        auto* p = parent ? dynamic_cast<TCRVAttribute*>(parent->Attributes.FindByName(name)) : nullptr;
        // The old index of the parent leads to its child, so both lists stay untouched until the
        // loop has ended.
        const int old = m_ParentAttributes.indexOf(p);
        if (!p || old < 0 || old >= m_ChildAttributes.size())
            continue;
        parents.append(p);
        children.append(m_ChildAttributes.at(old));
    }
    m_ParentAttributes = parents;
    m_ChildAttributes = children;
}
