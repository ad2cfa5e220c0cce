#pragma once

// The relationship editor's page on which parent attributes are linked to child attributes: the
// two attribute lists side by side with the links drawn between them and one button that
// connects or disconnects the selected attributes. The pairs are edited in two parallel lists
// (position i of both is one pair) and written into the relationship only by StorePairs.

#include <QList>
#include <QListWidget>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class TCRVAttribute;
class TCRVRelationship;

// A list box that reports every vertical scroll.
class TScrollListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TScrollListBox(QWidget* Parent = nullptr);
    std::function<void(QObject* Sender)> OnScroll;
};

class TCRVLinkedAttributesPanel : public QWidget
{
    Q_OBJECT
public:
    TCRVLinkedAttributesPanel(QWidget* Owner, TCRVRelationship* Relationship);

    TCRVRelationship* Relationship;
    QWidget* LinkPaintBox;
    TScrollListBox* ParentList;
    TScrollListBox* ChildList;
    QLabel* ParentLabel;
    QLabel* ChildLabel;
    QPushButton* LinkButton;
    QList<TCRVAttribute*> ParentAttributes;
    QList<TCRVAttribute*> ChildAttributes;

    // Fills both lists, loads the pairs from the relationship, lays out and repaints.
    void Initialize();
    // Replaces the relationship's pairs by the pair lists, in their order.
    void StorePairs();
    // 0 "Unlinked", 1 "Disconnect", 2 "Connect" for the selected lines.
    int LinkState() const;
    void UpdateLinkButton();
    void LinkButtonClick();
    // The selected lines' attributes (nil without a selection).
    TCRVAttribute* SelectedParent() const;
    TCRVAttribute* SelectedChild() const;
    // The strip's heights of each pair's ends, in pair order (limited to the lists' heights).
    QList<QPair<int, int>> LinkEnds() const;
    void Refresh();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void LayoutChildren();
    void PaintLinks();
    int EndHeight(const QListWidget* List, const TCRVAttribute* Attribute) const;
};

// The pair order dialog on the panel's pair lists; true on OK.
bool ArrangeLinkedAttributesOrder(TCRVRelationship* Relationship, QList<TCRVAttribute*>& ParentAttributes,
                                  QList<TCRVAttribute*>& ChildAttributes);
