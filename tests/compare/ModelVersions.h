/*
 * Turns a rich model into its second version by editing it in place. Apply looks up the known
 * objects by name, then changes tables, columns, keys, indexes, views and a trigger, and with
 * ServerObjects also domains, sequences and a rule. Column and Named are its helpers for adding a
 * column and finding an object by class and name. The steps depend on each other: new tables and
 * columns have to exist before the keys that use them.
 */
#pragma once

#include "tests/ddl/RichModel.h"

#include "model/zDiagramObjects.h"

// Version 2 of the rich model: every kind of change an alter script or a merge has to carry.
// Version 1 is the rich model itself; version 2 starts as a copy of it, so the identifiers agree.
struct TModelVersion2
{
    static TCRVAttribute* Column(TCRVEntity* Table, const QString& Name, const QString& Type,
                                 const QString& Length = QString())
    {
        auto* column = static_cast<TCRVAttribute*>(Table->AddChildObject(ClassOf<TCRVAttribute>(), false));
        column->SetName(Name);
        column->GetDataType()->SetListName(Type);
        if (!Length.isEmpty())
            column->GetDataType()->SetLength(Length);
        return column;
    }

    // Returns the first object with this name that is also of class T, so an object of another
    // class with the same name is passed over. The result is null when nothing matches; Apply uses
    // it unchecked, so it relies on the model still holding these names.
    template <class T> static T* Named(const TCRVDataDictionary& Model, const char* Name)
    {
        for (TCRVNamedObject* item : Model.Items())
            if (dynamic_cast<T*>(item) && item->GetName() == QLatin1StringView(Name))
                return static_cast<T*>(item);
        return nullptr;
    }

    // ServerObjects as for the rich model: domains, sequences, procedures and rules.
    static void Apply(TCRVDataDictionary& Model, bool ServerObjects)
    {
        // Looked up before anything is renamed. The pointer to OrderLine stays good after its name
        // becomes OrderItem, whereas a later search for the old name would find nothing.
        auto* customer = Named<TCRVEntity>(Model, "Customer");
        auto* orders = Named<TCRVEntity>(Model, "Orders");
        auto* line = Named<TCRVEntity>(Model, "OrderLine");
        // Tables: one dropped with its foreign key, one added, one renamed.
        Model.DeleteObject(Named<TCRVEntity>(Model, "Audit"));
        line->SetName(QStringLiteral("OrderItem"));
        auto* shipment = Model.AddNew<TCRVEntity>();
        shipment->SetName(QStringLiteral("Shipment"));
        Column(shipment, QStringLiteral("ShipmentId"), QStringLiteral("INTEGER"))->SetPrimaryKey(true);
        TCRVAttribute* carrier =
            Column(shipment, QStringLiteral("Carrier"), QStringLiteral("VARCHAR"), QStringLiteral("40"));
        carrier->SetNotNull(true);
        // Columns: renamed, added, type, default and nullability changed.
        static_cast<TCRVAttribute*>(customer->Attributes.FindByName(QStringLiteral("Email")))
            ->SetName(QStringLiteral("EmailAddress"));
        Column(customer, QStringLiteral("Phone"), QStringLiteral("VARCHAR"), QStringLiteral("30"));
        auto* name = static_cast<TCRVAttribute*>(customer->Attributes.FindByName(QStringLiteral("Name")));
        name->GetDataType()->SetLength(QStringLiteral("100"));
        static_cast<TCRVAttribute*>(orders->Attributes.FindByName(QStringLiteral("Total")))
            ->SetDefaultValue(QStringLiteral("5"));
        static_cast<TCRVAttribute*>(orders->Attributes.FindByName(QStringLiteral("OrderDate")))
            ->SetNotNull(false);
        // Keys, checks and indexes.
        customer->Constraints.Delete(0); // UQ_Customer_Email
        // Comes after the Phone column was added, because the new constraint refers to that
        // column.
        TCRVConstraint* unique = customer->AddConstraintOfType(ctUnique, clTable);
        unique->SetNameTemplate(QStringLiteral("UQ_Customer_Phone"));
        unique->GetAttributeIDs().AddAttribute(
            static_cast<TCRVAttribute*>(customer->Attributes.FindByName(QStringLiteral("Phone"))));
        line->GetConstraint(0)->Value = QStringLiteral("Quantity > 0 AND Quantity < 1000");
        orders->Indexes.Delete(0); // IDX_Orders_Date
        // The index stays and only its name template changes, unlike the one on Orders, which is
        // removed.
        customer->GetIndex(0)->SetNameTemplate(QStringLiteral("IX_Customer_Name"));
        // A new foreign key from the new table.
        auto* ships = Model.AddNew<TCRVRelationship>();
        ships->SetNameTemplate(QStringLiteral("FK_%parent%_%child%"));
        ships->RelationshipType = rtNonIdentifying;
        ships->SetParentObjectID(orders->ID());
        ships->SetChildObjectID(shipment->ID());
        // Has to follow the setting of both ends, as the columns that are missing depend on the
        // parent's key and on what the child already has.
        ships->AddMissingForeignKeys();
        // Replaces the pattern set above on the relationship with a fixed name for the constraint
        // itself.
        ships->FKConstraint->SetNameTemplate(QStringLiteral("FK_Orders_Shipment"));
        // Views and the trigger.
        Named<TCRVView>(Model, "V_BigOrders")->Code =
            QStringLiteral("CREATE VIEW %viewname% AS SELECT OrderId, Total FROM Orders WHERE Total > 500");
        Model.DeleteObject(Named<TCRVView>(Model, "V_CustomerOrders"));
        auto* view = Model.AddNew<TCRVView>();
        view->SetName(QStringLiteral("V_Shipments"));
        view->Code = QStringLiteral("CREATE VIEW %viewname% AS SELECT ShipmentId, Carrier FROM Shipment");
        auto* trigger = static_cast<TCRVCodeObject*>(orders->Triggers.GetItem(0));
        // Edits the trigger's text in place. If the old expression is not found, replace leaves
        // the text as it was and reports nothing, so this line depends on the wording in the rich
        // model.
        trigger->Code.replace(QStringLiteral("Rating + 1"), QStringLiteral("Rating + 2"));
        if (ServerObjects) {
            auto* money = Named<TCRVDomain>(Model, "DM_Money");
            money->SetCheckExpression(QStringLiteral("VALUE >= -1"));
            QList<TCRVAttribute*> attributes;
            Model.GetAllAttributes(attributes);
            // After the domain's check has changed, it is applied again to each attribute that
            // uses the domain, so that the columns follow the new definition.
            for (TCRVAttribute* a : attributes)
                if (a->GetDomainID() == money->ID())
                    a->ApplyDomain();
            auto* code = Model.AddNew<TCRVDomain>();
            code->SetName(QStringLiteral("DM_Code"));
            code->DataType->SetListName(QStringLiteral("VARCHAR"));
            code->DataType->SetLength(QStringLiteral("12"));
            Named<TCRVSequence>(Model, "SEQ_Orders")->Increment = 5;
            auto* shipments = Model.AddNew<TCRVSequence>();
            shipments->SetName(QStringLiteral("SEQ_Shipments"));
            shipments->Seed = 1;
            Named<TCRVRule>(Model, "R_KeepOrders")->Code =
                QStringLiteral("ON DELETE TO Orders DO ALSO NOTIFY Orders");
        }
        // Stands last so that the selection also takes in the objects added above.
        Model.SelectAllObjectsDeep();
    }
};
