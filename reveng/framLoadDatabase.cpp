/*
 * Builds and reads a form of connection parameters for the chosen database type and purpose.
 * Setting the DBID loads that type's settings, and the parameter list picked by the purpose then
 * decides which controls are created in the group box. A control carries its parameter key, and
 * filling, hiding and reading back look it up by that key. Group combos switch between alternative
 * sets of fields, and hidden fields are left out when a connection is checked or built. Set the
 * purpose and the info switch before the DBID, because a rebuild reads them and an unchanged DBID
 * does not start another one.
 */
#include "reveng/framLoadDatabase.h"

#include "ddl/zDBConnection.h"
#include "ddl/zDBDrivers.h"
#include "ddl/zGenerateDatabase.h"
#include "foundation/frmPickList.h"
#include "foundation/zDialogs.h"
#include "foundation/zProgress.h"
#include "foundation/corvanithctrls.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zTargetDatabases.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Dynamic property that holds a control's parameter key. ControlKey reads it before it tries the
// caption.
const char* const KeyProperty = "ParameterKey";
constexpr int RowHeight = 24;
constexpr int TypeRowHeight = 44;

// The alternatives of a group text (between "((" and the first ")") and its parameter sets
// (between ")(" and "))").
QStringList GroupAlternatives(const QString& Group)
{
    // In "((A|B)(X;Y|Z))" the opening mark is at 0 and the first ")" at 5, so the text between
    // them is "A|B" and the result is A and B.
    const qsizetype open = Group.indexOf("(("_L1);
    const qsizetype close = open < 0 ? -1 : Group.indexOf(QLatin1Char(')'), open + 2);
    // Text without both marks gives an empty list, so the combo gets no items and
    // ApplyGroupSelection has nothing to pair.
    if (open < 0 || close < 0)
        return {};
    return Group.mid(open + 2, close - open - 2).split(QLatin1Char('|'));
}

// The sets match the alternatives by position. In "((A|B)(X;Y|Z))" the text from 7 up to the "))"
// at 12 is "X;Y|Z", so A owns X and Y, and B owns Z.
QStringList GroupParameterSets(const QString& Group)
{
    const qsizetype open = Group.indexOf(")("_L1);
    const qsizetype close = open < 0 ? -1 : Group.indexOf("))"_L1, open + 2);
    if (open < 0 || close < 0)
        return {};
    return Group.mid(open + 2, close - open - 2).split(QLatin1Char('|'));
}

TCRVLabeledComboBox* NewTypeCombo(QWidget* Panel, const QString& Caption)
{
    auto* combo = new TCRVLabeledComboBox(Panel);
    combo->SetLabelPosition(lpAbove);
    combo->BoundLabel()->SetCaption(Caption);
    combo->setEditable(false);
    // Below its caption, as high as the font needs; the panel holds both.
    const int top = std::max(18, combo->BoundLabel()->height() + 3);
    combo->setGeometry(8, top, 200, std::max(22, combo->sizeHint().height()));
    // bottom() is the last row inside the combo, hence the 1, and 4 is the margin below. With a
    // caption 15 high and a combo 22 high, top is 18, bottom is 39 and the panel is 44, just the
    // minimum.
    Panel->setFixedHeight(std::max(TypeRowHeight, combo->geometry().bottom() + 1 + 4));
    return combo;
}

} // namespace

// DatabaseSettings is created empty here because the purpose methods dereference it, and
// SetPurpose may call them before a DBID has been set.
TFrameLoadDatabase::TFrameLoadDatabase(QWidget* Owner)
    : QFrame(Owner), DatabaseSettings(std::make_unique<TCRVDatabaseSettings>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pInfo = new QWidget(this);
    auto* infoLayout = new QVBoxLayout(pInfo);
    infoLayout->setContentsMargins(8, 4, 8, 4);
    InfoLabel = new QLabel(pInfo);
    InfoLabel->setWordWrap(true);
    infoLayout->addWidget(InfoLabel);
    layout->addWidget(pInfo);

    pStoredDatabaseConnection = new QWidget(this);
    cbStoredDatabaseConnection =
        NewTypeCombo(pStoredDatabaseConnection, u"Use a stored database connection:"_s);
    layout->addWidget(pStoredDatabaseConnection);

    pDatabaseType = new QWidget(this);
    cbDatabaseType = NewTypeCombo(pDatabaseType, u"Database type:"_s);
    layout->addWidget(pDatabaseType);

    pConnectionParameters = new QWidget(this);
    auto* paramsLayout = new QVBoxLayout(pConnectionParameters);
    paramsLayout->setContentsMargins(4, 0, 4, 0);
    gpConnectionParameters = new QGroupBox(pConnectionParameters);
    gpConnectionParameters->setTitle(QString());
    paramsLayout->addWidget(gpConnectionParameters);
    layout->addWidget(pConnectionParameters);

    pTestConnection = new QWidget(this);
    pTestConnection->setFixedHeight(32);
    bTestConnection = new QPushButton(u"Test connection"_s, pTestConnection);
    bTestConnection->setGeometry(8, 4, 120, 24);
    layout->addWidget(pTestConnection);
    // The stretch takes the spare height, so the panels stay together at the top.
    layout->addStretch(1);

    // The inner lambda may throw, for example from CheckRequiredParameters. Qt does not support
    // exceptions that leave a slot, so the call goes through HandleEventErrors.
    connect(bTestConnection, &QPushButton::clicked, this,
            [this] { HandleEventErrors([this] { TestConnection(); }); });
    // activated is sent for a choice made by the user and not for setCurrentIndex, so the
    // selection made in SetDBID does not come back here.
    connect(cbDatabaseType, &QComboBox::activated, this, [this] { cbDatabaseTypeClick(); });
    connect(cbStoredDatabaseConnection, &QComboBox::activated, this, [this] { StoredConnectionChange(); });
    // Nothing has been arranged yet, so the group box's minimum height is 0 and its panel starts 4
    // high.
    UpdateLayoutHeights();
}

TFrameLoadDatabase::~TFrameLoadDatabase() = default;

void TFrameLoadDatabase::SetPurpose(quint8 Value)
{
    m_Purpose = Value;
    UpdateFileFilters();
}

void TFrameLoadDatabase::SetShowInfo(bool Value)
{
    m_ShowInfo = Value;
    // An empty text keeps the panel hidden even when it is switched on. The next rebuild fills the
    // label and shows the panel.
    pInfo->setVisible(Value && !InfoLabel->text().isEmpty());
}

void TFrameLoadDatabase::SetShowStoredConnection(bool Value)
{
    pStoredDatabaseConnection->setVisible(Value);
}

void TFrameLoadDatabase::SetShowDatabaseType(bool Value)
{
    pDatabaseType->setVisible(Value);
}

void TFrameLoadDatabase::SetShowTestConnection(bool Value)
{
    pTestConnection->setVisible(Value);
}

void TFrameLoadDatabase::SetDatabaseTypes(const QStringList& Names)
{
    // Qt selects the first item when items are added to an empty combo. Signals are held back
    // during that, and the index then goes to -1 so that no type looks chosen.
    const QSignalBlocker block(cbDatabaseType);
    cbDatabaseType->clear();
    cbDatabaseType->addItems(Names);
    cbDatabaseType->setCurrentIndex(-1);
}

void TFrameLoadDatabase::SetDatabaseTypeEnabled(bool Value)
{
    cbDatabaseType->setEnabled(Value);
}

// The reference may point into DatabaseSettings, so it must not be kept across a rebuild, which
// replaces that object. A purpose other than puGenerate or puAlter gets the redbparams list.
const TCRVSettingsList& TFrameLoadDatabase::PurposeParameters() const
{
    switch (m_Purpose) {
    case puGenerate:
        return m_GenerationParameters;
    case puAlter:
        return DatabaseSettings->moddbparams;
    default:
        return DatabaseSettings->redbparams;
    }
}

QString TFrameLoadDatabase::PurposeInfoText() const
{
    switch (m_Purpose) {
    case puGenerate:
        return DatabaseSettings->feinfotext;
    case puAlter:
        return DatabaseSettings->modinfotext;
    default:
        return DatabaseSettings->reInfoText;
    }
}

QString TFrameLoadDatabase::PurposeFileFilter() const
{
    switch (m_Purpose) {
    case puGenerate:
        return DatabaseSettings->fefilefilter;
    case puAlter:
        return DatabaseSettings->modfilefilter;
    default:
        return DatabaseSettings->refilefilter;
    }
}

void TFrameLoadDatabase::SetDBID(const QString& Value)
{
    // Setting the same id again keeps the controls and whatever the user has typed in them.
    if (Value == m_DBID)
        return;
    m_DBID = Value;
    RebuildParameterControls();
    // Brings the type combo in line when the id was set from code. A name that is not in the combo
    // gives index -1, so no type is shown as selected.
    if (DatabaseSettings->dbmsname != cbDatabaseType->currentText()) {
        const QSignalBlocker block(cbDatabaseType);
        cbDatabaseType->setCurrentIndex(
            cbDatabaseType->findText(DatabaseSettings->dbmsname, Qt::MatchExactly));
    }
}

// Replaces the settings and the controls together. The order matters: controls are created, then
// filled, then shown or hidden by their groups, and arranged last, when it is known which rows are
// visible.
void TFrameLoadDatabase::RebuildParameterControls()
{
    // Hidden while its children are replaced. resizeEvent leaves the arranging out as long as the
    // box is hidden.
    gpConnectionParameters->hide();
    // A new object, so that no setting of the previous database type stays behind. With an empty
    // id no definition file is loaded and the settings stay as constructed.
    DatabaseSettings = std::make_unique<TCRVDatabaseSettings>();
    DatabaseSettings->DBID = m_DBID;
    if (!m_DBID.isEmpty())
        DatabaseSettings->LoadFromDefinitionFile();
    // Must run before PurposeParameters is read below, because for puGenerate that returns the
    // list filled here.
    GetGenerationParameters(*DatabaseSettings, m_GenerationParameters);

    // ParameterControls returns a list of its own, so deleting a control, which removes it from
    // the box's children, does not disturb the loop.
    for (QWidget* control : ParameterControls())
        delete control;
    // The group texts belong to the combos just deleted. Left in place, they would make
    // CreateParameterControls skip parameters of the same name.
    GroupList.Clear();
    CreateParameterControls();

    // Taken only now, after the settings object has been replaced.
    const TCRVSettingsList& params = PurposeParameters();
    for (QWidget* control : ParameterControls())
        control->setVisible(params.IndexOfName(ControlKey(control)) >= 0);

    if (m_ShowInfo) {
        QString info = PurposeInfoText();
        // The settings text holds its line breaks as the literal characters "#13#10", which the
        // label would otherwise show.
        info.replace("#13#10"_L1, "\n"_L1);
        InfoLabel->setText(info);
        pInfo->setVisible(!info.isEmpty());
    }

    // Filling comes before the group selections, which read the combos' current text to decide
    // what to hide.
    SetConnectionParameters(params);
    ApplyAllGroupSelections();
    ArrangeParameterControls();
    gpConnectionParameters->show();
}

void TFrameLoadDatabase::CreateParameterControls()
{
    const TCRVSettingsList& params = PurposeParameters();
    for (int i = 0; i < params.Count(); ++i) {
        const QString name = AsciiUpper(params.GetName(i));
        // A GRP entry describes the parameter that follows it. With "GRP1=((A|B)(X|Y))" followed
        // by "MODE=A", the combo gets the key MODE and the choices A and B. A GRP entry at the end
        // of the list has no follower and falls through to the ordinary case.
        if (StartsWithText(name, u"GRP"_s) && i + 1 < params.Count()) {
            const QString key = AsciiUpper(params.GetName(i + 1));
            const QString group = params.Values().at(i);
            auto* combo = new TCRVLabeledComboBox(gpConnectionParameters);
            combo->setProperty(KeyProperty, key);
            combo->setEditable(false);
            combo->BoundLabel()->SetCaption(ConnectionParameterCaption(key) + u':');
            combo->SetCaptionWidth(CaptionWidth);
            combo->addItems(GroupAlternatives(group));
            // Undoes the automatic selection of the first item. SetConnectionParameters makes the
            // real choice, and because the signal is connected below, filling the items does not
            // call GroupComboChange.
            combo->setCurrentIndex(-1);
            combo->hide();
            connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { GroupComboChange(combo); });
            GroupList.SetValue(key, group);
            continue;
        }
        // Skips a parameter that already has its group combo, and a repeated name, so that a key
        // leads to one control.
        if (GroupList.IndexOfName(name) >= 0 || FindParameterControl(name))
            continue;
        CreateParameterControl(name);
    }
}

// Returns nullptr for a key it has no control for. Such a parameter is not shown, and
// GetConnectionParameters does not report it.
QWidget* TFrameLoadDatabase::CreateParameterControl(const QString& Key)
{
    const QString caption = ConnectionParameterCaption(Key);
    TCRVLabeledControl* labeled = nullptr;
    QWidget* control = nullptr;
    // Tested before the plain edits below, where DATABASENAME comes up again for databases that
    // cannot list their names.
    if (Key == "DATABASENAME"_L1 && DatabaseSettings->getdatabasenamessupported) {
        auto* edit = new TCRVLabeledButtonEdit(gpConnectionParameters);
        edit->BoundButton()->setText(u"..."_s);
        connect(edit->BoundButton(), &QToolButton::clicked, this,
                [this] { HandleEventErrors([this] { SelectDatabaseName(); }); });
        labeled = edit;
        control = edit;
    } else if (Key == "DATABASEFILE"_L1 || Key == "SQLCREATEFILE"_L1 || Key == "SQLDROPFILE"_L1 ||
               Key == "SQLMODIFYFILE"_L1) {
        auto* picker = new TCRVLabeledFilePicker(gpConnectionParameters);
        labeled = picker;
        control = picker;
    } else if (Key == "DATABASEDIRECTORY"_L1) {
        auto* picker = new TCRVLabeledDirectoryPicker(gpConnectionParameters);
        labeled = picker;
        control = picker;
    } else if (Key == "PORT"_L1) {
        auto* edit = new TCRVLabeledIntegerEdit(gpConnectionParameters);
        // The whole int range is allowed, so a negative port reaches CheckRequiredParameters and
        // gets its message there.
        edit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        labeled = edit;
        control = edit;
    } else if (Key == "DATABASENAME"_L1 || Key == "SERVERNAME"_L1 || Key == "USERNAME"_L1 ||
               Key == "PASSWORD"_L1 || Key == "HOST"_L1 || Key == "SCHEMANAME"_L1 || Key == "TNSNAME"_L1 ||
               Key == "CONFIGFILE"_L1) {
        auto* edit = new TCRVLabeledEdit(gpConnectionParameters);
        if (Key == "PASSWORD"_L1)
            edit->setEchoMode(QLineEdit::Password);
        labeled = edit;
        control = edit;
    }
    if (!control)
        return nullptr;
    control->setProperty(KeyProperty, Key);
    labeled->BoundLabel()->SetCaption(caption + u':');
    labeled->SetCaptionWidth(CaptionWidth);
    // Stays hidden until RebuildParameterControls decides what is visible.
    control->hide();
    return control;
}

QList<QWidget*> TFrameLoadDatabase::ParameterControls() const
{
    QList<QWidget*> list;
    for (QObject* child : gpConnectionParameters->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Bound labels and buttons are children of the same box but hold no value of their own, so
        // they are left out.
        if (w && !qobject_cast<TCRVBoundLabel*>(w) && !qobject_cast<TCRVBoundButton*>(w))
            list.append(w);
    }
    return list;
}

// Without the property, the key is worked out from the caption with its colon removed, the reverse
// of how CreateParameterControl makes the caption. The result is empty when neither gives a key,
// and callers skip such a control.
QString TFrameLoadDatabase::ControlKey(const QWidget* Control)
{
    const QVariant key = Control->property(KeyProperty);
    if (key.isValid())
        return key.toString();
    if (const auto* box = qobject_cast<const QCheckBox*>(Control))
        return ConnectionParameterKeyFromCaption(QString(box->text()).remove(QLatin1Char(':')));
    if (const auto* labeled = dynamic_cast<const TCRVLabeledControl*>(Control))
        if (labeled->BoundLabel())
            return ConnectionParameterKeyFromCaption(
                labeled->BoundLabel()->Caption().remove(QLatin1Char(':')));
    return QString();
}

QWidget* TFrameLoadDatabase::FindParameterControl(const QString& Key) const
{
    for (QWidget* control : ParameterControls())
        if (SameText(ControlKey(control), Key))
            return control;
    return nullptr;
}

void TFrameLoadDatabase::ApplyAllGroupSelections()
{
    for (int i = 0; i < GroupList.Count(); ++i) {
        const QString key = GroupList.GetName(i);
        if (auto* combo = qobject_cast<QComboBox*>(FindParameterControl(key)))
            ApplyGroupSelection(key, combo->currentText());
    }
}

// With "((A|B)(HOST;PORT=1|DATABASEFILE))" and the choice A, DATABASEFILE is hidden and HOST and
// PORT are shown. A choice that matches no alternative hides the fields of all the sets.
void TFrameLoadDatabase::ApplyGroupSelection(const QString& Key, const QString& Alternative)
{
    const QString group = GroupList.GetValue(Key);
    const QStringList alternatives = GroupAlternatives(group);
    const QStringList sets = GroupParameterSets(group);
    QStringList shown;
    QStringList hidden;
    // Stops at the shorter list, so an alternative without a parameter set changes nothing.
    for (int i = 0; i < alternatives.size() && i < sets.size(); ++i)
        for (const QString& entry : sets.at(i).split(QLatin1Char(';'))) {
            if (entry.isEmpty())
                continue;
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            // Only the name before "=" counts here. A value in the entry is not put into the
            // control.
            const QString name = AsciiUpper(eq < 0 ? entry : entry.left(eq));
            (SameText(alternatives.at(i), Alternative) ? shown : hidden).append(name);
        }
    // Hiding goes first, so a parameter that belongs to both the chosen and another alternative
    // ends up shown.
    for (const QString& name : hidden)
        if (QWidget* control = FindParameterControl(name))
            control->hide();
    for (const QString& name : shown)
        if (QWidget* control = FindParameterControl(name))
            control->show();
}

void TFrameLoadDatabase::GroupComboChange(QWidget* Combo)
{
    auto* combo = qobject_cast<QComboBox*>(Combo);
    if (!combo)
        return;
    const QString key = ControlKey(combo);
    // A combo that is not listed in GroupList controls no other fields.
    if (GroupList.IndexOfName(key) < 0)
        return;
    ApplyGroupSelection(key, combo->currentText());
    ArrangeParameterControls();
}

void TFrameLoadDatabase::ArrangeParameterControls()
{
    // The box may not have been laid out yet, so its width is taken as at least 200.
    const int width = qMax(gpConnectionParameters->width(), 200);
    // As high as the arranging makes it: its rows grow with the font.
    gpConnectionParameters->setMinimumHeight(0);
    // The fixed height of the previous pass set both limits. Both are released so that the box can
    // grow or shrink.
    gpConnectionParameters->setMaximumHeight(QWIDGETSIZE_MAX);
    ArrangeLabeledControls(gpConnectionParameters, width, CaptionWidth, RowHeight);
    // Fixing the height also makes it the minimum height, which UpdateLayoutHeights and
    // GetRequiredHeight read.
    gpConnectionParameters->setFixedHeight(gpConnectionParameters->height());
    UpdateFileFilters();
    UpdateLayoutHeights();
}

// Runs after each arranging as well as on a change of purpose, so pickers created by a rebuild get
// their filter too.
void TFrameLoadDatabase::UpdateFileFilters()
{
    const QString filter = PurposeFileFilter();
    for (QWidget* control : ParameterControls())
        if (auto* picker = qobject_cast<TCRVLabeledFilePicker*>(control))
            picker->Filter = filter;
}

void TFrameLoadDatabase::UpdateLayoutHeights()
{
    pConnectionParameters->setFixedHeight(gpConnectionParameters->minimumHeight() + 4);
}

void TFrameLoadDatabase::SetConnectionParameters(const TCRVSettingsList& Values)
{
    // The handler may change the values before they are shown.
    TCRVSettingsList filled;
    // Works on a copy, because Values may be the settings' own list and the handler must not
    // change that.
    filled.Assign(Values);
    if (OnBeforeFill)
        OnBeforeFill(filled);
    for (QWidget* control : ParameterControls()) {
        const QString key = ControlKey(control);
        // A control whose key is missing from the values keeps its present content.
        if (key.isEmpty() || filled.IndexOfName(key) < 0)
            continue;
        const QString value = filled.GetValue(key);
        if (auto* integer = qobject_cast<TCRVLabeledIntegerEdit*>(control)) {
            bool ok = false;
            const int n = value.trimmed().toInt(&ok);
            // Text that is not a whole number, an empty one included, becomes 0.
            integer->setValue(ok ? n : 0);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->setChecked(ZeroOneToBool(value));
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // A value that is not among the items clears the selection, and the loop below then
            // takes the first item. Either change of a group combo runs GroupComboChange.
            combo->setCurrentIndex(combo->findText(value, Qt::MatchExactly));
        }
    }
    for (QWidget* control : ParameterControls())
        if (auto* combo = qobject_cast<QComboBox*>(control))
            if (combo->count() > 0 && combo->currentIndex() < 0)
                combo->setCurrentIndex(0);
}

// Adds to Values and does not clear it first. With VisibleOnly, fields hidden by a group choice
// are left out.
void TFrameLoadDatabase::GetConnectionParameters(TCRVSettingsList& Values, bool VisibleOnly) const
{
    for (QWidget* control : ParameterControls()) {
        // isHidden tells whether the control itself was hidden. isVisible would also be false
        // while the frame is not on screen, and would drop every value.
        if (VisibleOnly && control->isHidden())
            continue;
        const QString key = ControlKey(control);
        if (key.isEmpty())
            continue;
        QString value;
        if (auto* integer = qobject_cast<TCRVLabeledIntegerEdit*>(control))
            value = QString::number(integer->value());
        else if (qobject_cast<TCRVLabeledFilePicker*>(control)) {
            // The pickers are line edits too, so they are tested before the plain QLineEdit case.
            // An empty path stays empty, so that CheckRequiredParameters can still report it as
            // missing.
            value = static_cast<QLineEdit*>(control)->text();
            if (!value.isEmpty())
                value = ResolveToDocumentsFolder(value);
        } else if (qobject_cast<TCRVLabeledDirectoryPicker*>(control)) {
            value = static_cast<QLineEdit*>(control)->text();
            if (!value.isEmpty())
                value = AddTrailingBackslash(value);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control))
            value = edit->text();
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            value = BoolToZeroOne(box->isChecked());
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            value = combo->currentText();
        else
            continue;
        Values.SetValue(key, value);
    }
}

// Throws ECRVError for the first problem found, in the order of the table. User name and password
// are not in the table and may be left blank.
void TFrameLoadDatabase::CheckRequiredParameters() const
{
    if (m_DBID.isEmpty())
        throw ECRVError(u"Database type is required."_s);
    TCRVSettingsList values;
    GetConnectionParameters(values, true);
    static const struct
    {
        const char* Key;
        const char* Message;
    } Required[] = {{"DATABASENAME", "Database name is required."},
                    {"TNSNAME", "TNS name is required."},
                    {"SERVERNAME", "Server name is required."},
                    {"DATABASEFILE", "Database file is required."},
                    {"SQLCREATEFILE", "SQL create file is required."},
                    {"SQLDROPFILE", "SQL drop file is required."},
                    {"SQLMODIFYFILE", "SQL modify file is required."},
                    {"DATABASEDIRECTORY", "Database directory is required."},
                    {"PORT", "Port is required."}};
    for (const auto& r : Required) {
        const QString key = QLatin1String(r.Key);
        // A key that is absent means the field is not shown, so it is not required. A value of
        // blanks counts as missing.
        if (values.IndexOfName(key) >= 0 && values.GetValue(key).trimmed().isEmpty())
            throw ECRVError(QLatin1String(r.Message));
    }
    if (values.IndexOfName(u"PORT"_s) >= 0) {
        bool ok = false;
        const int port = values.GetValue(u"PORT"_s).trimmed().toInt(&ok);
        if (!ok)
            throw ECRVError(u"Port must be a number."_s);
        // Port 0 passes and -1 is refused.
        if (port < 0)
            throw ECRVError(u"Port may not be less than zero."_s);
    }
}

int TFrameLoadDatabase::GetRequiredHeight() const
{
    // Relies on the height fixed by ArrangeParameterControls. The tests use isHidden so that the
    // sum is also right before the frame is shown.
    int height = gpConnectionParameters->minimumHeight();
    // The info panel has no fixed height, so its size hint is used instead of its current height.
    if (!pInfo->isHidden())
        height += pInfo->sizeHint().height();
    if (!pStoredDatabaseConnection->isHidden())
        height += pStoredDatabaseConnection->height();
    if (!pDatabaseType->isHidden())
        height += pDatabaseType->height();
    return height;
}

namespace {

// The driver's connection for the frame's target with the parameters shown.
std::unique_ptr<TDBConnection> ConnectionOfFrame(const TFrameLoadDatabase& Frame)
{
    // The connection is returned unopened and belongs to the caller, who decides between Connect
    // and ConnectToServer.
    std::unique_ptr<TDBConnection> connection =
        CreateDatabaseConnection(GetDriverNameForDBID(Frame.GetDBID()));
    TCRVSettingsList values;
    Frame.GetConnectionParameters(values, true);
    connection->SetDBID(Frame.GetDBID());
    connection->Parameters.Assign(values);
    return connection;
}

// Hides the progress window when the step ends, also on an exception.
struct TProgressShown
{
    explicit TProgressShown(const QString& Text) { ShowProgress(Text); }
    ~TProgressShown() { HideProgress(); }
};

} // namespace

void TFrameLoadDatabase::TestConnection()
{
    // Missing values are reported before a connection is created or the progress window appears.
    CheckRequiredParameters();
    const std::unique_ptr<TDBConnection> connection = ConnectionOfFrame(*this);
    {
        // The block ends the progress window before the success message opens. If Connect throws,
        // the window is hidden as well and the message is not reached.
        const TProgressShown progress(u"Testing connection to "_s + connection->GetDisplayName() + u'.');
        connection->Connect();
        connection->Disconnect();
    }
    ShowInfoMessage(u"Connected successfully."_s);
}

// The required values are not checked here, since the database name is usually still empty when
// the user asks for the list.
void TFrameLoadDatabase::SelectDatabaseName()
{
    QStringList names;
    {
        // Declared before the connection, so it is destroyed after it: the window stays up until
        // the connection is gone, and is hidden before the pick list opens.
        const TProgressShown progress(u"Collecting database names. Please wait...."_s);
        const std::unique_ptr<TDBConnection> connection = ConnectionOfFrame(*this);
        connection->ConnectToServer(&names);
    }
    names.sort();
    const QString name = ShowPickList(names, u"Select a database"_s, QString());
    auto* edit = qobject_cast<QLineEdit*>(FindParameterControl(u"DATABASENAME"_s));
    // An empty name leaves the edit as it was.
    if (name.isEmpty() || !edit)
        return;
    edit->setText(name);
    edit->setFocus();
}

void TFrameLoadDatabase::cbDatabaseTypeClick()
{
    // The id stays empty when no type is selected or there are no target databases, and SetDBID
    // then rebuilds the form without a definition file.
    QString id;
    if (cbDatabaseType->currentIndex() >= 0 && TargetDatabases)
        id = TargetDatabases->GetByName(cbDatabaseType->currentText()).ID;
    SetDBID(id);
}

void TFrameLoadDatabase::StoredConnectionChange()
{
    // No dialog offers stored connections: the row stays hidden and its choice changes nothing.
}

void TFrameLoadDatabase::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    // Leaves 8 on the left, where the combos start, and 8 on the right: a frame 400 wide gives
    // combos of 384.
    const int width = qMax(0, Event->size().width() - 16);
    cbStoredDatabaseConnection->setFixedWidth(width);
    cbDatabaseType->setFixedWidth(width);
    // The caption decides the button's size: it grows with the font.
    const QSize button = bTestConnection->sizeHint();
    bTestConnection->setGeometry(8, 4, std::max(120, button.width()), std::max(24, button.height()));
    // At the minimum button height of 24 the bottom row is 27, which gives 32, the height set in
    // the constructor.
    pTestConnection->setFixedHeight(bTestConnection->geometry().bottom() + 1 + 4);
    // During a rebuild the box is hidden and its controls may be incomplete.
    // RebuildParameterControls arranges them itself at the end.
    if (!gpConnectionParameters->isHidden())
        ArrangeParameterControls();
}
