/*
 * Provides an SQL text editor: a Scintilla memo, its highlighter, and a widget that joins them to
 * a toolbar and to search, file and options dialogs. The settings live in two shared texts, which
 * ApplySettings parses into the memo and highlighter, completes and writes back. The memo's
 * SetColor and SetFont only store their values, so ApplyHighlighting has to run after them. A
 * search passes the dialog's options to FindText, which selects the match, and ReplaceSelection
 * then works on that selection. Caret and range positions are byte offsets in UTF-8 text, not
 * character counts.
 */
#include "foundation/zEditor.h"

#include "foundation/frmEditorOptions.h"
#include "foundation/zCodePage.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGlyphs.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zReplaceDialog.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringUtils.h"

#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

// Both texts are shared by every editor; an editor takes up a change only when its ApplySettings
// runs.
QString CodeEditorOptions;
QString SyntaxStyleSettings;

namespace {

// Lexer styles that make up each element, in element order.
const QList<int>& ElementLexerStyles(int Element)
{
    // Indexed by Element without a range check, so the rows must stay in the order of
    // ElementNames. A lexer style listed in no row keeps the plain font and colours that
    // ApplyStyles sets first.
    static const QList<int> styles[TCRVSQLHighlighter::ElementCount] = {
        {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
         QsciLexerSQL::CommentLineHash, QsciLexerSQL::CommentDocKeyword, QsciLexerSQL::CommentDocKeywordError,
         QsciLexerSQL::PlusComment},
        {QsciLexerSQL::Keyword, QsciLexerSQL::PlusKeyword, QsciLexerSQL::KeywordSet5,
         QsciLexerSQL::KeywordSet6, QsciLexerSQL::KeywordSet7, QsciLexerSQL::KeywordSet8},
        {QsciLexerSQL::Number},
        {QsciLexerSQL::SingleQuotedString, QsciLexerSQL::DoubleQuotedString},
        {QsciLexerSQL::Operator, QsciLexerSQL::QuotedOperator},
    };
    return styles[Element];
}

QColor ResolveOr(TColor Color, const QColor& Fallback)
{
    // -1 marks a colour the style leaves open.
    return Color == -1 ? Fallback : ColorToQColor(Color);
}

// A colour text of the settings; a text that does not convert gives the default and reports it.
TColor ReadColorText(const QString& Text, TColor Default, bool& Mended)
{
    try {
        return StringToColor(Text);
    } catch (const ECRVError&) {
        // Mended is set here and never cleared, so one flag can gather the result of several
        // reads.
        Mended = true;
        return Default;
    }
}

QString StyleToText(const TCRVHighlightStyle& Style)
{
    // The order of the parts must match StyleFromText. A style with only bold on ends in "+1+0+0".
    return JoinStrings({ColorToString(Style.Foreground), ColorToString(Style.Background),
                        BoolToZeroOne(Style.Bold), BoolToZeroOne(Style.Italic),
                        BoolToZeroOne(Style.Underline)},
                       QStringLiteral("+"));
}

// Missing parts of a style text read as empty: colours then fall back to the element's default,
// flags to off.
TCRVHighlightStyle StyleFromText(const QString& Text, const TCRVHighlightStyle& Default, bool& Mended)
{
    QStringList parts;
    SplitString(Text, parts, QStringLiteral("+"));
    // Padding keeps parts[0] to parts[4] valid: a text of two colours gets three empty flags.
    // Mended then makes the caller store the completed text.
    while (parts.size() < 5) {
        parts.append(QString());
        Mended = true;
    }
    TCRVHighlightStyle style;
    style.Foreground = ReadColorText(parts[0], Default.Foreground, Mended);
    style.Background = ReadColorText(parts[1], Default.Background, Mended);
    style.Bold = ZeroOneToBool(parts[2]);
    style.Italic = ZeroOneToBool(parts[3]);
    style.Underline = ZeroOneToBool(parts[4]);
    return style;
}

int ReadIntText(const QString& Text, int Fallback)
{
    bool ok = false;
    // Empty text, stray characters and overflow all make toInt fail and give Fallback, where the
    // bare result would be 0.
    const int value = TrimControl(Text).toInt(&ok);
    return ok ? value : Fallback;
}

QString NormalizeLineBreaks(QString Text)
{
    // The order matters. CR LF shrinks to LF first, or its two characters would count as two
    // breaks; then a lone CR becomes LF, and at the end each LF becomes CRLF. A text that mixes
    // the three forms, such as a CR LF b CR c LF, comes out with three CRLF breaks.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Text.replace(QLatin1Char('\n'), CRLF);
    return Text;
}

TFont DefaultEditorFont()
{
    TFont font;
    font.SetName(QStringLiteral("Courier New"));
    font.SetSize(8);
    font.SetStyle(0);
    font.SetPitch(fpDefault);
    font.SetColor(clWindowText);
    return font;
}

} // namespace

// ---------------------------------------------------------------- TCRVSQLHighlighter

TCRVSQLHighlighter::TCRVSQLHighlighter(QObject* Parent) : QsciLexerSQL(Parent)
{
    for (int i = 0; i < ElementCount; ++i)
        Styles[i] = DefaultStyle(i);
}

const QStringList& TCRVSQLHighlighter::ElementNames()
{
    // These names are also the keys in SyntaxStyleSettings: renaming one would leave its stored
    // style unread. Their order follows the element numbers.
    static const QStringList names = {QStringLiteral("Comments"), QStringLiteral("Keywords"),
                                      QStringLiteral("Numbers"), QStringLiteral("Strings"),
                                      QStringLiteral("Operators")};
    return names;
}

TCRVHighlightStyle TCRVSQLHighlighter::DefaultStyle(int Element)
{
    // Each case sets only what differs from a fresh style; an unknown Element gets that fresh
    // style.
    TCRVHighlightStyle style;
    switch (Element) {
    case heComments:
        style.Foreground = clBlue;
        style.Italic = true;
        break;
    case heKeywords:
        style.Bold = true;
        break;
    case heNumbers:
        style.Foreground = clRed;
        break;
    case heStrings:
        style.Foreground = clBlack;
        style.Background = clSilver;
        break;
    case heOperators:
        style.Foreground = clRed;
        style.Bold = true;
        break;
    default:
        break;
    }
    return style;
}

void TCRVSQLHighlighter::ApplyStyles(const QFont& BaseFont, const QColor& TextColor, const QColor& Paper)
{
    // In QScintilla, style -1 means all styles. This base goes in first and the loop then
    // overrides the styles of each element; the other way round, it would wipe them out.
    setDefaultFont(BaseFont);
    setDefaultColor(TextColor);
    setDefaultPaper(Paper);
    setFont(BaseFont, -1);
    setColor(TextColor, -1);
    setPaper(Paper, -1);
    for (int element = 0; element < ElementCount; ++element) {
        const TCRVHighlightStyle& style = Styles[element];
        QFont font = BaseFont;
        // Set off as well as on, so that a bold or italic editor font does not spread to every
        // element.
        font.setBold(style.Bold);
        font.setItalic(style.Italic);
        font.setUnderline(style.Underline);
        font.setStrikeOut(false);
        for (int lexerStyle : ElementLexerStyles(element)) {
            setFont(font, lexerStyle);
            setColor(ResolveOr(style.Foreground, TextColor), lexerStyle);
            setPaper(ResolveOr(style.Background, Paper), lexerStyle);
        }
    }
}

// ---------------------------------------------------------------- TCRVEditorMemo

TCRVEditorMemo::TCRVEditorMemo(QWidget* Parent)
    : QsciScintilla(Parent), m_Color(clWindow), m_Font(DefaultEditorFont()), m_EndOfTextPenColor(clRed)
{
    // From here on positions are UTF-8 byte offsets, which FindText and WordAtCaret rely on.
    setUtf8(true);
    setEolMode(EolWindows);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    // Tracking only widens the scroll range as longer lines are drawn, so it starts at one pixel;
    // Scintilla's wide default could show a scroll bar under short text.
    setScrollWidthTracking(true);
    setScrollWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabWidth(4);
    setAutoIndent(true);
    setBackspaceUnindents(true);
    SetWordWrap(true);
    SetLeftMargin(m_LeftMargin);
    SetRightMargin(m_RightMargin);
}

void TCRVEditorMemo::SetHighlighter(TCRVSQLHighlighter* Value)
{
    m_Highlighter = Value;
    // The lexer brings its own look, so the memo's font and colours are applied after it. A null
    // Value removes the highlighting.
    setLexer(Value);
    ApplyHighlighting();
}

void TCRVEditorMemo::SetColor(TColor Value)
{
    // Stored only, as in SetFont; ApplyHighlighting makes it visible.
    m_Color = Value;
}

void TCRVEditorMemo::SetAutoIndentOption(bool Value)
{
    setAutoIndent(Value);
}

void TCRVEditorMemo::SetBackIndentOption(bool Value)
{
    setBackspaceUnindents(Value);
}

void TCRVEditorMemo::SetWordWrap(bool Value)
{
    m_WordWrap = Value;
    setWrapMode(Value ? WrapWord : WrapNone);
}

void TCRVEditorMemo::SetLeftMargin(int Value)
{
    m_LeftMargin = Value;
    SendScintilla(SCI_SETMARGINLEFT, 0UL, long(qMax(0, Value)));
}

void TCRVEditorMemo::SetRightMargin(int Value)
{
    m_RightMargin = Value;
    SendScintilla(SCI_SETMARGINRIGHT, 0UL, long(qMax(0, Value)));
}

void TCRVEditorMemo::SetTabStops(int Value)
{
    setTabWidth(qMax(1, Value));
}

void TCRVEditorMemo::SetFont(const TFont& Value)
{
    m_Font.Assign(Value);
}

void TCRVEditorMemo::SetEndOfTextPenColor(TColor Value)
{
    m_EndOfTextPenColor = Value;
    viewport()->update();
}

void TCRVEditorMemo::SetEndOfTextPenWidth(int Value)
{
    m_EndOfTextPenWidth = Value;
    viewport()->update();
}

void TCRVEditorMemo::ApplyHighlighting()
{
    const QFont base = m_Font.ToQFont();
    const QColor text = ColorToQColor(m_Font.Color());
    const QColor paper = ColorToQColor(m_Color);
    setFont(base);
    setColor(text);
    setPaper(paper);
    // With a lexer its styles decide the look, and recolor() restyles the text already present.
    // The plain settings above serve a memo without one.
    if (m_Highlighter) {
        m_Highlighter->ApplyStyles(base, text, paper);
        recolor();
    }
    viewport()->update();
}

int TCRVEditorMemo::CaretPos() const
{
    return int(SendScintilla(SCI_GETCURRENTPOS));
}

int TCRVEditorMemo::AnchorPos() const
{
    return int(SendScintilla(SCI_GETANCHOR));
}

void TCRVEditorMemo::SelectRange(int From, int To)
{
    // From becomes the anchor and To the caret: (9, 4) selects the same bytes as (4, 9) but leaves
    // the caret at 4.
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(From), long(To));
}

bool TCRVEditorMemo::FindText(const QString& Text, bool Down, bool WholeWord, bool MatchCase)
{
    if (Text.isEmpty())
        return false;
    const QByteArray needle = Text.toUtf8();
    // Starts at the end of the selection that faces the search direction, so a match just found is
    // not found again. With bytes 4 to 9 selected, a search down starts at 9 and one up at 4.
    const long caret = Down ? qMax(CaretPos(), AnchorPos()) : qMin(CaretPos(), AnchorPos());
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_SETSEARCHFLAGS, static_cast<unsigned long>((WholeWord ? SCFIND_WHOLEWORD : 0) |
                                                                 (MatchCase ? SCFIND_MATCHCASE : 0)));
    // A backward target finds only matches that end at or before the caret.
    SendScintilla(SCI_SETTARGETSTART, static_cast<unsigned long>(caret));
    SendScintilla(SCI_SETTARGETEND, static_cast<unsigned long>(Down ? length : 0));
    // The size counts UTF-8 bytes, not characters. A hit moves the target to the match, which the
    // next two calls read.
    if (SendScintilla(SCI_SEARCHINTARGET, static_cast<uintptr_t>(needle.size()), needle.constData()) < 0)
        return false;
    const int start = int(SendScintilla(SCI_GETTARGETSTART));
    const int end = int(SendScintilla(SCI_GETTARGETEND));
    if (Down)
        SelectRange(start, end);
    else
        SelectRange(end, start);
    return true;
}

void TCRVEditorMemo::ReplaceSelection(const QString& Text, bool Down)
{
    // Read before the replacement, which moves the caret behind the new text.
    const int start = qMin(CaretPos(), AnchorPos());
    replaceSelectedText(Text);
    // Replacing bytes 4 to 9 with "ab" leaves the caret at 6. That suits a search down; a search
    // up must go on from 4, or it would look at the new text again.
    if (!Down)
        SelectRange(start, start);
}

QString TCRVEditorMemo::WordAtCaret() const
{
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    // The last argument limits the range to word characters, so a caret amid spaces gives an empty
    // range; one at either edge of a word still finds it.
    const long start = SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1L);
    const long end = SendScintilla(SCI_WORDENDPOSITION, static_cast<unsigned long>(caret), 1L);
    if (end <= start)
        return QString();
    // Scintilla also writes a closing zero, which falls on the terminator byte that QByteArray
    // keeps behind its data.
    QByteArray bytes(int(end - start), '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

void TCRVEditorMemo::keyPressEvent(QKeyEvent* Event)
{
    if (OnKeyDown && OnKeyDown(Event))
        return;
    QsciScintilla::keyPressEvent(Event);
}

void TCRVEditorMemo::paintEvent(QPaintEvent* Event)
{
    // Scintilla paints first, or its background would cover the mark.
    QsciScintilla::paintEvent(Event);
    if (m_EndOfTextPenWidth <= 0)
        return;
    // The end-of-text mark: a line under the last line of the text.
    const long length = SendScintilla(SCI_GETLENGTH);
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(length));
    // Top of the row that holds the last position plus its height: 48 + 16 puts the line at 64.
    // With word wrap that is the last wrapped row.
    const int y = int(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, length) +
                      SendScintilla(SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
    if (y < 0 || y > viewport()->height())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(ColorToQColor(m_EndOfTextPenColor), m_EndOfTextPenWidth));
    painter.drawLine(m_LeftMargin, y, viewport()->width() - m_RightMargin, y);
}

// ---------------------------------------------------------------- TCRVEditor

TCRVEditor::TCRVEditor(QWidget* Owner) : QWidget(Owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolbarPanel = new QWidget(this);
    // The buttons are placed by pixel, without a layout: 4 above plus 24 high fits in 29.
    ToolbarPanel->setFixedHeight(29);
    layout->addWidget(ToolbarPanel);

    BodyPanel = new QWidget(this);
    auto* body = new QVBoxLayout(BodyPanel);
    body->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(BodyPanel, 1);

    Highlighter = new TCRVSQLHighlighter(this);
    Memo = new TCRVEditorMemo(BodyPanel);
    body->addWidget(Memo);
    Memo->SetHighlighter(Highlighter);
    Memo->OnKeyDown = [this](QKeyEvent* Event) { return EditorKeyDown(Event); };

    OpenDialog = new QFileDialog(this, tr("Open"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    SaveDialog = new QFileDialog(this, tr("Save As"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);

    // Buttons of a group stand 26 pixels apart, their width; a step of 30, as from 112 to 142,
    // starts a new group.
    OpenButton = AddToolButton("EDITOROPEN", tr("Open file"), 4);
    SaveButton = AddToolButton("EDITORSAVE", tr("Save to file"), 30);
    CutButton = AddToolButton("EDITORCUT", tr("Cut"), 60);
    CopyButton = AddToolButton("EDITORCOPY", tr("Copy to clipboard"), 86);
    PasteButton = AddToolButton("EDITORPASTE", tr("Paste from clipboard"), 112);
    UndoButton = AddToolButton("EDITORUNDO", tr("Undo"), 142);
    RedoButton = AddToolButton("EDITORREDO", tr("Redo"), 168);
    FindButton = AddToolButton("EDITORFIND", tr("Find text"), 198);
    FindReplaceButton = AddToolButton("EDITORFINDREPLACE", tr("Find and replace text"), 224);
    OptionsButton = AddToolButton("EDITOROPTIONS", tr("Editor options"), 254);

    connect(OpenButton, &QToolButton::clicked, this, &TCRVEditor::OpenFileClick);
    connect(SaveButton, &QToolButton::clicked, this, &TCRVEditor::SaveFileClick);
    connect(CutButton, &QToolButton::clicked, Memo, &QsciScintilla::cut);
    connect(CopyButton, &QToolButton::clicked, Memo, &QsciScintilla::copy);
    connect(PasteButton, &QToolButton::clicked, Memo, &QsciScintilla::paste);
    connect(UndoButton, &QToolButton::clicked, Memo, &QsciScintilla::undo);
    connect(RedoButton, &QToolButton::clicked, Memo, &QsciScintilla::redo);
    connect(FindButton, &QToolButton::clicked, this, [this] {
        // RepeatSearch reads this later, so F3 repeats the kind of search asked for last.
        ReplaceMode = false;
        ShowSearchDialog();
    });
    connect(FindReplaceButton, &QToolButton::clicked, this, [this] {
        ReplaceMode = true;
        ShowSearchDialog();
    });
    connect(OptionsButton, &QToolButton::clicked, this, &TCRVEditor::ShowOptions);
}

TCRVEditor::~TCRVEditor()
{
    // The dialog's Qt parent is the window, so it could outlive this editor while its callbacks
    // still point here.
    delete m_ReplaceDialog;
}

QToolButton* TCRVEditor::AddToolButton(const char* Glyph, const QString& Hint, int Left)
{
    auto* button = new QToolButton(ToolbarPanel);
    button->setAutoRaise(true);
    button->setGeometry(Left, 4, 26, 24);
    button->setIconSize(QSize(16, 16));
    button->setIcon(LoadGlyph(QString::fromLatin1(Glyph)));
    button->setToolTip(Hint);
    // A click leaves the focus, and with it the caret, in the memo.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

TCRVReplaceDialog* TCRVEditor::ReplaceDialog()
{
    // Made at first use, when the editor has normally been placed in its final window; later calls
    // return the same dialog.
    if (!m_ReplaceDialog) {
        m_ReplaceDialog = new TCRVReplaceDialog(window());
        m_ReplaceDialog->SetOptions(TCRVReplaceDialog::frDown);
        m_ReplaceDialog->OnFind = [this](QObject* Sender) { FindNext(Sender); };
        m_ReplaceDialog->OnReplace = [this](QObject* Sender) { ReplaceNext(Sender); };
    }
    return m_ReplaceDialog;
}

void TCRVEditor::ApplySettings()
{
    struct TOption
    {
        const char* Name;
        std::function<QString()> Current;
    };
    TCRVEditorMemo* memo = Memo;
    const TOption options[] = {
        {"BKColor", [memo] { return ColorToString(memo->Color()); }},
        {"AutoIndent", [memo] { return BoolToZeroOne(memo->AutoIndentOption()); }},
        {"BackIndent", [memo] { return BoolToZeroOne(memo->BackIndentOption()); }},
        {"WordWrap", [memo] { return BoolToZeroOne(memo->WordWrap()); }},
        {"LeftMargin", [memo] { return QString::number(memo->LeftMargin()); }},
        {"RightMargin", [memo] { return QString::number(memo->RightMargin()); }},
        {"TabStops", [memo] { return QString::number(memo->TabStops()); }},
        {"Editorfont", [memo] { return FontToText(memo->Font()); }},
        {"EndOfTextIndicatorColor", [memo] { return ColorToString(memo->EndOfTextPenColor()); }},
        {"EndOfTextIndicatorWidth", [memo] { return QString::number(memo->EndOfTextPenWidth()); }},
    };

    TCRVSettingsList settings;
    settings.SetText(CodeEditorOptions);
    // An entry that is absent or empty takes the memo's present value, so the first editor to run
    // this fills the shared text with its own starting values.
    for (const TOption& option : options) {
        const QString name = QString::fromLatin1(option.Name);
        if (settings.GetValue(name).isEmpty())
            settings.SetValue(name, option.Current());
    }

    // A colour or font text that does not convert gives the value of a fresh editor, and the
    // mended value is written back, so one bad stored text does not break every editor.
    auto color = [&settings](const char* Name, TColor Default) {
        bool mended = false;
        const TColor value = ReadColorText(settings.GetValue(QString::fromLatin1(Name)), Default, mended);
        if (mended)
            settings.SetValue(QString::fromLatin1(Name), ColorToString(value));
        return value;
    };
    Memo->SetColor(color("BKColor", clWindow));
    Memo->SetAutoIndentOption(ZeroOneToBool(settings.GetValue(QStringLiteral("AutoIndent"))));
    Memo->SetBackIndentOption(ZeroOneToBool(settings.GetValue(QStringLiteral("BackIndent"))));
    Memo->SetWordWrap(ZeroOneToBool(settings.GetValue(QStringLiteral("WordWrap"))));
    // An unreadable number changes only what the memo gets; its stored text stays as it is.
    Memo->SetLeftMargin(ReadIntText(settings.GetValue(QStringLiteral("LeftMargin")), 0));
    Memo->SetRightMargin(ReadIntText(settings.GetValue(QStringLiteral("RightMargin")), 0));
    Memo->SetTabStops(ReadIntText(settings.GetValue(QStringLiteral("TabStops")), 4));
    {
        TFont font = Memo->Font();
        try {
            FontFromText(settings.GetValue(QStringLiteral("Editorfont")), font);
        } catch (const ECRVError&) {
            // Replaces the whole font, so nothing half read reaches the memo.
            font = DefaultEditorFont();
            settings.SetValue(QStringLiteral("Editorfont"), FontToText(font));
        }
        Memo->SetFont(font);
    }
    Memo->SetEndOfTextPenColor(color("EndOfTextIndicatorColor", clRed));
    Memo->SetEndOfTextPenWidth(ReadIntText(settings.GetValue(QStringLiteral("EndOfTextIndicatorWidth")), 1));
    CodeEditorOptions = settings.GetText();

    TCRVSettingsList styles;
    styles.SetText(SyntaxStyleSettings);
    const QStringList& names = TCRVSQLHighlighter::ElementNames();
    for (int element = 0; element < TCRVSQLHighlighter::ElementCount; ++element) {
        // A missing style is filled from the highlighter's present one. A stored style falls back
        // to DefaultStyle instead, so what a bad colour gives does not depend on what was shown
        // before.
        const QString value = styles.GetValue(names[element]);
        if (value.isEmpty()) {
            styles.SetValue(names[element], StyleToText(Highlighter->Styles[element]));
            continue;
        }
        bool mended = false;
        Highlighter->Styles[element] =
            StyleFromText(value, TCRVSQLHighlighter::DefaultStyle(element), mended);
        if (mended)
            styles.SetValue(names[element], StyleToText(Highlighter->Styles[element]));
    }
    SyntaxStyleSettings = styles.GetText();

    // Comes last because the memo's font and colours and the lexer styles take effect only here.
    Memo->ApplyHighlighting();
}

void TCRVEditor::ShowSearchDialog()
{
    TCRVReplaceDialog* dialog = ReplaceDialog();
    // A selection of 64 characters or more leaves the dialog's earlier search text in place. With
    // no selection the word at the caret is used, which may be empty.
    if (Memo->hasSelectedText()) {
        if (Memo->selectedText().size() < 64)
            dialog->SetFindText(Memo->selectedText());
    } else {
        dialog->SetFindText(Memo->WordAtCaret());
    }
    dialog->Execute();
}

bool TCRVEditor::SearchWithDialog()
{
    TCRVReplaceDialog* dialog = ReplaceDialog();
    const int options = dialog->Options();
    return Memo->FindText(dialog->FindText(), (options & TCRVReplaceDialog::frDown) != 0,
                          (options & TCRVReplaceDialog::frWholeWord) != 0,
                          (options & TCRVReplaceDialog::frMatchCase) != 0);
}

void TCRVEditor::FindNext(QObject* Sender)
{
    if (SearchWithDialog())
        Memo->ensureCursorVisible();
    else
        ShowErrorMessage(tr("Search string not found."));
    ReplaceDialog()->CloseDialog();
}

void TCRVEditor::ReplaceNext(QObject* Sender)
{
    TCRVReplaceDialog* dialog = ReplaceDialog();
    if (!SearchWithDialog()) {
        ShowErrorMessage(tr("Search string not found"));
        dialog->CloseDialog();
        return;
    }
    const int options = dialog->Options();
    const bool down = (options & TCRVReplaceDialog::frDown) != 0;
    const QString replacement = dialog->ReplaceText();
    // Each search starts beyond the text just put in, so a replacement that holds the search text
    // is never found again and replace-all ends.
    Memo->beginUndoAction();
    // The search above has already selected the first match, so the replacement comes first and
    // each further search selects the next one. Replacing "a" with "aa" downwards turns "a a" into
    // "aa a", goes on from byte 2 and ends with "aa aa".
    do
        Memo->ReplaceSelection(replacement, down);
    while ((options & TCRVReplaceDialog::frReplaceAll) != 0 && SearchWithDialog());
    // Closes the group, so one undo takes back the whole replace-all.
    Memo->endUndoAction();
    Memo->ensureCursorVisible();
    dialog->CloseDialog();
}

void TCRVEditor::RepeatSearch()
{
    if (ReplaceMode)
        ReplaceNext(this);
    else
        FindNext(this);
    Memo->ensureCursorVisible();
}

bool TCRVEditor::EditorKeyDown(QKeyEvent* Event)
{
    const bool ctrl = (Event->modifiers() & Qt::ControlModifier) != 0;
    switch (Event->key()) {
    case Qt::Key_F:
        if (ctrl) {
            ReplaceMode = false;
            ShowSearchDialog();
        }
        break;
    case Qt::Key_H:
        if (ctrl) {
            ReplaceMode = true;
            ShowSearchDialog();
        }
        break;
    case Qt::Key_F3:
        RepeatSearch();
        break;
    case Qt::Key_A:
        // The memo's own select-all would leave the caret at the start.
        if (ctrl) {
            Memo->SelectRange(0, int(Memo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
            // True keeps the key from the memo's own handling.
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TCRVEditor::ShowOptions()
{
    const QString oldOptions = CodeEditorOptions;
    const QString oldStyles = SyntaxStyleSettings;
    TFormEditorOptions form(ApplicationMainForm() ? ApplicationMainForm() : window());
    if (form.exec() == QDialog::Accepted) {
        // Accepting without a change neither restyles the editor nor calls OnSettingsChanged.
        if (CodeEditorOptions == oldOptions && SyntaxStyleSettings == oldStyles)
            return;
        ApplySettings();
        if (OnSettingsChanged)
            OnSettingsChanged(this);
    }
}

void TCRVEditor::OpenFileClick()
{
    OpenDialog->selectFile(QString());
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    const QString fileName = OpenDialog->selectedFiles().constFirst();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorMessage(tr("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
        return;
    }
    // CR LF matches the memo's EolWindows mode, so loaded and typed lines end alike.
    Memo->setText(NormalizeLineBreaks(DecodeFileText(file.readAll())));
}

void TCRVEditor::SaveFileClick()
{
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return;
    const QString fileName = SaveDialog->selectedFiles().constFirst();
    SaveDialog->selectFile(fileName);
    // Written beside the old file and renamed over it only when complete.
    QSaveFile file(fileName);
    // The steps stop at the first failure. Without a commit QSaveFile discards the new data, and
    // the old file stays.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(EncodeFileText(StringListText(TextToStringList(Memo->text())))) < 0 || !file.commit())
        ShowErrorMessage(tr("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}
