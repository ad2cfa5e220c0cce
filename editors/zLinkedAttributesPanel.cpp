#include "editors/zLinkedAttributesPanel.h"

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCRVLinkedAttributesPanel::TCRVLinkedAttributesPanel(QWidget* Owner, TCRVRelationship* Relationship)
    : QWidget(Owner), m_Relationship(Relationship)
{
    setObjectName(u"LinkedAttributesPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(u"LinkedAttributesGrid"_s);
    Grid->setHorizontalHeaderLabels({u"Parent attribute"_s, u"Child attribute"_s});
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Grid->verticalHeader()->hide();
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(Grid);
}

void TCRVLinkedAttributesPanel::LoadPairs()
{
    Grid->setRowCount(0);
    TCRVEntity* child = m_Relationship->GetChildEntity();
    for (int i = 0; i < m_Relationship->PairCount(); ++i) {
        TCRVPair* pair = m_Relationship->GetPair(i);
        TCRVAttribute* parentAttribute = m_Relationship->FindParentAttribute(pair->KeyID);
        Grid->insertRow(i);
        auto* item = new QTableWidgetItem(parentAttribute ? parentAttribute->GetName() : QString());
        item->setData(Qt::UserRole, pair->ID());
        Grid->setItem(i, 0, item);
        auto* box = new QComboBox(Grid);
        box->setObjectName(u"cbChildAttribute%1"_s.arg(i));
        for (int a = 0; child && a < child->Attributes.Count(); ++a)
            box->addItem(child->GetAttribute(a)->GetName(), child->GetAttribute(a)->ID());
        box->setCurrentIndex(box->findData(pair->ForeignKeyID));
        Grid->setCellWidget(i, 1, box);
    }
}

qint32 TCRVLinkedAttributesPanel::ChildAttributeID(int Row) const
{
    auto* box = qobject_cast<QComboBox*>(Grid->cellWidget(Row, 1));
    return box && box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

void TCRVLinkedAttributesPanel::SetChildAttribute(int Row, const QString& Name)
{
    if (auto* box = qobject_cast<QComboBox*>(Grid->cellWidget(Row, 1)))
        box->setCurrentIndex(box->findText(Name));
}

void TCRVLinkedAttributesPanel::StorePairs()
{
    for (int row = 0; row < Grid->rowCount(); ++row) {
        const qint32 pairID = Grid->item(row, 0)->data(Qt::UserRole).toInt();
        for (int i = 0; i < m_Relationship->PairCount(); ++i)
            if (TCRVPair* pair = m_Relationship->GetPair(i); pair->ID() == pairID) {
                if (const qint32 id = ChildAttributeID(row))
                    pair->ForeignKeyID = id;
                break;
            }
    }
}

TCRVRelationshipExample::TCRVRelationshipExample(QWidget* Owner) : QWidget(Owner)
{
    setObjectName(u"RelationshipExample"_s);
    setMinimumHeight(112);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
    setPalette(p);
}

QString TCRVRelationshipExample::CardinalityText() const
{
    static const char* texts[] = {"0..n", "1..n", "0..1", "1"};
    return QString::fromLatin1(texts[qBound(0, Cardinality, 3)]);
}

void TCRVRelationshipExample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int boxWidth = qMin(160, width() / 3);
    const QRect parent(10, 20, boxWidth, height() - 40);
    const QRect child(width() - boxWidth - 10, 20, boxWidth, height() - 40);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::white);
    painter.drawRect(parent);
    // The child of an identifying relationship depends on its parent: rounded corners.
    if (RelationshipType == 0)
        painter.drawRoundedRect(child, 8, 8);
    else
        painter.drawRect(child);
    painter.drawText(parent, Qt::AlignCenter | Qt::TextWordWrap, ParentName);
    painter.drawText(child, Qt::AlignCenter | Qt::TextWordWrap, ChildName);
    const int y = height() / 2;
    QPen line = painter.pen();
    if (RelationshipType == 1)
        line.setStyle(Qt::DashLine);
    painter.setPen(line);
    painter.drawLine(parent.right(), y, child.left(), y);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(parent.right() + 4, y - 4, MandatoryParent ? u"1"_s : u"0..1"_s);
    const QString cardinality = CardinalityText();
    painter.drawText(child.left() - 4 - painter.fontMetrics().horizontalAdvance(cardinality), y - 4, cardinality);
    const QRect phrases(parent.right() + 4, y + 4, child.left() - parent.right() - 8, height() - y - 8);
    painter.drawText(phrases, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     ChildPhrase.isEmpty() ? ParentPhrase : ParentPhrase + u" / "_s + ChildPhrase);
}
