/*
 * Shows messages in a list box and remembers which model object each is about, without holding a
 * pointer to it. The panel keeps Messages and the rows of Box in step, so one index serves both;
 * whatever adds or removes in one must do so in the other. A message stores the object's identity,
 * which Refers compares and OnFindObject turns back into an object. The box draws its rows itself
 * through a delegate, and its clicks reach the owner through the panel's callbacks.
 */
#include "foundation/zMessagesPanel.h"

#include "model/zNamedObject.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// ---- Message

TCRVMessage::TCRVMessage(TCRVMessageKind Kind, const TCRVNamedObject* Object, const QString& Text)
    : Kind(Kind), Text(Text)
{
    // Without an object, or with a package item, the message is only kind and text.
    if (!Object || (IsPackageItem && IsPackageItem(Object)))
        return;
    // The identity and the name are copied now, so the message stays usable after the object is
    // gone. An owner that is missing or no named object counts as -1.
    m_ObjectID = Object->ID();
    const auto* owner = dynamic_cast<const TCRVNamedObject*>(Object->Owner);
    m_OwnerID = owner ? owner->ID() : -1;
    m_ObjectClass = &Object->ClassType();
    m_ObjectName = Object->GetQualifiedName();
}

bool TCRVMessage::Refers(const TCRVNamedObject* Object) const
{
    // An ID alone does not decide: class, ID and the owner's ID must all agree.
    if (!Object || !HasObject() || &Object->ClassType() != m_ObjectClass || Object->ID() != m_ObjectID)
        return false;
    const auto* owner = dynamic_cast<const TCRVNamedObject*>(Object->Owner);
    return (owner ? owner->ID() : -1) == m_OwnerID;
}

// Drops the identity but keeps the stored name; the row already in the box does not change.
void TCRVMessage::ForgetObject()
{
    m_ObjectID = -1;
    m_OwnerID = -1;
    m_ObjectClass = nullptr;
}

// ---- Box

namespace {

class TMessageDelegate : public QStyledItemDelegate
{
public:
    explicit TMessageDelegate(TCRVMessagesBox* Box) : QStyledItemDelegate(Box), m_Box(Box) {}
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The extra 25 pixels are the indent at which DrawItem starts the text.
        return QSize(QStyledItemDelegate::sizeHint(Option, Index).width() + 25, m_Box->ItemHeight());
    }
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // DrawItem changes the painter's pen and font, which must not leak into the next row.
        Painter->save();
        m_Box->DrawItem(*Painter, Option.rect, Index.data().toString(),
                        Option.state & QStyle::State_Selected);
        Painter->restore();
    }

private:
    TCRVMessagesBox* m_Box;
};

const QString BoldTag = QStringLiteral("<BOLD>");

} // namespace

TCRVMessagesBox::TCRVMessagesBox(QWidget* Parent) : QListWidget(Parent)
{
    m_ItemFont = font();
    setItemDelegate(new TMessageDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, &TCRVMessagesBox::Clicked);
}

int TCRVMessagesBox::ItemHeight() const
{
    // A negative height means not measured yet. The result is kept, so passing a negative value to
    // SetItemHeight makes the next call measure again.
    if (m_ItemHeight < 0)
        m_ItemHeight = QFontMetrics(m_ItemFont).height() + 3;
    return m_ItemHeight;
}

void TCRVMessagesBox::SetItemHeight(int Value)
{
    m_ItemHeight = Value;
    doItemsLayout();
}

void TCRVMessagesBox::keyPressEvent(QKeyEvent* Event)
{
    // A selection moved with the keys counts as a click, as on the platform's list boxes.
    const int before = currentRow();
    QListWidget::keyPressEvent(Event);
    if (currentRow() != before && currentRow() >= 0)
        emit Clicked();
}

QList<QPair<QString, bool>> TCRVMessagesBox::TextRuns(const QString& Text)
{
    if (!Text.contains(BoldTag))
        return {{Text, false}};
    // Each closing tag becomes a "<B>" mark plus an opening tag, so one split finds both ends. "a
    // <BOLD>b</BOLD> c" splits into "a ", "b<B>" and " c", of which only the middle run is bold.
    // An opening tag that is never closed leaves its text normal.
    QString marked = Text;
    marked.replace(QStringLiteral("</BOLD>"), QStringLiteral("<B><BOLD>"), Qt::CaseInsensitive);
    QList<QPair<QString, bool>> runs;
    for (QString part : marked.split(BoldTag, Qt::KeepEmptyParts, Qt::CaseSensitive)) {
        // A part closed by "</BOLD>" ends with "<B>".
        if (part.endsWith(QLatin1String("<B>"))) {
            part.remove(QStringLiteral("<B>"), Qt::CaseInsensitive);
            runs.append({part, true});
        } else {
            runs.append({part, false});
        }
    }
    return runs;
}

void TCRVMessagesBox::DrawItem(QPainter& Painter, const QRect& Rect, const QString& Text, bool Selected) const
{
    const QPalette& pal = palette();
    Painter.fillRect(Rect, Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    Painter.setPen(Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    QFont normal = font();
    normal.setBold(false);
    QFont bold = normal;
    bold.setBold(true);
    int x = Rect.left() + 25;
    const int top = Rect.top() + 1;
    for (const auto& [part, isBold] : TextRuns(Text)) {
        Painter.setFont(isBold ? bold : normal);
        const QFontMetrics fm(Painter.font());
        // The point given to drawText is the baseline, hence the ascent. Each run then moves x on
        // by its own width in its own font.
        Painter.drawText(QPoint(x, top + fm.ascent()), part);
        x += fm.horizontalAdvance(part);
    }
    if (!Selected)
        return;
    // The strip left of the text takes the box's colour and holds the arrowhead.
    Painter.fillRect(QRect(Rect.left(), Rect.top(), 24, Rect.height()), pal.color(QPalette::Base));
    Painter.setPen(pal.color(QPalette::Highlight));
    const int bottom = Rect.top() + Rect.height();
    // Each column is two pixels shorter than the one before, which forms an arrowhead pointing
    // right. A row 19 pixels high gives nine columns, from 17 pixels down to 1.
    for (int i = 0; Rect.top() + 1 + i < bottom - 1 - i; ++i)
        Painter.drawLine(QPoint(Rect.left() + 3 + i, Rect.top() + 1 + i),
                         QPoint(Rect.left() + 3 + i, bottom - 1 - i - 1));
}

// ---- Panel

TCRVMessagesPanel::TCRVMessagesPanel(QWidget* Owner) : QFrame(Owner), Box(new TCRVMessagesBox(this))
{
    setObjectName(QStringLiteral("MessagesPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Box);
    // The callback is looked up at each click, so it may be set or replaced after the panel is
    // built.
    connect(Box, &TCRVMessagesBox::Clicked, this, [this] {
        if (OnMessageClick)
            OnMessageClick(Box);
    });
    connect(Box, &QListWidget::itemDoubleClicked, this, [this] {
        if (OnMessageDblClick)
            OnMessageDblClick(Box);
    });
}

TCRVMessagesPanel::~TCRVMessagesPanel() = default;

QString TCRVMessagesPanel::MessageLine(const TCRVMessage& Message)
{
    // The name table is used only for kinds below 5; a kind of 7 shows as "[7]".
    const QString kind =
        Message.Kind < 5 ? QString(MessageKindNames[Message.Kind]) : QString::number(Message.Kind);
    QString line = QLatin1Char('[') + kind + QStringLiteral("]   ");
    if (Message.HasObject())
        line += QStringLiteral("   ") + Message.ObjectName() + QStringLiteral("   ");
    return line + QStringLiteral("  : ") + Message.Text;
}

int TCRVMessagesPanel::AddMessage(TCRVMessageKind Kind, const TCRVNamedObject* Object, const QString& Text)
{
    // Both appends must stay together, as the row number returned here is also the index into
    // Messages.
    Messages.append(TCRVMessage(Kind, Object, Text));
    Box->addItem(MessageLine(Messages.constLast()));
    const int index = Box->count() - 1;
    if (RememberNext) {
        CurrentIndex = index;
        RememberNext = false;
    }
    if (OnChange)
        OnChange(this);
    return index;
}

void TCRVMessagesPanel::ResetFirstNew()
{
    // Index 0 holds only until the next message arrives. With 12 rows present, the next AddMessage
    // sets CurrentIndex to 12, and later ones leave it there.
    CurrentIndex = 0;
    RememberNext = true;
}

void TCRVMessagesPanel::SelectCurrent()
{
    // An empty box also returns here, since its last row counts as -1.
    if (CurrentIndex < 0 || CurrentIndex > Box->count() - 1)
        return;
    Box->scrollToItem(Box->item(CurrentIndex), QAbstractItemView::PositionAtTop);
    Box->setCurrentRow(CurrentIndex, QItemSelectionModel::ClearAndSelect);
}

int TCRVMessagesPanel::GetItemIndex() const
{
    const QList<QListWidgetItem*> selected = Box->selectedItems();
    return selected.isEmpty() ? -1 : Box->row(selected.constFirst());
}

void TCRVMessagesPanel::DeleteMessagesOfKind(TCRVMessageKind Kind)
{
    // Going backwards keeps the indexes still to be visited valid after a removal. takeItem hands
    // the row over to the caller, so it is deleted here.
    for (int i = int(Messages.size()) - 1; i >= 0; --i)
        if (Messages.at(i).Kind == Kind) {
            Messages.removeAt(i);
            delete Box->takeItem(i);
        }
}

void TCRVMessagesPanel::Clear()
{
    Messages.clear();
    Box->clear();
}

void TCRVMessagesPanel::ForgetObject(const TCRVNamedObject* Object)
{
    // Several messages may refer to the same object, so the loop does not stop at the first.
    // Object must still be alive, because Refers reads its class, ID and owner.
    for (TCRVMessage& message : Messages)
        if (message.Refers(Object))
            message.ForgetObject();
}

TCRVNamedObject* TCRVMessagesPanel::GetMessageObject(int Index) const
{
    // The -1 that GetItemIndex returns for no selection ends here as nullptr, as does a message
    // whose object was forgotten.
    if (Index < 0 || Index >= Messages.size() || !Messages.at(Index).HasObject() || !OnFindObject)
        return nullptr;
    return OnFindObject(Messages.at(Index));
}
