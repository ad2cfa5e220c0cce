#pragma once

// The program's own form controls: edits and combo boxes that carry their caption label, integer,
// file, folder, font and colour pickers, button edits, the link and info labels, the dual list box
// and the routines that stack labelled controls into rows.

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

class QCheckBox;
class QColorDialog;
class QFileDialog;
class QFontDialog;
class QListWidget;
class QPainter;
class TCRVFilteredListBox;

using TNotifyEvent = std::function<void(QObject* Sender)>;

enum TLabelPosition
{
    lpAbove = 0,
    lpBelow = 1,
    lpLeft = 2,
    lpRight = 3
};

// Places a caption label beside its control (the label keeps its size).
void PositionBoundLabel(QWidget* Control, QWidget* BoundLabel, int Spacing, TLabelPosition Position,
                        int CaptionWidth);

class TCRVLabeledControl;

// The caption label of a labelled control: a sibling of the control that follows it.
class TCRVBoundLabel : public QLabel
{
    Q_OBJECT
public:
    TCRVBoundLabel(TCRVLabeledControl* Owner, QWidget* Control);
    QString Caption() const { return text(); }
    // Sets the caption and sizes the label to it, as an auto-sized label does.
    void SetCaption(const QString& Caption);

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    TCRVLabeledControl* m_Owner;
};

// What every labelled control has: its label and where the label sits.
class TCRVLabeledControl
{
public:
    virtual ~TCRVLabeledControl() = default;
    // Null once the label was destroyed before the control.
    TCRVBoundLabel* BoundLabel() const { return m_BoundLabel; }
    TLabelPosition LabelPosition() const { return m_LabelPosition; }
    void SetLabelPosition(TLabelPosition Value);
    int LabelSpacing() const { return m_LabelSpacing; }
    void SetLabelSpacing(int Value);
    int CaptionWidth() const { return m_CaptionWidth; }
    void SetCaptionWidth(int Value);
    void PositionLabel();
    QWidget* LabeledWidget() const { return m_Control; }

protected:
    void InitBoundLabel(QWidget* Control);
    void FreeBoundLabel();
    void BoundLabelParentChanged();
    void BoundLabelVisibilityChanged(bool Visible);

private:
    QWidget* m_Control = nullptr;
    QPointer<TCRVBoundLabel> m_BoundLabel;
    TLabelPosition m_LabelPosition = lpLeft;
    int m_LabelSpacing = 3;
    int m_CaptionWidth = -1;
};

// Gives a widget class a bound label that moves, shows and hides with it.
template <class Base> class TCRVLabeled : public Base, public TCRVLabeledControl
{
public:
    explicit TCRVLabeled(QWidget* Parent = nullptr) : Base(Parent) { InitBoundLabel(this); }
    ~TCRVLabeled() override { FreeBoundLabel(); }
    void setVisible(bool Visible) override
    {
        Base::setVisible(Visible);
        BoundLabelVisibilityChanged(Visible);
    }

protected:
    void moveEvent(QMoveEvent* Event) override
    {
        Base::moveEvent(Event);
        PositionLabel();
    }
    void resizeEvent(QResizeEvent* Event) override
    {
        Base::resizeEvent(Event);
        PositionLabel();
    }
    bool event(QEvent* Event) override
    {
        const bool result = Base::event(Event);
        if (Event->type() == QEvent::ParentChange)
            BoundLabelParentChanged();
        return result;
    }
};

// Read-only look of edits, memos and spin edits: the button-face colour when read-only.
void ApplyReadOnlyColors(QWidget* Control, bool ReadOnly);

// ---- Plain controls

class TCRVCustomEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCRVCustomEdit(QWidget* Parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};

class TCRVCustomComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TCRVCustomComboBox(QWidget* Parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};

// The side button of a button edit.
class TCRVBoundButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TCRVBoundButton(QWidget* Parent = nullptr);
};

// An edit that holds a 32-bit integer: other characters are dropped and a text that is no integer
// is replaced by the previous one.
class TCRVIntegerEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCRVIntegerEdit(QWidget* Parent = nullptr);
    // Throws ECRVError when the text is no integer (only "-").
    int Value() const;
    void SetValue(int Value);
    bool ReadOnlyEx() const { return isReadOnly(); }
    void SetReadOnlyEx(bool Value);
    QString LastText;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void TextChanged(const QString& Text);
};

class TCRVSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit TCRVSpinEdit(QWidget* Parent = nullptr);
    bool ReadOnlyEx() const { return isReadOnly(); }
    void SetReadOnlyEx(bool Value);
};

// ---- Side buttons outside the edit

// Keeps a bound button 2 pixels right of its edit, 20 wide and as high as the edit, shown, hidden
// and enabled with it.
class TCRVBoundButtonHolder
{
public:
    TCRVBoundButton* BoundButton() const { return m_BoundButton; }

protected:
    void CreateBoundButton(QWidget* Edit);
    void FreeBoundButton();
    void PlaceButton();
    void BoundButtonParentChanged();
    void BoundButtonVisibilityChanged(bool Visible);
    void BoundButtonEnabledChanged();

private:
    QWidget* m_Edit = nullptr;
    QPointer<TCRVBoundButton> m_BoundButton;
};

template <class Base> class TCRVWithBoundButton : public Base, public TCRVBoundButtonHolder
{
public:
    explicit TCRVWithBoundButton(QWidget* Parent = nullptr) : Base(Parent) { CreateBoundButton(this); }
    ~TCRVWithBoundButton() override { FreeBoundButton(); }
    void setVisible(bool Visible) override
    {
        Base::setVisible(Visible);
        BoundButtonVisibilityChanged(Visible);
    }

protected:
    void moveEvent(QMoveEvent* Event) override
    {
        Base::moveEvent(Event);
        PlaceButton();
    }
    void resizeEvent(QResizeEvent* Event) override
    {
        Base::resizeEvent(Event);
        PlaceButton();
    }
    void changeEvent(QEvent* Event) override
    {
        Base::changeEvent(Event);
        if (Event->type() == QEvent::EnabledChange)
            BoundButtonEnabledChanged();
    }
    bool event(QEvent* Event) override
    {
        const bool result = Base::event(Event);
        if (Event->type() == QEvent::ParentChange)
            BoundButtonParentChanged();
        return result;
    }
};

// The picker logic shared by the labelled and the plain pickers. The file picker opens Dialog at
// the edit's file or folder and takes the chosen name; the folder picker asks for a folder and
// takes its path with a trailing separator. Both answer whether the text changed.
bool PickFileForEdit(QLineEdit* Edit, QFileDialog* Dialog, const QString& Filter, const QString& DefaultExt);
bool PickDirectoryForEdit(QLineEdit* Edit);
// The folder icon of the picker buttons.
QIcon FolderButtonIcon();

// The folder-browse dialog: True and Directory set when a folder was chosen.
bool BrowseForFolder(const QString& Title, const QString& Root, QString& Directory);

// ---- Labelled controls

class TCRVLabeledEdit : public TCRVLabeled<TCRVCustomEdit>
{
    Q_OBJECT
public:
    explicit TCRVLabeledEdit(QWidget* Parent = nullptr);
    bool ReadOnlyEx() const { return isReadOnly(); }
    void SetReadOnlyEx(bool Value);
};

class TCRVLabeledButtonEdit : public TCRVWithBoundButton<TCRVLabeledEdit>
{
    Q_OBJECT
public:
    explicit TCRVLabeledButtonEdit(QWidget* Parent = nullptr);
};

class TCRVLabeledFilePicker : public TCRVLabeledButtonEdit
{
    Q_OBJECT
public:
    explicit TCRVLabeledFilePicker(QWidget* Parent = nullptr);
    QFileDialog* OpenDialog() const { return m_OpenDialog; }
    // File dialog filter: descriptions and patterns alternating, separated by "|".
    QString Filter;
    QString DefaultExt;

private:
    QFileDialog* m_OpenDialog;
};

class TCRVLabeledDirectoryPicker : public TCRVLabeledButtonEdit
{
    Q_OBJECT
public:
    explicit TCRVLabeledDirectoryPicker(QWidget* Parent = nullptr);
};

class TCRVLabeledComboBox : public TCRVLabeled<TCRVCustomComboBox>
{
    Q_OBJECT
public:
    explicit TCRVLabeledComboBox(QWidget* Parent = nullptr);
    // A combo box cannot be read-only: it is disabled instead.
    bool ReadOnlyEx() const { return m_ReadOnlyEx; }
    void SetReadOnlyEx(bool Value);

private:
    bool m_ReadOnlyEx = false;
};

// A combo box of recent name filters that drives a filtered list box.
class TCRVLabeledFilterComboBox : public TCRVLabeledComboBox
{
    Q_OBJECT
public:
    explicit TCRVLabeledFilterComboBox(QWidget* Parent = nullptr);
    void SetFilterList(const QString& Text);
    QString GetFilterList() const;
    // Not owned; null leaves the combo box a plain one.
    QPointer<TCRVFilteredListBox> FilteredListBox;
    // The user picked or entered a filter.
    void Click();
};

inline const QString NoFilterCaption = QStringLiteral("[do not use a filter]");

class TCRVLabeledMemo : public TCRVLabeled<QPlainTextEdit>
{
    Q_OBJECT
public:
    explicit TCRVLabeledMemo(QWidget* Parent = nullptr);
    bool ReadOnlyEx() const { return isReadOnly(); }
    void SetReadOnlyEx(bool Value);
};

class TCRVLabeledIntegerEdit : public TCRVLabeled<TCRVSpinEdit>
{
    Q_OBJECT
public:
    explicit TCRVLabeledIntegerEdit(QWidget* Parent = nullptr);
};

class TCRVLabeledBitButton : public TCRVLabeled<QPushButton>
{
    Q_OBJECT
public:
    explicit TCRVLabeledBitButton(QWidget* Parent = nullptr);
    // Buttons only disable themselves.
    bool ReadOnlyEx() const { return !isEnabled(); }
    void SetReadOnlyEx(bool Value) { setEnabled(!Value); }
    TNotifyEvent OnChange;

protected:
    void FireChange();
};

class TCRVLabeledFontPicker : public TCRVLabeledBitButton
{
    Q_OBJECT
public:
    explicit TCRVLabeledFontPicker(QWidget* Parent = nullptr);
    QFontDialog* FontDialog() const { return m_FontDialog; }
    void Pick();

private:
    QFontDialog* m_FontDialog;
};

class TCRVLabeledColorPicker : public TCRVLabeledBitButton
{
    Q_OBJECT
public:
    explicit TCRVLabeledColorPicker(QWidget* Parent = nullptr);
    QColorDialog* ColorDialog() const { return m_ColorDialog; }
    QColor Color() const { return m_Color; }
    void SetColor(const QColor& Value);
    void Pick();

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QColorDialog* m_ColorDialog;
    QColor m_Color = Qt::white;
};

// ---- Edits with an embedded button that opens the text editor

class TCRVCustomButtonEditEx : public TCRVCustomEdit
{
    Q_OBJECT
public:
    explicit TCRVCustomButtonEditEx(QWidget* Parent = nullptr);
    QToolButton* Button() const { return m_Button; }
    void ClickButton();

protected:
    virtual void ButtonClick() = 0;
    void resizeEvent(QResizeEvent* Event) override;

private:
    QToolButton* m_Button;
};

class TCRVButtonEditEx : public TCRVCustomButtonEditEx
{
    Q_OBJECT
public:
    explicit TCRVButtonEditEx(QWidget* Parent = nullptr);
    TNotifyEvent OnButtonClick;

protected:
    void ButtonClick() override;
};

// ---- Layout routines

// Child widgets of Parent in tab order, without labels and side buttons; only the visible ones.
void GetControlsInTabOrder(QWidget* Parent, QList<QWidget*>& List);
// Visible child widgets in child order, without bound labels and bound buttons.
void GetVisibleControls(QWidget* Parent, QList<QWidget*>& List);
int CountVisibleControls(QWidget* Parent);
// Caption column and rows grow where the captions or controls need more than CaptionWidth and
// RowHeight; Parent is made as high as its rows.
void ArrangeLabeledControls(QWidget* Parent, int ParentWidth, int CaptionWidth, int RowHeight);
void ArrangeLabeledControlsAt(QWidget* Parent, int Left, int Top, int Right, int CaptionWidth);

// ---- Link and info labels

enum TShadowPosition
{
    spLeftTop = 0,
    spLeftBottom = 1,
    spRightBottom = 2,
    spRightTop = 3
};
enum TURLType
{
    utFile,
    utFtp,
    utGopher,
    utHttp,
    utHttps,
    utMailto,
    utNews,
    utTelnet,
    utWais
};
enum TTextAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};
enum TTextLayout
{
    tlTop,
    tlCenter,
    tlBottom
};

// Text drawing flags of DrawShadowText.
enum TDrawTextFlag : unsigned
{
    dtLeft = 0x0,
    dtCenter = 0x1,
    dtRight = 0x2,
    dtWordBreak = 0x10,
    dtSingleLine = 0x20,
    dtExpandTabs = 0x40,
    dtCalcRect = 0x400,
    dtNoPrefix = 0x800
};

QString URLTypePrefix(TURLType Type);

// Draws Text with a shadow (shadow first, then the text in the painter's pen colour); Rect becomes
// the union of both. With dtCalcRect nothing is painted and Rect gets the size both need.
// Length -1 takes the whole text. Returns the text height plus the shadow offset.
int DrawShadowText(QPainter* DC, const QString& Text, int Length, QRect& Rect, unsigned Flags, int ShadowSize,
                   const QColor& ShadowColor, TShadowPosition ShadowPos);

// Hands a file or address to the desktop to open; a relative file name is taken in Directory.
// Returns more than 32 on success. Parameters and ShowCommand have no meaning here.
int ShellOpen(const QString& FileName, const QString& Parameters, const QString& Directory, int ShowCommand);

class TCRVURLLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TCRVURLLabel(QWidget* Parent = nullptr);

    QString Caption() const { return m_Caption; }
    void SetCaption(const QString& Value);
    TTextAlignment Alignment() const { return m_Alignment; }
    void SetAlignment(TTextAlignment Value);
    bool AutoSize() const { return m_AutoSize; }
    void SetAutoSize(bool Value);
    QWidget* FocusControl() const { return m_FocusControl; }
    void SetFocusControl(QWidget* Value);
    TTextLayout Layout() const { return m_Layout; }
    void SetLayout(TTextLayout Value);
    QColor ShadowColor() const { return m_ShadowColor; }
    void SetShadowColor(const QColor& Value);
    quint8 ShadowSize() const { return m_ShadowSize; }
    void SetShadowSize(quint8 Value);
    TShadowPosition ShadowPos() const { return m_ShadowPos; }
    void SetShadowPos(TShadowPosition Value);
    bool ShowAccelChar() const { return m_ShowAccelChar; }
    void SetShowAccelChar(bool Value);
    bool ShowFocus() const { return m_ShowFocus; }
    void SetShowFocus(bool Value);
    bool Transparent() const { return m_Transparent; }
    void SetTransparent(bool Value);
    bool WordWrap() const { return m_WordWrap; }
    void SetWordWrap(bool Value);
    QColor Color() const { return m_Color; }
    void SetColor(const QColor& Value);
    QColor FontColor() const { return m_FontColor; }
    void SetFontColor(const QColor& Value);

    QColor LinkColor = QColor(0, 0, 255);
    bool URLEnabled = true;
    bool URLTypeAdd = true;
    TURLType URLType = utMailto;
    TNotifyEvent OnClick;

    // The address a click opens; empty when a click opens nothing.
    QString URLAddress() const;
    void Click();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int DoDrawText(QPainter* Painter, QRect& Rect, unsigned Flags);
    void AdjustBounds();
    void UpdateShortcut();

    QString m_Caption;
    TTextAlignment m_Alignment = taLeftJustify;
    bool m_AutoSize = true;
    QPointer<QWidget> m_FocusControl;
    TTextLayout m_Layout = tlTop;
    QColor m_ShadowColor;
    quint8 m_ShadowSize = 1;
    TShadowPosition m_ShadowPos = spLeftTop;
    bool m_ShowAccelChar = true;
    bool m_ShowFocus = false;
    bool m_Transparent = true;
    bool m_WordWrap = false;
    QColor m_Color;
    QColor m_FontColor;
    QColor m_SavedFontColor;
    int m_ShortcutId = 0;
};

// The hint box of dialogs: a picture at the left and word-wrapped text; it grows to its text.
class TCRVInfoLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TCRVInfoLabel(QWidget* Parent = nullptr);
    QPixmap Bitmap() const { return m_Bitmap; }
    void SetBitmap(const QPixmap& Value);
    void SetCaption(const QString& Text);
    // The height the label takes at Width.
    int HeightForText(int Width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override { return HeightForText(Width); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void AdjustHeight();
    QPixmap m_Bitmap;
};

// ---- Dual list box

// Choose an ordered subset: available names left, chosen names right.
class TCRVDualListBox : public QFrame
{
    Q_OBJECT
public:
    explicit TCRVDualListBox(QWidget* Parent = nullptr);

    QString Caption1() const;
    void SetLeftCaption(const QString& Value);
    QString Caption2() const;
    void SetRightCaption(const QString& Value);
    QStringList GetLeftItems() const;
    QStringList GetRightItems() const;
    void SetLeftItems(const QStringList& Items);
    void SetRightItems(const QStringList& Items);
    bool Sorted() const { return m_Sorted; }
    void SetSorted(bool Value);
    bool ShowUpDownArrows() const { return m_ShowUpDownArrows; }
    void SetShowMoveButtons(bool Value);

    virtual void MoveItemToLeft(const QString& Item);
    virtual void MoveItemToRight(const QString& Item);
    void MoveSelectedRight();
    void MoveSelectedLeft();
    void MoveAllRight();
    void MoveAllLeft();
    void MoveUp();
    void MoveDown();
    void LayoutParts();

    QListWidget* FirstList;
    QListWidget* SecondList;
    QLabel* FirstLabel;
    QLabel* SecondLabel;
    QToolButton* RightButton;
    QToolButton* AllRightButton;
    QToolButton* LeftButton;
    QToolButton* AllLeftButton;
    QToolButton* UpButton;
    QToolButton* DownButton;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    // Adds Item to List, at its sorted place when the lists are sorted.
    void AddItem(QListWidget* List, const QString& Item);

private:
    void MoveItem(QListWidget* From, QListWidget* To, const QString& Item);
    bool m_Sorted = false;
    bool m_ShowUpDownArrows = false;
};

// ---- List helpers shared by the list controls

// Case-insensitive order of the platform's sorted lists (ties keep the exact order).
bool SortedListLess(const QString& A, const QString& B);
// The row at which Text belongs in a list kept in SortedListLess order.
int SortedInsertRow(QListWidget* List, const QString& Text);
// Sorts the items of a list widget in SortedListLess order, keeping their data and selection.
void SortListItems(QListWidget* List);
