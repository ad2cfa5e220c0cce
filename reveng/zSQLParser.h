#pragma once

// The SQL-script importer: a model from a file of DDL statements. No grammar: every statement is
// cut into a flat token list (model/zImporterUtils.h) and a fixed series of keyword readers looks
// for the words it knows; a reader that finds none leaves the statement alone.
//
// Quoted texts of the script live in Literals while statements are read; a token holds
// "%s<n>%" in their place, and every name, value and code taken from a token is restored first.

#include "foundation/zLogger.h"
#include "foundation/zSettingsList.h"
#include "model/zModelConsts.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TCRVAttribute;
class TCRVDataDictionary;
class TCRVSequence;
class TCRVDomain;
class TCRVEntity;
class TCRVNamedObject;

// The literals of a script by number, kept in blocks so that a block whose literals are all read
// can go while the statements after it are read; a literal of a freed block reads as empty.
class TCRVLiteralTable
{
public:
    static constexpr qsizetype BlockSize = 1024;

    TCRVLiteralTable() = default;
    TCRVLiteralTable& operator=(const QStringList& Texts);

    qsizetype size() const { return m_Size; }
    const QString& operator[](qsizetype Index) const;
    void Set(qsizetype Index, const QString& Text);
    void clear();
    // The literals of the block that holds Index, nil once it is freed.
    const QString* Block(qsizetype Index) const { return m_Blocks[size_t(Index / BlockSize)].get(); }
    qsizetype BlockCount() const { return qsizetype(m_Blocks.size()); }
    void FreeBlock(qsizetype Index) { m_Blocks[size_t(Index / BlockSize)].reset(); }
    template <class F> void ForEach(F&& Visit) const
    {
        for (qsizetype i = 0; i < m_Size; ++i)
            if (const QString* block = Block(i))
                Visit(block[i % BlockSize]);
    }

private:
    std::vector<std::unique_ptr<QString[]>> m_Blocks;
    qsizetype m_Size = 0;
};

class TCRVSQLParser
{
public:
    using TLogEvent = std::function<void(TCRVSQLParser* Sender, TCRVMessageKind Kind, const QString& Text,
                                         TCRVNamedObject* Object)>;

    // A foreign key whose parent table was not in the model yet.
    struct TPendingForeignKey
    {
        QString ChildSchema;
        QString ChildName;
        // The column of an inline REFERENCES, empty for a table element.
        QString ColumnName;
        QStringList Tokens;
    };

    TCRVSQLParser();
    ~TCRVSQLParser();
    TCRVSQLParser(const TCRVSQLParser&) = delete;
    TCRVSQLParser& operator=(const TCRVSQLParser&) = delete;

    QStringList LogLines;
    TCRVSettingsList Options;
    TCRVSettingsList Rules;
    TCRVSettingsList Defaults;
    TCRVLiteralTable Literals;
    std::vector<TPendingForeignKey> PendingForeignKeys;
    TCRVDataDictionary* DataDictionary = nullptr;
    QString FileName;
    TLogEvent OnLog;
    std::function<void(TCRVNamedObject* Object)> OnProgress;
    // Error messages written so far.
    int ErrorCount = 0;

    // ---- Core
    void ImportFile();
    void ParseScript();
    void ImportStatements(const QString& Text);
    void AddMessage(TCRVMessageKind Kind, const QString& Text, TCRVNamedObject* Object);
    void DoProgress(TCRVNamedObject* Object);
    QString RestoreLiterals(const QString& Text) const;

    // ---- Data types and defaults
    void ParseDataType(int Start, TCRVAttribute* Attribute, TCRVDomain* Domain, QStringList& Tokens);
    void ParseDefault(int Start, TCRVAttribute* Attribute, const QStringList& Tokens, TCRVDomain* Domain);

    // ---- Tables, columns and ALTER TABLE
    TCRVEntity* ImportCreateTable(const QStringList& Tokens);
    void ImportTableElement(TCRVEntity* Entity, const QStringList& Tokens);
    bool ImportColumnDefinition(TCRVEntity* Entity, const QStringList& Tokens);
    void ImportAlterTable(const QStringList& Tokens);
    // PostgreSQL's GENERATED ... AS IDENTITY [(options)] at Generated: the table's end script adds
    // it to the column, as the dump tools write it.
    void ImportIdentity(TCRVEntity* Entity, TCRVAttribute* Attribute, int Generated,
                        const QStringList& Tokens);
    void ImportDefaultForClause(TCRVEntity* Entity, const QStringList& Tokens);

    // ---- Keys, constraints, relationships and indexes
    void ImportPrimaryKey(TCRVEntity* Entity, TCRVAttribute* Attribute, const QStringList& Tokens);
    void ImportUniqueConstraint(TCRVEntity* Entity, TCRVAttribute* Attribute, const QStringList& Tokens);
    void ImportCheckConstraint(TCRVEntity* Entity, TCRVAttribute* Attribute, const QStringList& Tokens,
                               TCRVDomain* Domain);
    void ImportForeignKey(TCRVEntity* Entity, TCRVAttribute* Attribute, bool AllowDeferring,
                          const QStringList& Tokens);
    void ImportIndex(TCRVEntity* Entity, const QStringList& Tokens);

    // ---- Domains, user-defined types, rules and defaults
    void ImportDomain(const QStringList& Tokens);
    void ImportAddType(const QStringList& Tokens);
    void ImportCreateRule(const QStringList& Tokens);
    void ImportCreateDefault(const QStringList& Tokens);
    void ImportBindRule(const QStringList& Tokens);
    void ImportBindDefault(const QStringList& Tokens);

    // ---- Sequences, code objects and comments
    void ImportSequence(const QStringList& Tokens);
    // OWNED BY t.c after Start, of CREATE or ALTER SEQUENCE, for a sequence and a column of the model.
    void ImportSequenceOwner(TCRVSequence* Sequence, int Start, const QStringList& Tokens);
    void ImportProcedure(const QStringList& Tokens);
    void ImportView(const QStringList& Tokens);
    bool ImportTrigger(const QStringList& Tokens);
    void ImportComment(const QStringList& Tokens, const QString& Text);

private:
    bool IsOn(const QString& Option) const;
    QString Restored(const QString& Token) const;
    QString Name(const QString& Token) const;
    // One copy of each column name for the whole import: tables repeat names such as "id".
    QString SharedColumnName(const QString& Token);
    bool IsMySQL() const;
    bool IsSQLite() const;
    bool IsPostgreSQL() const;
    // The first value the script's engine gives a sequence whose statement states no START.
    int ImpliedSequenceStart(const TCRVSequence& Sequence, int Fallback) const;
    // SQLite keeps any declared type: the words of the type from Start, up to a column constraint.
    // Words its list knows give TypeName and their last index; other words give back their text
    // with its length part, as written.
    QString DeclaredType(int Start, const QStringList& Tokens, QString& TypeName, int& Last) const;
    // Tables by a name as the script writes it, delimiters and all; FindTable takes a table of
    // that name in any schema when none of the schema given has it.
    TCRVEntity* FindTable(const QString& Written);
    TCRVEntity* FindTableByQualifiedName(const QString& Written);
    // By schema and name without their delimiters: as they are, else with the letters folded.
    TCRVEntity* FindTableOf(const QString& Schema, const QString& Name, bool AnySchema = false);
    // A sequence by its name as the script writes it, as FindTableByQualifiedName finds tables.
    // The model's sequences by their names without delimiters, as written and folded (the first
    // of equal names wins), for the look-ups of FindSequence.
    struct TSequenceNames
    {
        QHash<QString, TCRVSequence*> Exact;
        QHash<QString, TCRVSequence*> Folded;
        void Add(TCRVSequence* Sequence);
    };
    TSequenceNames SequenceNames() const;
    // The same, made on first use and kept up as the importer adds sequences.
    const TSequenceNames& KnownSequences();
    TCRVSequence* FindSequence(const QString& Written, const TSequenceNames& Names) const;
    TCRVDomain* FindDomain(const QString& Name);
    void Remember(TCRVEntity* Entity);
    void IndexModel();
    // The domains alone, when the tables were not indexed yet.
    void IndexDomains();
    // A new top-level object with its name; the model's search for a free default name is
    // left out, which a script of thousands of tables would pay for every object.
    template <class T> T* NewModelObject(const QString& ObjectName);
    // The key and constraint readers on a table element or an ALTER TABLE, without a column.
    void ImportTableConstraints(TCRVEntity* Entity, const QStringList& Tokens);
    // Whether a table element that begins with a word of the constraint list (KEY, CHECK, ...)
    // is a column of that name, a data type following it.
    bool IsColumnNamedLikeKeyword(int First, const QStringList& Tokens);
    // Copies the columns of the tables named in INHERITS (...) into Entity, as the engine shows them.
    void TakeInheritedColumns(TCRVEntity* Entity, const QStringList& Parents);
    QStringList ReadColumnList(int Open, const QStringList& Tokens, bool AsWritten = false) const;
    QString CodeText(int Start, const QStringList& Tokens) const;
    void ImportCreateObject(const QString& Keyword, const QString& Missing, TCRVSettingsList& Target,
                            const QStringList& Tokens);
    void ImportBinding(const QString& Procedure, TCRVSettingsList& Source, bool Check,
                       const QStringList& Tokens);
    void ReportUnknownStatement(const QStringList& Tokens);
    // Notes the names that the literals of a statement read wrote in delimiters and frees the
    // literals, which nothing reads again.
    void ForgetLiterals(const QString& Text);
    void LinkSequences();
    void RetryPendingForeignKeys();
    void ClearNullDefaults();

    // Look-ups of what the model holds, built on first use and kept up as the importer adds to it.
    bool m_Indexed = false;
    bool m_DomainsIndexed = false;
    QHash<QString, TCRVEntity*> m_EntitiesByQualifiedName;
    // The same with the letters as written: of "Order" and "order", each finds its own.
    QHash<QString, TCRVEntity*> m_EntitiesByExactName;
    QHash<QString, TCRVEntity*> m_EntitiesByName;
    QHash<QString, TCRVDomain*> m_DomainsByName;
    std::unique_ptr<TSequenceNames> m_Sequences;
    QSet<QString> m_ColumnNames;
    // The names the freed literals wrote in delimiters.
    QSet<QString> m_DelimitedNames;
    // Per literal, the statements yet to read it (255: too many to count).
    std::vector<quint8> m_LiteralReaders;
    // Per block of Literals, its literals that statements are yet to read.
    std::vector<int> m_BlockReaders;
    // Kinds of the literals (0 apostrophes, 1 double quotes, 2 brackets), parallel to Literals.
    QList<quint8> m_LiteralKinds;
};

// Removes enclosing quotes: "...", '...', `...`, [...] in this order, each on the result of the
// one before; a pair removed also takes every other of its characters out of the text.
QString UnquoteIdentifier(const QString& Text);
// The kind of object a CREATE or RECREATE statement makes: entity, index, sequence, procedure,
// trigger, view, or none.
TCRVObjectKind GetStatementObjectKind(const QStringList& Tokens);

// Imports the script file into the (empty) model with the script splitter of the model's target
// and the import fix-ups; LogLines, when given, receives the log. Returns the number of errors
// written to the log. Throws ECRVError when the file does not exist.
int ImportSQLFileIntoModel(TCRVDataDictionary* DataDictionary, const TCRVSettingsList* Options,
                           const QString& FileName, const std::function<void(TCRVNamedObject*)>& OnProgress,
                           QStringList* LogLines);
