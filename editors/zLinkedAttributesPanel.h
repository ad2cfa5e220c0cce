#pragma once

// The smallest linked-attributes panel and relationship drawing the relationship editor needs: one
// row per parent key attribute with the child attribute it is linked to, and a drawing of the two
// entities joined by the relationship line with its cardinality.

#include <QWidget>

class QTableWidget;
class TCRVRelationship;

class TCRVLinkedAttributesPanel : public QWidget
{
    Q_OBJECT
public:
    TCRVLinkedAttributesPanel(QWidget* Owner, TCRVRelationship* Relationship);

    QTableWidget* Grid;

    // One row per pair: the parent attribute and a choice of the child's attributes.
    void LoadPairs();
    // The child attribute chosen in Row (0 for none).
    qint32 ChildAttributeID(int Row) const;
    void SetChildAttribute(int Row, const QString& Name);
    // Links each pair to the child attribute its row shows, in row order.
    void StorePairs();

private:
    TCRVRelationship* m_Relationship;
};

class TCRVRelationshipExample : public QWidget
{
    Q_OBJECT
public:
    explicit TCRVRelationshipExample(QWidget* Owner = nullptr);

    QString ParentName;
    QString ChildName;
    int Cardinality = 0;
    // 0 identifying, 1 non-identifying, 2 subcategory connection.
    int RelationshipType = 0;
    bool MandatoryParent = false;
    QString ParentPhrase;
    QString ChildPhrase;

    // The text at the child end of the line: "0..n", "1..n", "0..1" or "1".
    QString CardinalityText() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
};
