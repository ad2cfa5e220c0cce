/*
 * Compares two data dictionaries object by object and reports for each object whether it is
 * unchanged, changed or present on one side only, with its lines side by side.
 * CompareDataDictionaries copies both models, prepares the copies, joins mapped schema names in
 * them and hands them to the comparer, so the caller's models stay as they are. The comparer turns
 * each selected object into text, as DDL or as property lines, runs the comparison rules over it,
 * pairs objects by ID and diffs the texts line by line. Copying and describing run on two threads,
 * one per model, which requires that neither side touches the other's objects. Connections get no
 * entry of their own.
 */
#include "compare/zDDComparer.h"

#include "compare/zComparisonRules.h"
#include "compare/zDifferences.h"
#include "compare/zTextDiff.h"

#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringMappingList.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

// The lines of Text, split at CR LF, CR or LF.
QStringList SplitLines(const QString& Text)
{
    // An empty text has no lines, not one empty line, so it adds nothing to a diff. A text that
    // ends in a line break does get an empty last line: "A" followed by LF gives "A" and "".
    if (Text.isEmpty())
        return {};
    QStringList lines;
    const qsizetype size = Text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(Text.mid(start, i - start));
        // CR LF is one break. In "A", CR, LF, "B" the CR at 1 ends "A", the LF at 2 is skipped and
        // the next line starts at 3.
        if (c == u'\r' && i + 1 < size && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(Text.mid(start));
    return lines;
}

// Gives false for null as well.
bool IsConnection(const TCRVNamedObject* Object)
{
    return dynamic_cast<const TCRVConnection*>(Object) != nullptr;
}

QString QualifiedName(const TCRVNamedObject* Object)
{
    // Objects that are not database objects have no qualified name and give their plain one.
    // Object must not be null.
    if (const auto* o = dynamic_cast<const TCRVDatabaseObject*>(Object))
        return o->GetPlainQualifiedName();
    return Object->GetName();
}

TCRVObjectKind KindOf(const TCRVNamedObject* Object)
{
    const auto* o = dynamic_cast<const TCRVDatabaseObject*>(Object);
    return o ? o->ObjectKind : TCRVObjectKind(okNone);
}

QString Quoted(const QString& Text)
{
    return u'"' + Text + u'"';
}

// " COMMENT", " NOTE" and " TODO" parts of a property line, each when set.
QString ModelTexts(const TCRVDatabaseObject* Object)
{
    // Each part brings its own leading space, so the result can be appended to a line as it is,
    // and is empty when none is set.
    QString text;
    if (!Object->Comment.isEmpty())
        text += u" COMMENT "_s + Quoted(Object->Comment);
    if (!Object->Note.isEmpty())
        text += u" NOTE "_s + Quoted(Object->Note);
    if (!Object->ToDo.isEmpty())
        text += u" TODO "_s + Quoted(Object->ToDo);
    return text;
}

void AddWhenSet(QStringList& Lines, const QString& Label, const QString& Value)
{
    // An empty value gives no line at all, so a property set on one side only shows up as an extra
    // line there.
    if (!Value.isEmpty())
        Lines.append(Label + Value);
}

void AddNoteCommentToDo(QStringList& Lines, const TCRVDatabaseObject* Object)
{
    AddWhenSet(Lines, u"Note: "_s, Object->Note);
    AddWhenSet(Lines, u"Comment: "_s, Object->Comment);
    AddWhenSet(Lines, u"To do: "_s, Object->ToDo);
}

QString ConstraintLine(const TCRVConstraint* Constraint)
{
    return u"CONSTRAINT "_s + Constraint->GetName() + u' ' + Constraint->GetClauseText() +
           ModelTexts(Constraint);
}

// Everything about an attribute goes on one line, so that the line diff sets its old and new form
// against each other. A column Qty of type INTEGER with default 0, default constraint DF_Qty and
// not null reads "Qty INTEGER DEFAULT CONSTRAINT DF_Qty 0 NOT NULL". Constraint names count only
// together with the rule they belong to: a name without a default value, for instance, leaves no
// trace.
QString AttributeLine(const TCRVAttribute* A)
{
    QString line = A->GetName() + u' ' + A->GetDataTypeText();
    if (!A->GetDefaultValue().isEmpty()) {
        line += u" DEFAULT"_s;
        if (!A->DefaultRule->GetName().isEmpty())
            line += u" CONSTRAINT "_s + A->DefaultRule->GetName();
        line += u' ' + A->GetDefaultValue();
    }
    if (A->IsNotNull()) {
        if (!A->NotNullRule->GetName().isEmpty())
            line += u" CONSTRAINT "_s + A->NotNullRule->GetName();
        line += u" NOT NULL"_s;
    }
    if (!A->GetCheckValue().isEmpty()) {
        if (!A->CheckRule->GetName().isEmpty())
            line += u" CONSTRAINT "_s + A->CheckRule->GetName();
        line += u" CHECK ("_s + A->GetCheckValue() + u')';
    }
    if (!A->Comment.isEmpty())
        line += u" COMMENT "_s + Quoted(A->Comment);
    if (!A->Note.isEmpty())
        line += u" NOTE "_s + Quoted(A->Note);
    return line;
}

// Size must be the length of Table. A value outside it gives an empty text instead of a read past
// the end: with Size 4, the values 0 to 3 have names and 4 has none.
QString Name(const QLatin1StringView* Table, int Size, int Value)
{
    return Value >= 0 && Value < Size ? QString(Table[Value]) : QString();
}

// Each section after the first starts with an empty line and a heading. Attributes and the primary
// key always have theirs; the other sections appear only when they have content, so a table that
// gains its first index shows the heading as a new line too.
void DescribeEntity(TCRVEntity* E, QStringList& Lines)
{
    Lines.append(u"Name: "_s + E->GetPlainQualifiedName());
    AddWhenSet(Lines, u"Abbreviation: "_s, E->Abbreviation);
    AddWhenSet(Lines, u"Note: "_s, E->Note);
    AddWhenSet(Lines, u"Comment: "_s, E->Comment);
    AddWhenSet(Lines, u"To do: "_s, E->ToDo);
    Lines << QString() << u"Attributes:"_s;
    for (int i = 0; i < E->Attributes.Count(); ++i)
        Lines.append(AttributeLine(E->GetAttribute(i)));
    Lines << QString() << u"Primary key constraint:"_s << ConstraintLine(E->PKConstraint.get());
    if (E->Constraints.Count() > 0) {
        Lines << QString() << u"Table constraints:"_s;
        for (int i = 0; i < E->Constraints.Count(); ++i)
            Lines.append(ConstraintLine(E->GetConstraint(i)));
    }
    // The pointers are gathered in a list of their own, so the sort below leaves the order of the
    // built list alone.
    QList<TCRVConstraint*> foreignKeys;
    const TCRVConstraintsList* fks = E->BuildForeignKeyConstraints();
    for (int i = 0; i < fks->Count(); ++i)
        foreignKeys.append(fks->GetConstraint(i));
    const auto relationshipOf = [](const TCRVConstraint* C) {
        return dynamic_cast<const TCRVRelationship*>(C->Owner);
    };
    // Both sides must list their foreign keys in the same order, or the diff would report lines
    // that merely moved. Matched relationships share their ID, which makes it a common order. A
    // key without a relationship counts as 0: owners with IDs 12, none and 7 come out as none, 7,
    // 12. Equal IDs keep the order they were built in.
    std::stable_sort(foreignKeys.begin(), foreignKeys.end(),
                     [&](const TCRVConstraint* A, const TCRVConstraint* B) {
                         const TCRVRelationship* ra = relationshipOf(A);
                         const TCRVRelationship* rb = relationshipOf(B);
                         return (ra ? ra->ID() : 0) < (rb ? rb->ID() : 0);
                     });
    if (!foreignKeys.isEmpty()) {
        Lines << QString() << u"Foreign key constraints (relationships):"_s;
        for (const TCRVConstraint* fk : foreignKeys) {
            Lines.append(u"CONSTRAINT "_s + fk->GetName() + u' ' + fk->GetClauseText());
            const TCRVRelationship* r = relationshipOf(fk);
            if (!r)
                continue;
            // The relationship's own properties go on a second, indented line, so a new
            // cardinality or phrase does not mark the constraint line as changed. The sizes 4 and
            // 5 have to follow the name tables.
            QString line = u"   RELATIONSHIPNAME "_s + r->GetName() + u" TYPE "_s +
                           Name(RelationshipTypeNames, 4, r->RelationshipType) + u" CARDINALITY "_s +
                           Name(CardinalityNames, 5, r->Cardinality) + u" UPDATERULE "_s +
                           Name(ReferentialActionNames, 5, r->UpdateRule) + u" DELETERULE "_s +
                           Name(ReferentialActionNames, 5, r->DeleteRule);
            if (!r->ParentPhrase.isEmpty())
                line += u" PARENTPHRASE "_s + r->ParentPhrase;
            if (!r->ChildPhrase.isEmpty())
                line += u" CHILDPHRASE "_s + r->ChildPhrase;
            Lines.append(line + ModelTexts(r));
        }
    }
    if (E->Indexes.Count() > 0) {
        Lines << QString() << u"Indexes:"_s;
        for (int i = 0; i < E->Indexes.Count(); ++i) {
            const TCRVIndex* x = E->GetIndex(i);
            QString line;
            if (!x->IndexType.isEmpty())
                line += x->IndexType + u' ';
            line += u"INDEX "_s + x->GetName() + u" ("_s + x->GetColumnsText(QString(), QString()) + u')';
            // Adds a label only when there is a value behind it, so unset options do not clutter
            // the line.
            const auto part = [&](const char* Label, const QString& Value) {
                if (!Value.isEmpty())
                    line += QLatin1StringView(Label) + Value;
            };
            part(" ORDER ", x->IndexSortOption);
            part(" CASE ", x->CaseProp);
            part(" COMPRESSION ", x->Compression);
            part(" CLUSTERING ", x->Clustering);
            part(" OPTIONS ", x->IndexOptions);
            Lines.append(line + ModelTexts(x));
        }
    }
    if (E->Triggers.Count() > 0) {
        Lines << QString() << u"Triggers:"_s;
        for (int i = 0; i < E->Triggers.Count(); ++i) {
            const TCRVCodeObject* t = E->GetTrigger(i);
            // Code that contains line breaks becomes several lines once the whole text is split
            // for the diff.
            Lines.append(u"NAME "_s + t->GetName() + u" CODE "_s + t->GetCode() + ModelTexts(t));
        }
    }
    // The heading is written only if at least one of the three texts below will follow it.
    if (!E->TableOptions.isEmpty() || !E->BeginTableScript.isEmpty() || !E->EndTableScript.isEmpty()) {
        Lines << QString() << u"Misc. table properties:"_s;
        AddWhenSet(Lines, u"Table options: "_s, E->TableOptions);
        AddWhenSet(Lines, u"Begin table script: "_s, E->BeginTableScript);
        AddWhenSet(Lines, u"End table script: "_s, E->EndTableScript);
    }
}

QStringList WordsOf(const QString& Line)
{
    // Empty parts are kept, so joining the words with single spaces gives back the exact line,
    // indentation included: "a", two spaces and "b" split into "a", "" and "b".
    return Line.split(u' ');
}

QString Bold(const QString& Word)
{
    return u"<BOLD>"_s + Word + u"</BOLD>"_s;
}

// Runs Other on a thread of its own (here when none can be had) and Here on this thread, and
// returns when both have ended; an exception of either comes out here. The two must not share
// objects that they change.
void SideBySide(const std::function<void()>& Other, const std::function<void()>& Here)
{
    std::future<void> other;
    // std::async throws system_error when no thread can be started. Other then runs to its end
    // here before Here begins, and an exception from it leaves before Here has run. A system_error
    // thrown inside the new thread is not caught here; it is kept in the future.
    try {
        other = std::async(std::launch::async, Other);
    } catch (const std::system_error&) {
        Other();
    }
    // If this throws, the future's destructor still waits for Other, so objects that both lambdas
    // refer to outlive the thread. The exception of Here is then the one that comes out.
    Here();
    // The future is not valid when Other already ran on this thread. Otherwise get waits for it
    // and rethrows what it threw.
    if (other.valid())
        other.get();
}

} // namespace

QString ModelClassName(const TCRVNamedObject* Object)
{
    // Null gives an empty name, and an object that matches none of the classes below gives
    // "TCRVNamedObject". Each cast also accepts derived classes, so a new class has to be tested
    // before its base, or it would be reported under the base's name.
    if (!Object)
        return QString();
    // Most derived first.
    if (dynamic_cast<const TCRVEntity*>(Object))
        return u"TCRVEntity"_s;
    if (dynamic_cast<const TCRVView*>(Object))
        return u"TCRVView"_s;
    if (dynamic_cast<const TCRVProcedure*>(Object))
        return u"TCRVProcedure"_s;
    if (dynamic_cast<const TCRVRule*>(Object))
        return u"TCRVRule"_s;
    if (dynamic_cast<const TCRVTrigger*>(Object))
        return u"TCRVTrigger"_s;
    if (dynamic_cast<const TCRVDomain*>(Object))
        return u"TCRVDomain"_s;
    if (dynamic_cast<const TCRVSequence*>(Object))
        return u"TCRVSequence"_s;
    if (dynamic_cast<const TCRVRelationship*>(Object))
        return u"TCRVRelationship"_s;
    if (dynamic_cast<const TCRVSubCategoryConnection*>(Object))
        return u"TCRVSubCategoryConnection"_s;
    if (dynamic_cast<const TCRVSubCategory*>(Object))
        return u"TCRVSubCategory"_s;
    if (dynamic_cast<const TCRVTextArea*>(Object))
        return u"TCRVTextArea"_s;
    if (dynamic_cast<const TCRVStamp*>(Object))
        return u"TCRVStamp"_s;
    if (dynamic_cast<const TCRVGroupbox*>(Object))
        return u"TCRVGroupbox"_s;
    return u"TCRVNamedObject"_s;
}

// Objects that are not database objects, have no database settings or are of a kind without a
// branch below give an empty text. In this mode a change in them leaves no line to compare.
QString TCRVDDComparer::DescribeObjectAsDDL(TCRVNamedObject* Object)
{
    auto* object = dynamic_cast<TCRVDatabaseObject*>(Object);
    if (!object)
        return QString();
    TCRVDatabaseSettings* settings = object->GetDatabaseSettings();
    if (!settings)
        return QString();
    TCRVTemplateFiller filler;
    // The templates come from the settings of the object's own model, so the two sides may be
    // written with different ones.
    filler.DatabaseSettings = settings;
    QString text;
    if (auto* entity = dynamic_cast<TCRVEntity*>(object))
        text = entity->GetFullTableScript(true);
    else if (auto* domain = dynamic_cast<TCRVDomain*>(object))
        text = filler.FillDomainTemplate(domain, domain->IsCreatedAsType() ? settings->SQLCreateType
                                                                           : settings->SQLCreateDomain);
    else if (auto* view = dynamic_cast<TCRVView*>(object))
        text = filler.FillViewTemplate(view, settings->SQLCreateView);
    else if (auto* rule = dynamic_cast<TCRVRule*>(object))
        text = filler.FillRuleTemplate(rule, settings->SQLCreateRule);
    else if (auto* procedure = dynamic_cast<TCRVProcedure*>(object))
        text = filler.FillProcedureTemplate(procedure, settings->SQLCreateProcedure);
    else if (auto* sequence = dynamic_cast<TCRVSequence*>(object))
        text = filler.FillSequenceTemplate(sequence, settings->SQLCreateSequence);
    return TrimLinesRight(text);
}

// The order of the branches matters: a rule is taken before the general code object branch, which
// would leave out its type. That branch admits only views and procedures; the triggers of a table
// are described in the text of that table. An object that fits no branch gives an empty text.
QString TCRVDDComparer::DescribeObjectProperties(TCRVNamedObject* Object)
{
    QStringList lines;
    if (auto* entity = dynamic_cast<TCRVEntity*>(Object)) {
        DescribeEntity(entity, lines);
    } else if (auto* rule = dynamic_cast<TCRVRule*>(Object)) {
        // Rules are described like the other code objects, with their type, so that a changed
        // rule is seen and merged.
        lines.append(u"Name: "_s + rule->GetPlainQualifiedName());
        AddWhenSet(lines, u"Rule type: "_s, rule->RuleType);
        AddNoteCommentToDo(lines, rule);
        lines.append(u"Code: "_s + rule->GetCode());
    } else if (auto* code = dynamic_cast<TCRVCodeObject*>(Object);
               code && (dynamic_cast<TCRVView*>(Object) || dynamic_cast<TCRVProcedure*>(Object))) {
        lines.append(u"Name: "_s + code->GetPlainQualifiedName());
        AddNoteCommentToDo(lines, code);
        lines.append(u"Code: "_s + code->GetCode());
    } else if (auto* domain = dynamic_cast<TCRVDomain*>(Object)) {
        lines.append(u"Name: "_s + domain->GetPlainQualifiedName());
        lines.append(u"Data type: "_s + domain->DataType->GetPhysicalText());
        // The name is written only along with a value; a named constraint without one is treated
        // as absent. The default below follows the same rule.
        if (!domain->CheckConstraint->Value.isEmpty()) {
            AddWhenSet(lines, u"Check constraint name: "_s, domain->CheckConstraint->GetName());
            lines.append(u"Check constraint: "_s + domain->CheckConstraint->Value);
        }
        if (!domain->DefaultConstraint->Value.isEmpty()) {
            AddWhenSet(lines, u"Default constraint name: "_s, domain->DefaultConstraint->GetName());
            lines.append(u"Default: "_s + domain->DefaultConstraint->Value);
        }
        AddNoteCommentToDo(lines, domain);
    } else if (auto* sequence = dynamic_cast<TCRVSequence*>(Object)) {
        lines.append(u"Name: "_s + sequence->GetPlainQualifiedName());
        // Increment and seed are numbers and are always written, while the settings below are
        // texts and appear only when set.
        lines.append(u"Increment: "_s + QString::number(sequence->Increment));
        lines.append(u"Seed: "_s + QString::number(sequence->Seed));
        AddWhenSet(lines, u"Min: "_s, sequence->Min);
        AddWhenSet(lines, u"Max: "_s, sequence->Max);
        AddWhenSet(lines, u"Cycle: "_s, sequence->Cycle);
        AddWhenSet(lines, u"Cache: "_s, sequence->Cache);
        AddWhenSet(lines, u"CacheCode: "_s, sequence->CacheCode);
        AddWhenSet(lines, u"Order: "_s, sequence->Order);
        AddNoteCommentToDo(lines, sequence);
    } else if (auto* area = dynamic_cast<TCRVTextArea*>(Object)) {
        lines << u"Name: "_s + area->GetName() << u"Text: "_s + area->Text;
    } else if (auto* group = dynamic_cast<TCRVGroupbox*>(Object)) {
        lines << u"Name: "_s + group->GetName();
    } else if (auto* stamp = dynamic_cast<TCRVStamp*>(Object)) {
        lines << u"ProjectName: "_s + stamp->ProjectName << u"Created: "_s + stamp->Created
              << u"Modified: "_s + stamp->Modified << u"Author: "_s + stamp->Author
              << u"CopyRight: "_s + stamp->CopyRight << u"DBMSName: "_s + stamp->DBMSName
              << u"Properties: "_s + stamp->Properties.join(CRLF);
    } else if (auto* sub = dynamic_cast<TCRVSubCategory*>(Object)) {
        // Subcategories are model objects of their own; their texts are compared too.
        lines.append(u"Name: "_s + sub->GetPlainQualifiedName());
        AddNoteCommentToDo(lines, sub);
    }
    // SplitLines later takes the text apart at these breaks, so a note or code of several lines is
    // compared line by line.
    return TrimLinesRight(lines.join(CRLF));
}

QString TCRVDDComparer::DescribeObject(TCRVNamedObject* Object, const QString& RulesXML)
{
    // Reuses the compiled rules when the text is the one they were made from. Other rules are
    // compiled for this call only and do not replace the stored ones.
    return Describe(Object, RulesXML == m_RulesXML ? m_Rules : TCompiledComparisonRules(RulesXML));
}

// Runs on two threads at once during Compare, so it may only read members of the comparer; it
// changes nothing but its own text.
QString TCRVDDComparer::Describe(TCRVNamedObject* Object, const TCompiledComparisonRules& Rules) const
{
    QString text = DescribeByProperties ? DescribeObjectProperties(Object) : DescribeObjectAsDDL(Object);
    // The rules run before the change of case, so a case-sensitive rule still sees the text as
    // written.
    text = Rules.Apply(text);
    // Only a to z are raised, by 32 ("a" is 97, "A" is 65). Letters such as "é" stay as they are,
    // so a difference in their case still counts. The differences then show the raised text too.
    if (IgnoreCase) {
        for (QChar& c : text)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
    }
    return text;
}

void TCRVDDComparer::Compare(TCRVDifferences& ADifferences, bool AIgnoreCase, bool ADescribeByProperties,
                             const QString& RulesXML, bool AHighlightWords)
{
    IgnoreCase = AIgnoreCase;
    DescribeByProperties = ADescribeByProperties;
    HighlightWords = AHighlightWords;
    Differences = &ADifferences;
    // Thrown before the list is cleared, so the caller keeps the earlier differences.
    if (!Source || !Reference)
        throw ECRVError(u"Missing source and/or reference data dictionary."_s);
    ADifferences.ClearAndFree();
    m_Descriptions.clear();
    // Compiling is repeated only when the rules text has changed since the last run.
    if (RulesXML != m_RulesXML) {
        m_Rules = TCompiledComparisonRules(RulesXML);
        m_RulesXML = RulesXML;
    }
    // The two models are described side by side, each into a table of its own and with a copy
    // of the rules of its own.
    const auto describe = [&](TCRVDataDictionary* Side, QHash<const TCRVNamedObject*, QString>& Into) {
        // Made inside the lambda, so each side has a scope of its own that lasts as long as its
        // objects are being described.
        const TRelationshipLookupScope lookups(Side);
        const TCompiledComparisonRules rules = m_Rules;
        for (TCRVNamedObject* item : Side->Items())
            if (!IsConnection(item) && item->Selected)
                Into.insert(item, Describe(item, rules));
    };
    // Two threads must not insert into one QHash, so the right side fills this table and it is
    // merged in once both have ended.
    QHash<const TCRVNamedObject*, QString> reference;
    // One model on both sides is described once, on this thread; the pairs below then find the
    // same entry twice.
    if (Source == Reference)
        describe(Source, m_Descriptions);
    else
        SideBySide([&] { describe(Reference, reference); }, [&] { describe(Source, m_Descriptions); });
    m_Descriptions.insert(reference);
    // A model whose identifiers were just matched is no longer sorted by them.
    QHash<qint32, TCRVNamedObject*> rightByID, leftByID;
    // Pairing goes through these tables, so it does not depend on the order of the items. If an ID
    // occurs twice in a model, the later item takes the entry.
    for (TCRVNamedObject* item : Reference->Items())
        rightByID.insert(item->ID(), item);
    for (TCRVNamedObject* item : Source->Items())
        leftByID.insert(item->ID(), item);
    for (TCRVNamedObject* left : Source->Items()) {
        if (IsConnection(left))
            continue;
        TCRVNamedObject* right = rightByID.value(left->ID());
        // A pair is reported only when both of its objects are selected. If just one of them is,
        // neither loop reports it: this one tests both sides, and the next skips every ID that the
        // left model has.
        if (left->Selected && (!right || right->Selected))
            CompareObjects(*ADifferences.AddDifference(), left, RulesXML, right);
    }
    // Adds only what has no counterpart on the left, so no pair is reported twice. With IDs 1, 2,
    // 3 on the left and 2, 3, 4 on the right, the first loop reports 1 as left only and the pairs
    // 2 and 3, and this one reports 4.
    for (TCRVNamedObject* right : Reference->Items()) {
        if (IsConnection(right) || !right->Selected || leftByID.contains(right->ID()))
            continue;
        CompareObjects(*ADifferences.AddDifference(), nullptr, RulesXML, right);
    }
    // The keys are object addresses, which mean nothing once the models are freed, so the table
    // must not outlive the run.
    m_Descriptions.clear();
}

QString TCRVDDComparer::Described(TCRVNamedObject* Object, const QString& RulesXML)
{
    // Uses the text prepared by Compare, and describes the object now when there is none for it.
    const auto found = m_Descriptions.constFind(Object);
    return found != m_Descriptions.cend() ? *found : DescribeObject(Object, RulesXML);
}

// At least one of L and R must be set. With both, the ID, kind, class and name of the entry come
// from R.
void TCRVDDComparer::CompareObjects(TCRVDifference& D, TCRVNamedObject* L, const QString& RulesXML,
                                    TCRVNamedObject* R)
{
    D.Status = dsUnchanged;
    TCRVNamedObject* named = R ? R : L;
    D.ObjectID = named->ID();
    D.ObjectKind = KindOf(named);
    D.ObjectClassName = ModelClassName(named);
    D.SetName(named->GetName());
    if (L && !R) {
        D.Status = dsLeftOnly;
        D.LeftName = QualifiedName(L);
        D.LeftText = SplitLines(Described(L, RulesXML));
        for (const QString& line : std::as_const(D.LeftText)) {
            // An empty line for each line of the other side keeps both texts equally long, so they
            // can be shown next to each other.
            D.RightText.append(QString());
            D.AddDetail(dsLeftOnly, line, QString());
        }
        return;
    }
    if (R && !L) {
        D.Status = dsRightOnly;
        D.RightName = QualifiedName(R);
        D.RightText = SplitLines(Described(R, RulesXML));
        for (const QString& line : std::as_const(D.RightText)) {
            D.LeftText.append(QString());
            D.AddDetail(dsRightOnly, QString(), line);
        }
        return;
    }
    D.LeftName = QualifiedName(L);
    D.RightName = QualifiedName(R);
    D.LeftText = SplitLines(Described(L, RulesXML));
    D.RightText = SplitLines(Described(R, RulesXML));
    // Each record of the diff becomes one detail, in order, and a single record that is not Equal
    // makes the whole object changed. LeftText and RightText keep their own lines here without
    // padding; only the details line the sides up. Add carries a valid position for the right text
    // only and Delete for the left only, so the other side is given an empty string.
    for (const TDiffRecord& r : DiffTexts(D.LeftText, D.RightText)) {
        switch (r.Op) {
        case TDiffOp::Equal:
            D.AddDetail(dsUnchanged, D.LeftText[r.Left], D.RightText[r.Right]);
            break;
        case TDiffOp::Add:
            D.AddDetail(dsRightOnly, QString(), D.RightText[r.Right]);
            D.Status = dsChanged;
            break;
        case TDiffOp::Delete:
            D.AddDetail(dsLeftOnly, D.LeftText[r.Left], QString());
            D.Status = dsChanged;
            break;
        case TDiffOp::Modify:
            D.AddDetail(dsChanged, D.LeftText[r.Left], D.RightText[r.Right]);
            D.Status = dsChanged;
            break;
        }
    }
    // Touches only the details, after the status is settled, so LeftText and RightText stay free
    // of marks.
    if (HighlightWords)
        HighlightChangedWords(D);
}

void TCRVDDComparer::HighlightChangedWords(TCRVDifference& Difference)
{
    for (auto& item : Difference.Details) {
        // Lines present on one side only have nothing to be compared with word by word.
        if (item->Status != dsChanged)
            continue;
        QStringList left = WordsOf(item->LeftString);
        QStringList right = WordsOf(item->RightString);
        // Words are replaced in place and never inserted or removed, so the positions in the
        // records stay valid throughout. For "Qty INTEGER NOT NULL" against "Qty BIGINT NOT NULL",
        // only the word at position 1 differs, and INTEGER is marked on the left and BIGINT on the
        // right.
        for (const TDiffRecord& r : DiffTexts(left, right)) {
            if (r.Op == TDiffOp::Add || r.Op == TDiffOp::Modify)
                right[r.Right] = Bold(right[r.Right]);
            if (r.Op == TDiffOp::Delete || r.Op == TDiffOp::Modify)
                left[r.Left] = Bold(left[r.Left]);
        }
        item->LeftString = left.join(u' ');
        item->RightString = right.join(u' ');
    }
}

// Gives mapped schemas one common name on both sides, so that the schema alone makes no
// difference. For a mapping of dbo to public, both models end up with "dbo<>public", which also
// appears in the names shown. The models are changed in place, so pass copies.
void ApplySchemaMappingsForCompare(TCRVDataDictionary& LeftModel, TCRVDataDictionary& RightModel,
                                   const TCRVStringMappingList* Mappings)
{
    if (!Mappings)
        return;
    for (int i = 0; i < Mappings->Count(); ++i) {
        const QString& left = Mappings->Left[i];
        const QString& right = Mappings->Right[i];
        const QString joined = left + u"<>"_s + right;
        LeftModel.RenameSchema(left, joined);
        RightModel.RenameSchema(right, joined);
        // Code mentions schemas in its own text, which renaming the schema of the objects does not
        // reach.
        LeftModel.ReplaceSchemaInCode(left, joined);
        RightModel.ReplaceSchemaInCode(right, joined);
    }
}

void CompareDataDictionaries(const TCRVDataDictionary& Source, const TCRVDataDictionary& Reference,
                             TCRVDifferences& Differences, const TCRVSettingsList* Options,
                             const TCRVStringMappingList* Mappings, const QString& RulesXML, bool IgnoreCase,
                             bool DescribeByProperties, bool HighlightWords)
{
    // Each side is copied, prepared and in the end freed on a thread of its own, with options of
    // its own.
    TCRVSettingsList leftOptions;
    // Preparation gets its options through a pointer that allows changes, so the two threads must
    // not share one list. Without Options both lists stay empty.
    TCRVSettingsList rightOptions;
    if (Options) {
        leftOptions.Assign(*Options);
        rightOptions.Assign(*Options);
    }
    // Held by pointers so that each copy can be freed at a chosen moment, on a thread of its own.
    auto leftCopy = std::make_unique<TCRVDataDictionary>();
    auto rightCopy = std::make_unique<TCRVDataDictionary>();
    const auto prepare = [](TCRVDataDictionary& Copy, const TCRVDataDictionary& Model,
                            TCRVSettingsList& SideOptions) {
        Copy.Assign(Model);
        Copy.PrepareForGeneration(&SideOptions);
    };
    const auto prepareRight = [&] { prepare(*rightCopy, Reference, rightOptions); };
    const auto prepareLeft = [&] { prepare(*leftCopy, Source, leftOptions); };
    if (&Source == &Reference) {
        // One model read on two threads at once would build its lookups on both.
        prepareRight();
        prepareLeft();
    } else {
        SideBySide(prepareRight, prepareLeft);
    }
    // Needs both copies finished and works on the two together, so it runs on this thread before
    // anything is described; renaming later would miss the texts already made.
    ApplySchemaMappingsForCompare(*leftCopy, *rightCopy, Mappings);
    TCRVDDComparer comparer;
    comparer.Source = leftCopy.get();
    comparer.Reference = rightCopy.get();
    comparer.Compare(Differences, IgnoreCase, DescribeByProperties, RulesXML, HighlightWords);
    // Counts what Compare has just filled in, so it has to come after it.
    Differences.CountStatuses();
    // The copies can go now because the differences hold IDs and texts, not pointers to model
    // objects. The comparer still points to them and must not be used after this.
    SideBySide([&] { rightCopy.reset(); }, [&] { leftCopy.reset(); });
}
