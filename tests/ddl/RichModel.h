/*
 * Builds a small order model in memory, in a single constructor, and keeps pointers to the objects
 * that tests look at. The order of the steps matters: the domain precedes the column that uses it,
 * the tables and their keys precede the relationships, and the relationships supply the foreign
 * key columns that the views and the trigger mention. Everything is selected at the end. Private
 * helpers create the tables, columns, indexes, relationships and views.
 */
#pragma once

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QString>

// A model with an object of every kind the builds generate, on the given target: tables with
// keys, defaults, checks, unique constraints, indexes and comments, foreign keys (a child table
// made before its parent), views, a trigger, and, where the target has them, a domain, a
// sequence, a procedure and a rule.
class TRichModel
{
public:
    // ServerObjects adds the domain, the sequence, the procedure and the rule. Without it Money,
    // OrderNumbers, Totals and KeepOrders stay null, so users of these pointers have to test them
    // first.
    explicit TRichModel(const QString& TargetId, bool ServerObjects)
    {
        Model.SetTargetDBMS(TargetId);
        if (ServerObjects) {
            // Made before the tables because the Total column of Orders refers to it by
            // identifier.
            Money = Model.AddNew<TCRVDomain>();
            Money->SetName(QStringLiteral("DM_Money"));
            Money->DataType->SetListName(QStringLiteral("NUMERIC"));
            Money->DataType->SetLength(QStringLiteral("10"));
            Money->DataType->SetPrecision(2);
            Money->SetCheckExpression(QStringLiteral("VALUE >= 0"));
            OrderNumbers = Model.AddNew<TCRVSequence>();
            OrderNumbers->SetName(QStringLiteral("SEQ_Orders"));
            OrderNumbers->Seed = 100;
            OrderNumbers->Comment = QStringLiteral("Numbers of the orders");
        }
        // Made first: the child with the lowest identifier.
        Audit = Table(QStringLiteral("Audit"));
        Column(Audit, QStringLiteral("AuditId"), QStringLiteral("INTEGER"), QString(), true);
        // There is no CustomerId here, although the table belongs to a customer: the relationship
        // made further down adds that column.
        Column(Audit, QStringLiteral("Note"), QStringLiteral("VARCHAR"), QStringLiteral("200"));

        Customer = Table(QStringLiteral("Customer"));
        Customer->Comment = QStringLiteral("People who buy");
        Column(Customer, QStringLiteral("CustomerId"), QStringLiteral("INTEGER"), QString(), true);
        TCRVAttribute* name =
            Column(Customer, QStringLiteral("Name"), QStringLiteral("VARCHAR"), QStringLiteral("80"));
        name->SetNotNull(true);
        name->Comment = QStringLiteral("Full name");
        Email = Column(Customer, QStringLiteral("Email"), QStringLiteral("VARCHAR"), QStringLiteral("120"));
        TCRVAttribute* rating = Column(Customer, QStringLiteral("Rating"), QStringLiteral("INTEGER"));
        rating->SetDefaultValue(QStringLiteral("0"));
        rating->SetCheckValue(QStringLiteral("Rating >= 0"));
        // The constraint belongs to the table and refers to Email through its list of attributes,
        // so the column has to exist already.
        TCRVConstraint* unique = Customer->AddConstraintOfType(ctUnique, clTable);
        unique->SetNameTemplate(QStringLiteral("UQ_Customer_Email"));
        unique->GetAttributeIDs().AddAttribute(Email);
        Index(Customer, name, QStringLiteral("IDX_Customer_Name"));

        Orders = Table(QStringLiteral("Orders"));
        // The view and the trigger below use Orders.CustomerId, which comes from the relationship
        // with Customer and not from this list of columns.
        Column(Orders, QStringLiteral("OrderId"), QStringLiteral("INTEGER"), QString(), true);
        TCRVAttribute* date = Column(Orders, QStringLiteral("OrderDate"), QStringLiteral("DATE"));
        date->SetNotNull(true);
        TCRVAttribute* total =
            Column(Orders, QStringLiteral("Total"), QStringLiteral("NUMERIC"), QStringLiteral("10"));
        // Column sets only a length, so the two decimals are added here and the type becomes
        // NUMERIC(10,2).
        total->GetDataType()->SetPrecision(2);
        total->SetDefaultValue(QStringLiteral("0"));
        // Without server objects there is no domain, and Total keeps its plain numeric type.
        if (Money)
            total->SetDomainID(Money->ID());
        Index(Orders, date, QStringLiteral("IDX_Orders_Date"));

        OrderLine = Table(QStringLiteral("OrderLine"));
        // This is only part of the key: the identifying relationship with Orders adds OrderId, so
        // the table ends up with a key of two columns.
        Column(OrderLine, QStringLiteral("LineNo"), QStringLiteral("INTEGER"), QString(), true);
        Column(OrderLine, QStringLiteral("Quantity"), QStringLiteral("INTEGER"))->SetNotNull(true);
        TCRVConstraint* check = OrderLine->AddConstraintOfType(ctCheck, clTable);
        check->SetNameTemplate(QStringLiteral("TCC_OrderLine_Quantity"));
        check->Value = QStringLiteral("Quantity > 0");

        // Relationships wait until every table has its key, because the child's missing columns
        // are derived from the parent's key. Audit was made before Customer, so a build that takes
        // tables strictly in order of creation would meet this foreign key before its parent.
        Relate(Customer, Audit, rtNonIdentifying);
        CustomerOrders = Relate(Customer, Orders, rtNonIdentifying);
        Relate(Orders, OrderLine, rtIdentifying);

        // The views are made in the reverse of their positions, 2 before 1, so an output ordered
        // by position can be told from one ordered by creation.
        BigOrders = View(
            QStringLiteral("V_BigOrders"), 2,
            QStringLiteral("CREATE VIEW %viewname% AS SELECT OrderId, Total FROM Orders WHERE Total > 1000"));
        NamedOrders =
            View(QStringLiteral("V_CustomerOrders"), 1,
                 QStringLiteral("CREATE VIEW %viewname% AS SELECT c.Name, o.OrderId FROM Customer c "
                                "JOIN Orders o ON o.CustomerId = c.CustomerId"));
        NamedOrders->Comment = QStringLiteral("Orders with the names of their customers");

        // The trigger is a child of Orders, not of the model, which ties it to the table that its
        // %tablename% placeholder stands for.
        Rate = static_cast<TCRVTrigger*>(Orders->AddChildObject(ClassOf<TCRVTrigger>(), false));
        Rate->SetName(QStringLiteral("TR_Orders_Rate"));
        Rate->Code =
            QStringLiteral("CREATE TRIGGER %triggername% AFTER INSERT ON %tablename%\r\nFOR EACH ROW\r\n"
                           "BEGIN\r\n  UPDATE Customer SET Rating = Rating + 1 WHERE CustomerId = "
                           "NEW.CustomerId;\r\nEND");
        if (ServerObjects) {
            Totals = Model.AddNew<TCRVProcedure>();
            Totals->SetName(QStringLiteral("P_Totals"));
            Totals->Code =
                QStringLiteral("CREATE PROCEDURE %procname% AS\r\nBEGIN\r\n  SELECT SUM(Total) FROM "
                               "Orders;\r\nEND");
            KeepOrders = Model.AddNew<TCRVRule>();
            KeepOrders->SetName(QStringLiteral("R_KeepOrders"));
            // Unlike the views, the trigger and the procedure, the rule's code holds only the
            // event and the action, without a CREATE clause.
            KeepOrders->Code = QStringLiteral("ON DELETE TO Orders DO INSTEAD NOTHING");
        }
        // Has to stay last: an object created after this call would not be covered by the
        // selection.
        Model.SelectAllObjectsDeep();
    }

    TCRVDataDictionary Model;
    // The pointers start as null, and those of server objects remain so when the constructor is
    // not asked for them.
    TCRVDomain* Money = nullptr;
    TCRVSequence* OrderNumbers = nullptr;
    TCRVEntity* Audit = nullptr;
    TCRVEntity* Customer = nullptr;
    TCRVEntity* Orders = nullptr;
    TCRVEntity* OrderLine = nullptr;
    TCRVAttribute* Email = nullptr;
    TCRVRelationship* CustomerOrders = nullptr;
    TCRVView* BigOrders = nullptr;
    TCRVView* NamedOrders = nullptr;
    TCRVTrigger* Rate = nullptr;
    TCRVProcedure* Totals = nullptr;
    TCRVRule* KeepOrders = nullptr;

private:
    TCRVEntity* Table(const QString& Name)
    {
        auto* table = Model.AddNew<TCRVEntity>();
        table->SetName(Name);
        return table;
    }
    // An empty Length leaves the length of the data type untouched, as for INTEGER and DATE
    // columns. Key makes the column part of the primary key.
    static TCRVAttribute* Column(TCRVEntity* Table, const QString& Name, const QString& Type,
                                 const QString& Length = QString(), bool Key = false)
    {
        auto* column = static_cast<TCRVAttribute*>(Table->AddChildObject(ClassOf<TCRVAttribute>(), false));
        column->SetName(Name);
        column->GetDataType()->SetListName(Type);
        if (!Length.isEmpty())
            column->GetDataType()->SetLength(Length);
        if (Key)
            column->SetPrimaryKey(true);
        return column;
    }
    static void Index(TCRVEntity* Table, TCRVAttribute* Column, const QString& Name)
    {
        auto* index = static_cast<TCRVIndex*>(Table->AddChildObject(ClassOf<TCRVIndex>(), true));
        index->SetNameTemplate(Name);
        index->AddColumn(Column, QString());
    }
    // Both identifiers have to be set before the foreign keys are added, since the parent's key
    // and the child table are found through them.
    TCRVRelationship* Relate(TCRVEntity* Parent, TCRVEntity* Child, quint8 Type)
    {
        auto* relationship = Model.AddNew<TCRVRelationship>();
        relationship->SetNameTemplate(QStringLiteral("FK_%parent%_%child%"));
        relationship->RelationshipType = Type;
        relationship->SetParentObjectID(Parent->ID());
        relationship->SetChildObjectID(Child->ID());
        relationship->AddMissingForeignKeys();
        // The relationship keeps a pattern with placeholders, while its constraint gets the
        // finished name, such as FK_Customer_Orders.
        relationship->FKConstraint->SetNameTemplate(QStringLiteral("FK_") + Parent->GetName() +
                                                    QLatin1Char('_') + Child->GetName());
        return relationship;
    }
    TCRVView* View(const QString& Name, qint32 Position, const QString& Code)
    {
        auto* view = Model.AddNew<TCRVView>();
        view->SetName(Name);
        view->PosNr = Position;
        view->Code = Code;
        return view;
    }
};
