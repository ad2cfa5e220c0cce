#pragma once

#include "foundation/zGraphicUtils.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QFileDialog;
class QToolButton;
class TCRVReplaceDialog;

// Process-wide settings texts of every code editor (name=value pairs); filled in by the first
// ApplySettings of a run and kept in the registry by the application settings.
extern QString CodeEditorOptions;
extern QString SyntaxStyleSettings;

// The style of one highlighted element. -1 as a colour means the element has none of its own and
// shows the editor's text or background colour.
struct TCRVHighlightStyle
{
    TColor Foreground = -1;
    TColor Background = -1;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// SQL highlighter with the five elements the settings texts name.
class TCRVSQLHighlighter : public QsciLexerSQL
{
    Q_OBJECT
public:
    enum : int
    {
        heComments = 0,
        heKeywords,
        heNumbers,
        heStrings,
        heOperators,
        ElementCount
    };

    explicit TCRVSQLHighlighter(QObject* Parent = nullptr);

    // "Comments", "Keywords", "Numbers", "Strings", "Operators".
    static const QStringList& ElementNames();
    static TCRVHighlightStyle DefaultStyle(int Element);

    TCRVHighlightStyle Styles[ElementCount];

    // Puts the element styles over the base font and colours into the lexer's styles.
    void ApplyStyles(const QFont& BaseFont, const QColor& TextColor, const QColor& Paper);
};

// The memo of the code editor: a Scintilla view with the properties the settings texts address.
class TCRVEditorMemo : public QsciScintilla
{
    Q_OBJECT
public:
    explicit TCRVEditorMemo(QWidget* Parent = nullptr);

    TCRVSQLHighlighter* Highlighter() const { return m_Highlighter; }
    void SetHighlighter(TCRVSQLHighlighter* Value);

    TColor Color() const { return m_Color; }
    void SetColor(TColor Value);
    bool AutoIndentOption() const { return autoIndent(); }
    void SetAutoIndentOption(bool Value);
    bool BackIndentOption() const { return backspaceUnindents(); }
    void SetBackIndentOption(bool Value);
    bool WordWrap() const { return m_WordWrap; }
    void SetWordWrap(bool Value);
    int LeftMargin() const { return m_LeftMargin; }
    void SetLeftMargin(int Value);
    int RightMargin() const { return m_RightMargin; }
    void SetRightMargin(int Value);
    int TabStops() const { return tabWidth(); }
    void SetTabStops(int Value);
    const TFont& Font() const { return m_Font; }
    void SetFont(const TFont& Value);
    TColor EndOfTextPenColor() const { return m_EndOfTextPenColor; }
    void SetEndOfTextPenColor(TColor Value);
    int EndOfTextPenWidth() const { return m_EndOfTextPenWidth; }
    void SetEndOfTextPenWidth(int Value);

    // Highlights the whole text again with the current styles and repaints.
    void ApplyHighlighting();

    // Caret and anchor as Scintilla positions (bytes of the UTF-8 text).
    int CaretPos() const;
    int AnchorPos() const;
    // Selects From..To with the caret at To.
    void SelectRange(int From, int To);

    // Searches from the caret without wrapping (down from the end of the selection, up from its
    // start); a match becomes the selection with the caret at its far end in the direction of the
    // search. False when nothing matches.
    bool FindText(const QString& Text, bool Down, bool WholeWord, bool MatchCase);
    // Replaces the selection and leaves the caret after the new text (Down) or before it.
    void ReplaceSelection(const QString& Text, bool Down);
    // The run of word characters around the caret, empty between separators.
    QString WordAtCaret() const;

    // Called for every key before the memo handles it; True keeps the key from the memo.
    std::function<bool(QKeyEvent* Event)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    TCRVSQLHighlighter* m_Highlighter = nullptr;
    TColor m_Color;
    bool m_WordWrap = true;
    int m_LeftMargin = 8;
    int m_RightMargin = 8;
    TFont m_Font;
    TColor m_EndOfTextPenColor;
    int m_EndOfTextPenWidth = 1;
};

// The code editor: a toolbar over the memo, with search and the editor options.
class TCRVEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TCRVEditor(QWidget* Owner = nullptr);
    ~TCRVEditor() override;

    // Takes CodeEditorOptions and SyntaxStyleSettings and writes them back complete.
    void ApplySettings();
    void ShowSearchDialog();
    void FindNext(QObject* Sender = nullptr);
    void ReplaceNext(QObject* Sender = nullptr);
    void RepeatSearch();
    void ShowOptions();
    // True when the key is not to reach the memo.
    bool EditorKeyDown(QKeyEvent* Event);

    void OpenFileClick();
    void SaveFileClick();

    TCRVReplaceDialog* ReplaceDialog();

    QWidget* ToolbarPanel = nullptr;
    QWidget* BodyPanel = nullptr;
    TCRVSQLHighlighter* Highlighter = nullptr;
    TCRVEditorMemo* Memo = nullptr;
    QToolButton* OpenButton = nullptr;
    QToolButton* SaveButton = nullptr;
    QToolButton* CutButton = nullptr;
    QToolButton* CopyButton = nullptr;
    QToolButton* PasteButton = nullptr;
    QToolButton* UndoButton = nullptr;
    QToolButton* RedoButton = nullptr;
    QToolButton* FindButton = nullptr;
    QToolButton* FindReplaceButton = nullptr;
    QToolButton* OptionsButton = nullptr;

    QFileDialog* OpenDialog = nullptr;
    // Keeps its last file name.
    QFileDialog* SaveDialog = nullptr;

    bool ReplaceMode = false;

    std::function<void(QObject* Sender)> OnSettingsChanged;

private:
    QToolButton* AddToolButton(const char* Glyph, const QString& Hint, int Left);
    bool SearchWithDialog();

    TCRVReplaceDialog* m_ReplaceDialog = nullptr;
};
