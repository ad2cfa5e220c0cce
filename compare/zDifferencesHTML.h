#pragma once

#include <QString>

class TCRVDifferences;
class TCRVSettingsList;

// Writes the selected differences as one HTML page of side-by-side tables, grouped by object kind.
// Settings: "FILENAME", "TITLE", "TEXTAFTERTITLE" (markup, written as given), "LEFT", "RIGHT".
// Every text that comes from a model, a database or a script is HTML-escaped; the file is replaced
// only when the whole page was written (ECRVError otherwise).
void WriteDifferencesHTML(const TCRVDifferences& Differences, const TCRVSettingsList& Settings);
// The page's lines joined with CR LF, as WriteDifferencesHTML saves them.
QString BuildDifferencesHTML(const TCRVDifferences& Differences, const TCRVSettingsList& Settings);
// One side's cell text: wrapped after about 60 characters, escaped, blanks as "&nbsp;", the
// highlight tags turned into red on cream.
QString DifferenceCellHTML(const QString& Text);
// Text with <, >, &, " and ' escaped.
QString EscapeHTMLText(const QString& Text);
