#pragma once

// The picture of the relationship being edited, drawn the way the active diagram's notation
// draws it: two entity boxes, the line (dashed when non-identifying), the end symbols of the
// cardinality and the verb phrases.

#include <QList>
#include <QWidget>

class TCRVRelationshipExample : public QWidget
{
    Q_OBJECT
public:
    explicit TCRVRelationshipExample(QWidget* Owner = nullptr);

    bool MandatoryParent = false;
    QString ParentName;
    QString ChildName;
    // 0 "Zero Or More", 1 "One Or More", 2 "Zero Or One", 3 "Exactly One".
    int Cardinality = 0;
    // 0 identifying, 1 non-identifying, 2 subcategory relationship.
    int RelationshipType = 0;
    // 1 IDEF1X, any other value Relational.
    quint8 Notation = 0;
    QString FromPhrase;
    QString ToPhrase;

    // The end symbol kinds at the parent and the child end, and the IDEF1X letter.
    void EndSymbols(QList<int>& ParentEnd, QList<int>& ChildEnd, QString& Letter) const;
    // The whole picture at the given size.
    void PaintTo(QPainter& Canvas, int W, int H) const;

protected:
    void paintEvent(QPaintEvent* Event) override;
};
