#pragma once

// The list of the messages of checks and long operations: one line per message telling its kind,
// the model object concerned and the text, with the message kept beside each line.

#include "model/zModelConsts.h"

#include <QFrame>
#include <QList>
#include <QListWidget>
#include <QString>

#include <functional>

class TCRVNamedObject;
struct TCRVNamedObjectClass;

// One message. It keeps the identity of its object (identifier, the owner's identifier and the
// class), never a pointer, so a message outlives the deletion of its object and of a scratch copy
// of the model it was reported on; the owner of the panel finds the object again in its model.
class TCRVMessage
{
public:
    TCRVMessage(TCRVMessageKind Kind, const TCRVNamedObject* Object, const QString& Text);

    TCRVMessageKind Kind = mkFound;
    QString Text;

    bool HasObject() const { return m_ObjectClass != nullptr; }
    // The object's identifier; attributes, indexes, triggers and table constraints are only
    // unique within their owner, whose identifier is OwnerID (-1 for a top-level object).
    qint32 ObjectID() const { return m_ObjectID; }
    qint32 OwnerID() const { return m_OwnerID; }
    const TCRVNamedObjectClass* ObjectClass() const { return m_ObjectClass; }
    // The object's qualified name when the message was made.
    const QString& ObjectName() const { return m_ObjectName; }
    bool Refers(const TCRVNamedObject* Object) const;
    void ForgetObject();

private:
    qint32 m_ObjectID = -1;
    qint32 m_OwnerID = -1;
    const TCRVNamedObjectClass* m_ObjectClass = nullptr;
    QString m_ObjectName;
};

// IsPackageItem (foundation/zLogger.h) tells the objects of attribute packages, whose messages
// keep no object.

// The owner-drawn list of the panel: text between "<BOLD>" and "</BOLD>" is drawn bold, and an
// arrowhead points at the selected line.
class TCRVMessagesBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TCRVMessagesBox(QWidget* Parent = nullptr);
    int ItemHeight() const;
    void SetItemHeight(int Value);
    // The parts of a line's text and whether each is drawn bold.
    static QList<QPair<QString, bool>> TextRuns(const QString& Text);
    // Draws one line: its background, its text from x = 25 and, when selected, the arrowhead.
    void DrawItem(QPainter& Painter, const QRect& Rect, const QString& Text, bool Selected) const;

signals:
    void Clicked();

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    // The height is measured in the list's first font when first needed: measuring loads the fonts.
    QFont m_ItemFont;
    mutable int m_ItemHeight = -1;
};

class TCRVMessagesPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TCRVMessagesPanel(QWidget* Owner = nullptr);
    ~TCRVMessagesPanel() override;

    // One entry per line of Box, in the same order.
    QList<TCRVMessage> Messages;
    // When set, the next added line becomes CurrentIndex.
    bool RememberNext = false;
    int CurrentIndex = 0;
    std::function<void(QObject* Sender)> OnChange;
    TCRVMessagesBox* Box;
    std::function<void(QObject* Sender)> OnMessageDblClick;
    std::function<void(QObject* Sender)> OnMessageClick;
    // Finds the object of a message in the owner's model (see TCRVMessage).
    std::function<TCRVNamedObject*(const TCRVMessage& Message)> OnFindObject;

    int AddMessage(TCRVMessageKind Kind, const TCRVNamedObject* Object, const QString& Text);
    void ResetFirstNew();
    void SelectCurrent();
    int GetItemIndex() const;
    void DeleteMessagesOfKind(TCRVMessageKind Kind);
    void Clear();
    void ForgetObject(const TCRVNamedObject* Object);
    // The object of the message at Index through OnFindObject; null when there is none.
    TCRVNamedObject* GetMessageObject(int Index) const;
    // The text of a line as the panel builds it.
    static QString MessageLine(const TCRVMessage& Message);
};
