/*
 * Sets the project's default name template on the constraints or relationships a template key
 * stands for. A table links each key to a constraint type and level, which picks the candidates
 * from the active data dictionary; the scope and an optional old template then decide which of
 * them change. The dialog asks for the scope and reports the count, while ApplyNameTemplate also
 * works without it. All changes of one call form a single undo action.
 */
#include "editors/frmApplyNameTemplates.h"

#include "app/zUndo.h"
#include "foundation/zDialogs.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zHelpRouter.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct TTemplateKind
{
    QLatin1StringView Key;
    quint8 Type;
    quint8 Level; // clUnknown: any level
    QLatin1StringView Description;
};

// Check constraints have two keys, told apart by level. The relationship entry supplies a
// description and has no constraint type, as relationships are gathered by a separate path.
const TTemplateKind TemplateKinds[] = {
    {"PKCONNAMETEMPLATE"_L1, ctPrimaryKey, clUnknown, "primary key constraint name"_L1},
    {"FKCONNAMETEMPLATE"_L1, ctForeignKey, clUnknown, "foreign key constraint name"_L1},
    {"NOTNULLCONNAMETEMPLATE"_L1, ctNotNull, clUnknown, "not null constraint name"_L1},
    {"DEFAULTCONNAMETEMPLATE"_L1, ctDefault, clUnknown, "default constraint name"_L1},
    {"TUCONNAMETEMPLATE"_L1, ctUnique, clUnknown, "unique constraint name"_L1},
    {"TCCONNAMETEMPLATE"_L1, ctCheck, clTable, "check table constraint name"_L1},
    {"CCONNAMETEMPLATE"_L1, ctCheck, clColumn, "check column constraint name"_L1},
    {"RELNAMETEMPLATE"_L1, ctUnknown, clUnknown, "relationship name"_L1},
};

const TTemplateKind* FindKind(const QString& Key)
{
    for (const TTemplateKind& kind : TemplateKinds)
        if (Key.compare(kind.Key, Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

bool IsRelationshipKey(const QString& Key)
{
    return Key.compare("RELNAMETEMPLATE"_L1, Qt::CaseInsensitive) == 0;
}

QString ProjectTemplate(const QString& Key)
{
    // Without an active project the template is empty, which ApplyNameTemplate would then set like
    // any other value.
    TCRVProject* project = GetActiveProject();
    return project ? project->GetNameTemplates().GetValue(Key) : QString();
}

} // namespace

QString NameTemplateDescription(const QString& TemplateKey)
{
    const TTemplateKind* kind = FindKind(TemplateKey);
    return kind ? QString(kind->Description) : QString();
}

// Scope 1 changes objects with an empty name, whatever OldTemplate says. With another scope, a
// given OldTemplate selects the objects that still carry exactly that template; without one, those
// whose template differs from the current one are changed. Returns the number of objects changed,
// 0 when there is no dictionary or no candidate.
int ApplyNameTemplate(const QString& TemplateKey, int Scope, const std::optional<QString>& OldTemplate)
{
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return 0;
    QList<TCRVNamedObject*> candidates;
    if (IsRelationshipKey(TemplateKey)) {
        QList<TCRVRelationship*> relationships;
        model->GetRelationships(relationships);
        for (TCRVRelationship* relationship : relationships)
            candidates << relationship;
    } else {
        QList<TCRVConstraint*> constraints;
        model->GetAllConstraints(constraints);
        const TTemplateKind* kind = FindKind(TemplateKey);
        for (TCRVConstraint* constraint : constraints)
            if (!kind || (constraint->ConstraintType == kind->Type &&
                          (kind->Level == clUnknown || constraint->ConstraintLevel == kind->Level)))
                candidates << constraint;
    }
    if (candidates.isEmpty())
        return 0;
    int changed = 0;
    const QString current = ProjectTemplate(TemplateKey);
    auto change = [&](TCRVNamedObject* object) {
        // Recorded before the new template is set, while the object still holds the old one.
        if (UndoList)
            UndoList->RecordRenamed(object, object->NameTemplate());
        object->SetNameTemplate(ProjectTemplate(TemplateKey));
        ++changed;
    };
    if (UndoList)
        UndoList->BeginAction();
    try {
        for (TCRVNamedObject* object : candidates) {
            if (Scope == 1) {
                if (object->GetName().isEmpty())
                    change(object);
            } else if (OldTemplate) {
                // An empty old template is followed only by objects without a template; one with a
                // template of its own keeps it.
                if (object->NameTemplate() == *OldTemplate)
                    change(object);
            } else if (object->NameTemplate() != current)
                change(object);
        }
    } catch (...) {
        // The action is closed before the exception travels on, so it does not stay open and
        // objects changed up to then remain covered by it. The flag tells EndAction whether
        // anything changed.
        if (UndoList)
            UndoList->EndAction(u"apply name template: "_s + current, changed > 0);
        throw;
    }
    if (UndoList)
        UndoList->EndAction(u"apply name template: "_s + current, changed > 0);
    return changed;
}

TFormApplyNameTemplates::TFormApplyNameTemplates(QWidget* Owner, const QString& TemplateKey)
    : TFormSimple(Owner), m_TemplateKey(TemplateKey)
{
    setObjectName(u"FormApplyNameTemplates"_s);
    setWindowTitle(u"Apply name templates"_s);
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    bOK->setText(u"Apply"_s);
    resize(460, 250);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(u"Panel2"_s);
    Panel1->layout()->addWidget(Panel2);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(8, 8, 8, 8);
    lInfo = new QLabel(Panel2);
    lInfo->setObjectName(u"lInfo"_s);
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    rgScope = new QGroupBox(u"Apply the name template to the following names: "_s, Panel2);
    rgScope->setObjectName(u"rgScope"_s);
    auto* scopeLayout = new QVBoxLayout(rgScope);
    // The ids 0 and 1 are the scope values that ApplyNameTemplate receives.
    rgScopeButtons = new QButtonGroup(this);
    const QString items[] = {u"All"_s, u"Empty names (name = '')"_s};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(items[i], rgScope);
        rgScopeButtons->addButton(button, i);
        scopeLayout->addWidget(button);
    }
    layout->addWidget(rgScope);
    layout->addStretch(1);
    OnShow = [this] { FormShow(); };
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
}

int TFormApplyNameTemplates::Scope() const
{
    // checkedId is -1 when no button is checked; that counts as 0, "All".
    return std::max(0, rgScopeButtons->checkedId());
}

void TFormApplyNameTemplates::FormShow()
{
    const QString description = NameTemplateDescription(m_TemplateKey);
    // Both values go into a single arg call, so a template that itself contains %1 or %2 is shown
    // as it is and not filled in.
    lInfo->setText(u"Rename %1s to the name defined by the default %1 template (%2)."_s.arg(
                       description, ProjectTemplate(m_TemplateKey)) +
                   u"\r\n\r\nNote: You can define the default name templates in the project options dialog."_s);
    rgScopeButtons->button(0)->setChecked(true);
}

void TFormApplyNameTemplates::bHelpClick()
{
    ShowHelpTopic(u"Applyingnametemplates"_s);
}

bool ApplyNameTemplatesDialog(const QString& TemplateKey)
{
    TFormApplyNameTemplates form(ApplicationMainForm(), TemplateKey);
    if (form.exec() != mrOk)
        return false;
    // No old template is passed, so "All" reaches each candidate whose template differs from the
    // project's, including those with one of their own.
    const int changed = ApplyNameTemplate(TemplateKey, form.Scope(), std::nullopt);
    ShowInfoMessage(u"%1 names changes."_s.arg(changed));
    // True means the dialog was confirmed, even if no name changed.
    return true;
}
