#pragma once

#include <QString>

class TCRVNamedObject;
class TCRVRelationship;
class TCRVAttribute;

// Name templates: placeholders between "%" signs, found and replaced without regard to case, each
// by a name of the object, of its table, of a relationship's parent and child, a column, a counter
// or a table abbreviation. Placeholders that do not belong to the object's class stay as they are.

// The default templates of the project's name-template settings.
namespace NameTemplateDefaults {
inline const QString PKConstraint = QStringLiteral("PK_%table%");
inline const QString FKConstraint = QStringLiteral("%relname%");
inline const QString CheckConstraint = QStringLiteral("CC_%table%_%column%");
inline const QString NotNullConstraint = QStringLiteral("NN_%table%_%column%");
inline const QString DefaultConstraint = QStringLiteral("DEF_%table%_%column%");
inline const QString TableUniqueConstraint = QStringLiteral("TUC_%table%_%counter%");
inline const QString TableCheckConstraint = QStringLiteral("TCC_%table%_%counter%");
inline const QString Relationship = QStringLiteral("%parent%_%child%");
inline const QString Index = QStringLiteral("IDX_%table%_%counter%");
inline const QString PKIndex = QStringLiteral("IDX_%table%_PK");
inline const QString FKIndex = QStringLiteral("IDX_%table%_%counter%_FK");
inline const QString AKIndex = QStringLiteral("IDX_%table%_%counter%_AK");
} // namespace NameTemplateDefaults

// One expansion of Template with the names of NamedObject.
class TCRVNameTemplate
{
public:
    TCRVNameTemplate(const TCRVNamedObject* ANamedObject, const QString& ATemplate);

    const TCRVNamedObject* NamedObject;
    QString Template;

    QString Expand() const;
    QString ExpandRelationshipName(const TCRVRelationship* Relationship, const QString& Text) const;
    QString ExpandColumnName(const TCRVAttribute* Attribute, const QString& Text) const;
};

QString ExpandNameTemplate(const TCRVNamedObject* NamedObject, const QString& Template);
// Placeholders a template surely lacks are passed over without a search (the default, on this
// thread); false searches for each of them, giving the same names.
void SetNameTemplateShortcuts(bool On);

// Name made from a plain name that was kept between double quotes (Quoted) goes between them too,
// so that the naming case keeps it apart as it keeps the name it was made from.
QString KeptInDoubleQuotes(const QString& Name, bool Quoted);
