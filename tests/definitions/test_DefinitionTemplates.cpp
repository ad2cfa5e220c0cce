// The placeholders of the shipped statement templates: each template is filled by the program's
// own filler for the object kind it is written for, and a placeholder that comes out unreplaced
// is one the filler does not know.

#include "model/zAttribute.h"
#include "model/zDDLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "tests/ddl/RichModel.h"
#include "tests/definitions/ShippedTargets.h"
#include "tests/model/ModelTestSupport.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using ModelTest::DefinitionsFolder;
using ModelTest::S;

QString ShippedFolder()
{
    return QStringLiteral(TARVIK_SOURCE_DIR "/definitions");
}

// The object a template is filled for.
enum class TFill
{
    Nothing, // a fixed statement
    Table,
    Column,
    Index,
    IndexColumn,
    CheckRule,
    TableCheck,
    Unique,
    PrimaryKey,
    ForeignKey,
    DefaultRule,
    NotNullRule,
    Domain,
    Sequence,
    View,
    Procedure,
    Rule,
    Trigger
};

// Every statement template and what it is filled for; the templates of the alter build follow
// the object their name gives.
const std::map<std::string, TFill> TemplateFills = {
    {"SQLCreateTable", TFill::Table},
    {"SQLCreateColumn", TFill::Column},
    {"SQLCreateIndex", TFill::Index},
    {"SQLCreateCheckConstraint", TFill::TableCheck},
    {"SQLCreateUniqueConstraint", TFill::Unique},
    {"SQLCreatePKConstraint", TFill::PrimaryKey},
    {"SQLCreateFKConstraint", TFill::ForeignKey},
    {"SQLCreateDefaultConstraint", TFill::DefaultRule},
    {"SQLCreateNotNullConstraint", TFill::NotNullRule},
    {"SQLIndexColumn", TFill::IndexColumn},
    {"SQLCreateDomain", TFill::Domain},
    {"SQLCreateType", TFill::Domain},
    {"SQLCreateTrigger", TFill::Trigger},
    {"SQLCreateSequence", TFill::Sequence},
    {"SQLCreateProcedure", TFill::Procedure},
    {"SQLCreateView", TFill::View},
    {"SQLCreateRule", TFill::Rule},
    {"SQLCreateTempTable", TFill::Table},
    {"SQLBeforeInsertData", TFill::Table},
    {"SQLAfterInsertData", TFill::Table},
    {"SQLCopyData", TFill::Table},
    {"SQLCreateTempTableColumn", TFill::Column},
    {"SQLDropTable", TFill::Table},
    {"SQLDropColumn", TFill::Column},
    {"SQLDropConstraint", TFill::Unique},
    {"SQLDropPKConstraint", TFill::PrimaryKey},
    {"SQLDropFKConstraint", TFill::ForeignKey},
    {"SQLDropUniqueConstraint", TFill::Unique},
    {"SQLDropCheckConstraint", TFill::TableCheck},
    {"SQLDropNotNullConstraint", TFill::NotNullRule},
    {"SQLDropDefaultConstraint", TFill::DefaultRule},
    {"SQLDropIndex", TFill::Index},
    {"SQLDropDomain", TFill::Domain},
    {"SQLDropType", TFill::Domain},
    {"SQLDropTrigger", TFill::Trigger},
    {"SQLDropSequence", TFill::Sequence},
    {"SQLDropProcedure", TFill::Procedure},
    {"SQLDropRule", TFill::Rule},
    {"SQLDropView", TFill::View},
    {"SQLDropTableComment", TFill::Table},
    {"SQLDropColumnComment", TFill::Column},
    {"SQLAddColumn", TFill::Column},
    {"SQLAddCheckConstraint", TFill::CheckRule},
    {"SQLAddUniqueConstraint", TFill::Unique},
    {"SQLAddPKConstraint", TFill::PrimaryKey},
    {"SQLAddFKConstraint", TFill::ForeignKey},
    {"SQLAddDefaultConstraint", TFill::DefaultRule},
    {"SQLAddNotNullConstraint", TFill::NotNullRule},
    {"SQLAddColumnComment", TFill::Column},
    {"SQLAddTableComment", TFill::Table},
    {"SQLAddViewComment", TFill::View},
    {"SQLAddProcedureComment", TFill::Procedure},
    {"SQLAddSequenceComment", TFill::Sequence},
    {"SQLAddRuleComment", TFill::Rule},
    {"SQLModifyColumnDataType", TFill::Column},
    {"SQLModifyPosition", TFill::Column},
    {"SQLModifyColumn", TFill::Column},
    {"SQLModifyColumnSetDefault", TFill::DefaultRule},
    {"SQLModifyColumnDropDefault", TFill::DefaultRule},
    {"SQLModifyColumnSetNotNull", TFill::NotNullRule},
    {"SQLModifyColumnDropNotNull", TFill::NotNullRule},
    {"SQLModifyDomainDataType", TFill::Domain},
    {"SQLModifyDomainSetDefault", TFill::Domain},
    {"SQLModifyDomainDropDefault", TFill::Domain},
    {"SQLModifyDomainDropCheck", TFill::Domain},
    {"SQLModifyDomainAddCheck", TFill::Domain},
    {"SQLRenameTable", TFill::Table},
    {"SQLRenameColumn", TFill::Column},
    {"SQLRenameDomain", TFill::Domain},
    {"SQLModifyColumnComment", TFill::Column},
    {"SQLModifyTableComment", TFill::Table},
    {"SQLModifyViewComment", TFill::View},
    {"SQLModifyProcedureComment", TFill::Procedure},
    {"SQLModifySequence", TFill::Sequence},
    {"SQLModifySequenceComment", TFill::Sequence},
    {"SQLModifyRuleComment", TFill::Rule},
    {"SQLEnableTrigger", TFill::Trigger},
    {"SQLDisableTrigger", TFill::Trigger},
    {"SQLAddSchema", TFill::Table},
    {"SQLEnableFKConstraint", TFill::ForeignKey},
    {"SQLDisableFKConstraint", TFill::ForeignKey},
    {"SQLEnableFKConstraints", TFill::Table},
    {"SQLDisableFKConstraints", TFill::Table},
    {"SQLEnablePKConstraint", TFill::PrimaryKey},
    {"SQLDisablePKConstraint", TFill::PrimaryKey},
    {"SQLEnablePKConstraints", TFill::Table},
    {"SQLDisablePKConstraints", TFill::Table},
    {"SQLEnableUniqueConstraint", TFill::Unique},
    {"SQLDisableUniqueConstraint", TFill::Unique},
    {"SQLEnableUniqueConstraints", TFill::Table},
    {"SQLDisableUniqueConstraints", TFill::Table},
    {"SQLEnableCheckConstraint", TFill::TableCheck},
    {"SQLDisableCheckConstraint", TFill::TableCheck},
    {"SQLEnableCheckConstraints", TFill::Table},
    {"SQLDisableCheckConstraints", TFill::Table},
    {"SQLStartTransAction", TFill::Nothing},
    {"SQLEndTransAction", TFill::Nothing},
};

// Placeholders of a step that is not built yet, so no filler knows them: the copy of a table's
// rows into its rebuilt form.
const std::pair<const char*, const char*> PlaceholdersOfStepsNotBuilt[] = {
    {"SQLCopyData", "%intofields%"},
    {"SQLCopyData", "%selectfields%"},
};

std::vector<std::pair<QString, QString>> Templates(const TCRVDatabaseSettings& Settings)
{
    std::vector<std::pair<QString, QString>> result;
#define TEST_TEMPLATE(Name) result.emplace_back(S(#Name), Settings.Name);
    TCRV_SQL_TEMPLATE_KEYS(TEST_TEMPLATE)
#undef TEST_TEMPLATE
    return result;
}

// The placeholders left in a text, in order.
QStringList Placeholders(const QString& Text)
{
    static const QRegularExpression placeholder(S("%[A-Za-z_][A-Za-z0-9_]*%"));
    QStringList result;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(Text))
        result.append(m.captured());
    return result;
}

// The rich model on a target, with what makes every placeholder of a filler take a value: the
// model is its own old model, the procedure and the rule have parameters, and a column of a table
// has a sequence and an autonumber trigger.
class TFillFixture
{
public:
    explicit TFillFixture(const QString& Target) : Folder(ShippedFolder()), Rich(Target, true)
    {
        Filler.DatabaseSettings = Rich.Model.DatabaseSettings.get();
        Filler.OldModel = &Rich.Model;
        Filler.SkipStarredTemplates = false;
        Rich.Totals->Code =
            S("CREATE PROCEDURE %procname% (Low INTEGER) AS\r\nBEGIN\r\n  SELECT Low;\r\nEND");
        Rich.KeepOrders->Code = S("CREATE RULE %rulename% (Low) AS Low > 0");
        Rating = Attribute(Rich.Customer, "Rating");
        Name = Attribute(Rich.Customer, "Name");
        Numbered = Attribute(Rich.Audit, "AuditId");
        Numbered->SetSequenceID(Rich.OrderNumbers->ID());
        for (int i = 0; i < Rich.OrderLine->Constraints.Count(); ++i)
            if (Rich.OrderLine->GetConstraint(i)->ConstraintType == ctCheck)
                TableCheck = Rich.OrderLine->GetConstraint(i);
        for (int i = 0; i < Rich.Customer->Constraints.Count(); ++i)
            if (Rich.Customer->GetConstraint(i)->ConstraintType == ctUnique)
                Unique = Rich.Customer->GetConstraint(i);
        Index = static_cast<TCRVIndex*>(Rich.Customer->Indexes.FindByName(S("IDX_Customer_Name")));
    }

    static TCRVAttribute* Attribute(TCRVEntity* Table, const char* Name)
    {
        return static_cast<TCRVAttribute*>(Table->Attributes.FindByName(S(Name)));
    }

    QString Fill(TFill Kind, const QString& Template)
    {
        TCRVTemplateFiller& f = Filler;
        switch (Kind) {
        case TFill::Nothing:
            return FinishTemplateText(Template);
        case TFill::Table:
            return f.FillTableTemplate(Rich.Customer, Template);
        case TFill::Column:
            return f.FillColumnTemplate(Rating, Template);
        case TFill::Index:
            return f.FillIndexTemplate(Index, Template);
        case TFill::IndexColumn:
            return f.FillIndexColumnTemplate(Index, Index->GetColumn(0), Template);
        case TFill::CheckRule:
            return f.FillConstraintTemplate(Rating->CheckRule.get(), Template);
        case TFill::TableCheck:
            return f.FillConstraintTemplate(TableCheck, Template);
        case TFill::Unique:
            return f.FillConstraintTemplate(Unique, Template);
        case TFill::PrimaryKey:
            return f.FillConstraintTemplate(Rich.Customer->PKConstraint.get(), Template);
        case TFill::ForeignKey:
            return f.FillConstraintTemplate(Rich.CustomerOrders->FKConstraint.get(), Template);
        case TFill::DefaultRule:
            return f.FillConstraintTemplate(Rating->DefaultRule.get(), Template);
        case TFill::NotNullRule:
            return f.FillConstraintTemplate(Name->NotNullRule.get(), Template);
        case TFill::Domain:
            return f.FillDomainTemplate(Rich.Money, Template);
        case TFill::Sequence:
            return f.FillSequenceTemplate(Rich.OrderNumbers, Template);
        case TFill::View:
            return f.FillViewTemplate(Rich.NamedOrders, Template);
        case TFill::Procedure:
            return f.FillProcedureTemplate(Rich.Totals, Template);
        case TFill::Rule:
            return f.FillRuleTemplate(Rich.KeepOrders, Template);
        case TFill::Trigger:
            return f.FillTriggerTemplate(Rich.Rate, Template);
        }
        return Template;
    }

    DefinitionsFolder Folder;
    TRichModel Rich;
    TCRVTemplateFiller Filler;
    TCRVAttribute* Rating = nullptr;
    TCRVAttribute* Name = nullptr;
    TCRVAttribute* Numbered = nullptr;
    TCRVConstraint* TableCheck = nullptr;
    TCRVConstraint* Unique = nullptr;
    TCRVIndex* Index = nullptr;
};

TEST(DefinitionTemplates, EveryTemplateKeyIsFilledForAnObject)
{
    TCRVDatabaseSettings settings;
    QStringList keys;
    for (const auto& [key, text] : Templates(settings)) {
        keys.append(key);
        EXPECT_TRUE(TemplateFills.count(key.toStdString())) << key.toStdString();
    }
    for (const auto& [key, kind] : TemplateFills)
        EXPECT_TRUE(keys.contains(QString::fromStdString(key))) << key;
}

// The check rests on the filler leaving what it does not know; and the placeholders of steps not
// built must still be unknown, or the exception has become a hole.
TEST(DefinitionTemplates, TheFillerLeavesOnlyWhatItDoesNotKnow)
{
    TFillFixture fixture(S("postgresql9"));
    EXPECT_EQ(Placeholders(fixture.Fill(TFill::Table, S("%seqname% %tablename% %nosuch%"))),
              (QStringList{S("%seqname%"), S("%nosuch%")}));
    EXPECT_EQ(Placeholders(fixture.Fill(TFill::Sequence, S("%seqname% %tablename%"))),
              QStringList{S("%tablename%")});
    for (const auto& [key, placeholder] : PlaceholdersOfStepsNotBuilt)
        EXPECT_EQ(Placeholders(fixture.Fill(TemplateFills.at(key), S(placeholder))),
                  QStringList{S(placeholder)})
            << key;
}

class TargetTemplates : public ::testing::TestWithParam<std::string>
{
protected:
    QString ID() const { return QString::fromStdString(GetParam()); }
};

TEST_P(TargetTemplates, EveryPlaceholderIsOneTheFillerKnows)
{
    TFillFixture fixture(ID());
    QStringList unknown;
    for (const auto& [key, text] : Templates(*fixture.Rich.Model.DatabaseSettings)) {
        QStringList left = Placeholders(fixture.Fill(TemplateFills.at(key.toStdString()), text));
        for (const auto& [notBuiltKey, placeholder] : PlaceholdersOfStepsNotBuilt)
            if (key == S(notBuiltKey))
                left.removeAll(S(placeholder));
        for (const QString& placeholder : left)
            unknown.append(key + S(": ") + placeholder);
    }
    EXPECT_EQ(unknown.join(S("\n")).toStdString(), "");
}

// An autonumber trigger's code is the target's template; it goes into the trigger's statement and
// is filled for the trigger's table, column and sequence. An autonumber default is filled with
// the column's sequence.
TEST_P(TargetTemplates, TheAutonumberTemplatesAreFilled)
{
    TFillFixture fixture(ID());
    const TCRVDatabaseSettings& settings = *fixture.Rich.Model.DatabaseSettings;
    if (!settings.autonumbertriggertemplate.isEmpty()) {
        fixture.Numbered->SetAutoNumberTrigger(true);
        auto* trigger =
            static_cast<TCRVTrigger*>(fixture.Rich.Audit->Triggers.FindByID(fixture.Numbered->TriggerID));
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->Code, settings.autonumbertriggertemplate);
        const QString filled = fixture.Filler.FillTriggerTemplate(trigger, trigger->Code);
        EXPECT_EQ(Placeholders(filled), QStringList()) << filled.toStdString();
        EXPECT_TRUE(filled.contains(S("SEQ_Orders"))) << filled.toStdString();
        EXPECT_TRUE(filled.contains(S("AuditId"))) << filled.toStdString();
    }
    if (!settings.autonumberdefaulttemplate.isEmpty()) {
        fixture.Numbered->SetAutoNumberDefault(true);
        const QString value = fixture.Numbered->DefaultRule->Value;
        EXPECT_EQ(Placeholders(value), QStringList()) << value.toStdString();
        EXPECT_TRUE(value.contains(S("SEQ_Orders"))) << value.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetTemplates, ::testing::ValuesIn(ShippedTargets::TargetList()),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });

} // namespace
