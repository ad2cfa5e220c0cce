#pragma once

#include <unordered_map>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QTextStream;

// A small general-purpose tokenizer and, on top of it, the splitter that cuts an SQL script into
// statements. The character table has one entry per code 0..255 (Latin-1, which equals the
// Windows code page's letters 192..255); a character above 255 is read as a word character when
// it is a letter (or half of a surrogate pair), as whitespace when Unicode calls it a space, and
// as a symbol otherwise.

using TCRVTokenType = quint8;
inline constexpr TCRVTokenType ttUnknown = 0;
inline constexpr TCRVTokenType ttEnd = 1;
inline constexpr TCRVTokenType ttFloat = 2;
inline constexpr TCRVTokenType ttInteger = 3;
inline constexpr TCRVTokenType ttNumber = 5;
inline constexpr TCRVTokenType ttSymbol = 6;
inline constexpr TCRVTokenType ttQuoted = 7;
inline constexpr TCRVTokenType ttWord = 9;
inline constexpr TCRVTokenType ttWhitespace = 11;
inline constexpr TCRVTokenType ttComment = 12;

struct TCRVToken
{
    QString Text;
    TCRVTokenType TokenType = ttUnknown;
};
using TCRVTokenDynArray = QList<TCRVToken>;

// A token as the stretch of the text it was read from, Start to End. An unclosed quoted text
// also has its quote character at the end, so its text is the stretch and AddedQuote.
struct TCRVTokenSpan
{
    qsizetype Start = 0;
    qsizetype End = 0;
    TCRVTokenType TokenType = ttUnknown;
    bool AddedQuote = false;
};

// A set of tokenizer options (bits).
using TCRVTokenizerOptions = quint8;
inline constexpr TCRVTokenizerOptions toSkipUnknown = 1;
inline constexpr TCRVTokenizerOptions toNoWhitespace = 2;
inline constexpr TCRVTokenizerOptions toNoComments = 4;
inline constexpr TCRVTokenizerOptions toNoEndToken = 8;
inline constexpr TCRVTokenizerOptions toCollapseWhitespace = 16;
inline constexpr TCRVTokenizerOptions toOneNumberType = 32;
inline constexpr TCRVTokenizerOptions toUnquote = 64;

// Base of the objects handed out through interfaces; their lifetime is shared ownership.
class TCRVAbstractObject
{
public:
    virtual ~TCRVAbstractObject() = default;
    virtual bool Equals(const TCRVAbstractObject* Other) const;
    // Throws ECRVError: no class of this family can be copied.
    virtual TCRVAbstractObject* Clone() const;
    // The class name and the object's address.
    virtual QString ToString() const;
    virtual QString ClassName() const { return QStringLiteral("TCRVAbstractObject"); }
};

// Reads a text one character at a time; a state steps back by one to leave a character unread.
class TCRVCharReader
{
public:
    explicit TCRVCharReader(const QString& Text) : m_Text(Text) {}
    bool Read(QChar& C)
    {
        if (m_Pos >= m_Text.size())
            return false;
        C = m_Text[m_Pos++];
        return true;
    }
    void Unread()
    {
        if (m_Pos > 0)
            --m_Pos;
    }
    // Moves past the characters from the current position on that Belongs.
    template <typename Predicate> void SkipWhile(Predicate Belongs)
    {
        const qsizetype n = m_Text.size();
        const QChar* text = m_Text.constData();
        while (m_Pos < n && Belongs(text[m_Pos]))
            ++m_Pos;
    }
    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    qsizetype Position() const { return m_Pos; }

private:
    const QString& m_Text;
    qsizetype m_Pos = 0;
};

class TCRVTokenizer;

class TCRVTokenizerState
{
public:
    virtual ~TCRVTokenizerState() = default;
    // Reads the rest of the token that FirstChar (read last) begins: the token is the text from
    // FirstChar to the reader's position. Sets the token's type and AddedQuote.
    virtual void NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                           TCRVTokenizer& Tokenizer) = 0;
};

class TCRVNumberState : public TCRVTokenizerState
{
public:
    void NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                   TCRVTokenizer& Tokenizer) override;
};

class TCRVQuoteState : public TCRVTokenizerState
{
public:
    void NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                   TCRVTokenizer& Tokenizer) override;
    virtual QString Quote(const QString& Text, QChar QuoteChar) const;
    virtual QString Unquote(const QString& Text, QChar QuoteChar) const;
};

// A comment from its first character to the end of the line (the line break stays unread).
class TCRVCommentState : public TCRVTokenizerState
{
public:
    void NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                   TCRVTokenizer& Tokenizer) override;
};

// "/* ... */" and "// ..." comments; any other "/" is a symbol.
class TCRVCppCommentState : public TCRVCommentState
{
public:
    void NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                   TCRVTokenizer& Tokenizer) override;
};

class TCRVSymbolNode;
using TCRVSymbolNodeArray = std::vector<std::unique_ptr<TCRVSymbolNode>>;

class TCRVSymbolNode
{
public:
    TCRVSymbolNode(TCRVSymbolNode* Parent, QChar Character) : Character(Character), Parent(Parent) {}
    virtual ~TCRVSymbolNode() = default;

    QChar Character;
    TCRVSymbolNodeArray Children; // at most 256, filled from the front; the root's by code
    bool Valid = false;
    TCRVSymbolNode* Parent = nullptr;

    virtual TCRVSymbolNode* FindChild(QChar C);
    virtual QString Ancestry() const;
    // The child for C, made when missing (nullptr when the node is full).
    TCRVSymbolNode* EnsureChild(QChar C);
};

// Every single character is a symbol of its own.
class TCRVSymbolRootNode : public TCRVSymbolNode
{
public:
    TCRVSymbolRootNode();
    TCRVSymbolNode* FindChild(QChar C) override;
    QString Ancestry() const override { return QString(); }

private:
    std::unordered_map<char16_t, std::unique_ptr<TCRVSymbolNode>>
        m_High; // codes above 255, made on first use
};

class TCRVSymbolState : public TCRVTokenizerState
{
public:
    void NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                   TCRVTokenizer& Tokenizer) override;
    virtual void AddSymbol(const QString& Text);

private:
    TCRVSymbolRootNode m_Root;
};

class TCRVWhitespaceState : public TCRVTokenizerState
{
public:
    TCRVWhitespaceState();
    void NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                   TCRVTokenizer& Tokenizer) override;
    void SetWhitespaceChars(int From, int To, bool Flag);
    bool IsWhitespaceChar(QChar C) const;

private:
    std::array<bool, 256> m_Flags{};
};

class TCRVWordState : public TCRVTokenizerState
{
public:
    TCRVWordState();
    void NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                   TCRVTokenizer& Tokenizer) override;
    void SetWordChars(int From, int To, bool Flag);
    bool IsWordChar(QChar C) const;

private:
    std::array<bool, 256> m_Flags{};
};

class ICRVTokenizer
{
public:
    virtual ~ICRVTokenizer() = default;
    // The token texts in order; Types, when given, receives the token types in the same order.
    virtual QStringList Tokenize(const QString& Text, TCRVTokenizerOptions Options,
                                 QList<TCRVTokenType>* Types = nullptr) = 0;
    // The same from the stream's current position to its end.
    virtual QStringList TokenizeStream(QTextStream& Stream, TCRVTokenizerOptions Options,
                                       QList<TCRVTokenType>* Types = nullptr) = 0;
    virtual void TokenizeToArray(const QString& Text, TCRVTokenizerOptions Options,
                                 TCRVTokenDynArray& Tokens) = 0;
    virtual void TokenizeStreamToArray(QTextStream& Stream, TCRVTokenizerOptions Options,
                                       TCRVTokenDynArray& Tokens) = 0;
    virtual TCRVCommentState* GetCommentState() = 0;
    virtual TCRVNumberState* GetNumberState() = 0;
    virtual TCRVQuoteState* GetQuoteState() = 0;
    virtual TCRVSymbolState* GetSymbolState() = 0;
    virtual TCRVWhitespaceState* GetWhitespaceState() = 0;
    virtual TCRVWordState* GetWordState() = 0;
};

class TCRVTokenizer : public TCRVAbstractObject, public ICRVTokenizer
{
public:
    TCRVTokenizer();
    QString ClassName() const override { return QStringLiteral("TCRVTokenizer"); }

    QStringList Tokenize(const QString& Text, TCRVTokenizerOptions Options,
                         QList<TCRVTokenType>* Types = nullptr) override;
    QStringList TokenizeStream(QTextStream& Stream, TCRVTokenizerOptions Options,
                               QList<TCRVTokenType>* Types = nullptr) override;
    void TokenizeToArray(const QString& Text, TCRVTokenizerOptions Options,
                         TCRVTokenDynArray& Tokens) override;
    void TokenizeStreamToArray(QTextStream& Stream, TCRVTokenizerOptions Options,
                               TCRVTokenDynArray& Tokens) override;
    // The tokens of TokenizeToArray as stretches of Text, without making their texts; the
    // options toUnquote and toCollapseWhitespace change texts only, so they are left to the caller.
    void TokenizeToSpans(const QString& Text, TCRVTokenizerOptions Options,
                         std::vector<TCRVTokenSpan>& Tokens);
    TCRVCommentState* GetCommentState() override { return &m_CommentState; }
    TCRVNumberState* GetNumberState() override { return &m_NumberState; }
    TCRVQuoteState* GetQuoteState() override { return &m_QuoteState; }
    TCRVSymbolState* GetSymbolState() override { return &m_SymbolState; }
    TCRVWhitespaceState* GetWhitespaceState() override { return &m_WhitespaceState; }
    TCRVWordState* GetWordState() override { return &m_WordState; }

    // Puts State (nullptr: none) into the table for every code from From to min(To, 255).
    void SetCharacterState(int From, int To, TCRVTokenizerState* State);
    TCRVTokenizerState* CharacterState(QChar C);

private:
    TCRVCppCommentState m_CommentState;
    TCRVNumberState m_NumberState;
    TCRVQuoteState m_QuoteState;
    TCRVSymbolState m_SymbolState;
    TCRVWhitespaceState m_WhitespaceState;
    TCRVWordState m_WordState;
    std::array<TCRVTokenizerState*, 256> m_Table{};
};

// Split modes of the script splitter.
inline constexpr quint8 smSemicolon = 0;
inline constexpr quint8 smGo = 1;
inline constexpr quint8 smTerminator = 2;
inline constexpr quint8 smBlankLine = 3;

// Cuts the text of an SQL script into statements. Text after the last terminator waits in
// Remainder for the next Parse (a script may arrive in pieces); Finish ends the script.
class TCRVSQLScriptParser
{
public:
    TCRVSQLScriptParser();

    QString Terminator = QStringLiteral(";");
    quint8 SplitMode = smSemicolon;
    bool Compact = true;
    std::shared_ptr<ICRVTokenizer> Tokenizer;
    QString Remainder;
    QStringList Statements;

    void Clear();
    // Throws ECRVError "Tokenizer is not defined" without a tokenizer.
    void Parse(const QString& Text);
    // The end of the script: a remainder that holds more than comments becomes the last
    // statement (or, being a SET TERM or DELIMITER command, changes the terminator).
    void Finish();
    int Count() const { return int(Statements.size()); }
    QString GetStatement(int Index) const { return Statements.value(Index); }

private:
    void EndStatement(QString& Buffer);
    bool TakeTerminatorCommand(QStringView Statement);
};
