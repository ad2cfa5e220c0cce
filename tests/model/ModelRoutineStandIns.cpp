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

QString TCRVTemplateFiller::FillDomainTemplate(TCRVDomain*, const QString&)
{
    NotInTree("FillDomainTemplate");
}

QString TCRVTemplateFiller::FillSequenceTemplate(TCRVSequence*, const QString&)
{
    NotInTree("FillSequenceTemplate");
}

TCRVConstraintsList* TCRVEntity::GetAllConstraints()
{
    NotInTree("GetAllConstraints");
}

bool TCRVEntity::HasIndexOnAttributes(const QList<TCRVAttribute*>&)
{
    NotInTree("HasIndexOnAttributes");
}

