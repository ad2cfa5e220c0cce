#pragma once

// The reference of the import's last fix-up: the model written to its XML text, cleared and read
// back. And what a user keeps of an import: the model, the project saved and the create script.

#include "reveng/zImportDatabase.h"

#include "ddl/zDBConnection.h"
#include "diagram/zDiagrams.h"
#include "foundation/zIntegersList.h"
#include "model/zDataDictionary.h"

#include "tests/ddl/GenerateTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <functional>

namespace ImportFixUpsReference {

using namespace Qt::StringLiterals;

inline void FixUpsThroughXML(TCRVDataDictionary* Model, const TCRVSettingsList& Options)
{
    FixUpImportedModel(Model, Options);
    const QString xml = Model->GetXML();
    Model->ClearAndFree();
    Model->Clear();
    Model->LoadFromXML(xml);
}

// Runs Import with the reference in place of the program's last fix-up.
inline void ThroughXML(const std::function<void()>& Import)
{
    const auto installed = ImportFixUps;
    ImportFixUps = FixUpsThroughXML;
    const auto restore = qScopeGuard([&] { ImportFixUps = installed; });
    Import();
}

// The model's text, the project as the import command builds and saves it, and its create
// script without the line that holds the time.
inline QString Outcome(TCRVDataDictionary& Imported)
{
    QString text = Imported.GetXML();
    TCRVProjectPtr owner(new TCRVProject());
    TCRVProject& project = *owner;
    project.Diagrams->AddMainDiagram();
    project.DataDictionary->SetTargetDBMS(Imported.GetDBID());
    Imported.RepairRelationships();
    project.DataDictionary->AppendObjectsWithNewIDs(Imported);
    TIntegersList placed;
    project.AddUnplacedObjectsToDiagram(project.Diagrams->GetMainDiagram(), placed);
    text += u"\n---- project\n"_s + project.GetCurrentVersionXML();
    const QString folder = TarvikTest::NewTempDir() + u"/"_s;
    project.SetFileName(folder + u"proof.tvk"_s);
    project.DataDictionary->SelectAllObjectsDeep();
    const QString errors = GenerateTest::GenerateCreateScript(project, folder + u"create.sql"_s);
    QString script;
    if (QFileInfo::exists(folder + u"create.sql"_s))
        script = QString::fromUtf8(TarvikTest::ReadBytes(folder + u"create.sql"_s));
    static const QRegularExpression created(u"^.*Created on.*$"_s, QRegularExpression::MultilineOption);
    script.remove(created);
    return text + u"\n---- script\n"_s + errors + script;
}

} // namespace ImportFixUpsReference
