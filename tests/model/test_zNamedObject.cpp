/*
 * Tests the common base of the model's objects, the reader of their XML, the class registry and
 * the list that owns them. Small item classes defined here stand for entities and connections; one
 * counts its destructions in a shared counter, which the deletion tests reset before they read it.
 * The XML tests send an object through text and back, then compare readings of the same text taken
 * from shared, copied and ahead-scanned buffers. The list tests cover look-ups, free names,
 * sorting and cascading deletes; free names are compared with a simple search over hundreds of
 * repeatable random steps.
 */
#include "model/zNamedObject.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace ModelTest;
using namespace Qt::StringLiterals;

// Raised by the destructor of TCounted and shared by the tests, so a test that compares it sets it
// to 0 first. It is a plain int, so counted items must not be destroyed on several threads at
// once.
int g_Destroyed = 0;

// An item that counts its destruction, so frees are seen.
class TCounted : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    ~TCounted() override { ++g_Destroyed; }
    // Each class returns its own class object, so that creating from an object's ClassType gives
    // the same type and IsInstance can tell relatives apart.
    const TCRVNamedObjectClass& ClassType() const override { return ClassOf<TCounted>(); }
};

class TConnection : public TCounted
{
public:
    using TCounted::TCounted;
    // Without this override a connection would report the class of TCounted, and look-ups by class
    // would miss it.
    const TCRVNamedObjectClass& ClassType() const override { return ClassOf<TConnection>(); }
    // Returning true marks the item as a connection and hands out the identifiers of both ends;
    // the list uses them to find what must go along with a deleted item.
    bool GetConnectionEnds(qint32& Parent, qint32& Child) const override
    {
        Parent = ParentID;
        Child = ChildID;
        return true;
    }
    // Ends start at -1, which no item in these tests has as its identifier, so an unset connection
    // is tied to nothing.
    qint32 ParentID = -1;
    qint32 ChildID = -1;
};

// An item that writes a child block after its own elements.
class TWithChild : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    // The base elements come first, and a null child still writes an empty CHILDREN block.
    void AppendXMLContent(QString& XML) const override
    {
        TCRVNamedObject::AppendXMLContent(XML);
        XML += MakeXMLBlock(QStringLiteral("CHILDREN"),
                            Child ? Child->WriteXMLElement(QStringLiteral("CHILD")) : QString());
    }
    // Not owned: the test points it at an object on its own stack.
    TCRVNamedObject* Child = nullptr;
};

// Cannot be constructed because of its pure virtual method. ClassOf still accepts it, so the
// refusal has to come when an object is asked for.
class TAbstractItem : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    virtual void Pure() = 0;
};

TEST(NamedObject, NamesAndChangeEvents)
{
    TCRVNamedObject o(nullptr);
    QStringList events;
    o.OnNameChange = [&](TCRVObject* Sender) { events << (Sender == &o ? S("name") : S("?")); };
    o.OnChange = [&](TCRVObject*) { events << S("change"); };
    o.SetName(S("A"));
    EXPECT_EQ(events, (QStringList{S("name"), S("change")}));
    // The new text is compared before it is trimmed. "A " differs from "A", so two events fire (2
    // + 2 = 4) although the stored name stays "A"; setting "A" again changes nothing and fires
    // none.
    o.SetName(S("A "));
    EXPECT_EQ(o.Name(), S("A"));
    EXPECT_EQ(events.size(), 4);
    o.SetName(S("A"));
    EXPECT_EQ(events.size(), 4);
    // The template is trimmed as well and brings two more events, 4 + 2 = 6.
    o.SetNameTemplate(S(" PK_%table% "));
    EXPECT_EQ(o.NameTemplate(), S("PK_%table%"));
    EXPECT_EQ(events.size(), 6);
    // Neither the identifier nor a direct field write raises an event, so the count stays at 6.
    o.SetID(9);
    o.PosNr = 3;
    EXPECT_EQ(events.size(), 6);

    EXPECT_EQ(o.GetName(), S("A"));
    // The switch is a plain field: GetName and GetQualifiedName give the template as soon as it is
    // set, with no call in between.
    o.UsesNameTemplate = true;
    EXPECT_EQ(o.GetName(), S("PK_%table%"));
    EXPECT_EQ(o.GetQualifiedName(), S("PK_%table%"));
}

TEST(NamedObject, PropertiesByName)
{
    TCRVNamedObject o(nullptr);
    o.SetName(S("Orders"));
    o.SetNameTemplate(S("T_%x%"));
    o.SetID(12);
    o.PosNr = 4;
    o.ToDo = S("check");
    o.Labels = QStringList{S("a"), S("b")};
    o.Marked = true;
    o.ExtraProperties.SetValue(S("ep_owner"), S("me"));
    struct Case
    {
        const char* Name;
        const char* Value;
    };
    // Built-in names match in any letter case, but the keys of extra properties match exactly:
    // ep_owner is found and EP_owner gives an empty text. Unknown names also give an empty text
    // instead of an error. Flags read as Yes or No, and labels are joined with commas.
    const Case cases[] = {
        {"objectname", "Orders"}, {"NameTemplate", "T_%x%"}, {"PosNR", "4"},    {"id", "12"},
        {"ToDo", "check"},        {"Labels", "a,b"},         {"Marked", "Yes"}, {"Selected", "No"},
        {"ep_owner", "me"},       {"EP_owner", ""},          {"ep_none", ""},   {"Other", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(o.GetPropertyValue(S(c.Name)), S(c.Value)) << c.Name;

    // Brackets around a label are dropped and the empty place between two commas is kept, so
    // "[x],,y" gives three labels.
    o.SetPropertyValue(S("Labels"), S("[x],,y"));
    EXPECT_EQ(o.Labels, (QStringList{S("x"), S(""), S("y")}));
    // Empty text means no labels, not one empty label.
    o.SetPropertyValue(S("labels"), QString());
    EXPECT_TRUE(o.Labels.isEmpty());
    o.SetPropertyValue(S("marked"), S("no"));
    EXPECT_FALSE(o.Marked);
    o.SetPropertyValue(S("SELECTED"), S("YES"));
    EXPECT_TRUE(o.Selected);
    o.SetPropertyValue(S("ID"), S("77"));
    EXPECT_EQ(o.ID(), 77);
    o.SetPropertyValue(S("ep_new"), S("v"));
    EXPECT_EQ(o.ExtraProperties.GetValue(S("ep_new")), S("v"));
    o.SetPropertyValue(S("ObjectName"), S(" Items "));
    EXPECT_EQ(o.Name(), S("Items"));
    // Conversion comes before the assignment, so a bad number raises an error and PosNr keeps its
    // 4.
    EXPECT_EQ(Message([&] { o.SetPropertyValue(S("PosNR"), S("abc")); }),
              S("'abc' is not a valid integer value"));
    EXPECT_EQ(o.PosNr, 4);
    EXPECT_EQ(o.GetPropertySupport(S("anything")), psApplies);
}

TEST(NamedObject, ReportingAndChecks)
{
    TCRVNamedObject o(nullptr);
    // Without a handler a warning is passed over in silence, while an error is raised with its
    // text as the message.
    EXPECT_NO_THROW(o.ReportMessage(mkWarning, S("w"), nullptr));
    EXPECT_EQ(Message([&] { o.ReportMessage(mkError, S("bad name"), nullptr); }), S("bad name"));
    QStringList seen;
    const TCRVMessageEvent handler = [&](TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject* Item,
                                         const QString& Text) {
        // Writes 1 or 0 for the right sender, the kind number, and 1 or 0 for the right item. The
        // text is added after the placeholders are filled, so a percent sign in it would not be
        // taken for one.
        seen << QStringLiteral("%1 %2 %3").arg(Sender == &o).arg(Kind).arg(Item == &o) + S(" ") + Text;
    };
    o.ReportMessage(mkError, S("e"), handler);
    // Once a handler is given, even an error goes to it and is not raised.
    EXPECT_EQ(seen, QStringList{S("1 3 1 e")});
    EXPECT_TRUE(o.CheckObject(true, handler));
    EXPECT_TRUE(o.CanDelete());
    EXPECT_TRUE(ContainsAnyChar(S("pass;word"), S("';")));
    EXPECT_FALSE(ContainsAnyChar(S("password"), S("';")));
}

TEST(NamedObject, Assign)
{
    TCRVNamedObjectsList owner;
    TCRVNamedObject source(&owner);
    source.SetName(S("S"));
    source.SetNameTemplate(S("T"));
    source.SetID(5);
    source.LoadedID = 4;
    source.PosNr = 2;
    source.ToDo = S("todo");
    source.Marked = true;
    source.Deleting = true;
    source.OnMainDiagram = false;
    source.AOID = 8;
    source.NeedsChildConnection = true;
    source.UsesNameTemplate = true;
    source.Labels = QStringList{S("l")};
    source.ExtraProperties.SetValue(S("ep_a"), S("1"));
    // Only an address to compare later; nothing may use it as a TDGObject, since it points at the
    // list.
    source.Controls.Edit().append(reinterpret_cast<TDGObject*>(&owner));

    TCRVNamedObject copy(nullptr);
    // An entry the source lacks: it must be gone after the copy, which shows that extra properties
    // are replaced and not merged.
    copy.ExtraProperties.SetValue(S("ep_old"), S("x"));
    int events = 0;
    copy.OnChange = [&](TCRVObject*) { ++events; };
    // With false the controls stay behind. The owner and the template switch are not copied
    // either, and the fields are taken over without raising OnChange.
    copy.Assign(source, false);
    EXPECT_EQ(copy.Name(), S("S"));
    EXPECT_EQ(copy.NameTemplate(), S("T"));
    EXPECT_EQ(copy.ID(), 5);
    EXPECT_EQ(copy.LoadedID, 4);
    EXPECT_EQ(copy.PosNr, 2);
    EXPECT_EQ(copy.ToDo, S("todo"));
    EXPECT_TRUE(copy.Marked);
    EXPECT_TRUE(copy.Deleting);
    EXPECT_FALSE(copy.OnMainDiagram);
    EXPECT_EQ(copy.AOID, 8);
    EXPECT_TRUE(copy.NeedsChildConnection);
    EXPECT_EQ(copy.Labels, QStringList{S("l")});
    EXPECT_EQ(copy.ExtraProperties.GetText(), S("ep_a=1"));
    EXPECT_TRUE(copy.Controls.isEmpty());
    EXPECT_FALSE(copy.UsesNameTemplate);
    EXPECT_EQ(copy.Owner, nullptr);
    EXPECT_EQ(events, 0);
    // With true the controls are copied as well, which is the difference the flag makes.
    copy.Assign(source, true);
    EXPECT_EQ(copy.Controls, source.Controls);
}

TEST(NamedObjectXML, WritesOnlyWhatIsThere)
{
    TCRVNamedObject o(nullptr);
    o.SetName(S("a<b"));
    o.SetID(5);
    // Name, identifier and position are written even when the position is 0. The empty to-do, the
    // unset AOID and the empty label list leave no element. Markup characters in the name are
    // escaped.
    EXPECT_EQ(o.WriteXML(), S("\r\n<NAME>a&lt;b</NAME>\r\n<ID>5</ID>\r\n<POSNR>0</POSNR>"));
    EXPECT_EQ(o.WriteXMLElement(S("X")),
              S("\r\n<X>\r\n<NAME>a&lt;b</NAME>\r\n<ID>5</ID>\r\n<POSNR>0</POSNR>\r\n</X>"));

    o.ToDo = S("do \"it\"");
    o.AOID = 3;
    o.PosNr = 7;
    o.ExtraProperties.SetValue(S("ep_a"), S("1"));
    o.Labels = QStringList{S("x"), S(""), S("y")};
    o.UsesNameTemplate = true;
    o.SetNameTemplate(S("N_%t%"));
    // While the template is in use, NAME carries the template and not "a<b". Extra property keys
    // become upper-case tags, and each label ends with a line break, so the empty label shows as a
    // blank line.
    EXPECT_EQ(o.WriteXML(),
              S("\r\n<NAME>N_%t%</NAME>\r\n<NAMETEMPLATE>N_%t%</NAMETEMPLATE>\r\n<ID>5</ID>"
                "\r\n<TODO>do &quot;it&quot;</TODO>\r\n<AOID>3</AOID>\r\n<POSNR>7</POSNR>"
                "\r\n<EXTRAPROPS>\r\n<EP_A>1</EP_A>\r\n</EXTRAPROPS>\r\n<LABELS>x\r\n\r\ny\r\n</LABELS>"));

    TCRVNamedObject back(nullptr);
    QStringList events;
    back.OnNameChange = [&](TCRVObject*) { events << S("name"); };
    back.OnChange = [&](TCRVObject*) { events << S("change"); };
    back.LoadFromXML(o.WriteXML());
    // Loading tells the listeners, unlike Assign: the name event, its change event and one more
    // change.
    EXPECT_EQ(events, (QStringList{S("name"), S("change"), S("change")}));
    // The stored name "a<b" does not survive this round trip, because NAME held the template when
    // the text was written.
    EXPECT_EQ(back.Name(), S("N_%t%"));
    EXPECT_EQ(back.NameTemplate(), S("N_%t%"));
    EXPECT_EQ(back.ID(), 5);
    // The identifier read is also kept as the loaded one, which later finds an object by the
    // number it had in its text.
    EXPECT_EQ(back.LoadedID, 5);
    EXPECT_EQ(back.ToDo, S("do \"it\""));
    EXPECT_EQ(back.AOID, 3);
    EXPECT_EQ(back.PosNr, 7);
    EXPECT_EQ(back.ExtraProperties.GetValue(S("ep_a")), S("1"));
    EXPECT_EQ(back.Labels, o.Labels);
}

TEST(NamedObjectXML, DefaultsAndBadNumbers)
{
    TCRVNamedObject o(nullptr);
    // Values set beforehand show that absent elements reset their fields and do not leave the old
    // contents.
    o.AOID = 9;
    o.Labels = QStringList{S("old")};
    EXPECT_TRUE(o.ReadXML(S("\r\n<NAME>n</NAME>")));
    EXPECT_EQ(o.ID(), 1);
    EXPECT_EQ(o.LoadedID, 1);
    EXPECT_EQ(o.AOID, -1);
    EXPECT_EQ(o.PosNr, 0);
    EXPECT_TRUE(o.Labels.isEmpty());
    // An unreadable ID or AOID falls back to its default, 1 or -1. An unreadable POSNR, in the
    // next step, raises an error instead.
    o.ReadXML(S("<ID>x1</ID><AOID>?</AOID>"));
    EXPECT_EQ(o.ID(), 1);
    EXPECT_EQ(o.AOID, -1);
    EXPECT_EQ(Message([&] { o.ReadXML(S("<NAME>m</NAME><ID>4</ID><POSNR>two</POSNR>")); }),
              S("'two' is not a valid integer value"));
    EXPECT_EQ(o.Name(), S("m")); // what was read before stays
    EXPECT_EQ(o.ID(), 4);
}

TEST(NamedObjectXML, ChildrenNeverCountAsOwnElements)
{
    TWithChild parent(nullptr);
    parent.SetName(S("Parent"));
    parent.SetID(2);
    TCRVNamedObject child(nullptr);
    child.SetName(S("Child"));
    child.SetID(3);
    // The parent has no to-do, AOID, labels or extra properties. If the reader looked inside
    // nested elements, it would pick up these values of the child.
    child.ToDo = S("child's to-do");
    child.AOID = 44;
    child.Labels = QStringList{S("childlabel")};
    child.ExtraProperties.SetValue(S("ep_c"), S("c"));
    parent.Child = &child;
    const QString xml = parent.WriteXML();

    TCRVNamedObject back(nullptr);
    back.ReadXML(xml);
    EXPECT_EQ(back.Name(), S("Parent"));
    EXPECT_EQ(back.ID(), 2);
    EXPECT_TRUE(back.ToDo.isEmpty());
    EXPECT_EQ(back.AOID, -1);
    EXPECT_TRUE(back.Labels.isEmpty());
    EXPECT_EQ(back.ExtraProperties.Count(), 0);

    // A look-up sees only the top level, ignores letter case and takes the first match: A is 1 and
    // not the later 5, and C is 4 because the 3 lies inside B.
    const TCRVOwnXMLElements own(S("<A>1</A>\r\n<B><A>2</A><C>3</C></B><C>4</C><a>5</a>"));
    EXPECT_EQ(own.Raw(S("a"), S("d")), S("1"));
    EXPECT_EQ(own.Raw(S("C"), S("d")), S("4"));
    // The raw content keeps its inner tags, so it can be read again as a text of its own.
    EXPECT_EQ(own.Raw(S("B"), S("d")), S("<A>2</A><C>3</C>"));
    EXPECT_FALSE(own.Contains(S("D")));
    // Value decodes the default as well, so "&amp;" comes back as "&".
    EXPECT_EQ(own.Value(S("D"), S("&amp;")), S("&"));

    // Many tags, each twice in other letter cases: the first of each is found, all in order.
    QString many;
    for (int i = 0; i < 40; ++i)
        many += u"<T%1>a%1</T%1>"_s.arg(i);
    for (int i = 0; i < 40; ++i)
        many += u"<t%1>b%1</t%1>"_s.arg(i);
    many += S("<OPEN>never closed");
    const TCRVOwnXMLElements big(many);
    for (int i = 0; i < 40; ++i) {
        // The first match for t7 is a7, from the upper-case run. All gives a7 and then b7, in the
        // order of the text.
        EXPECT_EQ(big.Raw(u"t%1"_s.arg(i), S("d")), u"a%1"_s.arg(i));
        EXPECT_EQ(big.All(u"T%1"_s.arg(i)), QStringList({u"a%1"_s.arg(i), u"b%1"_s.arg(i)}));
    }
    // An element that is never closed counts as present, but its content is empty and the default
    // is not used.
    EXPECT_TRUE(big.Contains(S("open")));
    EXPECT_EQ(big.Raw(S("OPEN"), S("d")), QString());
    EXPECT_FALSE(big.Contains(S("T40")));
    // A tag must match as a whole: T is only the start of the tags here and is not found.
    EXPECT_FALSE(big.Contains(S("T")));
    EXPECT_EQ(TCRVOwnXMLElements(QString()).Raw(S("A"), S("d")), S("d"));
}

// The content of an element, read again as a text of its own, holds what a scan of a copy of
// that text finds, with the same read problems: clean contents are known from the first scan,
// the others are scanned anew.
struct OwnTextCase
{
    const char* XML; // the content of <B> is read again
    int Problems;    // reported by the reading of that content
};
// The rows with no problems include closing tags in another case, attributes, self-closed
// elements, and comments and CDATA sections whose tags must not count as elements.
const OwnTextCase OwnTextCases[] = {
    {"<B>\r\n<A>2</A>\r\n<C><A>3</A><D/></C>\r\n</B><A>top</A>", 0},
    {"<B><B>in</B><A>x</A></B>", 0},
    {"<b><a>1</A><c><A>2</a></C></B>", 0},
    {"<B><A x=\"1\">v</A><C/></B>", 0},
    {"<B><!-- <A>no</A> --><A>yes</A><C><![CDATA[<A>no</A>]]><A>in</A></C></B>", 0},
    {"<B><A>1<C>2</C></B>", 1},                // <A> is not closed before </B>
    {"<B></X><A>1</A><C><A>2</A></C></B>", 1}, // a closing tag of no element
    {"<B><C><A>1</A></B>", 1},                 // <C> not closed
};

// Every look-up of Own and of its <C> content, as one list.
QStringList OwnReadings(const TCRVOwnXMLElements& Own)
{
    // D occurs only self-closed inside C, and X only as a stray closing tag, so the list also
    // covers tags that should give empty content or nothing.
    const QStringList tags{S("A"), S("C"), S("D"), S("X")};
    QStringList found;
    for (const QString& tag : tags) {
        // The default "none" keeps an absent element apart from one that is there but empty.
        found << Own.Raw(tag, S("none")) << Own.All(tag).join(u'|');
        if (tag == u"C") {
            const TCRVOwnXMLElements inner(Own.Raw(tag, QString()));
            for (const QString& innerTag : tags)
                found << inner.Raw(innerTag, S("none")) << inner.All(innerTag).join(u'|');
        }
    }
    return found;
}

TEST(OwnXMLElements, ContentsReadAsTheirOwnTexts)
{
    for (const OwnTextCase& c : OwnTextCases) {
        SCOPED_TRACE(c.XML);
        const TCRVOwnXMLElements outer(QString::fromUtf8(c.XML));
        const QString content = outer.Raw(S("B"), QString());
        // Built from pointer and length, so it gets a buffer of its own. A plain QString copy
        // would share the buffer of content, and both readings would then be of the same text; the
        // assertion below makes sure they are not.
        const QString copy(content.constData(), content.size());
        ASSERT_NE(copy.constData(), content.constData());
        QStringList fromContent, fromCopy;
        int contentProblems = 0, copyProblems = 0;
        {
            // Each reading has its own scope in its own block, so the problems of one cannot be
            // counted with those of the other.
            const TCRVReadProblemScope problems;
            fromContent = OwnReadings(TCRVOwnXMLElements(content));
            contentProblems = int(problems.Problems().size());
        }
        {
            const TCRVReadProblemScope problems;
            fromCopy = OwnReadings(TCRVOwnXMLElements(copy));
            copyProblems = int(problems.Problems().size());
        }
        EXPECT_EQ(fromContent, fromCopy);
        EXPECT_EQ(contentProblems, c.Problems);
        EXPECT_EQ(copyProblems, c.Problems);
    }
    // A sample of what the first case reads.
    const TCRVOwnXMLElements first(QString::fromUtf8(OwnTextCases[0].XML));
    const TCRVOwnXMLElements b(first.Raw(S("B"), QString()));
    // The top-level A of the whole text is "top"; read through B it is 2, and through C inside B
    // it is 3.
    EXPECT_EQ(b.Raw(S("A"), QString()), S("2"));
    EXPECT_EQ(TCRVOwnXMLElements(b.Raw(S("C"), QString())).Raw(S("A"), QString()), S("3"));
    EXPECT_TRUE(TCRVOwnXMLElements(b.Raw(S("C"), QString())).Contains(S("D")));
}

// A reader keeps the texts it read last; once it forgets them, it holds none of them and reads
// them again as before.
TEST(OwnXMLElements, ForgottenTextsAreLetGo)
{
    for (const OwnTextCase& c : OwnTextCases) {
        SCOPED_TRACE(c.XML);
        const QString xml = QString::fromUtf8(c.XML);
        QString content;
        QStringList before;
        {
            // The outer reader and the problem scope end with this block, so what still shares the
            // text afterwards is the reader's memory of recent texts.
            const TCRVReadProblemScope problems;
            const TCRVOwnXMLElements outer(xml);
            content = outer.Raw(S("B"), QString());
            before = OwnReadings(TCRVOwnXMLElements(content));
        }
        // A QString is detached when nobody else shares its buffer. Not being detached here shows
        // that the text is still held, and the two checks after forgetting show that it was let
        // go.
        EXPECT_FALSE(xml.isDetached());
        TCRVOwnXMLElements::ForgetKnownTexts();
        EXPECT_TRUE(xml.isDetached());
        EXPECT_TRUE(content.isDetached());
        const TCRVReadProblemScope problems;
        EXPECT_EQ(OwnReadings(TCRVOwnXMLElements(content)), before);
        // The reading above made the texts known again, so they are dropped before the next row.
        TCRVOwnXMLElements::ForgetKnownTexts();
    }
}

// Texts scanned ahead on worker threads read as texts scanned by their readers, and the damaged
// ones still report their problems when they are read.
TEST(OwnXMLElements, TextsScannedAheadReadAsScannedInPlace)
{
    QStringList texts;
    QList<int> problemsOf;
    // Six rounds over the eight rows give 48 texts. The round number after each text makes them
    // all different.
    for (int round = 0; round < 6; ++round)
        for (const OwnTextCase& c : OwnTextCases) {
            // Each its own heap text, whole and as the <B> content.
            const QString whole = QString::fromUtf8(c.XML) + QString::number(round);
            // Pointer and length force a separate buffer, so the list does not share one with the
            // local string.
            texts << QString(whole.constData(), whole.size());
            problemsOf << c.Problems;
        }
    TCRVTextsScannedAhead ahead(texts);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        const QString copy(texts[i].constData(), texts[i].size());
        QStringList fromAhead, fromCopy;
        QStringList aheadProblems, copyProblems;
        {
            const TCRVReadProblemScope problems;
            // Called before text i is read, and inside the problem scope, so that problems found
            // during the scan ahead are counted for this reading.
            ahead.Know(i);
            fromAhead = OwnReadings(TCRVOwnXMLElements(ahead.Texts()[i]));
            const TCRVOwnXMLElements b(TCRVOwnXMLElements(ahead.Texts()[i]).Raw(S("B"), QString()));
            fromAhead << OwnReadings(b);
            aheadProblems = problems.Problems();
        }
        {
            const TCRVReadProblemScope problems;
            fromCopy = OwnReadings(TCRVOwnXMLElements(copy));
            const TCRVOwnXMLElements b(TCRVOwnXMLElements(copy).Raw(S("B"), QString()));
            fromCopy << OwnReadings(b);
            copyProblems = problems.Problems();
        }
        EXPECT_EQ(fromAhead, fromCopy);
        // The messages themselves must agree, not only their number.
        EXPECT_EQ(aheadProblems, copyProblems);
        // The table counts problems in the content of B alone, while these lists also cover the
        // whole text. Only whether there are problems at all can be compared.
        EXPECT_EQ(aheadProblems.isEmpty(), problemsOf[i] == 0);
    }
}

// The scanning threads are shared: batches made on several threads at once, and batches dropped
// before they are read, neither wait on one another for ever nor mix their texts.
TEST(OwnXMLElements, TextsScannedAheadOnSharedThreads)
{
    // Each text names its reader, batch and place, such as r2b4t63, so a text that ends up in the
    // wrong batch is noticed. The nested NAME must not be taken for the outer one.
    const auto batchOf = [](int Reader, int Batch) {
        QStringList texts;
        for (int i = 0; i < 64; ++i)
            texts << u"<NAME>r%1b%2t%3</NAME><X><NAME>inner</NAME></X>"_s.arg(Reader).arg(Batch).arg(i);
        return texts;
    };
    // Atomic because four threads may add to it. They only count; the comparison is made on the
    // main thread after they have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // Four threads each make 25 batches of 64 texts. The reader number is captured by value, since
    // the loop variable moves on while the threads run.
    for (int reader = 0; reader < 4; ++reader)
        readers.emplace_back([&, reader] {
            for (int batch = 0; batch < 25; ++batch) {
                TCRVTextsScannedAhead ahead(batchOf(reader, batch));
                // Odd batches are destroyed straight away, perhaps while their texts are still
                // being scanned. Of the 25, 12 are dropped and 13 are read.
                if (batch % 2)
                    continue; // dropped unread
                for (qsizetype i = 0; i < ahead.Texts().size(); ++i) {
                    ahead.Know(i);
                    if (TCRVOwnXMLElements(ahead.Texts()[i]).Value(S("NAME"), QString()) !=
                        u"r%1b%2t%3"_s.arg(reader).arg(batch).arg(i))
                        ++wrong;
                }
            }
        });
    // The threads use local variables by reference, so all of them must end before the test
    // returns.
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ObjectClasses, FactoriesByKind)
{
    TCRVNamedObjectsList owner;
    // The kind's own class comes back afterwards, for the tests that read stamps.
    const TCRVNamedObjectClass* stampClass = ObjectKindClasses(okStamp);
    // Puts the class back in its destructor, so it also happens when an assertion leaves the test
    // early. With no class registered before, there is nothing to put back.
    struct Restore
    {
        const TCRVNamedObjectClass* Class;
        ~Restore()
        {
            if (Class)
                RegisterObjectKindClass(okStamp, *Class);
        }
    } restore{stampClass};
    // Registering replaces the class used for the kind, so the object created next is a TCounted
    // that has the given list as its owner.
    RegisterObjectKindClass(okStamp, ClassOf<TCounted>());
    std::unique_ptr<TCRVNamedObject> made = CreateObjectOfKind(okStamp, &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<TCounted*>(made.get()), nullptr);
    EXPECT_EQ(made->Owner, &owner);
    EXPECT_EQ(ObjectKindClasses(okStamp), &ClassOf<TCounted>());
    // A request that cannot be met raises an error with a text; no null pointer is returned.
    EXPECT_FALSE(Message([&] { CreateObjectOfKind(okDiagram, nullptr); }).isEmpty());
    EXPECT_FALSE(Message([&] { CreateObjectOfClass(ClassOf<TAbstractItem>(), nullptr); }).isEmpty());

    // The class of an object makes more of its kind; a class knows its descendants.
    std::unique_ptr<TCRVNamedObject> same = CreateObjectOfClass(TConnection(nullptr).ClassType(), nullptr);
    EXPECT_NE(dynamic_cast<TConnection*>(same.get()), nullptr);
    // IsInstance accepts descendants but not the other way round: a TConnection is a TCounted,
    // while a plain TCounted is not a TConnection.
    EXPECT_TRUE(ClassOf<TCounted>().IsInstance(same.get()));
    EXPECT_FALSE(ClassOf<TConnection>().IsInstance(made.get()));
    EXPECT_TRUE(ClassOf<TCRVNamedObject>().IsInstance(made.get()));
}

// Creates an item of class T, names and numbers it, and moves it into the list. The returned
// pointer is only borrowed and stays good until the list frees the item or gives it up.
template <class T = TCounted> T* AddItem(TCRVNamedObjectsList& List, const char* Name, qint32 ID)
{
    auto item = std::make_unique<T>(&List);
    item->SetName(S(Name));
    item->SetID(ID);
    return List.Add(std::move(item));
}

TEST(NamedObjectsList, IdentifiersAndLookups)
{
    TCRVNamedObjectsList list;
    // Identifiers given out in an empty list begin at 2, because the last one used starts from 1.
    // Recalculating with no items goes back to that 1.
    EXPECT_EQ(list.NewID(), 2);
    list.RecalcLastID();
    EXPECT_EQ(list.LastID, 1);
    TCRVNamedObject* c = AddItem(list, "Customer", 30);
    TCRVNamedObject* o = AddItem(list, "Orders", 10);
    TCRVNamedObject* i = AddItem(list, "Items", 20);
    AddItem<TConnection>(list, "Rel", 5);
    EXPECT_EQ(list.FindByID(10), o); // not sorted by identifier
    EXPECT_EQ(list.FindByID(20), i);
    EXPECT_EQ(list.FindByID(99), nullptr);
    EXPECT_TRUE(list.ContainsID(30));
    EXPECT_EQ(list.FindByName(S("ORDERS")), o);
    EXPECT_EQ(list.IndexOfName(S("items")), 2);
    EXPECT_EQ(list.IndexOfName(S("none")), -1);
    EXPECT_FALSE(list.NameExists(S("none")));
    EXPECT_EQ(list.FindByClassAndName(ClassOf<TConnection>(), S("rel"))->ID(), 5);
    EXPECT_EQ(list.FindByClassAndName(ClassOf<TConnection>(), S("Orders")), nullptr);
    // Counting by class includes descendants, so the connection is among the four.
    EXPECT_EQ(list.CountOfClass(ClassOf<TCounted>()), 4);
    EXPECT_EQ(list.CountOfClass(ClassOf<TConnection>()), 1);
    EXPECT_EQ(list.FindFirstOfClass(ClassOf<TConnection>())->GetName(), S("Rel"));
    // The four items have the indexes 0 to 3, so a search from 4 finds nothing and does not fail.
    EXPECT_EQ(list.FindNextOfClass(4, ClassOf<TCounted>()), nullptr);
    QList<TCRVNamedObject*> connections;
    list.CollectOfClass(ClassOf<TConnection>(), connections);
    EXPECT_EQ(connections.size(), 1);
    EXPECT_FALSE(list.IsNameUnique(S("customer"), nullptr));
    // The second argument leaves one item out, so an object can keep its own name without clashing
    // with itself.
    EXPECT_TRUE(list.IsNameUnique(S("customer"), c));
    EXPECT_FALSE(list.IsIDUnique(30, nullptr));
    EXPECT_TRUE(list.IsIDUnique(30, c));

    // The items got their identifiers directly, so the last one is brought up to the highest in
    // use, 30. A NewID after that cannot repeat one.
    list.CheckLastID();
    EXPECT_EQ(list.LastID, 30);
    o->LoadedID = 10;
    c->LoadedID = 10; // a pasted copy that kept the loaded identifier of another
    // Both items carry the loaded identifier 10. Orders wins, although it comes later in the list,
    // because its present identifier is 10 too. Once that changes to 40, the first in the list is
    // taken, which is Customer.
    EXPECT_EQ(list.FindByLoadedID(10), o);
    o->SetID(40);
    EXPECT_EQ(list.FindByLoadedID(10), c);
    list.ClearLoadedIDs();
    EXPECT_EQ(c->LoadedID, -1);
    QStringList names;
    list.AddNamesTo(names);
    EXPECT_EQ(names, (QStringList{S("Customer"), S("Orders"), S("Items"), S("Rel")}));
}

TEST(NamedObjectsList, UniqueNames)
{
    TCRVNamedObjectsList list;
    AddItem(list, "Entity1", 2);
    AddItem(list, "ENTITY2", 3);
    // Entity1 and ENTITY2 are both taken, as case does not matter, so the count ends at 3.
    EXPECT_EQ(list.MakeUniqueName(S("Entity"), true, nullptr), S("Entity3"));
    EXPECT_EQ(list.MakeUniqueName(S("Entity"), false, nullptr), S("Entity"));
    // The number is put after the whole base, even when that already ends in a digit: Entity1
    // becomes Entity11, not Entity2.
    EXPECT_EQ(list.MakeUniqueName(S("Entity1"), false, nullptr), S("Entity11"));
    // The base is cut to make room for the number: 5 characters are Cust and 1. A limit of 0 means
    // no limit.
    EXPECT_EQ(list.MakeUniqueNameMaxLength(S("Customer"), 5, nullptr, true), S("Cust1"));
    EXPECT_EQ(list.MakeUniqueNameMaxLength(S("Customer"), 0, nullptr, true), S("Customer1"));
    AddItem(list, "Cust1", 4);
    EXPECT_EQ(list.MakeUniqueNameMaxLength(S("Customer"), 5, nullptr, true), S("Cust2"));
    // A limit the counter cannot meet ends at a one-character base.
    for (int n = 1; n <= 9; ++n)
        AddItem(list, QStringLiteral("A%1").arg(n).toUtf8().constData(), 10 + n);
    // A1 to A9 are taken and the base cannot be cut further, so the result has three characters
    // and goes past the limit of 2. A free name counts for more than the length.
    EXPECT_EQ(list.MakeUniqueNameMaxLength(S("AB"), 2, nullptr, true), S("A10"));
}

// An item whose name is another object's text, so it changes without a write to the item.
class TBorrowedName : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    QString GetName() const override { return Source ? *Source : QString(); }
    // Says that the name does not live in the item, so a remembered copy of it could go out of
    // date unnoticed.
    bool NameIsStored() const override { return false; }
    // Not owned; several items may point at the same text and then change their names together.
    const QString* Source = nullptr;
};

// Free names found while names change by every way there is: set, copied, read, under a
// template switched by a field write, borrowed, removed and re-added at another place.
TEST(NamedObjectsList, UniqueNamesFollowEveryWayANameChanges)
{
    TCRVNamedObjectsList list;
    QString borrowed = S("Entity3");
    // The simple answer the list must match: collect the names of all other items in upper case,
    // then count up until one is free. With Entity1 and entity2 taken, a numbered search tries 1
    // and 2 and returns Entity3.
    const auto plain = [&](const QString& Base, bool AlwaysNumber, const TCRVNamedObject* Ignore) {
        QStringList taken;
        for (const TCRVNamedObject* o : list.Items())
            if (o != Ignore)
                taken.append(AsciiUpper(o->GetName()));
        int counter = AlwaysNumber ? 1 : 0;
        QString text = AlwaysNumber ? Base + u'1' : Base;
        while (taken.contains(AsciiUpper(text)))
            text = Base + QString::number(++counter);
        return text;
    };
    std::unique_ptr<TCRVNamedObject> aside;
    quint32 seed = 7;
    // A small generator with a fixed seed, so each run takes the same steps and a failing step can
    // be repeated. Range must not be 0, which is why the item below is picked only from a list
    // that has some.
    const auto next = [&seed](quint32 Range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % Range;
    };
    const QStringList texts = {S("Entity1"), S("entity2"), S("ENTITY4"), S("Entity"), S("Other")};
    for (int step = 0; step < 600; ++step) {
        const int n = list.Count();
        TCRVNamedObject* some = n > 0 ? list.GetItem(int(next(quint32(n)))) : nullptr;
        const QString text = texts[next(quint32(texts.size()))];
        switch (next(10)) {
        case 0:
        case 1: {
            // The item joins the list first and gets its name there; until then its name is empty
            // and cannot stand in the way of a numbered one.
            auto* o = list.Add(std::make_unique<TCounted>(nullptr));
            o->SetName(list.MakeUniqueName(S("Entity"), true, nullptr));
            break;
        }
        case 2:
            if (some)
                some->SetName(text);
            break;
        case 3:
            if (some) {
                // The name arrives by Assign, which raises no change event, so the list cannot
                // count on being told.
                TCounted source(nullptr);
                source.SetName(text + S("5"));
                some->Assign(source, false);
            }
            break;
        case 4:
            if (some)
                some->ReadXML(MakeXMLElement(S("NAME"), text) + MakeXMLElement(S("NAMETEMPLATE"), text + S("7")));
            break;
        case 5:
            // A direct field write with no setter, yet it can change what GetName returns.
            if (some)
                some->UsesNameTemplate = !some->UsesNameTemplate;
            break;
        case 6:
            // Short lists get items that borrow their name. Otherwise the borrowed text itself
            // changes, and every item that points to it has a new name at once.
            if (n < 3) {
                auto* o = list.Add(std::make_unique<TBorrowedName>(nullptr));
                o->Source = &borrowed;
            } else {
                borrowed = text;
            }
            break;
        case 7:
            // One item at most is kept aside. While it is out its name is free, and it may come
            // back at any place from 0 to n.
            if (some && !aside)
                aside = list.Extract(some);
            else if (aside)
                list.Insert(int(next(quint32(n + 1))), std::move(aside));
            break;
        case 8:
            if (some)
                list.Delete(list.IndexOf(some));
            break;
        default:
            if (some)
                some->SetNameTemplate(text + S("6"));
            break;
        }
        // A list of references to the same items answers alike.
        TCRVNamedObjectsList references(false);
        for (TCRVNamedObject* o : list.Items())
            references.AddReference(o);
        // Each question is asked with nothing ignored and with the item of this step ignored.
        for (const TCRVNamedObject* ignore : {static_cast<TCRVNamedObject*>(nullptr), some}) {
            ASSERT_EQ(list.MakeUniqueName(S("Entity"), true, ignore), plain(S("Entity"), true, ignore)) << step;
            ASSERT_EQ(list.MakeUniqueName(text, false, ignore), plain(text, false, ignore)) << step;
            // A name is unique exactly when the simple search gives it back unchanged.
            ASSERT_EQ(list.IsNameUnique(text, ignore), plain(text, false, ignore) == text) << step;
            ASSERT_EQ(references.IsNameUnique(text, ignore), plain(text, false, ignore) == text) << step;
            // The empty name follows the same rule: it is unique as long as no other item has an
            // empty name.
            ASSERT_EQ(references.IsNameUnique(QString(), ignore), plain(QString(), false, ignore).isEmpty())
                << step;
        }
    }
}

TEST(NamedObjectsList, SortingSelectingAndNameCase)
{
    TCRVNamedObjectsList list;
    TCRVNamedObject* b1 = AddItem(list, "b", 3);
    AddItem(list, "a", 2);
    TCRVNamedObject* b2 = AddItem(list, "B", 3);
    // b1 and b2 share an identifier, and their names differ only in case, so the position is what
    // separates them.
    b1->PosNr = 2;
    b2->PosNr = 1;
    list.SortByNameSelection();
    EXPECT_EQ(list.GetItem(0)->GetName(), S("a"));
    EXPECT_EQ(list.GetItem(1), b2); // among equal names the last comes first
    list.SortByID();
    EXPECT_EQ(list.GetItem(0)->ID(), 2);
    // The list was a, b2, b1 before this sort, so b2 staying ahead of b1 shows that equal
    // identifiers keep their order.
    EXPECT_EQ(list.GetItem(1), b2); // the first of equal identifiers stays first
    // The positions are 0 for a, which was never given one, then 1 for b2 and 2 for b1.
    list.SortByPosNr();
    EXPECT_EQ(list.GetItem(0)->GetName(), S("a"));
    EXPECT_EQ(list.GetItem(1), b2);
    list.SortByName();
    EXPECT_EQ(list.GetItem(0)->GetName(), S("a"));

    list.SelectAll();
    EXPECT_EQ(list.SelectedCount(), 3);
    list.GetItem(0)->Selected = false;
    QList<TCRVNamedObject*> selected;
    list.CollectSelected(selected);
    EXPECT_EQ(selected.size(), 2);
    list.DeselectAll();
    EXPECT_EQ(list.SelectedCount(), 0);
    list.SetAllMarked(true);
    EXPECT_TRUE(list.GetItem(2)->Marked);

    b1->SetName(S("order_line_id"));
    b1->SetNameTemplate(S("pk_%table%"));
    // Mixed case leaves the name as it is.
    list.ChangeNameCase(ncMixedCase);
    EXPECT_EQ(b1->Name(), S("order_line_id"));
    list.ChangeNameCase(ncFirstCharAfterUnderscoreUpper);
    EXPECT_EQ(b1->Name(), S("Order_Line_Id"));
    // The template is changed along with the name. Only its first letter changes, since the
    // character after the underscore is a percent sign.
    EXPECT_EQ(b1->NameTemplate(), S("Pk_%table%"));
}

TEST(NamedObjectsList, WriteClassXML)
{
    TCRVNamedObjectsList list;
    AddItem(list, "E", 2);
    AddItem<TConnection>(list, "R", 3);
    // Only items of the given class are written, so E is left out. The empty list below still
    // writes the surrounding element.
    EXPECT_EQ(list.WriteClassXML(ClassOf<TConnection>(), S("RELS")),
              S("\r\n<RELS>\r\n<>\r\n<NAME>R</NAME>\r\n<ID>3</ID>\r\n<POSNR>0</POSNR>\r\n</>\r\n</RELS>"));
    TCRVNamedObjectsList empty;
    EXPECT_EQ(empty.WriteClassXML(ClassOf<TConnection>(), S("RELS")), S("\r\n<RELS>\r\n</RELS>"));
}

TEST(NamedObjectsList, CascadingDelete)
{
    g_Destroyed = 0;
    {
        TCRVNamedObjectsList list;
        TCRVNamedObject* e1 = AddItem(list, "E1", 2);
        AddItem(list, "E2", 3);
        TCRVNamedObject* s = AddItem(list, "S", 4);
        // This item must keep both a parent and a child connection; losing the last one of either
        // sort removes it as well.
        s->NeedsParentConnection = true;
        s->NeedsChildConnection = true;
        auto connect = [&](const char* Name, qint32 ID, qint32 Parent, qint32 Child) {
            TConnection* c = AddItem<TConnection>(list, Name, ID);
            c->ParentID = Parent;
            c->ChildID = Child;
        };
        connect("R12", 5, 2, 3);   // E1 -> E2
        connect("R1S", 6, 2, 4);   // E1 -> S
        connect("SC2", 7, 4, 3);   // S -> E2
        connect("RSelf", 8, 2, 2); // E1 -> E1
        TCRVNamedObject* made = AddItem(list, "MadeForE2", 9);
        // Ties the item to E2, whose identifier is 3. Deleting E1 leaves it alone, and deleting E2
        // takes it along.
        made->AOID = 3;
        QStringList removed;
        // The handler asks the item for its name, so it has to be called before the item is freed.
        list.OnObjectRemoved = [&](TCRVNamedObject* Item) { removed << Item->GetName(); };

        list.DeleteObject(e1);
        // The connections go before the entity. Once R1S is gone the subcategory has no child
        // connection left and goes too, its own connection before it.
        EXPECT_EQ(removed, (QStringList{S("R12"), S("R1S"), S("SC2"), S("S"), S("RSelf"), S("E1")}));
        // Six names were reported and six items freed, so nothing was freed twice or left behind.
        // RSelf has E1 at both ends and still counts once.
        EXPECT_EQ(g_Destroyed, 6);
        QStringList left;
        list.AddNamesTo(left);
        EXPECT_EQ(left, (QStringList{S("E2"), S("MadeForE2")}));

        removed.clear();
        EXPECT_TRUE(list.DeleteByID(3));
        EXPECT_EQ(removed, (QStringList{S("E2"), S("MadeForE2")}));
        // The identifier is gone by now, so the call returns false and removes nothing.
        EXPECT_FALSE(list.DeleteByID(3));
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(g_Destroyed, 8);
    }
    // The list was already empty when it went out of scope, so the count stays at 8.
    EXPECT_EQ(g_Destroyed, 8);
}

TEST(NamedObjectsList, ConnectionsToEachOtherAndReferenceLists)
{
    g_Destroyed = 0;
    {
        TCRVNamedObjectsList list;
        TConnection* a = AddItem<TConnection>(list, "A", 2);
        TConnection* b = AddItem<TConnection>(list, "B", 3);
        // Each connection is an end of the other. Deleting one must take the other along without
        // coming back to the first for ever; a count of 2 shows that each was freed once.
        a->ParentID = 3;
        b->ChildID = 2;
        list.DeleteObject(a);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(g_Destroyed, 2);

        TCRVNamedObjectsList owner;
        TCRVNamedObject* x = AddItem(owner, "X", 2);
        // Built with false, the list only refers to items that another list owns.
        TCRVNamedObjectsList refs(false);
        refs.AddReference(x);
        // A list of references cannot take ownership, so Add refuses the item with an error.
        EXPECT_FALSE(Message([&] { refs.Add(std::make_unique<TCounted>(nullptr)); }).isEmpty());
        EXPECT_EQ(g_Destroyed, 3); // the refused item was freed by its unique_ptr
        refs.DeleteObject(x);      // a list of references never frees what it does not own
        EXPECT_EQ(refs.Count(), 0);
        EXPECT_EQ(owner.Count(), 1);
        EXPECT_EQ(g_Destroyed, 3);
        refs.AddReference(x);
        // Despite its name, this only empties a list of references: X still belongs to owner and
        // the count stays at 3.
        refs.ClearAndFree();
        EXPECT_EQ(g_Destroyed, 3);
        // Extract hands the item over without freeing it. It now lives as long as the pointer,
        // which frees it at the end of this block and brings the count to 4.
        std::unique_ptr<TCRVNamedObject> taken = owner.Extract(x);
        EXPECT_EQ(taken.get(), x);
        EXPECT_EQ(owner.Count(), 0);
    }
    EXPECT_EQ(g_Destroyed, 4);
}

} // namespace
