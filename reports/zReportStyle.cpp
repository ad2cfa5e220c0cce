/*
 * Builds the report's CSS file from the settings. One table of rules serves two purposes:
 * StyleSheetText walks it to print each declaration with the value its key has now, and
 * ReportStyleDefaults walks it to collect the values those keys start with. SetStyleDefaults
 * copies the defaults into Settings, and WriteStyleSheet saves the text under the name kept there.
 * The defaults have to be in Settings before the text is built, because StyleSheetText reads
 * Settings alone and never falls back to the defaults in the table.
 */
#include "reports/zReportGenerator.h"

#include "foundation/zErrors.h"

#include <QDir>
#include <QSaveFile>

using namespace Qt::StringLiterals;

// The report style sheet: 35 rules, each declaration read from one setting.

namespace {

// One line of a CSS rule: the property as printed, the setting that supplies its value, and the
// value that setting starts with. The strings are pointers to literals, so nothing here owns
// memory. A declaration is printed even when its setting is empty.
struct Declaration
{
    // Printed as it stands, including upper case. A property that already ends in a colon, such as
    // "height:", is printed without a second one; "font-family" and "font-size" get special
    // treatment in StyleSheetText, which compares them exactly and in lower case.
    const char* Property;
    // The key is also the element name under which report templates store the value. Its spelling
    // is therefore part of the saved format: changing CSSBOTTONBORDER or CSSTABAVISISTEDCOLOR, for
    // example, would cut existing templates off from the rule they set.
    const char* Key;
    const char* Default; // nullptr: no default, the key reads as empty
};

// A selector with its declarations, printed in the order given. Two rules may share a property but
// use different keys, so each can be set on its own.
struct Rule
{
    const char* Selector;
    std::vector<Declaration> Declarations;
};

// Returns the one shared table, built on the first call and kept until the program ends, so
// callers can hold the reference. It contains no values from Settings; those are looked up each
// time the sheet is built.
const std::vector<Rule>& Rules()
{
    // The order is significant in two ways. StyleSheetText treats rules 1, 3 and 25 (.top,
    // .chapter and .tab A) specially by their position, so inserting or moving a rule ahead of
    // them shifts that treatment to another one. In CSS, the later of two equally specific rules
    // wins, so the a:hover rules must stay after a:link and a:visited or the hover color would not
    // show.
    static const std::vector<Rule> rules = {
        {".top",
         {{"font-family", "CSSTOPFONTFAMILY", "Verdana"}, {"padding", "CSSTOPPADDING", "10px"},
          {"padding-bottom", "CSSTOPPADDINGBOTTOM", "20px"}, {"background-color", "CSSTOPBACKGROUNDCOLOR", "#ffffff"},
          {"font-size", "CSSTOPFONTSIZE", "13"}, {"font-weight", "CSSTOPFONTWEIGHT", "bold"},
          {"color", "CSSTOPCOLOR", "#333333"}, {"width", "CSSTOPWIDTH", "90%"}}},
        {".bottom",
         {{"font-family", "CSSBOTTOMFONTFAMILY", "Verdana"}, {"padding", "CSSBOTTOMPADDING", "10px"},
          {"background-color", "CSSBOTTOMBACKGROUNDCOLOR", "#f7f7f7"}, {"border", "CSSBOTTONBORDER", "1px solid silver"},
          {"font-size", "CSSBOTTOMFONTSIZE", "10"}, {"text-align", "CSSBOTTOMTEXTALIGN", "right"}}},
        {".chapter",
         {{"font-family", "CSSCHAPTERFONTFAMILY", "Verdana"}, {"border-bottom", "CSSCHAPTERBORDERBOTTOM", "1px solid silver"},
          {"border-top", "CSSCHAPTERBORDERTOP", "1px solid silver"}, {"border-left", "CSSCHAPTERBORDERLEFT", "1px solid silver"},
          {"border-right", "CSSCHAPTERBORDERRIGHT", "1px solid silver"}, {"float", "CSSCHAPTERFLOAT", "left"}}},
        {".left",
         {{"font-family", "CSSLEFTFONTFAMILY", "Verdana"}, {"padding", "CSSLEFTPADDING", "5px"},
          {"font-size", "CSSLEFTFONTSIZE", "10"}, {"width", "CSSLEFTWIDTH", "160px"}}},
        {".right",
         {{"font-family", "CSSRIGHTFONTFAMILY", "Verdana"}, {"padding", "CSSRIGHTPADDING", "20px"},
          {"background-color", "CSSRIGHTBACKGROUND", "#ffffff"}, {"font-size", "CSSRIGHTFONTSIZE", "10"}}},
        {".title",
         {{"font-family", "CSSTITLEFONTFAMILY", "Verdana"}, {"color", "CSSTITLECOLOR", "#333333"},
          {"padding-bottom", "CSSTITLEPADDINGBOTTOM", "10px"}, {"font-size", "CSSTITLEFONTSIZE", "13"},
          {"font-weight", "CSSTITLEFONTWEIGHT", "bold"}}},
        {"#menu",
         {{"width", "CSSMENUWIDTH", "90%"}, {"padding", "CSSMENUPADDING", "3px 0"},
          {"margin-left", "CSSMENUMARGINLEFT", "0px"}, {"margin-top", "CSSMENUMARGINTOP", "0px"},
          {"margin-bottom", "CSSMENUMARGINBOTTOM", "30px"}, {"border-bottom", "CSSMENUBORDERBOTTOM", "1px solid silver"},
          {"color", "CSSMENUCOLOR", "#333333"}, {"font-family", "CSSMENUFONTFAMILY", "Verdana"},
          {"font-size", "CSSMENUFONTSIZE", "10"}, {"font-weight", "CSSMENUFONTWEIGHT", "normal"},
          {"background-color", "CSSMENUBACKGROUNDCOLOR", "#e5ecf9"}}},
        {"#menu li",
         {{"display", "CSSMENULIDISPLAY", "inline"}, {"list-style-type", "CSSMENULILISTSTYLETYPE", "none"},
          {"padding-right", "CSSMENULIPADDINGRIGHT", "5px"}, {"padding-left", "CSSMENULIPADDINGLEFT", "5px"}}},
        {"#menu a",
         {{"margin-left", "CSSMENUAMARGINLEFT", "0px"}, {"TEXT-DECORATION", "CSSMENUATEXTDECORATION", "underline"},
          {"color", "CSSMENUACOLOR", "#008000"}}},
        {"#menu a:link", {{"color", "CSSMENUALINKCOLOR", "#008000"}}},
        {"#menu a:visited", {{"color", "CSSMENUAVISITED", "#008000"}}},
        {"#menu a:hover", {{"color", "CSSMENUAHOVER", "#000"}}},
        {"#menu a#current",
         {{"color", "CSSMENUACURRENTCOLOR", "#333333"}, {"TEXT-DECORATION", "CSSMENUACURRENTTEXTDECORATION", "none"}}},
        {".objectname",
         {{"color", "CSSOBJECTNAMECOLOR", "#333333"}, {"font-family", "CSSOBJECTNAMEFONTFAMILY", "Verdana"},
          {"font-size", "CSSOBJECTNAMEFONTSIZE", "10"}, {"font-weight", "CSSOBJECTNAMEFONTWEIGHT", "bold"},
          {"font-style", "CSSOBJECTNAMEFONTSTYLE", nullptr}, {"font-decoration", "CSSOBJECTNAMEFONTDECORATION", nullptr},
          {"text-align", "CSSOBJECTNAMETEXTALIGN", "left"}, {"margin-bottom", "CSSOBJECTNAMEMARGINBOTTOM", "5px"},
          {"margin-top", "CSSOBJECTNAMEMARGINTOP", "5px"}, {"padding-bottom", "CSSOBJECTNAMEPADDINGBOTTOM", "5px"},
          {"padding-top", "CSSOBJECTNAMEPADDINGTOP", "5px"}, {"padding-left", "CSSOBJECTNAMEPADDINGLEFT", "5px"},
          {"background", "CSSOBJECTNAMEBACKGROUND", "#efefef"}}},
        {".details",
         {{"color", "CSSDETAILSCOLOR", "#333333"}, {"font-family", "CSSDETAILSFONTFAMILY", "Verdana"},
          {"font-size", "CSSDETAILSFONTSIZE", "10"}, {"font-weight", "CSSDETAILSFONTWEIGHT", "bold"},
          {"text-align", "CSSDETAILSTEXTALIGN", "left"}, {"margin-top", "CSSDETAILSMARGINTOP", "0px"},
          {"padding-bottom", "CSSDETAILSPADDINGBOTTOM", "5px"}, {"padding-top", "CSSDETAILSPADDINGTOP", "5px"},
          {"padding-left", "CSSDETAILSPADDINGLEFT", "5px"}, {"background", "CSSDETAILSBACKGROUND", "#ffffff"}}},
        {".detailstable",
         {{"border", "CSSDETAILSTABLEBORDER", "1pt solid #CCCCCC"}, {"margin-bottom", "CSSDETAILSTABLEMARGINBOTTOM", "0"},
          {"margin-left", "CSSDETAILSTABLEMARGINLEFT", "0"}, {"margin-right", "CSSDETAILSTABLEMARGINRIGHT", "0"},
          {"margin-top", "CSSDETAILSTABLEMARGINTOP", "0"}, {"padding-bottom", "CSSDETAILSTABLEPADDINGBOTTOM", "0"},
          {"padding-left", "CSSDETAILSTABLEPADDINGLEFT", "0"}, {"padding-right", "CSSDETAILSTABLEPADDINGRIGHT", "0"},
          {"padding-top", "CSSDETAILSTABLEPADDINGTOP", "0"}}},
        {".fieldname",
         {{"color", "CSSFIELDNAMECOLOR", "#333333"}, {"font-family", "CSSFIELDNAMEFONTFAMILY", "Verdana"},
          {"font-size", "CSSFIELDNAMEFONTSIZE", "10"}, {"font-weight", "CSSFIELDNAMEFONTWEIGHT", "normal"},
          {"font-style", "CSSFIELDNAMEFONTSTYLE", nullptr}, {"font-decoration", "CSSFIELDNAMEFONTDECORATION", nullptr},
          {"text-align", "CSSFIELDNAMETEXTALIGN", "left"}, {"border", "CSSFIELDNAMEBORDER", "0pt solid #000000"},
          {"padding-bottom", "CSSFIELDNAMEPADDINGBOTTOM", "3px"}, {"padding-left", "CSSFIELDNAMEPADDINGLEFT", "10px"},
          {"padding-right", "CSSFIELDNAMEPADDINGRIGHT", "2px"}, {"padding-top", "CSSFIELDNAMEPADDINGTOP", "3px"},
          {"background", "CSSFIELDNAMEBACKGROUND", "#fff4c2"}}},
        {".fielddata",
         {{"color", "CSSFIELDDATACOLOR", "#333333"}, {"font-family", "CSSFIELDDATAFONTFAMILY", "Verdana"},
          {"font-size", "CSSFIELDDATAFONTSIZE", "10"}, {"font-weight", "CSSFIELDDATAFONTWEIGHT", "normal"},
          {"font-style", "CSSFIELDDATAFONTSTYLE", nullptr}, {"font-decoration", "CSSFIELDDATAFONTDECORATION", nullptr},
          {"text-align", "CSSFIELDDATATEXTALIGN", "left"}, {"border", "CSSFIELDDATABORDER", "0pt solid #000000"},
          {"padding-bottom", "CSSFIELDDATAPADDINGBOTTOM", "3px"}, {"padding-left", "CSSFIELDDATAPADDINGLEFT", "10px"},
          {"padding-right", "CSSFIELDDATAPADDINGRIGHT", "2px"}, {"padding-top", "CSSFIELDDATAPADDINGTOP", "3px"},
          {"background", "CSSFIELDDATABACKGROUND", "#F8F8F8"}}},
        {".fielddata A",
         {{"color", "CSSFIELDDATAACOLOR", "#008000"}, {"TEXT-DECORATION", "CSSFIELDDATAATEXTDECORATION", "underline"}}},
        {".fielddata A:hover",
         {{"color", "CSSFIELDDATAAHOVERCOLOR", "#008000"},
          {"TEXT-DECORATION", "CSSFIELDDATAAHOVERTEXTDECORATION", "underline"}}},
        {".fielddata A:active",
         {{"color", "CSSFIELDDATAAACTIVECOLOR", "#008000"},
          {"TEXT-DECORATION", "CSSFIELDDATAAACTIVETEXTDECORATION", "underline"}}},
        {"div.row",
         {{"clear", "CSSDIVROWCLEAR", "both"}, {"height:", "CSSDIVROWHEIGHT", "23px"},
          {"font-size", "CSSDIVROWFONTSIZE", "10"}, {"margin", "CSSDIVROWMARGIN", "15px 0 1 1"}}},
        {".activetab",
         {{"padding-left", "CSSACTIVETABPADDINGLEFT", "8px"}, {"padding-top", "CSSACTIVETABPADDINGTOP", "3px"},
          {"padding-right", "CSSACTIVETABPADDINGRIGHT", "8px"}, {"padding-bottom", "CSSACTIVETABPADDINGBOTTOM", "3px"},
          {"border-left", "CSSACTIVETABBORDERLEFT", "1px solid silver"}, {"border-top", "CSSACTIVETABBORDERTOP", "1px solid silver"},
          {"border-right", "CSSACTIVETABBORDERRIGHT", "1px solid silver"}, {"font-family", "CSSACTIVETABFONTFAMILY", "Verdana"},
          {"font-size", "CSSACTIVETABFONTSIZE", "10"}, {"color", "CSSACTIVETABCOLOR", "#333333"},
          {"TEXT-DECORATION", "CSSACTIVETABTEXTDECORATION", "none"}, {"background", "CSSACTIVETABBACKGROUND", "#ffffff"},
          {"float", "CSSACTIVETABFLOAT", "left"}, {"margin-left", "CSSACTIVETABMARGINLEFT", "3px"}}},
        {".tab",
         {{"padding-left", "CSSTABPADDINGLEFT", "8px"}, {"padding-top", "CSSTABPADDINGTOP", "3px"},
          {"padding-right", "CSSTABPADDINGRIGHT", "8px"}, {"padding-bottom", "CSSTABPADDINGBOTTOM", "3px"},
          {"border-left", "CSSTABBORDERLEFT", "1px solid silver"}, {"border-top", "CSSTABBORDERTOP", "1px solid silver"},
          {"border-right", "CSSTABBORDERRIGHT", "1px solid silver"}, {"font-family", "CSSTABFONTFAMILY", "Verdana"},
          {"font-size", "CSSTABFONTSIZE", "10"}, {"color", "CSSTABCOLOR", "#333333"},
          {"background", "CSSTABBACKGROUND", "#e5ecf9"}, {"TEXT-DECORATION", "CSSTABTEXTDECORATION", "underline"},
          {"float", "CSSTABFLOAT", "left"}, {"margin-left:", "CSSTABMARGINLEFT", "3px"}}},
        {".tab A", {{"color", "CSSTABACOLOR", "#008000"}}},
        {".tab A:link", {{"color", "CSSTABALINKCOLOR", "#008000"}}},
        {".tab A:visited", {{"color", "CSSTABAVISISTEDCOLOR", "#008000"}}},
        {".tab A:hover", {{"color", "CSSTABAHOVERCOLOR", "#000"}}},
        {"#objectbrowser",
         {{"padding", "CSSOBJECTBROWSERPADDING", "3px 0"}, {"margin-left", "CSSOBJECTBROWSERMARGINLEFT", "0px"},
          {"margin-top", "CSSOBJECTBROWSERMARGINTOP", "20px"}, {"margin-bottom", "CSSOBJECTBROWSERMARGINBOTTOM", "30px"},
          {"font-family", "CSSOBJECTBROWESERFONTFAMILY", "Verdana"}, {"font-size", "CSSOBJECTBROWSERFONTSIZE", "10"}}},
        {"#objectbrowser li",
         {{"display", "CSSOBJECTBROWSERLIDISPLAY", "list-item"},
          {"list-style-type", "CSSOBJECTBROWSERLILISTSTYLETYPE", "none"},
          {"padding-right", "CSSOBJECTBROWSERLIPADDINGRIGHT", "5px"},
          {"padding-left", "CSSOBJECTBROWSERLIPADDINGLEFT", "5px"}}},
        {"#objectbrowser a",
         {{"margin-left", "CSSOBJECTBROWSERAMARGINLEFT", "0px"},
          {"TEXT-DECORATION", "CSSOBJECTBROWSERATEXTDECORATION", "underline"},
          {"color", "CSSOBJECTBROWSERACOLOR", "#008000"}}},
        {"#objectbrowser a:link", {{"color", "CSSOBJECTBROWSERALINKCOLOR", "#008000"}}},
        {"#objectbrowser a:visited", {{"color", "CSSOBJECTBROWSERAVISITEDCOLOR", "#008000"}}},
        {"#objectbrowser a:hover", {{"color", "CSSOBJECTBROWSERAHOVERCOLOR", "#000"}}},
        {"#objectbrowser a#current",
         {{"color", "CSSOBJECTBROWSERACURRENTCOLOR", "#333333"},
          {"TEXT-DECORATION", "CSSOBJECTBROWSERACURRENTTEXTDECORATION", "none"}}},
    };
    return rules;
}

// Defaults of keys that feed no rule; kept so templates carry them.
const std::pair<const char*, const char*> ExtraStyleDefaults[] = {
    {"CSSCHAPTERNAMEFONTFAMILY", "Verdana"},   {"CSSCHAPTERNAMECOLOR", "#009900"},
    {"CSSCHAPTERNAMEFONTSIZE", "14"},          {"CSSCHAPTERNAMEFONTWEIGHT", "bold"},
    {"CSSCHAPTERNAMETEXTALIGN", "left"},       {"CSSCHAPTERNAMEMARGINBOTTOM", "5px"},
    {"CSSCHAPTERNAMEMARGINTOP", "5px"},        {"CSSCHAPTERNAMEPADDINGBOTTOM", "5px"},
    {"CSSCHAPTERNAMEPADDINGTOP", "5px"},       {"CSSCHAPTERNAMEPADDINGLEFT", "5px"},
    {"CSSCHAPTERNAMEBACKGROUND", "#ffffff"}};

} // namespace

// The starting values as key and value pairs: first the two settings about the style sheet file,
// then the rules' defaults in table order, then the extra keys. Keys without a default are left
// out, so a caller cannot tell from this list which keys exist in total.
const QList<std::pair<QString, QString>>& ReportStyleDefaults()
{
    // The lambda runs once, on the first call; later calls return the same list, which must
    // therefore not depend on any report's settings.
    static const QList<std::pair<QString, QString>> defaults = [] {
        QList<std::pair<QString, QString>> list;
        list.append({QStringLiteral("CSSFILENAMETOUSE"), QStringLiteral("modeldocs.css")});
        list.append({QStringLiteral("CSSCREATEAUTOMATICALLY"), QStringLiteral("1")});
        // The test skips null defaults, because a null pointer means that there is no value to
        // set, which differs from a default of empty text. CSSOBJECTNAMEFONTSTYLE, for example,
        // gets no entry, while CSSTOPFONTSIZE gets "13".
        for (const Rule& rule : Rules())
            for (const Declaration& d : rule.Declarations)
                if (d.Default)
                    list.append({QString::fromLatin1(d.Key), QString::fromLatin1(d.Default)});
        for (const auto& [key, value] : ExtraStyleDefaults)
            list.append({QString::fromLatin1(key), QString::fromLatin1(value)});
        return list;
    }();
    return defaults;
}

// Overwrites the current value of every key in the default list, so a customized color or size is
// lost. Keys outside the list, such as CSSFIELDNAMEFONTSTYLE, which has no default, are not
// touched and keep what they had.
void TCRVReportGenerator::SetStyleDefaults()
{
    for (const auto& [key, value] : ReportStyleDefaults())
        Settings.SetValue(key, value);
}

// Prints each rule as its selector, an opening brace, one line per declaration, a closing brace
// and a line holding one space. With the defaults, rule 10 becomes the lines "#menu a:link", "{",
// "color: #008000;", "}" and " ". Values are inserted unchanged, so a setting must hold valid CSS
// for its property.
QString TCRVReportGenerator::StyleSheetText() const
{
    QStringList lines;
    // Counts rules from 1, as the position tests below expect. It is raised at the start of each
    // pass, so it already names the current rule when the declarations are printed.
    int number = 0;
    for (const Rule& rule : Rules()) {
        ++number;
        lines << QString::fromLatin1(rule.Selector) << QStringLiteral("{");
        for (const Declaration& d : rule.Declarations) {
            const QString property = QString::fromLatin1(d.Property);
            // The value comes from Settings only. A key that reads as empty still gives a line,
            // such as "font-style: ;", which browsers skip as an invalid declaration without
            // dropping the rest of the rule.
            const QString value = Settings.GetValue(QString::fromLatin1(d.Key));
            // The setting holds only the first font; the fallback fonts are added here, so
            // "Verdana" gives "font-family: Verdana, Geneva, Arial, Helvetica, sans-serif;", with
            // a space before the colon in rules 1 and 3. Font sizes are stored as bare numbers and
            // get their unit here: "13" becomes "13pt", and a stored "13pt" would become "13ptpt".
            // For a property that brings its own colon the value follows directly, as in
            // "height:23px;".
            if (property == u"font-family")
                lines << property + ((number == 1 || number == 3) ? u" : "_s : u": "_s) + value +
                             u", Geneva, Arial, Helvetica, sans-serif;"_s;
            else if (property == u"font-size")
                lines << property + u": "_s + value + u"pt;"_s;
            else if (property.endsWith(u':'))
                lines << property + value + u';';
            else
                lines << property + u": "_s + value + u';';
        }
        // Rule 25 closes with a space after the brace. CSS ignores it, as it does the space before
        // the colon above; both affect only the exact text of the file.
        lines << (number == 25 ? u"} "_s : u"}"_s) << QStringLiteral(" ");
    }
    // join puts line ends only between the lines, so the last one is added separately.
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// Saves the sheet under the name in CSSFILENAMETOUSE, "modeldocs.css" by default. The
// CSSCREATEAUTOMATICALLY setting is not consulted here, so calling this method always hands the
// text to SavePage.
void TCRVReportGenerator::WriteStyleSheet() const
{
    SavePage(Settings.GetValue(QStringLiteral("CSSFILENAMETOUSE")), StyleSheetText());
}
