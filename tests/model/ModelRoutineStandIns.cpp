// Stand-ins for routines whose units are not in the tree yet, so that the model tests link.
// Each answers as the real routine does for the models these tests build (no placeholders in
// name templates, no relationships) or throws; each goes when its unit comes.

#include "foundation/zErrors.h"
#include "model/zDDLUtils.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zNamingUtils.h"
#include "model/zRelationship.h"

namespace {

[[noreturn]] void NotInTree(const char* Routine)
{
    throw ECRVError(QStringLiteral("%1 is not available to these tests.").arg(QLatin1String(Routine)));
}

} // namespace

QString ExpandNameTemplate(const TCRVNamedObject*, const QString& Template)
{
    if (Template.contains(QLatin1Char('%')))
        NotInTree("ExpandNameTemplate");
    return Template;
}

QString TCRVTemplateFiller::FillColumnTemplate(TCRVAttribute*, const QString&)
{
    NotInTree("FillColumnTemplate");
}

QString TCRVTemplateFiller::FillIndexTemplate(TCRVIndex*, const QString&)
{
    NotInTree("FillIndexTemplate");
}

QString TCRVTemplateFiller::FillConstraintTemplate(TCRVConstraint*, const QString&)
{
    NotInTree("FillConstraintTemplate");
}

TCRVConstraintsList* TCRVEntity::GetAllConstraints()
{
    NotInTree("GetAllConstraints");
}

bool TCRVEntity::HasIndexOnAttributes(const QList<TCRVAttribute*>&)
{
    NotInTree("HasIndexOnAttributes");
}

void GetRelationshipsWithParent(qint32, const TCRVNamedObjectsList*, QList<TCRVRelationship*>&) {}

void GetRelationshipsWithChild(qint32, const TCRVNamedObjectsList*, QList<TCRVRelationship*>&) {}

TCRVEntity* TCRVRelationship::GetParentEntity() const
{
    NotInTree("GetParentEntity");
}

TCRVEntity* TCRVRelationship::GetChildEntity() const
{
    NotInTree("GetChildEntity");
}

TCRVAttribute* TCRVRelationship::FindParentAttribute(qint32) const
{
    NotInTree("FindParentAttribute");
}

QString TCRVRelationship::GetParentKeyNames(bool) const
{
    NotInTree("GetParentKeyNames");
}

QString TCRVRelationship::GetForeignKeyNames() const
{
    NotInTree("GetForeignKeyNames");
}
