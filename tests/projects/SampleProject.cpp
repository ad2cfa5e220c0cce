/*
 * Fills a project with a complete sample model of an online shop for PostgreSQL, from domains,
 * tables and relationships to code objects and three laid-out diagrams. The builder works in
 * stages, and each stage finds what earlier ones made through name-keyed lookups or remembered
 * pointers. Tables list just their own columns; the foreign key columns are added when two tables
 * are related. The diagrams come last, since they show objects that must already exist, and a
 * connection is drawn only where both of its ends are on the diagram.
 */
#include "tests/projects/SampleProject.h"

#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QHash>
#include <QPoint>

#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace ProjectTest {

namespace {

// One column: name, data type (or "@" and a domain name), length, and flags.
struct Column
{
    QString Name;
    QString Type;
    // Read only when Type names a data type; a column that refers to a domain ignores it.
    QString Length;
    // The tables below fill these fields by position, with {} to skip a text. {}, false, true
    // after the type therefore means no length, not a key, not null. A new field belongs at the
    // end, or those lists change their meaning.
    bool Key = false;
    bool NotNull = false;
    QString Default;
    QString Check;
};

// Meant for a single Build on one project. It owns nothing it creates: the objects are made
// through the project's dictionary and diagrams, and the members below just remember them for
// later stages.
class ShopBuilder
{
public:
    // Both members are references, so the project and its dictionary must outlive the builder.
    explicit ShopBuilder(TCRVProject& Project) : m_Project(Project), m_Dict(*Project.DataDictionary) {}

    void Build()
    {
        m_Project.SetProjectName(u"Online shop"_s);
        m_Project.SetProjectDescription(u"Sample model of a small online shop: customers and their orders, "
                                        u"the catalogue and its suppliers, "
                                        "payments and shipments."_s);
        m_Project.SetAuthor(u"Corvanith"_s);
        m_Project.SetCopyright(u"Free to use and change"_s);
        m_Project.SetCreated(SampleCreated);
        // Entity gives the tables no schema, while the sequence, the view and the procedure set
        // "shop" themselves. The same name also stands in the scripts below and in the trigger and
        // view code, so a new name has to be changed in all these places.
        m_Project.GetNameTemplates().SetValue(u"DEFAULTSCHEMANAME"_s, u"shop"_s);
        // Comes before any domain or column is made, because their data types are picked by list
        // name, and the names used below are those of this target.
        m_Dict.SetTargetDBMS(u"postgresql9"_s);
        // A generation from the command line writes its scripts into the user's documents folder.
        m_Project.Settings->GenDB_DBParams.SetValue(u"SQLCREATEFILE"_s, u"online-shop.sql"_s);
        m_Project.Settings->GenDB_DBParams.SetValue(u"SQLDROPFILE"_s, u"online-shop-drop.sql"_s);
        // The tables live in the schema "shop", which the scripts make and remove.
        m_Project.GetProperties().SetValue(u"BEGINDATABASESCRIPT"_s, u"CREATE SCHEMA shop;"_s);
        // PostgreSQL refuses to drop a schema that still holds objects unless CASCADE is given, so
        // this has to run after the other drops. In the same way the schema must be created before
        // anything in it.
        m_Project.GetProperties().SetValue(u"ENDDROPDATABASESCRIPT"_s, u"DROP SCHEMA shop;"_s);

        // The order matters: columns look up domains, the catalogue relates PRODUCT to ORDER_LINE
        // and CUSTOMER to REVIEW from the sales stage, payments need CUSTOMER_ORDER, and the
        // trigger needs its table. The diagrams place objects from all the stages before.
        BuildDomainsAndSequences();
        BuildSales();
        BuildCatalogue();
        BuildPayments();
        BuildCode();
        BuildDiagrams();
    }

private:
    // Does not register the domain; the caller puts the result into m_Domains, where Entity looks
    // for it. An empty length or check leaves that setting untouched.
    TCRVDomain* Domain(const QString& Name, const QString& Type, const QString& Length, const QString& Check,
                       const QString& Comment)
    {
        auto* d = m_Dict.AddNew<TCRVDomain>();
        d->SetName(Name);
        d->DataType->SetListName(Type);
        // Length and precision travel as one text here, as in "12,2" for D_MONEY.
        if (!Length.isEmpty())
            d->DataType->SetLength(Length);
        if (!Check.isEmpty())
            d->SetCheckExpression(Check);
        d->Comment = Comment;
        return d;
    }

    // Creates a table with its columns in the given order and registers it under its name for
    // Attribute, Relate, Unique, Index and Show. Names must be unique, since a second table of the
    // same name would take the place of the first in that lookup.
    TCRVEntity* Entity(const QString& Name, const QString& Comment, const QList<Column>& Columns)
    {
        auto* e = m_Dict.AddNew<TCRVEntity>();
        e->SetName(Name);
        e->Comment = Comment;
        for (const Column& c : Columns) {
            auto* a = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), true));
            a->SetName(c.Name);
            if (c.Type.startsWith(u'@')) {
                // "@D_MONEY" becomes the key "D_MONEY". The domain has to be in m_Domains by now,
                // because the lookup gives a null pointer for an unknown name and the result is
                // used at once.
                a->SetDomainID(m_Domains.value(c.Type.mid(1))->ID());
            } else {
                a->DataType->SetListName(c.Type);
                if (!c.Length.isEmpty())
                    a->DataType->SetLength(c.Length);
            }
            if (c.Key)
                a->SetPrimaryKey(true);
            if (c.NotNull)
                a->SetNotNull(true);
            if (!c.Default.isEmpty())
                a->SetDefaultValue(c.Default);
            if (!c.Check.isEmpty())
                a->SetCheckValue(c.Check);
        }
        m_Entities.insert(Name, e);
        return e;
    }

    // The table must have been built by Entity already. The name is looked up among all its
    // attributes.
    TCRVAttribute* Attribute(const QString& Entity, const QString& Name) const
    {
        return static_cast<TCRVAttribute*>(m_Entities.value(Entity)->Attributes.FindByName(Name));
    }

    // Links two tables built earlier and lets the relationship bring the parent's key into the
    // child. CUSTOMER to CUSTOMER_ORDER, for example, supplies the CUSTOMER_ID that the view
    // OPEN_ORDERS joins on and that no column list mentions.
    TCRVRelationship* Relate(const QString& Parent, const QString& Child, quint8 Type, quint8 Cardinality,
                             const QString& ParentPhrase, const QString& ChildPhrase)
    {
        auto* r = m_Dict.AddNew<TCRVRelationship>();
        r->RelationshipType = Type;
        r->Cardinality = Cardinality;
        // Identifying and subcategory relationships require a parent; with a non-identifying one,
        // such as ADDRESS to SHIPMENT, the child may exist without it.
        r->MandatoryParent = Type != rtNonIdentifying;
        r->ParentPhrase = ParentPhrase;
        r->ChildPhrase = ChildPhrase;
        r->SetParentObjectID(m_Entities.value(Parent)->ID());
        r->SetChildObjectID(m_Entities.value(Child)->ID());
        // Needs both ends, so it follows the two calls that set them. The parent's key columns
        // must exist by then too.
        r->AddMissingForeignKeys();
        // Kept in order of creation for Show, which decides for each diagram whether the line can
        // be drawn.
        m_Relationships.append(r);
        return r;
    }

    void Unique(const QString& Entity, const QStringList& Columns)
    {
        TCRVEntity* e = m_Entities.value(Entity);
        TCRVConstraint* c = e->AddConstraintOfType(ctUnique, clTable);
        // The constraint gets the project's naming pattern rather than a name, so callers pass
        // just the table and its columns.
        c->SetNameTemplate(m_Project.GetNameTemplates().GetValue(u"TUCONNAMETEMPLATE"_s));
        for (const QString& column : Columns)
            c->AttributeIDs.AddAttribute(Attribute(Entity, column));
    }

    // The columns enter the index in the order given, which matters to the database: LAST_NAME
    // before FIRST_NAME serves a search by last name alone. The empty text stands where an index
    // on an expression would have its expression.
    void Index(const QString& Entity, const QStringList& Columns)
    {
        TCRVEntity* e = m_Entities.value(Entity);
        auto* index = static_cast<TCRVIndex*>(e->AddChildObject(ClassOf<TCRVIndex>(), true));
        for (const QString& column : Columns)
            index->AddColumn(Attribute(Entity, column), QString());
    }

    void BuildDomainsAndSequences()
    {
        m_Domains.insert(u"D_MONEY"_s, Domain(u"D_MONEY"_s, u"NUMERIC"_s, u"12,2"_s, u"VALUE >= 0"_s,
                                              u"An amount of money in the shop's currency."_s));
        // In LIKE an underscore stands for exactly one character, so the check asks for at least
        // one on each side of the @: 'a@b' passes, '@b' does not.
        m_Domains.insert(u"D_EMAIL"_s, Domain(u"D_EMAIL"_s, u"VARCHAR"_s, u"254"_s, u"VALUE LIKE '%_@_%'"_s,
                                              u"An e-mail address."_s));
        auto* seq = m_Dict.AddNew<TCRVSequence>();
        seq->SetName(u"SEQ_ORDER_NO"_s);
        seq->Schema = u"shop"_s;
        // Lower bound and start value are separate settings, one a text and one a number, and are
        // kept equal so that the first order gets number 1000.
        seq->Min = u"1000"_s;
        seq->Seed = 1000;
        seq->Comment = u"Numbers of the orders as the customers see them."_s;
    }

    void BuildSales()
    {
        Entity(u"CUSTOMER"_s, u"A person who has an account with the shop."_s,
               {{u"CUSTOMER_ID"_s, u"INTEGER"_s, {}, true},
                {u"EMAIL"_s, u"@D_EMAIL"_s, {}, false, true},
                {u"FIRST_NAME"_s, u"VARCHAR"_s, u"60"_s, false, true},
                {u"LAST_NAME"_s, u"VARCHAR"_s, u"60"_s, false, true},
                {u"CREATED_AT"_s, u"TIMESTAMP"_s, {}, false, true, u"CURRENT_TIMESTAMP"_s}});
        Unique(u"CUSTOMER"_s, {u"EMAIL"_s});
        // The check on COUNTRY_CODE compares the value with its own upper-case form, so 'DE' is
        // accepted and 'de' is rejected.
        Entity(u"ADDRESS"_s, u"A postal address of a customer, for invoices and deliveries."_s,
               {{u"ADDRESS_ID"_s, u"INTEGER"_s, {}, true},
                {u"STREET"_s, u"VARCHAR"_s, u"120"_s, false, true},
                {u"POSTAL_CODE"_s, u"VARCHAR"_s, u"12"_s, false, true},
                {u"CITY"_s, u"VARCHAR"_s, u"80"_s, false, true},
                {u"COUNTRY_CODE"_s,
                 u"CHAR"_s,
                 u"2"_s,
                 false,
                 true,
                 {},
                 u"COUNTRY_CODE = UPPER(COUNTRY_CODE)"_s}});
        // The status 'open' appears as the default, in the check's list and in the filter of
        // OPEN_ORDERS. All three must agree, or new orders would break the check or be absent from
        // the view.
        Entity(u"CUSTOMER_ORDER"_s, u"An order placed by a customer."_s,
               {{u"ORDER_ID"_s, u"INTEGER"_s, {}, true},
                {u"ORDER_NO"_s, u"INTEGER"_s, {}, false, true},
                {u"ORDERED_AT"_s, u"TIMESTAMP"_s, {}, false, true, u"CURRENT_TIMESTAMP"_s},
                {u"STATUS"_s, u"VARCHAR"_s, u"20"_s, false, true, u"'open'"_s,
                 u"STATUS IN ('open', 'paid', 'shipped', 'cancelled')"_s},
                {u"TOTAL"_s, u"@D_MONEY"_s, {}, false, true, u"0"_s}});
        Unique(u"CUSTOMER_ORDER"_s, {u"ORDER_NO"_s});
        // LINE_NO is just part of the key. The identifying relationship below adds ORDER_ID, so
        // the lines of every order can be numbered from 1 again.
        Entity(u"ORDER_LINE"_s, u"One product of an order with its quantity and price."_s,
               {{u"LINE_NO"_s, u"SMALLINT"_s, {}, true},
                {u"QUANTITY"_s, u"INTEGER"_s, {}, false, true, u"1"_s, u"QUANTITY > 0"_s},
                {u"UNIT_PRICE"_s, u"@D_MONEY"_s, {}, false, true}});
        Entity(u"SHIPMENT"_s, u"A parcel sent for an order."_s,
               {{u"SHIPMENT_ID"_s, u"INTEGER"_s, {}, true},
                {u"SHIPPED_AT"_s, u"TIMESTAMP"_s},
                {u"TRACKING_NO"_s, u"VARCHAR"_s, u"40"_s}});
        // The relationships follow all five tables because Relate looks up both ends by name.
        Relate(u"CUSTOMER"_s, u"ADDRESS"_s, rtNonIdentifying, 0, u"lives at"_s, u"belongs to"_s);
        Relate(u"CUSTOMER"_s, u"CUSTOMER_ORDER"_s, rtNonIdentifying, 0, u"places"_s, u"is placed by"_s);
        Relate(u"CUSTOMER_ORDER"_s, u"ORDER_LINE"_s, rtIdentifying, 1, u"consists of"_s, u"is part of"_s);
        Relate(u"CUSTOMER_ORDER"_s, u"SHIPMENT"_s, rtNonIdentifying, 0, u"is sent in"_s, u"carries"_s);
        Relate(u"ADDRESS"_s, u"SHIPMENT"_s, rtNonIdentifying, 0, u"receives"_s, u"goes to"_s);
        Index(u"CUSTOMER"_s, {u"LAST_NAME"_s, u"FIRST_NAME"_s});
        Index(u"CUSTOMER_ORDER"_s, {u"ORDERED_AT"_s});
    }

    void BuildCatalogue()
    {
        Entity(u"CATEGORY"_s, u"A shelf of the catalogue."_s,
               {{u"CATEGORY_ID"_s, u"INTEGER"_s, {}, true}, {u"NAME"_s, u"VARCHAR"_s, u"80"_s, false, true}});
        Entity(u"PRODUCT"_s, u"An article the shop sells."_s,
               {{u"PRODUCT_ID"_s, u"INTEGER"_s, {}, true},
                {u"SKU"_s, u"VARCHAR"_s, u"32"_s, false, true},
                {u"NAME"_s, u"VARCHAR"_s, u"120"_s, false, true},
                {u"PRICE"_s, u"@D_MONEY"_s, {}, false, true},
                {u"STOCK"_s, u"INTEGER"_s, {}, false, true, u"0"_s, u"STOCK >= 0"_s}});
        Unique(u"PRODUCT"_s, {u"SKU"_s});
        Entity(u"SUPPLIER"_s, u"A firm the shop buys its articles from."_s,
               {{u"SUPPLIER_ID"_s, u"INTEGER"_s, {}, true},
                {u"NAME"_s, u"VARCHAR"_s, u"120"_s, false, true},
                {u"EMAIL"_s, u"@D_EMAIL"_s}});
        // No key column is listed: the key comes from the two identifying relationships to PRODUCT
        // and SUPPLIER, which gives one row for each pair of them.
        Entity(u"PRODUCT_SUPPLIER"_s, u"Which supplier delivers which product, and at what price."_s,
               {{u"PURCHASE_PRICE"_s, u"@D_MONEY"_s, {}, false, true}});
        Entity(u"REVIEW"_s, u"A customer's opinion of a product."_s,
               {{u"REVIEW_ID"_s, u"INTEGER"_s, {}, true},
                {u"RATING"_s, u"SMALLINT"_s, {}, false, true, {}, u"RATING BETWEEN 1 AND 5"_s},
                {u"BODY"_s, u"TEXT"_s}});
        Relate(u"CATEGORY"_s, u"PRODUCT"_s, rtNonIdentifying, 0, u"holds"_s, u"is shelved in"_s);
        Relate(u"PRODUCT"_s, u"PRODUCT_SUPPLIER"_s, rtIdentifying, 0, u"is bought from"_s, u"supplies"_s);
        Relate(u"SUPPLIER"_s, u"PRODUCT_SUPPLIER"_s, rtIdentifying, 0, u"delivers"_s, u"is delivered by"_s);
        // Joins the catalogue to ORDER_LINE from the sales stage. As it is non-identifying, the
        // product becomes an ordinary column of the line and not part of its key, so one order can
        // hold the same product on two lines.
        Relate(u"PRODUCT"_s, u"ORDER_LINE"_s, rtNonIdentifying, 0, u"is ordered in"_s, u"orders"_s);
        Relate(u"PRODUCT"_s, u"REVIEW"_s, rtNonIdentifying, 0, u"is reviewed in"_s, u"reviews"_s);
        Relate(u"CUSTOMER"_s, u"REVIEW"_s, rtNonIdentifying, 0, u"writes"_s, u"is written by"_s);
    }

    void BuildPayments()
    {
        Entity(u"PAYMENT"_s, u"Money received for an order."_s,
               {{u"PAYMENT_ID"_s, u"INTEGER"_s, {}, true},
                {u"AMOUNT"_s, u"@D_MONEY"_s, {}, false, true},
                {u"PAID_AT"_s, u"TIMESTAMP"_s, {}, false, true, u"CURRENT_TIMESTAMP"_s}});
        // Neither subtype lists a key; each gets that of PAYMENT through its subcategory
        // relationship below, so a subtype row shares the key value of its payment.
        Entity(u"CARD_PAYMENT"_s, u"A payment by credit or debit card."_s,
               {{u"CARD_BRAND"_s, u"VARCHAR"_s, u"20"_s, false, true}, {u"LAST_FOUR"_s, u"CHAR"_s, u"4"_s}});
        Entity(u"BANK_TRANSFER"_s, u"A payment by bank transfer."_s,
               {{u"IBAN"_s, u"VARCHAR"_s, u"34"_s, false, true}});
        Relate(u"CUSTOMER_ORDER"_s, u"PAYMENT"_s, rtNonIdentifying, 0, u"is paid by"_s, u"pays"_s);
        auto* kind = m_Dict.AddNew<TCRVSubCategory>();
        kind->SetName(u"PAYMENT_KIND"_s);
        m_SubCategory = kind;
        // Takes object IDs rather than table names, because one end of each connection is the
        // subcategory symbol, which is not in m_Entities.
        auto connect = [&](qint32 Parent, qint32 Child) {
            auto* c = m_Dict.AddNew<TCRVSubCategoryConnection>();
            c->SetParentObjectID(Parent);
            c->SetChildObjectID(Child);
            m_SubCategoryConnections.append(c);
        };
        connect(m_Entities.value(u"PAYMENT"_s)->ID(), kind->ID());
        // Each subtype is tied to PAYMENT twice: by a relationship, which carries the key, and by
        // a connection from the symbol, which is what the main diagram shows. With the one from
        // PAYMENT to the symbol, this makes two relationships and three connections.
        for (const QString& subtype : {u"CARD_PAYMENT"_s, u"BANK_TRANSFER"_s}) {
            Relate(u"PAYMENT"_s, subtype, rtSubCategory, 2, u"is made as"_s, u"is a"_s);
            connect(kind->ID(), m_Entities.value(subtype)->ID());
        }
    }

    void BuildCode()
    {
        auto* trigger = static_cast<TCRVTrigger*>(
            m_Entities.value(u"CUSTOMER_ORDER"_s)->AddChildObject(ClassOf<TCRVTrigger>(), true));
        trigger->SetName(u"TRG_ORDER_NO"_s);
        // The names between percent signs are placeholders for the trigger and its table. The
        // function name is plain text and must match the procedure made below. The trigger runs
        // before the insert, so the function can still change the row that gets stored.
        trigger->Code =
            u"CREATE TRIGGER %quotedsimpletriggername% BEFORE INSERT ON %quotedqualifiedtablename%\r\n"
            "FOR EACH ROW EXECUTE PROCEDURE shop.next_order_no()"_s;
        auto* view = m_Dict.AddNew<TCRVView>();
        view->SetName(u"OPEN_ORDERS"_s);
        view->Schema = u"shop"_s;
        view->Code = u"CREATE VIEW %viewname% AS\r\nSELECT o.ORDER_NO, c.EMAIL, o.TOTAL\r\n"
                     "FROM shop.CUSTOMER_ORDER o JOIN shop.CUSTOMER c ON c.CUSTOMER_ID = o.CUSTOMER_ID\r\n"
                     "WHERE o.STATUS = 'open'"_s;
        auto* procedure = m_Dict.AddNew<TCRVProcedure>();
        procedure->SetName(u"next_order_no"_s);
        procedure->Schema = u"shop"_s;
        // The assignment replaces any ORDER_NO the insert supplied. Returning NEW is what passes
        // the changed row on; a null result would make PostgreSQL skip the insert.
        procedure->Code = u"CREATE FUNCTION %procname%() RETURNS trigger AS $$\r\nBEGIN\r\n"
                          "  NEW.ORDER_NO := nextval('shop.SEQ_ORDER_NO');\r\n  RETURN NEW;\r\nEND;\r\n"
                          "$$ LANGUAGE plpgsql"_s;
        auto* note = m_Dict.AddNew<TCRVTextArea>();
        note->SetName(u"NOTE_PRICES"_s);
        note->Text = u"Prices are kept per order line, so a later price change\r\nleaves old orders as they "
                     "were."_s;
        m_Note = note;
        auto* stamp = m_Dict.AddNew<TCRVStamp>();
        stamp->Properties = {u"Project Name"_s, u"Author"_s, u"Created"_s, u"Modified"_s, u"Target DBMS"_s};
        m_Stamp = stamp;
        auto* box = m_Dict.AddNew<TCRVGroupbox>();
        box->ObjectCaption = u"Catalogue"_s;
        m_GroupBox = box;
    }

    // Width and height of 0 keep the size the shape already has. The result is null when the
    // object got no control that can be placed, so a caller that goes on to use the shape has to
    // test it.
    TDGControl* Place(TCRVDiagram* Diagram, TCRVNamedObject* Object, int Left, int Top, int Width = 0,
                      int Height = 0)
    {
        TDGObject* control = m_Project.Diagrams->AddObjectToDiagram(Object, Diagram);
        auto* shape = dynamic_cast<TDGControl*>(control);
        if (shape)
            shape->SetBounds(Left, Top, Width > 0 ? Width : shape->Width,
                             Height > 0 ? Height : shape->Height);
        return shape;
    }

    // Shows the named entities at their places (and the subcategory, when given a place), then
    // every connection between shown objects.
    void Show(TCRVDiagram* Diagram, const QList<std::tuple<QString, int, int>>& Places,
              std::optional<QPoint> SubCategoryPlace = std::nullopt)
    {
        // Shapes go in before any connection, because the loop below looks for both ends on the
        // diagram.
        for (const auto& [name, left, top] : Places)
            Place(Diagram, m_Entities.value(name), left, top);
        if (SubCategoryPlace)
            Place(Diagram, m_SubCategory, SubCategoryPlace->x(), SubCategoryPlace->y());
        QList<TCRVNamedObject*> connections = m_Relationships;
        connections.append(m_SubCategoryConnections);
        for (TCRVNamedObject* c : connections) {
            qint32 parent = -1, child = -1;
            c->GetConnectionEnds(parent, child);
            // On the sales diagram, for instance, ORDER_LINE is shown but PRODUCT is not, so the
            // relationship between them is left out. The initial -1 stands for an end that was not
            // filled in.
            if (Diagram->FindControlByObjectID(parent) && Diagram->FindControlByObjectID(child))
                m_Project.Diagrams->AddObjectToDiagram(c, Diagram);
        }
    }

    void BuildDiagrams()
    {
        TCRVDiagrams& diagrams = *m_Project.Diagrams;
        TCRVDiagram* main = diagrams.AddMainDiagram();
        main->Description = u"Every table of the shop."_s;
        // Added before the tables it is to lie behind. It spans 530 to 1010 across and 480 to 920
        // down, which takes in the corners of the four catalogue tables, from PRODUCT at 560, 540
        // to SUPPLIER at 820, 760. Moving those tables means changing these numbers too.
        if (TDGControl* box = Place(main, m_GroupBox, 530, 480, 480, 440))
            box->Brush().SetColor(0xE6F5FA); // a pale sand colour behind the catalogue
        Show(main,
             {{u"ADDRESS"_s, 40, 40},
              {u"CUSTOMER"_s, 300, 40},
              {u"SHIPMENT"_s, 40, 280},
              {u"CUSTOMER_ORDER"_s, 300, 280},
              {u"REVIEW"_s, 560, 280},
              {u"PAYMENT"_s, 40, 520},
              {u"ORDER_LINE"_s, 300, 520},
              {u"PRODUCT"_s, 560, 540},
              {u"CATEGORY"_s, 820, 540},
              {u"PRODUCT_SUPPLIER"_s, 560, 760},
              {u"SUPPLIER"_s, 820, 760},
              {u"CARD_PAYMENT"_s, 40, 800},
              {u"BANK_TRANSFER"_s, 240, 800}},
             QPoint(90, 690));
        Place(main, m_Note, 820, 40, 260, 80);
        Place(main, m_Stamp, 820, 200);

        TCRVDiagram* sales = diagrams.AddDiagram();
        sales->SetName(u"Sales"_s);
        sales->Description = u"Customers, their orders and how the orders are paid and sent."_s;
        // No place is given for the subcategory symbol, so neither it nor its connections appear
        // here, and PAYMENT stands without its subtypes.
        Show(sales, {{u"ADDRESS"_s, 40, 40},
                     {u"CUSTOMER"_s, 300, 40},
                     {u"SHIPMENT"_s, 40, 280},
                     {u"CUSTOMER_ORDER"_s, 300, 280},
                     {u"PAYMENT"_s, 560, 280},
                     {u"ORDER_LINE"_s, 300, 520}});
        Place(sales, m_Note, 560, 40, 260, 80);

        TCRVDiagram* catalogue = diagrams.AddDiagram();
        catalogue->SetName(u"Catalogue"_s);
        catalogue->Description = u"The articles, their shelves, suppliers and reviews."_s;
        Show(catalogue, {{u"REVIEW"_s, 40, 40},
                         {u"PRODUCT"_s, 300, 40},
                         {u"CATEGORY"_s, 560, 40},
                         {u"PRODUCT_SUPPLIER"_s, 300, 280},
                         {u"SUPPLIER"_s, 560, 280}});
        diagrams.SetActiveDiagram(main);
        // What opening the file does to it, so the sample opens unchanged.
        m_Dict.AdaptToTarget();
        // Shapes size themselves to what they show.
        m_Project.RefreshAllDiagrams();
        // Runs after the refresh, when the shapes have their final sizes, since the line ends are
        // spread along their sides. Hiding comes before spreading within each diagram.
        for (TCRVDiagram* diagram : {main, sales, catalogue}) {
            // Where the subcategory symbol is shown, its connections stand for the subcategory
            // relationships, whose own lines would run straight through it.
            if (diagram->ContainsObjectID(m_SubCategory->ID()))
                for (TCRVNamedObject* r : m_Relationships)
                    if (static_cast<TCRVRelationship*>(r)->RelationshipType == rtSubCategory)
                        if (auto* line = dynamic_cast<TDGConnector*>(diagram->FindControlByObjectID(r->ID())))
                            line->SetHidden(true);
            // Lines that meet one side of a shape get places of their own on it.
            for (int i = 0; i < diagram->ControlCount(); ++i)
                diagram->SpreadAllConnectorEnds(diagram->GetControl(i));
        }
        // A second refresh, because lines were hidden and their ends moved after the first one.
        m_Project.RefreshAllDiagrams();
    }

    TCRVProject& m_Project;
    TCRVDataDictionary& m_Dict;
    QHash<QString, TCRVDomain*> m_Domains;
    QHash<QString, TCRVEntity*> m_Entities;
    // Holds the general object type so that Show can put relationships and subcategory connections
    // into one list. Relate alone adds to it, which is why BuildDiagrams can cast each entry back
    // to a relationship.
    QList<TCRVNamedObject*> m_Relationships;
    QList<TCRVNamedObject*> m_SubCategoryConnections;
    // Null until BuildPayments has run; the three pointers below are set by BuildCode.
    // BuildDiagrams uses all four.
    TCRVSubCategory* m_SubCategory = nullptr;
    TCRVTextArea* m_Note = nullptr;
    TCRVStamp* m_Stamp = nullptr;
    TCRVGroupbox* m_GroupBox = nullptr;
};

} // namespace

// The builder lives just for this call, while everything it made stays with the project. Nothing
// is cleared first, so the shop is added to whatever the project already holds.
void BuildOnlineShop(TCRVProject& Project)
{
    ShopBuilder(Project).Build();
}

} // namespace ProjectTest
