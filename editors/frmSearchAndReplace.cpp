/*
 * Collects the text, options and scope for a search or a replacement in the model, and keeps them
 * in the shared SearchSettings. LoadSettings builds the scope tree from the active model's
 * database settings and fills the controls from SearchSettings; SaveSettings checks the text and
 * writes everything back. The search itself is not run here: ShowSearchAndReplace only reports
 * whether the dialog was accepted. SearchOnly must be set before LoadSettings runs, as the
 * captions and the replace row depend on it.
 */
#include "editors/frmSearchAndReplace.h"

#include "editors/zSearchReplace.h"
#include "foundation/zErrors.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "projects/zProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each scope entry carries its key under this role, so settings are matched by key and not by the
// caption shown.
constexpr int KeyRole = Qt::UserRole + 1;

// Splits a stored key list, trimming each part and dropping blank ones: "a, ,b" gives "a" and "b",
// and an empty text gives an empty list rather than one empty key.
QStringList CommaList(const QString& Text)
{
    QStringList list;
    for (const QString& part : Text.split(u','))
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    return list;
}

} // namespace

TFormSearchAndReplace::TFormSearchAndReplace(QWidget* Owner) : TFormSTD(Owner)
{
    setObjectName(u"FormSearchAndReplace"_s);
    HelpTopic = u"Searchinginmodel"_s;
    resize(460, 420);
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    pgSearchReplace = new QTabWidget(Panel1);
    pgSearchReplace->setObjectName(u"pgSearchReplace"_s);
    layout->addWidget(pgSearchReplace, 1);

    tsSearch = new QWidget;
    tsSearch->setObjectName(u"tsSearch"_s);
    auto* searchPage = new QVBoxLayout(tsSearch);
    gbSearchAndReplace = new QGroupBox(tsSearch);
    gbSearchAndReplace->setObjectName(u"gbSearchAndReplace"_s);
    auto* texts = new QFormLayout(gbSearchAndReplace);
    eSearch = new QLineEdit(gbSearchAndReplace);
    eSearch->setObjectName(u"eSearch"_s);
    eReplace = new QLineEdit(gbSearchAndReplace);
    eReplace->setObjectName(u"eReplace"_s);
    texts->addRow(u"Text to find:"_s, eSearch);
    texts->addRow(u"Replace with:"_s, eReplace);
    searchPage->addWidget(gbSearchAndReplace);
    searchPage->addSpacing(16);
    gbOptions = new QGroupBox(u"Options: "_s, tsSearch);
    gbOptions->setObjectName(u"gbOptions"_s);
    auto* options = new QVBoxLayout(gbOptions);
    chCaseSensitive = new QCheckBox(u"Case sensitive"_s, gbOptions);
    chCaseSensitive->setObjectName(u"chCaseSensitive"_s);
    chWholeWordsOnly = new QCheckBox(u"Whole words only"_s, gbOptions);
    chWholeWordsOnly->setObjectName(u"chWholeWordsOnly"_s);
    chRegularExpression = new QCheckBox(u"Regular expression"_s, gbOptions);
    chRegularExpression->setObjectName(u"chRegularExpression"_s);
    options->addWidget(chCaseSensitive);
    options->addWidget(chWholeWordsOnly);
    options->addWidget(chRegularExpression);
    searchPage->addWidget(gbOptions);
    searchPage->addStretch(1);
    pgSearchReplace->addTab(tsSearch, u"Search"_s);

    tsScope = new QWidget;
    tsScope->setObjectName(u"tsScope"_s);
    auto* scopePage = new QVBoxLayout(tsScope);
    pCheckListBox = new QWidget(tsScope);
    pCheckListBox->setObjectName(u"pCheckListBox"_s);
    auto* box = new QVBoxLayout(pCheckListBox);
    box->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    sbCheckAll = new QToolButton(pCheckListBox);
    sbCheckAll->setObjectName(u"sbCheckAll"_s);
    sbCheckAll->setText(u"Select all"_s);
    sbCheckAll->setToolTip(u"Select all"_s);
    sbUncheckAll = new QToolButton(pCheckListBox);
    sbUncheckAll->setObjectName(u"sbUncheckAll"_s);
    sbUncheckAll->setText(u"Deselect all"_s);
    sbUncheckAll->setToolTip(u"Deselect all"_s);
    bar->addWidget(sbCheckAll);
    bar->addWidget(sbUncheckAll);
    bar->addStretch(1);
    box->addLayout(bar);
    ScopeTree = new QTreeWidget(pCheckListBox);
    ScopeTree->setObjectName(u"ScopeTree"_s);
    ScopeTree->setHeaderHidden(true);
    box->addWidget(ScopeTree, 1);
    scopePage->addWidget(pCheckListBox);
    pgSearchReplace->addTab(tsScope, u"Scope"_s);
    pgSearchReplace->setCurrentWidget(tsSearch);

    connect(sbCheckAll, &QToolButton::clicked, this, [this] { sbCheckAllClick(); });
    connect(sbUncheckAll, &QToolButton::clicked, this, [this] { sbUncheckAllClick(); });
}

// Rebuilds the tree and then applies the stored choices. Without an active model or its database
// settings the tree stays empty, and the other controls are still filled.
void TFormSearchAndReplace::LoadSettings()
{
    ScopeTree->clear();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (model && model->DatabaseSettings) {
        for (const TSearchScopeCategory& category : BuildSearchScope(*model->DatabaseSettings)) {
            auto* parent = new QTreeWidgetItem(ScopeTree, QStringList{category.Caption});
            // With the auto-tristate flag a category shows the combined state of its entries, and
            // setting the category sets them all.
            parent->setFlags(parent->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            for (const TSearchScopeEntry& entry : category.Entries) {
                auto* child = new QTreeWidgetItem(parent, QStringList{entry.Caption});
                child->setData(0, KeyRole, entry.Key);
                child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
                // Entries start ticked and are unticked further down only if their key is stored
                // as unselected, so a scope entry seen for the first time is included.
                child->setCheckState(0, Qt::Checked);
            }
        }
    }
    eSearch->setText(SearchSettings.LastSearchText);
    eReplace->setText(SearchSettings.LastReplaceText);
    chCaseSensitive->setChecked(SearchSettings.SearchCaseSensitive);
    chWholeWordsOnly->setChecked(SearchSettings.SearchWholeWords);
    chRegularExpression->setChecked(SearchSettings.SearchRegularExpression);
    if (SearchOnly) {
        eReplace->hide();
        // Hiding the edit alone would leave its label, so the whole form row is hidden.
        if (auto* form = qobject_cast<QFormLayout*>(gbSearchAndReplace->layout()))
            form->setRowVisible(eReplace, false);
        bOK->setText(u"Search"_s);
        setWindowTitle(u"Search"_s);
    } else {
        // A button reads a single ampersand as a shortcut mark, so it is doubled to show one; the
        // window title below needs only one.
        bOK->setText(u"Search && replace..."_s);
        bOK->setMinimumWidth(120);
        setWindowTitle(u"Search & replace"_s);
    }
    ArrangeButtons();
    // Read once the tree is complete, since the loop looks for each entry's key in this list.
    const QStringList unselected = CommaList(SearchSettings.UnselectedScopeKeys);
    for (int i = 0; i < ScopeTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = ScopeTree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* entry = category->child(j);
            // Keys are compared without regard to case. Unticking some entries of a category turns
            // its own box to partly ticked by itself.
            if (unselected.contains(entry->data(0, KeyRole).toString(), Qt::CaseInsensitive))
                entry->setCheckState(0, Qt::Unchecked);
        }
    }
    ScopeTree->expandAll();
    if (eSearch->isEnabled())
        eSearch->setFocus();
}

// Throws ECRVError for an empty search text before any setting is changed, so the earlier settings
// stay as they were. A text of blanks only is accepted, as it is not trimmed.
void TFormSearchAndReplace::SaveSettings()
{
    if (eSearch->text().isEmpty()) {
        // The user may be on the scope page, so the page with the empty field is brought forward
        // before the error is raised.
        pgSearchReplace->setCurrentWidget(tsSearch);
        eSearch->setFocus();
        throw ECRVError(u"Please enter a text to find."_s);
    }
    SearchSettings.LastSearchText = eSearch->text();
    // In search-only mode the hidden edit still holds the text loaded from the settings, so the
    // last replacement text is kept.
    SearchSettings.LastReplaceText = eReplace->text();
    SearchSettings.SearchCaseSensitive = chCaseSensitive->isChecked();
    SearchSettings.SearchWholeWords = chWholeWordsOnly->isChecked();
    SearchSettings.SearchRegularExpression = chRegularExpression->isChecked();
    QStringList selected;
    // Keys the target does not offer now stay unselected as they were.
    QStringList unselected = CommaList(SearchSettings.UnselectedScopeKeys);
    for (int i = 0; i < ScopeTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = ScopeTree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* entry = category->child(j);
            const QString key = entry->data(0, KeyRole).toString();
            // Each key of the tree is taken out first and put back only if unticked, so it cannot
            // appear twice. With "a,b,x" stored, no x in the tree, a ticked and b unticked, the
            // selected list becomes "a" and the unselected one "x,b".
            unselected.removeAll(key);
            if (entry->checkState(0) == Qt::Checked)
                selected << key;
            else
                unselected << key;
        }
    }
    // The keys are joined by commas and split again by CommaList, so a key must not contain a
    // comma or outer blanks. LoadSettings reads back only the unselected list.
    SearchSettings.SelectedScopeKeys = selected.join(u',');
    SearchSettings.UnselectedScopeKeys = unselected.join(u',');
}

// Only the categories are set; the auto-tristate flag given in LoadSettings passes the state down
// to their entries.
void TFormSearchAndReplace::sbCheckAllClick()
{
    for (int i = 0; i < ScopeTree->topLevelItemCount(); ++i)
        ScopeTree->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TFormSearchAndReplace::sbUncheckAllClick()
{
    for (int i = 0; i < ScopeTree->topLevelItemCount(); ++i)
        ScopeTree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

// Runs the dialog modally and returns true only for OK. The form is local, so a caller finds the
// choices in SearchSettings and not in the dialog.
bool ShowSearchAndReplace(bool SearchOnly)
{
    TFormSearchAndReplace form(QApplication::activeWindow());
    // Set between construction and exec because the constructor does not take the mode.
    form.SearchOnly = SearchOnly;
    return form.exec() == mrOk;
}
