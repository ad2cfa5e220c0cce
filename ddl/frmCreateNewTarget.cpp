/*
 * Creates a target DBMS by copying the definition files of an existing one under a new id and
 * giving the copy its own name. The dialog collects id, name and base; OK runs through done and
 * CreateTarget to CopyTargetDefinition, which does the file work and reloads the target list.
 * Failures travel as ECRVError up to done, which shows them and leaves the dialog open.
 */
#include "ddl/frmCreateNewTarget.h"

#include "app/zMainWindowCalls.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zTargetDatabases.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The target list the program shows, or one of our own before the main window exists.
TTargetDatabases& Targets()
{
    // Made on the first call that finds no TargetDatabases and kept until the program ends, so
    // references handed out stay valid. Once TargetDatabases is set, later calls return that one.
    static TTargetDatabases* own = nullptr;
    if (TargetDatabases)
        return *TargetDatabases;
    if (!own)
        own = new TTargetDatabases;
    return *own;
}

} // namespace

// Every check comes before the first copy, so a refused request leaves no files behind. The
// parameter Targets hides the function of the same name here.
void CopyTargetDefinition(const QString& NewID, const QString& NewName, const QString& BaseID,
                          TTargetDatabases& Targets)
{
    if (Targets.IndexOfName(NewName) >= 0)
        throw ECRVError(
            u"Unable to create new target DBMS because there already exists a target DBMS with name \"%1\"."_s.arg(
                NewName));
    // The id becomes the name of the new files.
    if (!IsPlainFileName(NewID) || NewID.trimmed() != NewID)
        throw ECRVError(u"The target database ID \"%1\" may not contain a path separator or \"..\"."_s.arg(NewID));
    if (QFileInfo::exists(DefinitionsFilePath(NewID + u".def"_s)))
        throw ECRVError(
            u"Unable to create new target DBMS because there already exists a target DBMS with ID \"%1\"."_s.arg(
                NewID));
    if (!IsPlainFileName(BaseID))
        throw ECRVError(u"Invalid target DBMS id \"%1\": it cannot name a definition file."_s.arg(BaseID));
    // These two files are required. Both are looked up before copying starts; otherwise a missing
    // .typ would be noticed after the new .def had been written.
    for (const QString& extension : {u".def"_s, u".typ"_s}) {
        const QString base = DefinitionsFilePath(BaseID + extension);
        if (!QFileInfo::exists(base))
            throw ECRVError(u"Unable to find file \"%1\""_s.arg(base));
    }
    // The last two extensions are optional and skipped when the base has no such file. For base
    // "ib7" and new id "ib8", "ib7.typ" becomes "ib8.typ".
    for (const QString& extension : {u".def"_s, u".typ"_s, u".dcr"_s, u".fcr"_s}) {
        const QString base = DefinitionsFilePath(BaseID + extension);
        if (QFileInfo::exists(base))
            CopyTextFile(base, WritableDefinitionsFilePath(NewID + extension));
    }
    // The copied .def still carries the base's name. It is loaded under the new id, renamed and
    // saved, which is why this follows the copying.
    TCRVDatabaseSettings settings;
    settings.DBID = NewID;
    settings.LoadFromDefinitionFile();
    settings.dbmsname = NewName;
    settings.SaveToDefinitionFile();
    // Makes the list pick up the files just written.
    Targets.LoadDefinitions();
}

TFormCreateNewTarget::TFormCreateNewTarget(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormCreateNewTarget"_s);
    setWindowTitle(u"Create new target database"_s);
    bOK->setText(u"Create"_s);
    SetBorderStyle(bsDialog);
    // Relies on Panel1 having a QVBoxLayout from the base form; the cast does not check it.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    auto* text = new QLabel(u"Fill out an ID (for ex. \"ib7\") and a database name (for ex. \"Interbase 7\"). Two "
                            u"files will be created then: database definition file \"ib7.def\" and data types in "
                            u"\"ib7.typ\"."_s,
                            Panel1);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(4);
    auto edit = [&](const QString& Name, const QString& Caption) {
        auto* control = new QLineEdit(Panel1);
        control->setObjectName(Name);
        form->addRow(Caption, control);
        return control;
    };
    eID = edit(u"eID"_s, u"Target database ID:"_s);
    eName = edit(u"eName"_s, u"Target database name:"_s);
    cbCopyFrom = new QComboBox(Panel1);
    cbCopyFrom->setObjectName(u"cbCopyFrom"_s);
    QStringList names;
    Targets().GetNames(names, true);
    // The blank first entry means no base is chosen at the start, and CreateTarget refuses it.
    cbCopyFrom->addItem(QString());
    cbCopyFrom->addItems(names);
    form->addRow(u"Initially copy definition from:"_s, cbCopyFrom);
    layout->addLayout(form);
    resize(460, 74 + 3 * 24 + 60);
    bHelp->setProperty("HelpTopic", u"CreatingnewtargetDBMS"_s);
    OnShow = [this] { eID->setFocus(); };
}

// Repeats some checks of CopyTargetDefinition, which can also be called without the dialog.
void TFormCreateNewTarget::CreateTarget()
{
    const QString id = eID->text();
    // Trimming serves only this test and the id is passed on as typed: " ib7" gets past this line,
    // and CopyTargetDefinition refuses it for the leading blank.
    if (id.trimmed().isEmpty())
        throw ECRVError(u"%1 may not be empty."_s.arg(u"Target database ID:"_s));
    if (eName->text().trimmed().isEmpty())
        throw ECRVError(u"%1 may not be empty."_s.arg(u"Target database name:"_s));
    if (cbCopyFrom->currentText().isEmpty())
        throw ECRVError(u"No \"copy from database\" selected."_s);
    if (!IsPlainFileName(id))
        throw ECRVError(u"The target database ID \"%1\" may not contain a path separator or \"..\"."_s.arg(id));
    if (QFileInfo::exists(DefinitionsFilePath(id + u".def"_s)))
        throw ECRVError(u"There already exists a target DBMS with ID \"%1\"."_s.arg(id));
    CopyTargetDefinition(id, eName->text(), Targets().IDFromName(cbCopyFrom->currentText()), Targets());
    ShowInfoMessage(u"New target DBMS has been added. You can modify the data types now by selecting the "
                    u"appropriate menu. You can modify the database settings by opening the file \"%1.def\" with a "
                    u"text editor."_s.arg(id));
}

// Closing with OK does the work first. Returning without calling the base keeps the dialog open
// with its input, so the user can correct it; other results close at once.
void TFormCreateNewTarget::done(int Result)
{
    if (Result == mrOk) {
        try {
            CreateTarget();
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
            return;
        }
    }
    TFormSimple::done(Result);
}

// The result mrOk is reached only after CreateTarget returned without an ECRVError, so true means
// the files exist.
bool CreateNewTargetDBMS()
{
    TFormCreateNewTarget form(ApplicationMainForm());
    return form.exec() == mrOk;
}
