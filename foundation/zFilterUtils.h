#pragma once

#include <QString>
#include <QStringList>

// Selecting names by wildcard masks: "*" any run, "?" one character, "[a-z]" one of a set,
// "[!...]" one not in it; without regard to case, the whole name must match. A set that is not
// closed makes the mask invalid: matching with it throws ECRVError.

// 1 when Name matches a mask of the ";"-separated list, -1 when the list holds masks and none
// matches (also when they are all empty), 0 when the list is blank.
int MatchesMaskList(const QString& Name, const QString& Masks);
// No include list or an include match, and no exclude match.
bool IsIncludedByFilter(const QString& Name, const QString& Includes, const QString& Excludes);
// Keeps the items that match Mask (drops them with Exclude); a blank Mask changes nothing.
void FilterStringsByMask(QStringList& List, const QString& Mask, bool Exclude);
// Applies the ";"-separated masks one after the other; a mask with a leading "-" drops the
// items it matches, any other keeps only those.
void FilterStringsByMaskText(QStringList& List, const QString& MaskText);
