#pragma once

// Finding and replacing texts and data types across a model: the hits are result objects that
// the search result list shows with a tick each; only ticked hits are replaced.

#include "model/zNamedObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TCRVDatabaseSettings;
class TCRVDataDictionary;
class TCRVDataType;

// One hit: the object it lies in and, as extra properties, what the result list shows.
class TCRVSearchReplaceObject : public TCRVNamedObject
{
public:
    explicit TCRVSearchReplaceObject(TCRVObject* AOwner = nullptr);
    const TCRVNamedObjectClass& ClassType() const override;

    TCRVNamedObject* FoundObject = nullptr;
};

// ---- Search and replace of texts

struct TSearchSettings
{
    QString LastSearchText;
    QString LastReplaceText;
    bool SearchCaseSensitive = false;
    bool SearchWholeWords = false;
    bool SearchRegularExpression = false;
    // Comma texts of scope keys.
    QString UnselectedScopeKeys;
    QString SelectedScopeKeys;
};
extern TSearchSettings SearchSettings;

struct TSearchScopeEntry
{
    QString Caption;
    QString Key;
};
struct TSearchScopeCategory
{
    QString Caption;
    QList<TSearchScopeEntry> Entries;
};
// The categories and entries the target enables, in the order the scope tree shows them.
QList<TSearchScopeCategory> BuildSearchScope(const TCRVDatabaseSettings& Settings);
// Whether a key ("Category_Property") applies to the object.
bool ScopeKeyAppliesTo(const QString& Key, const TCRVNamedObject* Object);

using TSearchFoundEvent =
    std::function<void(TCRVObject* Sender, int Kind, const QString& Text, TCRVNamedObject* Object)>;

// Searches the properties named by Keys in Objects; every hit is appended to Results (when given)
// and reported to OnFound (when set). Returns the number of hits.
int SearchModelProperties(const QString& SearchText, bool CaseSensitive, bool WholeWords,
                          const TSearchFoundEvent& OnFound, TCRVNamedObjectsList* Results,
                          const QList<TCRVNamedObject*>& Objects, const QStringList& Keys,
                          bool RegularExpression);
// Replaces the text in the selected hits; returns the number of properties that changed.
int ReplaceInSearchResults(const QString& SearchText, const QString& ReplaceText, bool CaseSensitive,
                           TCRVNamedObjectsList& Results, bool RegularExpression, bool WholeWords);

// ---- Data-type replacement

struct TReplaceDataTypeOptions
{
    QString SearchType;
    QString ReplaceType;
    bool IgnoreLength = true;
    bool IgnorePrecision = true;
    int SearchLength = 0;
    int SearchPrecision = 0;
    bool PreserveLength = true;
    bool PreservePrecision = true;
    int ReplaceLength = 0;
    int ReplacePrecision = 0;
    bool ReplaceInDomains = true;
};

// A length text of digits only gives its value; any other text gives 0.
int DataTypeLengthNumber(const QString& Length);
// The attribute or domain's data type; null for other objects.
TCRVDataType* DataTypeOfObject(TCRVNamedObject* Object);
bool DataTypeMatches(TCRVNamedObject* Object, const TReplaceDataTypeOptions& Options);
void ReplaceDataType(TCRVNamedObject* Object, const TReplaceDataTypeOptions& Options,
                     TCRVDataDictionary& Model);
// The attributes (and, with ReplaceInDomains, the domains) of Model that match, as ticked hits.
void CollectDataTypeHits(const TCRVDataDictionary& Model, const TReplaceDataTypeOptions& Options,
                         TCRVNamedObjectsList& Results);
