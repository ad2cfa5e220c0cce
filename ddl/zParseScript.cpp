/*
 * Cuts SQL text into typed tokens and gathers these into statements. The first character of a
 * token picks a state, which reads on from the shared reader, hands back the character it cannot
 * use and sets the type; the number and comment states turn to the symbol state when their first
 * character begins nothing of theirs. The splitter walks the tokens, collects text in a buffer and
 * closes a statement at the separator its SplitMode asks for. What is left open stays in Remainder
 * for the next Parse, so Finish has to follow the last one, and the caller must take Statements
 * between calls because Parse starts by emptying it.
 */
#include "ddl/zParseScript.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QTextStream>

#include <typeinfo>

namespace {

inline bool IsAsciiDigit(QChar C)
{
    // QChar::isDigit would also accept the digits of other scripts, which the number state is not
    // meant to read.
    return C.unicode() >= '0' && C.unicode() <= '9';
}

inline bool IsLineBreak(QChar C)
{
    return C == QLatin1Char('\r') || C == QLatin1Char('\n');
}

// Trailing characters up to and including the blank go; the leading ones too.
void TrimInPlace(QString& Text)
{
    qsizetype e = Text.size();
    while (e > 0 && Text[e - 1].unicode() <= ' ')
        --e;
    // The end is cut within the string itself; only text with a leading blank goes through
    // TrimControl and is replaced.
    Text.truncate(e);
    if (!Text.isEmpty() && Text[0].unicode() <= ' ')
        Text = TrimControl(Text);
}

// "Buffer trimmed + one blank", without copying the whole buffer for every token.
void TrimAndAddBlank(QString& Buffer)
{
    TrimInPlace(Buffer);
    Buffer.append(QLatin1Char(' '));
}

bool HasLineBreak(QStringView Text)
{
    for (QChar c : Text)
        if (IsLineBreak(c))
            return true;
    return false;
}

// Tested at every line break, so it must not copy a long statement.
bool BeginsWithDelimiterCommand(const QString& Buffer)
{
    // The blank belongs to the command, so a longer word such as DELIMITERS does not match.
    static const QString command = QStringLiteral("DELIMITER ");
    qsizetype start = 0;
    while (start < Buffer.size() && Buffer[start].unicode() <= ' ')
        ++start;
    return QStringView(Buffer).mid(start).startsWith(command, Qt::CaseInsensitive);
}

// The first character (already read) and every following one that Belongs.
template <typename Predicate>
void ReadRun(TCRVCharReader& Reader, TCRVTokenSpan& Token, TCRVTokenType Type, Predicate Belongs)
{
    // Belongs is not asked about the first character: the caller chose the state by it, so the
    // token has at least that one character even when the predicate would refuse it.
    Reader.SkipWhile(Belongs);
    Token.TokenType = Type;
}

} // namespace

// ---- TCRVAbstractObject

bool TCRVAbstractObject::Equals(const TCRVAbstractObject* Other) const
{
    // Identity is the default meaning of equality; a class that compares by content has to
    // override this.
    return Other == this;
}

TCRVAbstractObject* TCRVAbstractObject::Clone() const
{
    throw ECRVError(QStringLiteral("Clonning is not supported by this class"));
}

QString TCRVAbstractObject::ToString() const
{
    // The address is padded to the full pointer width, 16 hexadecimal digits where a pointer has 8
    // bytes.
    const QString address = QString::number(quintptr(this), 16)
                                .toUpper()
                                .rightJustified(int(sizeof(void*) * 2), QLatin1Char('0'));
    return QStringLiteral("%1 <%2>").arg(ClassName(), address);
}

// ---- States

void TCRVNumberState::NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                                TCRVTokenizer& Tokenizer)
{
    // Reads an optional minus, digits, and a point with optional digits after it: "-12" is an
    // integer, while "-12.5", ".5" and "5." are floats. With no digit at all the characters are
    // given back and the symbol state takes over.
    QChar c = FirstChar;
    bool have = true;      // c holds a character
    bool readHere = false; // c was read by this state, so it goes back when it ends the number
    auto next = [&] {
        have = Reader.Read(c);
        readHere = have;
    };
    bool digits = false;
    bool point = false;
    bool minus = false;
    auto readDigits = [&] {
        while (have && IsAsciiDigit(c)) {
            digits = true;
            next();
        }
    };

    if (c == QLatin1Char('-')) {
        minus = true;
        next();
    }
    readDigits();
    if (have && c == QLatin1Char('.')) {
        point = true;
        next();
        if (have)
            readDigits();
    }
    // The character that ended the number belongs to the next token. It goes back only if this
    // state read it: FirstChar was read by the tokenizer, and giving that back would move the
    // reader in front of the token.
    if (have && readHere)
        Reader.Unread();

    if (digits) {
        Token.TokenType = point ? ttFloat : ttInteger;
        return;
    }
    // A "-" or "." that starts no number is a symbol.
    if (minus && point) {
        // For "-." the character after the point is already back, so this returns the point too.
        // The symbol state must find the reader directly behind the minus it is given.
        Reader.Unread();
        Tokenizer.GetSymbolState()->NextToken(Reader, QLatin1Char('-'), Token, Tokenizer);
    } else if (minus) {
        Tokenizer.GetSymbolState()->NextToken(Reader, QLatin1Char('-'), Token, Tokenizer);
    } else {
        Tokenizer.GetSymbolState()->NextToken(Reader, FirstChar, Token, Tokenizer);
    }
}

void TCRVQuoteState::NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token, TCRVTokenizer&)
{
    QChar c;
    bool closed = false;
    // A doubled quote is not treated as an escape: 'it''s' comes out as the two adjacent tokens
    // 'it' and 's', whose texts put together give the original again.
    while (Reader.Read(c)) {
        if (c == FirstChar) {
            closed = true;
            break;
        }
    }
    // An unclosed quote runs to the end of the text. The span cannot hold a character that is not
    // in the text, so the flag tells whoever builds the token text to append the closing quote.
    Token.AddedQuote = !closed;
    Token.TokenType = ttQuoted;
}

QString TCRVQuoteState::Quote(const QString& Text, QChar QuoteChar) const
{
    return QuoteChar + Text + QuoteChar;
}

QString TCRVQuoteState::Unquote(const QString& Text, QChar QuoteChar) const
{
    // The size test keeps a lone quote character from counting as both its opening and its closing
    // quote.
    if (Text.size() >= 2 && Text.front() == QuoteChar && Text.back() == QuoteChar)
        return Text.mid(1, Text.size() - 2);
    return Text;
}

void TCRVCommentState::NextToken(TCRVCharReader& Reader, QChar, TCRVTokenSpan& Token, TCRVTokenizer&)
{
    // The line break itself stays unread and becomes part of the next token, unlike in the "//"
    // comments of TCRVCppCommentState.
    ReadRun(Reader, Token, ttComment, [](QChar C) { return !IsLineBreak(C); });
}

void TCRVCppCommentState::NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token,
                                    TCRVTokenizer& Tokenizer)
{
    QChar c;
    // A "/" at the very end of the text has nothing after it to give back, so it goes straight to
    // the symbol state.
    if (!Reader.Read(c)) {
        Tokenizer.GetSymbolState()->NextToken(Reader, FirstChar, Token, Tokenizer);
        return;
    }
    if (c == QLatin1Char('*')) {
        bool star = false; // the "*" of the opening "/*" does not count
        while (Reader.Read(c)) {
            if (c == QLatin1Char('/') && star)
                break;
            star = c == QLatin1Char('*');
        }
        Token.TokenType = ttComment;
        return;
    }
    if (c == QLatin1Char('/')) {
        while (Reader.Read(c)) {
            if (IsLineBreak(c)) {
                // The comment takes its line break along, and a second one directly after it, so
                // that "\r\n" is not torn apart. Any other character goes back.
                QChar d;
                if (Reader.Read(d) && !IsLineBreak(d))
                    Reader.Unread();
                break;
            }
        }
        Token.TokenType = ttComment;
        return;
    }
    // A "/" before anything else is an ordinary symbol, as in a division. The character after it
    // must go back first, since the symbol state does its own reading from there.
    Reader.Unread();
    Tokenizer.GetSymbolState()->NextToken(Reader, FirstChar, Token, Tokenizer);
}

// ---- Symbol tree

TCRVSymbolNode* TCRVSymbolNode::FindChild(QChar C)
{
    for (const auto& child : Children)
        if (child->Character == C)
            return child.get();
    return nullptr;
}

QString TCRVSymbolNode::Ancestry() const
{
    QString text = Parent ? Parent->Ancestry() : QString();
    text.append(Character);
    return text;
}

TCRVSymbolNode* TCRVSymbolNode::EnsureChild(QChar C)
{
    if (TCRVSymbolNode* found = FindChild(C))
        return found;
    // A full node returns null, on which AddSymbol stops without marking anything as a symbol.
    if (Children.size() >= 256)
        return nullptr;
    Children.push_back(std::make_unique<TCRVSymbolNode>(this, C));
    return Children.back().get();
}

TCRVSymbolRootNode::TCRVSymbolRootNode() : TCRVSymbolNode(nullptr, QChar())
{
    // Each code's node is made on its first use: a script meets few of them.
    Children.resize(256);
}

// Unlike the search in an ordinary node, this one creates what it does not find and so never
// returns null. Codes below 256 index the vector sized by the constructor; higher ones go to
// m_High.
TCRVSymbolNode* TCRVSymbolRootNode::FindChild(QChar C)
{
    const char16_t code = C.unicode();
    auto& node = code < 256 ? Children[code] : m_High[code];
    if (!node) {
        node = std::make_unique<TCRVSymbolNode>(this, C);
        // Every single character counts as a symbol. The back-off loop in
        // TCRVSymbolState::NextToken relies on this to stop at the first character at the latest.
        node->Valid = true;
    }
    return node.get();
}

void TCRVSymbolState::NextToken(TCRVCharReader& Reader, QChar FirstChar, TCRVTokenSpan& Token, TCRVTokenizer&)
{
    // Finds the longest known symbol by going down the tree as far as the text allows, then back
    // up to the last node that is a symbol.
    TCRVSymbolNode* node = m_Root.FindChild(FirstChar);
    QChar c;
    while (Reader.Read(c)) {
        TCRVSymbolNode* child = node->FindChild(c);
        if (!child) {
            Reader.Unread();
            break;
        }
        node = child;
    }
    // With "!==" added as the only symbol beginning with "!", the text "!=x" gets as far as "!=",
    // which is only the start of a symbol. The "=" is given back and the token is "!". One Unread
    // per step up keeps reader and node together.
    while (!node->Valid) {
        Reader.Unread();
        node = node->Parent;
    }
    Token.TokenType = ttSymbol;
}

void TCRVSymbolState::AddSymbol(const QString& Text)
{
    if (Text.isEmpty())
        return;
    TCRVSymbolNode* node = m_Root.FindChild(Text[0]);
    for (qsizetype i = 1; i < Text.size() && node; ++i)
        node = node->EnsureChild(Text[i]);
    // Only the last node is marked. The nodes on the way stay as they were, so adding a long
    // symbol does not turn its beginnings into symbols.
    if (node)
        node->Valid = true;
}

// ---- Whitespace and words

TCRVWhitespaceState::TCRVWhitespaceState()
{
    SetWhitespaceChars(0, 32, true);
}

void TCRVWhitespaceState::SetWhitespaceChars(int From, int To, bool Flag)
{
    // The table covers codes 0 to 255 and the range is cut to it; for higher codes
    // IsWhitespaceChar asks Unicode, so they cannot be changed here.
    for (int code = qMax(From, 0); code <= qMin(To, 255); ++code)
        m_Flags[code] = Flag;
}

bool TCRVWhitespaceState::IsWhitespaceChar(QChar C) const
{
    return C.unicode() < 256 ? m_Flags[C.unicode()] : C.isSpace();
}

void TCRVWhitespaceState::NextToken(TCRVCharReader& Reader, QChar, TCRVTokenSpan& Token, TCRVTokenizer&)
{
    ReadRun(Reader, Token, ttWhitespace, [this](QChar C) { return IsWhitespaceChar(C); });
}

TCRVWordState::TCRVWordState()
{
    // These are the characters that may continue a word; what may begin one is decided by the
    // tokenizer's table. So "a-1" and "o'clock" are one word each, while a leading "-", digit or
    // apostrophe goes to another state.
    SetWordChars('a', 'z', true);
    SetWordChars('A', 'Z', true);
    SetWordChars('0', '9', true);
    SetWordChars('-', '-', true);
    SetWordChars('_', '_', true);
    SetWordChars('\'', '\'', true);
    SetWordChars(192, 255, true);
}

void TCRVWordState::SetWordChars(int From, int To, bool Flag)
{
    for (int code = qMax(From, 0); code <= qMin(To, 255); ++code)
        m_Flags[code] = Flag;
}

bool TCRVWordState::IsWordChar(QChar C) const
{
    if (C.unicode() < 256)
        return m_Flags[C.unicode()];
    // Both halves of a surrogate pair and combining marks count as word characters; otherwise a
    // word would break in the middle of a character.
    return C.isLetterOrNumber() || C.isMark() || C.isSurrogate();
}

void TCRVWordState::NextToken(TCRVCharReader& Reader, QChar, TCRVTokenSpan& Token, TCRVTokenizer&)
{
    ReadRun(Reader, Token, ttWord, [this](QChar C) { return IsWordChar(C); });
}

// ---- Tokenizer

TCRVTokenizer::TCRVTokenizer()
{
    m_SymbolState.AddSymbol(QStringLiteral("<>"));
    m_SymbolState.AddSymbol(QStringLiteral("<="));
    m_SymbolState.AddSymbol(QStringLiteral(">="));
    // Later calls overwrite earlier ones, so the symbol state fills the whole table first and the
    // narrower ranges follow. In the other order it would replace them all.
    SetCharacterState(0, 255, &m_SymbolState);
    SetCharacterState(0, 32, &m_WhitespaceState);
    SetCharacterState('a', 'z', &m_WordState);
    SetCharacterState('A', 'Z', &m_WordState);
    SetCharacterState(192, 255, &m_WordState);
    SetCharacterState('0', '9', &m_NumberState);
    SetCharacterState('-', '-', &m_NumberState);
    SetCharacterState('.', '.', &m_NumberState);
    SetCharacterState('"', '"', &m_QuoteState);
    SetCharacterState('\'', '\'', &m_QuoteState);
    SetCharacterState('/', '/', &m_CommentState);
}

void TCRVTokenizer::SetCharacterState(int From, int To, TCRVTokenizerState* State)
{
    for (int code = qMax(From, 0); code <= qMin(To, 255); ++code)
        m_Table[code] = State;
}

TCRVTokenizerState* TCRVTokenizer::CharacterState(QChar C)
{
    if (C.unicode() < 256)
        return m_Table[C.unicode()];
    if (C.isSpace())
        return &m_WhitespaceState;
    // Surrogates begin a word for the same reason they continue one. Other characters above 255
    // that are neither spaces nor letters become symbols.
    if (C.isLetter() || C.isSurrogate())
        return &m_WordState;
    return &m_SymbolState;
}

void TCRVTokenizer::TokenizeToSpans(const QString& Text, TCRVTokenizerOptions Options,
                                    std::vector<TCRVTokenSpan>& Tokens)
{
    Tokens.clear();
    // Tokens of SQL are a few characters long.
    Tokens.reserve(size_t(Text.size() / 4 + 16));
    TCRVCharReader reader(Text);
    TCRVTokenType previous = ttUnknown;
    bool integerJustKept = false; // the last token read was a kept integer
    QChar c;
    while (reader.Read(c)) {
        TCRVTokenizerState* state = CharacterState(c);
        TCRVTokenSpan token;
        // The first character is already read, so the token began one position back.
        token.Start = reader.Position() - 1;
        // A table entry may be null. Its character then becomes an unknown token of length one or,
        // with toSkipUnknown, is left out.
        if (!state) {
            integerJustKept = false;
            if (Options & toSkipUnknown)
                continue;
            token.End = token.Start + 1;
            token.TokenType = ttUnknown;
            Tokens.push_back(token);
            previous = ttUnknown;
            continue;
        }
        state->NextToken(reader, c, token, *this);
        token.End = reader.Position();
        if ((token.TokenType == ttComment && (Options & toNoComments)) ||
            (token.TokenType == ttWhitespace && (Options & toNoWhitespace))) {
            integerJustKept = false;
            continue;
        }
        if (token.TokenType == ttWhitespace && (Options & toCollapseWhitespace) && previous == ttWhitespace) {
            integerJustKept = false;
            continue;
        }
        if ((Options & toOneNumberType) && (token.TokenType == ttFloat || token.TokenType == ttInteger))
            token.TokenType = ttNumber;
        // "12abc" is one word, but only when nothing stood between the digits and the letters.
        if (token.TokenType == ttWord && integerJustKept) {
            // The word takes over the start of the integer in front of it: for "12abc" the integer
            // span 0 to 2 is removed and the word covers 0 to 5.
            token.Start = Tokens.back().Start;
            Tokens.pop_back();
        }
        integerJustKept = token.TokenType == ttInteger;
        previous = token.TokenType;
        Tokens.push_back(token);
    }
    // The end token is empty and lies just behind the text, so taking its stretch of the text is
    // valid and gives an empty string.
    if (!(Options & toNoEndToken))
        Tokens.push_back(TCRVTokenSpan{Text.size(), Text.size(), ttEnd, false});
}

void TCRVTokenizer::TokenizeToArray(const QString& Text, TCRVTokenizerOptions Options,
                                    TCRVTokenDynArray& Tokens)
{
    std::vector<TCRVTokenSpan> spans;
    TokenizeToSpans(Text, Options, spans);
    Tokens.clear();
    Tokens.reserve(qsizetype(spans.size()));
    for (const TCRVTokenSpan& span : spans) {
        TCRVToken token;
        token.TokenType = span.TokenType;
        // A kept whitespace span may hold tabs and line breaks; collapsing replaces its text by
        // one blank whatever its length.
        if (span.TokenType == ttWhitespace && (Options & toCollapseWhitespace)) {
            token.Text = QStringLiteral(" ");
        } else {
            token.Text = Text.mid(span.Start, span.End - span.Start);
            // The character at Start is the opening quote, and the same one closes the text. This
            // has to come before the unquoting, which needs both ends: 'abc becomes 'abc' and then
            // abc.
            if (span.AddedQuote)
                token.Text.append(Text[span.Start]);
            if ((Options & toUnquote) && span.TokenType == ttQuoted)
                token.Text = m_QuoteState.Unquote(token.Text, token.Text.front());
        }
        Tokens.append(std::move(token));
    }
}

void TCRVTokenizer::TokenizeStreamToArray(QTextStream& Stream, TCRVTokenizerOptions Options,
                                          TCRVTokenDynArray& Tokens)
{
    // Takes everything from the stream's current position into memory, since the spans refer to
    // positions in one whole text.
    TokenizeToArray(Stream.readAll(), Options, Tokens);
}

QStringList TCRVTokenizer::Tokenize(const QString& Text, TCRVTokenizerOptions Options,
                                    QList<TCRVTokenType>* Types)
{
    TCRVTokenDynArray tokens;
    TokenizeToArray(Text, Options, tokens);
    QStringList texts;
    texts.reserve(tokens.size());
    // Types is filled in step with the returned texts, so the same index belongs to the same
    // token; its old content is discarded.
    if (Types) {
        Types->clear();
        Types->reserve(tokens.size());
    }
    for (const TCRVToken& token : tokens) {
        texts.append(token.Text);
        if (Types)
            Types->append(token.TokenType);
    }
    return texts;
}

QStringList TCRVTokenizer::TokenizeStream(QTextStream& Stream, TCRVTokenizerOptions Options,
                                          QList<TCRVTokenType>* Types)
{
    return Tokenize(Stream.readAll(), Options, Types);
}

// ---- Script splitter

TCRVSQLScriptParser::TCRVSQLScriptParser() : Tokenizer(std::make_shared<TCRVTokenizer>()) {}

void TCRVSQLScriptParser::Clear()
{
    // SplitMode, Compact and the tokenizer are left as set. The terminator goes back to ";"
    // because a SET TERM or DELIMITER from an earlier script would otherwise still hold.
    Statements.clear();
    Terminator = QStringLiteral(";");
    Remainder.clear();
}

// A "SET TERM x" or "DELIMITER x" statement sets the terminator and is no statement itself.
bool TCRVSQLScriptParser::TakeTerminatorCommand(QStringView Statement)
{
    if (SplitMode != smTerminator)
        return false;
    // The 9 and the 10 below are the lengths of the command words with their blank. In "SET TERM ^
    // ;" the old terminator ";" ends the statement and "^" becomes the new one; a later "SET TERM
    // ; ^" is ended by "^" and brings ";" back.
    if (StartsWithText(Statement, u"SET TERM ")) {
        Terminator = TrimControlView(Statement.sliced(9)).toString();
        return true;
    }
    if (StartsWithText(Statement, u"DELIMITER ")) {
        Terminator = TrimControlView(Statement.sliced(10)).toString();
        return true;
    }
    return false;
}

void TCRVSQLScriptParser::EndStatement(QString& Buffer)
{
    if (Compact)
        TrimInPlace(Buffer);
    // An empty buffer gives no statement, so two terminators in a row add nothing to Statements.
    if (!Buffer.isEmpty() && !TakeTerminatorCommand(TrimControlView(Buffer))) {
        if (SplitMode == smBlankLine && Buffer.endsWith(QLatin1Char(';')))
            Buffer.chop(1);
        // Trimmed a second time because removing the semicolon can uncover a blank: "select 1 ;"
        // becomes "select 1 " and only now "select 1".
        if (Compact)
            TrimInPlace(Buffer);
        // A copy of its own size: the buffer keeps its room for the next statement.
        Statements.append(QString(Buffer.constData(), Buffer.size()));
    }
    Buffer.resize(0);
}

namespace {

// A token of the splitter: its text, a view into the script or into Kept.
struct TSplitToken
{
    QStringView Text;
    TCRVTokenType TokenType;
};

// The tokens of Text as views; the few texts that are no stretch of Text (an unclosed quote's,
// or all of them from a tokenizer of another kind) are held by Kept.
void SplitTokens(ICRVTokenizer& Tokenizer, const QString& Text, TCRVTokenizerOptions Options,
                 std::vector<TSplitToken>& Tokens, TCRVTokenDynArray& Kept)
{
    // The views in Tokens point into Text and into Kept, so both must stay alive and unchanged for
    // as long as Tokens is used.
    Tokens.clear();
    Kept.clear();
    // A class derived from TCRVTokenizer takes this path too.
    if (auto* own = dynamic_cast<TCRVTokenizer*>(&Tokenizer)) {
        std::vector<TCRVTokenSpan> spans;
        own->TokenizeToSpans(Text, Options, spans);
        for (const TCRVTokenSpan& span : spans)
            if (span.AddedQuote)
                Kept.append(
                    TCRVToken{Text.mid(span.Start, span.End - span.Start) + Text[span.Start], ttQuoted});
        Tokens.reserve(spans.size());
        qsizetype kept = 0;
        // Walks the spans in the same order as the loop that filled Kept, so the counter meets the
        // stored text belonging to each span with an added quote.
        for (const TCRVTokenSpan& span : spans)
            Tokens.push_back({span.AddedQuote ? QStringView(Kept[kept++].Text)
                                              : QStringView(Text).sliced(span.Start, span.End - span.Start),
                              span.TokenType});
        return;
    }
    Tokenizer.TokenizeToArray(Text, Options, Kept);
    Tokens.reserve(size_t(Kept.size()));
    for (const TCRVToken& token : std::as_const(Kept))
        Tokens.push_back({token.Text, token.TokenType});
}

bool IsBlank(QStringView Text)
{
    return TrimControlView(Text).isEmpty();
}

} // namespace

void TCRVSQLScriptParser::Parse(const QString& Text)
{
    if (!Tokenizer)
        throw ECRVError(QStringLiteral("Tokenizer is not defined"));
    std::vector<TSplitToken> tokens;
    TCRVTokenDynArray kept;
    // Compact drops the comments already here; otherwise they stay in the statements as written.
    SplitTokens(*Tokenizer, Text, Compact ? toNoComments : TCRVTokenizerOptions(0), tokens, kept);
    if (tokens.empty() || tokens.back().TokenType != ttEnd)
        tokens.push_back({QStringView(), ttEnd}); // a tokenizer of another kind may leave it out

    // The rest of the previous call goes in front of the new text with a separator, so that its
    // last word does not run into the first new one. It is not tokenized again.
    QString buffer = Remainder;
    if (!buffer.isEmpty())
        buffer.append(Compact ? QLatin1Char(' ') : QLatin1Char('\n'));
    Remainder.clear();
    Statements.clear();

    const qsizetype count = qsizetype(tokens.size());
    for (qsizetype i = 0; i < count; ++i) {
        bool ends = false;
        switch (SplitMode) {
        case smSemicolon:
            ends = tokens[i].Text == u";";
            break;
        case smGo:
            ends = SameText(tokens[i].Text, u"GO");
            break;
        case smTerminator: {
            const TCRVTokenType type = tokens[i].TokenType;
            if (type == ttEnd)
                break;
            if (type == ttWhitespace)
                break;
            if (tokens[i].Text.size() >= Terminator.size()) {
                // The common case: the token alone is as long as the terminator.
                ends = SameText(tokens[i].Text, Terminator);
                break;
            }
            // A terminator may consist of several tokens: "$$" arrives as two "$" symbols. Tokens
            // are joined until the candidate is long enough, or a blank or the end stops it.
            const qsizetype first = i;
            QString candidate = tokens[i].Text.toString();
            while (candidate.size() < Terminator.size() && tokens[i].TokenType != ttWhitespace &&
                   tokens[i].TokenType != ttEnd && i + 1 < count) {
                ++i;
                if (tokens[i].TokenType != ttWhitespace && tokens[i].TokenType != ttEnd)
                    candidate.append(tokens[i].Text);
            }
            ends = SameText(candidate, Terminator);
            // With "$$" as terminator and "$a" in the text, the "$" is added here, while i already
            // stands on "a", which the code after the switch adds. Starting at first and stopping
            // before i keeps both from being lost or doubled.
            if (!ends)
                for (qsizetype k = first; k < i; ++k)
                    buffer.append(tokens[k].Text);
            break;
        }
        case smBlankLine: {
            if (tokens[i].TokenType != ttWhitespace)
                break;
            qsizetype lineFeeds = tokens[i].Text.count(QLatin1Char('\n'));
            // Line feeds are counted across neighbouring whitespace tokens, since a comment
            // dropped between them can leave two in a row.
            while (lineFeeds < 2 && tokens[i].TokenType == ttWhitespace && i + 1 < count) {
                ++i;
                if (tokens[i].TokenType == ttWhitespace)
                    lineFeeds += tokens[i].Text.count(QLatin1Char('\n'));
            }
            const bool followed = tokens[i].TokenType != ttWhitespace && tokens[i].TokenType != ttEnd;
            // A "//" comment holds its own line break. After "// x\r\n\r\nselect" the run has just
            // one line feed, but the buffer already ends with the other, and together they make
            // the blank line.
            ends = lineFeeds >= 2 || (followed && buffer.endsWith(QLatin1Char('\n')));
            // In this mode a run that ends nothing shrinks to one blank even without Compact.
            if (!ends && !buffer.isEmpty())
                TrimAndAddBlank(buffer);
            if (ends) {
                EndStatement(buffer);
                // The statement is already closed, so the flag is cleared; left set, the code
                // after the switch would swallow the token that begins the next one.
                ends = false;
                // The token that ended the run begins the next statement.
                if (tokens[i].TokenType == ttWhitespace)
                    continue;
            } else if (tokens[i].TokenType == ttWhitespace) {
                continue;
            }
            break;
        }
        default:
            break;
        }

        // Read only now, because the switch may have moved i on to a later token.
        const TSplitToken& token = tokens[size_t(i)];
        if (token.TokenType == ttEnd)
            break;
        if (ends) {
            EndStatement(buffer);
            continue;
        }
        if (token.TokenType == ttWhitespace) {
            // A DELIMITER command ends with its line, as the command-line clients write it.
            if (SplitMode == smTerminator && HasLineBreak(token.Text) && BeginsWithDelimiterCommand(buffer)) {
                const QStringView line = TrimControlView(buffer);
                if (StartsWithText(line, u"DELIMITER ") && !HasLineBreak(line)) {
                    // The line is a view into buffer, so the command must be taken before the
                    // buffer is emptied.
                    TakeTerminatorCommand(line);
                    buffer.resize(0);
                    continue;
                }
            }
            if (Compact) {
                // Blanks in front of a statement are dropped, since the buffer is still empty
                // then.
                if (!buffer.isEmpty())
                    TrimAndAddBlank(buffer);
                continue;
            }
            // The blank is kept only between two pieces of the same statement: "select 1 ;" gives
            // "select 1" with no blank before the terminator. The index is limited so that a last
            // token looks at itself.
            const TSplitToken& nextToken = tokens[size_t(qMin(i + 1, count - 1))];
            if (!buffer.isEmpty() && nextToken.TokenType != ttEnd && nextToken.TokenType != ttWhitespace &&
                nextToken.Text != Terminator)
                buffer.append(token.Text);
            continue;
        }
        if (buffer.isEmpty() && IsBlank(token.Text))
            continue;
        buffer.append(token.Text);
    }

    if (Compact)
        TrimInPlace(buffer);
    // Text after the last separator is no statement yet; the next Parse continues it, or Finish
    // closes it.
    Remainder = buffer;
}

void TCRVSQLScriptParser::Finish()
{
    if (Remainder.isEmpty() || !Tokenizer)
        return;
    QString buffer = Remainder;
    // Emptied before the checks below, so a rest made up of nothing but comments is dropped and a
    // second Finish finds nothing to do.
    Remainder.clear();
    // A letter first (after blanks) begins a word: the statement has code, and needs no second
    // tokenizing to show it.
    if (typeid(*Tokenizer) == typeid(TCRVTokenizer)) {
        // Asks for exactly this class, since a derived tokenizer may read letters differently. A
        // rest such as "  commit" is closed here directly.
        qsizetype i = 0;
        while (i < buffer.size() && buffer[i].unicode() <= 32)
            ++i;
        if (i < buffer.size() && buffer[i].isLetter() && buffer[i].unicode() < 128) {
            EndStatement(buffer);
            return;
        }
    }
    std::vector<TSplitToken> code;
    TCRVTokenDynArray kept;
    SplitTokens(*Tokenizer, buffer, toNoComments | toNoWhitespace | toNoEndToken, code, kept);
    if (code.empty())
        return;
    // Appends to the statements of the last Parse. A rest that is a terminator command sets the
    // terminator here instead of being added.
    EndStatement(buffer);
}
