"""The file formats of the target definitions: the keys of a ".def" file in the order the
program reads and writes them, the sixteen fields of a ".typ" line, and writers that produce the
files byte for byte (8-bit text, CR LF line ends)."""

NL = "#13#10"  # a line break inside a one-line definition value

# Section, then (key, default) in file order. A value of None marks a parameter list.
SECTIONS = [
    ("general", [
        ("dbmsname", "default target"), ("targettype", "SQL"), ("drivername", ""),
        ("reservedwordsfile", "reservedwords.txt"), ("keywordsfile", "keywords.txt"),
        ("comparisonrulesfile", "comparisonrules.txt"), ("invalidobjectnamechars", ""),
        ("precisionincludescale", "0"), ("dbdateformat", ""), ("dbtimeformat", ""),
    ]),
    ("scriptelements", [
        ("BLOCKCOMMENTBEGIN", "//"), ("BLOCKCOMMENTEND", "//"), ("AddTerminatorAfterBlockComment", "0"),
        ("LINECOMMENT", "//"), ("QUOTE", '"'), ("DELIMITERDDLBEGIN", ""), ("DELIMITERDDLEND", ""),
        ("DELIMITERDMLBEGIN", ""), ("DELIMITERDMLEND", ""), ("TERMINATOR", ";"), ("BLOCKTERMINATOR", ";"),
        ("commit", ""), ("stopaterror", ""), ("InternalTextFormat", "Mixed case"),
    ]),
    ("prefixes", [("applyprefixto", "Entity")]),
    ("reverseengineering", [
        ("getdatabasenamessupported", "0"), ("renativeimporteravailable", "0"), ("redbparams", ""),
        ("refilefilter", ""), ("reInfoText", ""), ("defaultschema", ""),
    ]),
    ("forwardengineering", [("fedbparams", ""), ("fefilefilter", ""), ("feinfotext", "")]),
    ("modifydatabase", [("moddbparams", ""), ("modfilefilter", ""), ("modinfotext", "")]),
    ("keybehaviour", [
        ("pkautoindexed", "0"), ("fkautoindexed", "0"), ("pkalwaysnotnull", "0"), ("uniquealwaysnotnull", "1"),
        ("pkimplicitunique", "1"), ("autonumberalwaysindexed", "0"), ("autonumberalwayspk", "0"),
        ("autonumberalwaysnotnull", "0"), ("pkontop", "0"), ("fkonlytopk", "0"),
    ]),
    ("namelengths", [(k, "30") for k in (
        "maxtablenamelength", "maxcolumnnamelength", "maxindexnamelength", "maxdomainnamelength",
        "maxtriggernamelength", "maxsequencenamelength", "maxprocedurenamelength", "maxviewnamelength",
        "maxconstraintnamelength")]),
    ("supported", [
        ("enableindexes", "1"), ("enablerefint", "1"), ("enabledomains", "1"), ("enabletriggers", "0"),
        ("enablesequences", "0"), ("enableviews", "0"), ("enableprocedures", "0"), ("enablerules", "0"),
        ("enabletableoptions", "1"), ("enableattributeoptions", "0"), ("enableindexoptions", "0"),
        ("enableindexexpressions", "0"), ("enablerelationships", "1"), ("enablepkconstraintnames", "1"),
        ("enablepkconstraintoptions", "1"), ("enablefkconstraintnames", "1"), ("enablefkconstraintoptions", "0"),
        ("enableuniqueconstraintnames", "1"), ("enableuniqueconstraintoptions", "0"),
        ("enablechecktableconstraintnames", "1"), ("enablechecktableconstraintoptions", "0"),
        ("enablecheckcolumnconstraintnames", "1"), ("enablecheckcolumnconstraintoptions", "0"),
        ("enablenotnullconstraintnames", "1"), ("enablenotnullconstraintoptions", "0"),
        ("enabledefaultconstraintnames", "1"), ("enabledefaultconstraintoptions", "0"),
        ("enabletableconstraints", "1"), ("enableschemas", "0"), ("enablecolumncollate", "0"),
        ("enablebeginendtablescripts", "1"), ("enablebeginendscripts", "1"), ("enableupdatedatabase", "0"),
        ("enableupdatemodel", "0"), ("enabletablecomments", "0"), ("enablecolumncomments", "0"),
        ("enablesequencecomments", "0"), ("enableprocedurecomments", "0"), ("enablerulecomments", "0"),
        ("enableviewcomments", "0"), ("pkclustering", ""),
    ]),
    ("indexes", [
        ("idxordercodes", ";ASC;DESC"), ("idxcolumnordercodes", ""), ("idxtypecodes", ";UNIQUE"),
        ("idxcasecodes", ""), ("idxcompressioncodes", ""), ("idxclustering", ""),
    ]),
    ("schemas", [("schemalabel", "Schema"), ("schemaslabel", "Schemas")]),
    ("sequences", [
        ("seqlabel", "Sequence"), ("seqslabel", "Sequences"), ("EnableSeqIncrement", "1"), ("EnableSeqMin", "1"),
        ("EnableSeqMax", "1"), ("EnableSeqCache", "1"), ("EnableSeqIntegerType", "1"), ("seqcyclecodes", ""),
        ("seqordercodes", ""), ("seqcachecodes", ""), ("seqintegertypes", ""),
    ]),
    ("rules", [("ruletypes", "")]),
    ("triggers", [("autonumbertriggertemplate", "")]),
    ("autonumber", [("autoinclabel", "Identity"), ("simulateautonumber", "0"), ("autonumberdefaulttemplate", "")]),
    ("refint", [("refintondelete", "RCND"), ("refintonupdate", "")]),
]

TEMPLATE_KEYS = """SQLCreateTable SQLCreateColumn SQLCreateIndex SQLCreateCheckConstraint SQLCreateUniqueConstraint
SQLCreatePKConstraint SQLCreateFKConstraint SQLCreateDefaultConstraint SQLCreateNotNullConstraint SQLIndexColumn
SQLCreateDomain SQLCreateType SQLCreateTrigger SQLCreateSequence SQLCreateProcedure SQLCreateView SQLCreateRule
SQLCreateTempTable SQLBeforeInsertData SQLAfterInsertData SQLCopyData SQLCreateTempTableColumn SQLDropTable
SQLDropColumn SQLDropConstraint SQLDropPKConstraint SQLDropFKConstraint SQLDropUniqueConstraint
SQLDropCheckConstraint SQLDropNotNullConstraint SQLDropDefaultConstraint SQLDropIndex SQLDropDomain SQLDropType
SQLDropTrigger SQLDropSequence SQLDropProcedure SQLDropRule SQLDropView SQLDropTableComment SQLDropColumnComment
SQLAddColumn SQLAddCheckConstraint SQLAddUniqueConstraint SQLAddPKConstraint SQLAddFKConstraint
SQLAddDefaultConstraint SQLAddNotNullConstraint SQLAddColumnComment SQLAddTableComment SQLAddViewComment
SQLAddProcedureComment SQLAddSequenceComment SQLAddRuleComment SQLModifyColumnDataType SQLModifyPosition
SQLModifyColumn SQLModifyColumnSetDefault SQLModifyColumnDropDefault SQLModifyColumnSetNotNull
SQLModifyColumnDropNotNull SQLModifyDomainDataType SQLModifyDomainSetDefault SQLModifyDomainDropDefault
SQLModifyDomainDropCheck SQLModifyDomainAddCheck SQLRenameTable SQLRenameColumn SQLRenameDomain
SQLModifyColumnComment SQLModifyTableComment SQLModifyViewComment SQLModifyProcedureComment
SQLModifySequenceComment SQLModifySequence SQLModifyRuleComment SQLEnableTrigger SQLDisableTrigger SQLAddSchema SQLEnableFKConstraint
SQLDisableFKConstraint SQLEnableFKConstraints SQLDisableFKConstraints SQLEnablePKConstraint SQLDisablePKConstraint
SQLEnablePKConstraints SQLDisablePKConstraints SQLEnableUniqueConstraint SQLDisableUniqueConstraint
SQLEnableUniqueConstraints SQLDisableUniqueConstraints SQLEnableCheckConstraint SQLDisableCheckConstraint
SQLEnableCheckConstraints SQLDisableCheckConstraints SQLStartTransAction SQLEndTransAction""".split()
assert len(TEMPLATE_KEYS) == 97

ALL_KEYS = {key for _, keys in SECTIONS for key, _ in keys}
BOOLEAN_KEYS = {key for _, keys in SECTIONS for key, default in keys if default in ("0", "1") and not key.startswith("max")}
BOOLEAN_KEYS.discard("simulateautonumber")
NAMING_CASES = ["Mixed case", "Upper case", "Lower case", "First char upper case", 'First char after "_" upper case']
TARGET_TYPES = ["SQL", "dBase", "Paradox", "DBISAM3", "MS Access 97", "MS Access 2000", "MS Access 2003",
                "FoxPro", "Clipper", "DBISAM4", "Database Independent"]

# --- placeholders each template filler knows -------------------------------------------------

def _names(kind):
    return {f"%quotedqualified{kind}%", f"%nonquotedqualified{kind}%", f"%quotedsimple{kind}%",
            f"%nonquotedsimple{kind}%"}

TABLE_NAMES = _names("tablename") | {"%tablename%"}
DATATYPE_PLACEHOLDERS = {"%physicaldatatype%", "%length%", "%precision%", "%items%", "%expression%",
                         "%characterset%", "%collation%", "%subtype%", "%segmentsize%", "%arrayoptions%",
                         "%unsigned%", "%zerofill%", "%auto_increment%", "%autoincrement%"}
COMMON = {"%terminator%"}
TABLE = COMMON | TABLE_NAMES | {"%tablename_nonfixed%", "%tablecomment%", "%oldtablename%", "%oldtablename_nonfixed%",
         "%mssqltableschema%", "%tableschema%", "%tablecolumns%", "%temptablecolumns%", "%pkconstraint%",
         "%tableconstraints%", "%tableabbreviation%", "%tableoptions%", "%begintablescript%", "%endtablescript%"} \
    | {"%old" + p[1:] for p in _names("tablename")}
COPY = TABLE | {"%intofields%", "%selectfields%"}
DOMAIN_NAMES = _names("domainname") | {"%domainname%"}
SEQUENCE_NAMES = _names("seqname") | {"%seqname%"}
COLUMN = COMMON | TABLE_NAMES | DATATYPE_PLACEHOLDERS | DOMAIN_NAMES | {
    "%tablename_nonfixed%", "%columncomment%", "%columnname%", "%columnname_nonfixed%", "%oldcolumnname%",
    "%oldcolumnname_nonfixed%", "%mssqltableschema%", "%tableschema%", "%position%", "%attributeoptions%",
    "%collate%", "%prevcolumnname%", "%datatype%", "%defaultvalue%", "%check%", "%notnull%", "%sqliteautoincpk%",
    "%db2autoinc%", "%defaultconstraint%", "%notnullconstraint%", "%checkconstraint%"}
INDEX_NAMES = _names("indexname") | {"%indexname%"}
INDEX = COMMON | INDEX_NAMES | TABLE_NAMES | {"%indexcomment%", "%oldindexname%", "%indexsortoption%", "%indextype%",
         "%indexcompression%", "%indexclustering%", "%indexcase%", "%ibfbidxprefix%", "%indexcolumns%",
         "%indexoptions%", "%tableschema%"}
INDEX_COLUMN = COMMON | INDEX_NAMES | {"%indexcolumnname%", "%indexcolumn%", "%indexcolumn_nonfixed%",
                                       "%indexcolumnsortoption%", "%indexsortoption%"}
CONSTRAINT = COMMON | _names("constraintname") | {"%constraintname%", "%oldconstraintname%"} | TABLE_NAMES \
    | {"%old" + p[1:] for p in TABLE_NAMES} | {"%constraint%"} \
    | {"%parent" + p[1:] for p in TABLE_NAMES} | {"%parentcolumns%", "%deleterule%", "%updaterule%",
       "%constraintcolumn%", "%constraintcolumns%", "%constraintoptions%", "%defaultvalue%", "%pkclustering%",
       "%notnull%", "%columndatatype%", "%childcolumns%"} | {"%child" + p[1:] for p in TABLE_NAMES}
DOMAIN = COMMON | DOMAIN_NAMES | DATATYPE_PLACEHOLDERS | {"%domaincomment%", "%domainname_nonfixed%", "%mssqlrule%",
         "%mssqldroprule%", "%mssqldefault%", "%mssqldropdefault%", "%mssqladdtype%", "%mssqldroptype%",
         "%mssqlbindrule%", "%mssqlunbindrule%", "%mssqlbindefault%", "%mssqlunbindefault%", "%datatype%",
         "%defaultvalue%", "%checkconstraint%", "%collate%"} | {"%old" + p[1:] for p in DOMAIN_NAMES}
SEQUENCE = COMMON | SEQUENCE_NAMES | {"%seqcomment%", "%seqseed%", "%seqseedminusone%", "%seqincrement%", "%seqmin%", "%seqmax%",
           "%seqintegertype%", "%oraseqmax%", "%oraseqmin%", "%oraseqcache%", "%mssqlserverseqcache%",
           "%seqcycle%", "%seqcache%", "%seqcachecode%", "%seqorder%"}
VIEW = COMMON | _names("viewname") | {"%viewname%", "%viewcomment%", "%viewcode%"}
PROCEDURE = COMMON | _names("procname") | {"%procname%", "%proccomment%", "%procparams%", "%proccode%"}
RULE = COMMON | _names("rulename") | {"%rulename%", "%rulecomment%", "%ruleparams%", "%rulecode%", "%ruletype%"}
TRIGGER = COMMON | _names("triggername") | {"%triggername%", "%triggercode%", "%tableschema%"} | TABLE_NAMES
# An autonumber trigger is filled for its column and sequence as well.
AUTONUMBER_TRIGGER = TRIGGER | COLUMN | SEQUENCE
NO_FILLER = TABLE | COLUMN | INDEX | CONSTRAINT | DOMAIN | SEQUENCE | VIEW | PROCEDURE | RULE | TRIGGER

FILLER = {}
for key in TEMPLATE_KEYS:
    if key in ("SQLCreateColumn", "SQLCreateTempTableColumn", "SQLDropColumn", "SQLAddColumn", "SQLDropColumnComment",
               "SQLAddColumnComment", "SQLModifyColumnDataType", "SQLModifyPosition", "SQLModifyColumn",
               "SQLRenameColumn", "SQLModifyColumnComment"):
        FILLER[key] = COLUMN
    elif key == "SQLCopyData":
        FILLER[key] = COPY
    elif key in ("SQLCreateTable", "SQLCreateTempTable", "SQLBeforeInsertData", "SQLAfterInsertData", "SQLDropTable",
                 "SQLDropTableComment", "SQLAddTableComment", "SQLRenameTable", "SQLModifyTableComment"):
        FILLER[key] = TABLE
    elif key in ("SQLCreateIndex", "SQLDropIndex"):
        FILLER[key] = INDEX
    elif key == "SQLIndexColumn":
        FILLER[key] = INDEX_COLUMN
    elif "Constraint" in key and not key.startswith(("SQLEnable", "SQLDisable")) or key.startswith(
            ("SQLModifyColumnSet", "SQLModifyColumnDrop")):
        FILLER[key] = CONSTRAINT
    elif "Domain" in key or key in ("SQLCreateType", "SQLDropType"):
        FILLER[key] = DOMAIN
    elif "Sequence" in key:
        FILLER[key] = SEQUENCE
    elif "View" in key:
        FILLER[key] = VIEW
    elif "Procedure" in key:
        FILLER[key] = PROCEDURE
    elif "Rule" in key:
        FILLER[key] = RULE
    elif key in ("SQLCreateTrigger", "SQLDropTrigger"):
        FILLER[key] = TRIGGER | AUTONUMBER_TRIGGER
    else:
        FILLER[key] = NO_FILLER
FILLER["SQLRenameDomain"] = NO_FILLER

# --- .typ files ---------------------------------------------------------------------------------

TYPE_GROUPS = ["Unknown", "Exact Numeric", "Approximate Numeric", "String", "Date and Time", "Binary",
               "Autonumber", "Set", "Boolean", "Others", "Computed By"]
TYP_HEADER = ("List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;Is Default Data Type;"
              "EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;DefinitionID;ViewInDomainOnly;CreateAsType")
TYPE_PLACEHOLDERS = ["%ITEMS", "%P", "%L", "%SEGMENTSIZE", "%DTOPT", "%ARRAYOPTIONS", "%SUBTYPE", "%S", "%I",
                     "%UNSIGNED", "%ZEROFILL", "%ALLOWZEROLENGTH", "%EXPRESSION", "%CHARACTERSET", "%COLLATION"]


class DataType:
    """One line of a .typ file."""

    def __init__(self, name, group, phys=None, extra="", auto="", length=0, precision=0, default=False,
                 enable_auto=False, is_auto=False, fk="", max_length=0, synonyms="", definition=0,
                 domain_only=False, as_type=False):
        self.fields = [name, phys if phys is not None else name, extra, auto, group, str(length), str(precision),
                       "1" if default else "0", "1" if enable_auto else "0", "1" if is_auto else "0", fk,
                       str(max_length), synonyms, str(definition), "1" if domain_only else "0",
                       "1" if as_type else "0"]

    @property
    def name(self):
        return self.fields[0]

    @property
    def group(self):
        return self.fields[4]

    def line(self):
        return ";".join(self.fields)


def typ_text(types):
    """The .typ file as the program writes it: header, empty line, an empty line before each
    change of type group."""
    lines = [TYP_HEADER]
    previous = None
    for t in types:
        if t.group != previous:
            lines.append("")
            previous = t.group
        lines.append(t.line())
    return "\r\n".join(lines) + "\r\n"


def def_text(title, values):
    """The .def file: every key of every section, in file order."""
    lines = [f"; {title}", ""]
    for section, keys in SECTIONS:
        lines.append(f"[{section}]")
        for key, default in keys:
            lines.append(f"{key}={values.get(key, default)}")
        lines.append("")
    lines.append("[sqlcommands]")
    for key in TEMPLATE_KEYS:
        lines.append(f"{key}={values.get(key, '')}")
    return "\r\n".join(lines) + "\r\n"


def word_text(words):
    return "".join(w + "\r\n" for w in words)
