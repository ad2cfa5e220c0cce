/*
 * Exercises an ordered list of name=value settings whose names are matched without regard to
 * letter case, and its two stored forms, a text of pairs and an XML block. Pairs flattens a list
 * into strings, so one comparison checks names, values and order together. PairsThroughXML does
 * the same after a trip through the XML reader. Hand-written cases fix the rules for duplicates,
 * empty names and bad indexes, while the random tests compare look-ups with a plain scan and
 * written forms with what is read back.
 */
#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"
#include "foundation/zXMLUtils.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

// "name=value" of every setting, in order.
QStringList Pairs(const TCRVSettingsList& List)
{
    // Names and Values are read with one index, so the result is right only while both lists have
    // the same length and order.
    QStringList pairs;
    for (int i = 0; i < List.Count(); ++i)
        pairs.append(List.Names()[i] + QLatin1Char('=') + List.Values()[i]);
    return pairs;
}

// The settings read back from the content of an XML block.
QStringList PairsThroughXML(const QString& XML, const QString& Tag)
{
    // The outer block has to be taken off first. Given the whole text, ReadFromXML would store one
    // setting named after Tag, with the block's content as its value.
    int pos = 0;
    QString content;
    ExtractXMLElement(Tag, pos, XML, content, QString());
    TCRVSettingsList back;
    back.ReadFromXML(content);
    return Pairs(back);
}

TEST(SettingsList, ValuesByNameWithoutRegardToCase)
{
    TCRVSettingsList list;
    list.SetValue(S("Width"), S("1"));
    // The first spelling of a name stays. Setting "width" after "Width" changes the value only, so
    // the pair reads Width=2.
    list.SetValue(S("width"), S("2"));
    list.PutValue(S("Ä"), S("a"));
    list.SetValue(S("ä"), S("b")); // not only a-z
    EXPECT_EQ(Pairs(list), QStringList({S("Width=2"), S("Ä=b")}));
    EXPECT_EQ(list.GetValue(S("WIDTH")), S("2"));
    // A null and an empty QString compare equal, so GetValue cannot tell a missing name from an
    // empty value. IndexOfName can, by returning -1.
    EXPECT_EQ(list.GetValue(S("missing")), QString());
    EXPECT_EQ(list.IndexOfName(S("ä")), 1);
    EXPECT_EQ(list.IndexOfName(S("x")), -1);

    // The empty name is a key like others, and its value is found again under it.
    list.SetValue(QString(), S("empty name"));
    EXPECT_EQ(list.GetValue(QString()), S("empty name"));
}

TEST(SettingsList, LookupFollowsEveryEdit)
{
    TCRVSettingsList list;
    for (int i = 0; i < 50; ++i)
        list.SetValue(QStringLiteral("N%1").arg(i), QString::number(i));
    // Move takes entry 0 out and puts it in at 49. The entries between slide down by one, so N1 is
    // now at 0.
    list.Move(0, 49);
    EXPECT_EQ(list.IndexOfName(S("n0")), 49);
    EXPECT_EQ(list.IndexOfName(S("N1")), 0);
    EXPECT_EQ(list.GetValue(S("N0")), S("0")); // the value moved with its name

    list.Delete(S("n1"));
    EXPECT_EQ(list.IndexOfName(S("N2")), 0);
    EXPECT_EQ(list.IndexOfName(S("N1")), -1);
    // Deleting an unknown name is no error. The count is 49 because of the one delete that did
    // find its name.
    list.Delete(S("unknown"));
    EXPECT_EQ(list.Count(), 49);

    // A rename keeps the value: entry 0 was N2, so "2" is now found as "Renamed", and the look-up
    // must forget the old name.
    list.SetName(0, S("Renamed"));
    EXPECT_EQ(list.IndexOfName(S("N2")), -1);
    EXPECT_EQ(list.GetValue(S("RENAMED")), S("2"));

    // SetName may make duplicates; the first one is found.
    list.SetName(1, S("renamed"));
    EXPECT_EQ(list.IndexOfName(S("Renamed")), 0);
    // With two entries of the same name, SetValue writes to the first only. Entry 1 was N3 and
    // keeps its "3".
    list.SetValue(S("RENAMED"), S("x"));
    EXPECT_EQ(list.Values()[0], S("x"));
    EXPECT_EQ(list.Values()[1], S("3"));

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOfName(S("N3")), -1);
}

// Random edits, each followed by lookups of every name against a scan of the names; short lists
// and lists that outgrow the lookup's room.
TEST(SettingsList, LookupMatchesAScanAfterRandomEdits)
{
    for (const int poolSize : {8, 40}) {
        SCOPED_TRACE(poolSize);
        // The fixed seed gives the same numbers on each run, so a failing step can be reached
        // again with the same build.
        QRandomGenerator random(22);
        QStringList pool{S("a"), S("B"), S("c"), S("D"), S("e"), S("f"), S("G"), S("h")};
        while (pool.size() < poolSize)
            pool.append(QStringLiteral("Name%1").arg(pool.size()));
        // The letter case is random too, so edits often reach an entry under a spelling other than
        // the stored one.
        const auto pick = [&] {
            const QString name = pool[random.bounded(int(pool.size()))];
            return random.bounded(2) ? name.toUpper() : name.toLower();
        };
        TCRVSettingsList list;
        for (int step = 0; step < 2000; ++step) {
            // Move and SetName throw on an empty list, so their cases are skipped when n is 0.
            // Otherwise bounded(n) gives an index from 0 to n - 1.
            const int n = list.Count();
            switch (random.bounded(4)) {
            case 0:
                list.SetValue(pick(), QString::number(step));
                break;
            case 1:
                list.Delete(pick());
                break;
            case 2:
                if (n > 0)
                    list.Move(random.bounded(n), random.bounded(n));
                break;
            default:
                if (n > 0)
                    list.SetName(random.bounded(n), pick()); // may make duplicates
                break;
            }
            for (const QString& name : pool) {
                // The scan stops at the first hit, so with duplicates the lowest index is
                // expected, and -1 stays for a name that is not there.
                int expected = -1;
                for (int i = 0; i < list.Count() && expected < 0; ++i)
                    if (list.Names()[i].toCaseFolded() == name.toCaseFolded())
                        expected = i;
                // ASSERT ends the test at the first mismatch. Later steps edit the same list and
                // would only repeat the failure.
                ASSERT_EQ(list.IndexOfName(name), expected)
                    << "step " << step << " name " << name.toStdString();
            }
        }
    }
}

TEST(SettingsList, ChangeEvents)
{
    TCRVSettingsList list;
    int changes = 0;
    list.OnChange = [&](TCRVSettingsList* Sender) {
        EXPECT_EQ(Sender, &list);
        ++changes;
    };
    list.SetValue(S("a"), QString());
    EXPECT_EQ(changes, 1); // a new name fires, even with an empty value
    // "A" finds the entry "a" and the value is the same, so nothing fires.
    list.SetValue(S("A"), QString());
    EXPECT_EQ(changes, 1);
    list.SetValue(S("A"), S("x"));
    list.SetValue(S("a"), S("X")); // letter case of values counts
    EXPECT_EQ(changes, 3);

    // Renaming, moving, deleting, clearing and assigning alter the list without firing. The counts
    // further on also need the handler to outlive Assign, since other has none.
    list.SetName(0, S("b"));
    list.Move(0, 0);
    list.Delete(S("b"));
    list.Clear();
    TCRVSettingsList other;
    other.SetValue(S("o"), S("1"));
    list.Assign(other);
    EXPECT_EQ(changes, 3);

    list.SetText(S("o=1;p=2;p=3"));
    EXPECT_EQ(changes, 4); // p added once, o unchanged
    // The first AddSettings brings o=1, which the list already has, and stays silent. The second
    // brings o=2 and fires once, which makes 5.
    list.AddSettings(other);
    other.SetValue(S("o"), S("2"));
    list.AddSettings(other);
    EXPECT_EQ(changes, 5);
    // Q is new and fires. O finds the entry o, which is already 2, so the count rises by one only.
    list.ReadFromXML(S("<Q>1</Q><O>2</O>"));
    EXPECT_EQ(changes, 6);
}

TEST(SettingsList, IndexErrors)
{
    TCRVSettingsList list;
    list.SetValue(S("a"), S("1"));
    EXPECT_EQ(list.GetName(0), S("a"));
    // Reading just past the end gives an empty name, while a negative index throws. The editing
    // calls throw on both sides, and the last check shows that a refused call leaves the list as
    // it was.
    EXPECT_EQ(list.GetName(1), QString());
    EXPECT_THROW(list.GetName(-1), ECRVError);
    EXPECT_THROW(list.SetName(1, S("x")), ECRVError);
    EXPECT_THROW(list.SetName(-1, S("x")), ECRVError);
    EXPECT_THROW(list.Move(0, 1), ECRVError);
    EXPECT_THROW(list.Move(-1, 0), ECRVError);
    EXPECT_EQ(Pairs(list), QStringList({S("a=1")}));
}

// A list that never held a setting, and one emptied again, answer every read and edit alike.
TEST(SettingsList, EmptyAndClearedListsReadAndEditAlike)
{
    TCRVSettingsList never;
    TCRVSettingsList cleared;
    cleared.SetValue(S("a"), S("1"));
    cleared.Clear();
    // The third way to be empty: a list with content takes over one that never had any, so its old
    // entry must not be found afterwards.
    TCRVSettingsList assigned;
    assigned.SetValue(S("b"), S("2"));
    assigned.Assign(never);
    for (TCRVSettingsList* list : {&never, &cleared, &assigned}) {
        EXPECT_EQ(list->Count(), 0);
        EXPECT_TRUE(list->Names().isEmpty());
        EXPECT_TRUE(list->Values().isEmpty());
        EXPECT_EQ(list->IndexOfName(S("a")), -1);
        EXPECT_EQ(list->GetValue(S("a")), QString());
        EXPECT_EQ(list->GetName(0), QString());
        EXPECT_EQ(list->GetText(), QString());
        EXPECT_EQ(PairsThroughXML(list->GetXML(S("S")), S("S")), QStringList());
        EXPECT_THROW(list->SetName(0, S("x")), ECRVError);
        EXPECT_THROW(list->Move(0, 0), ECRVError);
        list->Delete(S("a"));
        list->AddSettings(TCRVSettingsList());
        EXPECT_EQ(list->Count(), 0);
        // The first setting added after emptying must be found by the second call, or "a" would
        // become a second entry instead of changing A to 4.
        list->SetValue(S("A"), S("3"));
        list->SetValue(S("a"), S("4"));
        EXPECT_EQ(Pairs(*list), QStringList({S("A=4")}));
    }
}

TEST(SettingsList, AssignAndAddSettings)
{
    TCRVSettingsList source;
    source.SetValue(S("a"), S("1"));
    source.SetValue(S("b"), S("2"));
    source.SetName(1, S("A")); // a duplicate, copied as it is

    TCRVSettingsList list;
    list.SetValue(S("old"), S("x"));
    list.Assign(source);
    EXPECT_EQ(Pairs(list), QStringList({S("a=1"), S("A=2")}));
    // Assigning a list to itself must keep its content, so it may not be emptied before it is
    // read.
    list.Assign(list);
    EXPECT_EQ(Pairs(list), QStringList({S("a=1"), S("A=2")}));

    // Built from pairs, the list drops X=3 because x is already there. Copying another list, as
    // above, keeps duplicates instead.
    list.Assign(QStringList({S("x=1"), S("y=2"), S("X=3")}));
    EXPECT_EQ(Pairs(list), QStringList({S("x=1"), S("y=2")}));

    TCRVSettingsList more;
    more.SetValue(S("Y"), S("20"));
    more.SetValue(S("z"), S("30"));
    // Y finds y, which takes the value 20 but keeps its place and spelling. The unknown z goes to
    // the end.
    list.AddSettings(more);
    EXPECT_EQ(Pairs(list), QStringList({S("x=1"), S("y=20"), S("z=30")}));
}

TEST(SettingsList, PairText)
{
    struct Case
    {
        const char* text;
        QStringList pairs;
    };
    // The text is cut at each ";" and a name ends at the first "=", so "Filter=a=b" has the value
    // "a=b". A piece without "=" counts as an empty name with an empty value, which is why "x;y"
    // gives a single "=". An empty name also loses its value, as "=v" shows. When a name comes
    // twice in the text, the first one stays.
    const Case cases[] = {
        {"", {}},
        {"a=1;b=2;a=3", {S("a=1"), S("b=2")}},
        {"a=1;", {S("a=1"), S("=")}},
        {"a=1;b=2;", {S("a=1"), S("b=2"), S("=")}}, // the older form with a closing ";"
        {"Filter=a=b", {S("Filter=a=b")}},
        {"x;y", {S("=")}},
        {"=v;A=1;;a=2", {S("="), S("A=1")}},
        {"Width=;W=", {S("Width="), S("W=")}},
    };
    for (const Case& c : cases) {
        TCRVSettingsList list;
        list.SetText(S(c.text));
        EXPECT_EQ(Pairs(list), c.pairs) << c.text;
    }

    TCRVSettingsList list;
    EXPECT_EQ(list.GetText(), QString());
    list.SetValue(S("Width"), S("10"));
    list.SetValue(S("Color"), S("red"));
    EXPECT_EQ(list.GetText(), S("Width=10;Color=red"));

    // A ";" inside a value does not survive the pair form.
    TCRVSettingsList semi;
    // The text is "v=x;y", which is cut into "v=x" and "y". The second piece has no "=" and
    // becomes the empty pair.
    semi.SetValue(S("v"), S("x;y"));
    TCRVSettingsList back;
    back.SetText(semi.GetText());
    EXPECT_EQ(Pairs(back), QStringList({S("v=x"), S("=")}));
}

TEST(SettingsList, XMLForm)
{
    TCRVSettingsList list;
    list.SetValue(S("Width"), S("10"));
    list.SetValue(S("Text"), S("a<b"));
    // Setting names are written in upper case, while the tag of the block is written as given;
    // compare "Display" below. The original spelling of a name is therefore lost on the way back.
    const QString xml = list.GetXML(S("OPTIONS"));
    EXPECT_EQ(xml, S("\r\n<OPTIONS>\r\n<WIDTH>10</WIDTH>\r\n<TEXT>a&lt;b</TEXT>\r\n</OPTIONS>"));

    EXPECT_EQ(PairsThroughXML(xml, S("OPTIONS")), QStringList({S("WIDTH=10"), S("TEXT=a<b")}));

    // Names that fold alike (a rename makes them) both write the first one's value, before and
    // after a look-up found the duplicate, and in a copy.
    TCRVSettingsList alike;
    // Both names are written as A, so the tags alone do not tell the entries apart; the value "2"
    // of the second entry does not appear.
    alike.SetValue(S("a"), S("1"));
    alike.SetValue(S("b"), S("2"));
    alike.SetName(1, S("A"));
    const QString both = S("\r\n<L>\r\n<A>1</A>\r\n<A>1</A>\r\n</L>");
    EXPECT_EQ(alike.GetXML(S("L")), both);
    EXPECT_EQ(alike.GetXML(S("L")), both);
    TCRVSettingsList copy;
    copy.Assign(alike);
    EXPECT_EQ(copy.GetXML(S("L")), both);

    TCRVSettingsList empty;
    EXPECT_EQ(empty.GetXML(S("Display")), S("\r\n<Display>\r\n</Display>"));
    // Reading empty content adds nothing and is no error.
    empty.ReadFromXML(QString());
    EXPECT_EQ(empty.Count(), 0);
}

TEST(SettingsList, ReadFromXMLMerges)
{
    TCRVSettingsList list;
    list.SetValue(S("Keep"), S("k"));
    list.SetValue(S("width"), S("1"));
    // The first WIDTH replaces the 1 already in the list, and the second is ignored because the
    // first one in the text counts. Entities are decoded in "new", while the markup inside B is
    // kept as it stands, without the line breaks at its ends. An unclosed tag gives a setting with
    // an empty value.
    list.ReadFromXML(S("\r\n<WIDTH>2</WIDTH>\r\n<new>a&amp;b</new>\r\n<WIDTH>3</WIDTH>"
                       "\r\n<B>\r\n<INNER>i</INNER>\r\n</B>\r\n<OPEN>x\r\n<E></E>"));
    // Only the block's own children are settings; the unclosed OPEN holds E.
    EXPECT_EQ(Pairs(list),
              QStringList({S("Keep=k"), S("width=2"), S("new=a&b"), S("B=<INNER>i</INNER>"), S("OPEN=")}));
}

// Deeply nested tags are one setting holding them, read in one pass.
TEST(SettingsList, NestedTagsAreOneSetting)
{
    QString xml;
    for (int i = 0; i < 8000; ++i)
        xml += S("<T>");
    xml += S("x");
    for (int i = 0; i < 8000; ++i)
        xml += S("</T>");
    TCRVSettingsList list;
    // The self-closed B counts as a setting, but the tag inside the comment does not, so three are
    // expected.
    list.ReadFromXML(S("<A>1</A>") + xml + S("<B/><!-- <C>3</C> -->"));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetName(1), S("T"));
    // The outermost pair of tags is the setting itself. Its value holds 7999 inner pairs of 3 + 4
    // characters and the "x", which makes 55994.
    EXPECT_EQ(list.GetValue(S("T")).size(), 7 * 7999 + 1);
    EXPECT_EQ(list.GetValue(S("A")), S("1"));
    EXPECT_EQ(list.GetName(2), S("B"));
}

// A setting with the empty name is written as "<></>"; the settings after it are read too.
TEST(SettingsList, EmptyNameInXMLForm)
{
    TCRVSettingsList list;
    // The empty piece between the two ";" becomes a setting with the empty name at index 1.
    // SetValue then gives that entry "e" without moving it.
    list.SetText(S("a=1;;b=2"));
    list.SetValue(QString(), S("e"));
    const QString xml = list.GetXML(S("S"));
    EXPECT_EQ(xml, S("\r\n<S>\r\n<A>1</A>\r\n<>e</>\r\n<B>2</B>\r\n</S>"));
    EXPECT_EQ(PairsThroughXML(xml, S("S")), QStringList({S("A=1"), S("=e"), S("B=2")}));
}

TEST(SettingsList, RoundTrips)
{
    const QString nameChars = S("abcXYZ_019");
    const QString valueChars = S("a&<>\";=\r\n é{}/x");
    QRandomGenerator random(1104);
    for (int round = 0; round < 200; ++round) {
        TCRVSettingsList list;
        const int n = random.bounded(12);
        for (int i = 0; i < n; ++i) {
            // Two names can still meet: K1 with the suffix "0" equals K10. That does no harm,
            // because the expected pairs are taken from the list and not from this loop.
            QString name = QStringLiteral("K%1").arg(i);
            for (int k = random.bounded(6); k > 0; --k)
                name += nameChars[random.bounded(int(nameChars.size()))];
            QString value;
            for (int k = random.bounded(20); k > 0; --k)
                value += valueChars[random.bounded(int(valueChars.size()))];
            // The XML reader drops line breaks at the ends of a value; values here have none.
            value = QLatin1Char('[') + value + QLatin1Char(']');
            list.SetValue(name, value);
        }

        // The XML form returns names in upper case, so the expectation is raised as well. The pair
        // form below keeps the spelling and is compared directly.
        QStringList upper;
        for (int i = 0; i < list.Count(); ++i)
            upper.append(list.GetName(i).toUpper() + QLatin1Char('=') + list.Values()[i]);
        EXPECT_EQ(PairsThroughXML(list.GetXML(S("L")), S("L")), upper);

        // The pair form keeps what holds no ";" (and names no "=").
        TCRVSettingsList plain;
        for (int i = 0; i < list.Count(); ++i)
            plain.SetValue(list.GetName(i), QString(list.Values()[i]).remove(QLatin1Char(';')));
        TCRVSettingsList fromText;
        fromText.SetText(plain.GetText());
        EXPECT_EQ(Pairs(fromText), Pairs(plain));
    }
}

} // namespace
