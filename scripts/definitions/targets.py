"""The target definitions (".def" files): settings and statement templates of every target.

Each function returns the keys of one definition; keys left out take the reader's defaults,
templates left out are empty (the target cannot express that statement). Conventions shared by
all targets: a column or constraint text inside CREATE TABLE starts with its own line break and
indentation; code objects (views, procedures, triggers) hold their whole CREATE statement
without the final terminator, which the template adds.
"""

from defformat import NL

IND = NL + "    "  # a new line inside CREATE TABLE

SCRIPT_FILTER = "SQL script (*.sql)|*.sql|Text file (*.txt)|*.txt|All files (*.*)|*.*"
SCRIPT_PARAMS = {
    "fedbparams": "SQLCREATEFILE=;SQLDROPFILE=", "fefilefilter": SCRIPT_FILTER,
    "feinfotext": "The create script and, when a file is named for it, the drop script are written to these files.",
    "moddbparams": "SQLMODIFYFILE=", "modfilefilter": SCRIPT_FILTER,
    "modinfotext": "The alter script is written to this file.",
}


def flags(names, value="1"):
    return {name: value for name in names.split()}


NO_SEQUENCES = flags("EnableSeqIncrement EnableSeqMin EnableSeqMax EnableSeqCache EnableSeqIntegerType", "0")
COLUMN_ORDER = {"idxordercodes": "", "idxcolumnordercodes": ";ASC;DESC", "idxtypecodes": ";UNIQUE"}
INDEX_COLUMN = "%indexcolumn%{ %indexcolumnsortoption%}"
CREATE_INDEX = ("CREATE {%indextype% }INDEX %quotedsimpleindexname% ON %tablename% (%indexcolumns%){ %indexoptions%}"
                "%terminator%")


def script_elements(begin, end=None, date="yyyy-mm-dd", time="hh:nn:ss"):
    """Comments, literals and identifier delimiters of an SQL dialect."""
    end = begin if end is None else end
    return {"precisionincludescale": "1", "dbdateformat": date, "dbtimeformat": time, "BLOCKCOMMENTBEGIN": "/*",
            "BLOCKCOMMENTEND": "*/", "LINECOMMENT": "--", "QUOTE": "'", "DELIMITERDDLBEGIN": begin,
            "DELIMITERDDLEND": end, "DELIMITERDMLBEGIN": begin, "DELIMITERDMLEND": end}


ALL_CONSTRAINT_NAMES = flags("enablepkconstraintnames enablefkconstraintnames enableuniqueconstraintnames "
                             "enablechecktableconstraintnames enablecheckcolumnconstraintnames")
NO_UNNAMED_RULE_NAMES = flags("enablenotnullconstraintnames enabledefaultconstraintnames", "0")


def name_lengths(table, column=None, index=None, domain=None, trigger=None, sequence=None, procedure=None,
                 view=None, constraint=None):
    values = dict(table=table, column=column, index=index, domain=domain, trigger=trigger, sequence=sequence,
                  procedure=procedure, view=view, constraint=constraint)
    return {f"max{kind}namelength": str(value if value is not None else table) for kind, value in values.items()}


def create_table(after_columns="", before_terminator="", scripts=True, terminator="%terminator%"):
    """CREATE TABLE with its columns, primary key and table constraints."""
    text = (f"CREATE TABLE %tablename%{NL}(%tablecolumns%{{,%pkconstraint%}}{{,%tableconstraints%}}{after_columns}"
            f"{NL}){before_terminator}{terminator}")
    if scripts:
        text = f"{{%begintablescript%{NL}{NL}}}" + text + f"{{{NL}{NL}%endtablescript%}}"
    return text


def named(clause):
    return "{CONSTRAINT %quotedsimpleconstraintname% }" + clause


def constraint_clauses(pk_extra="", options="{ %constraintoptions%}"):
    """The constraint texts inside CREATE TABLE."""
    return {
        "SQLCreateCheckConstraint": IND + named("CHECK (%constraint%)"),
        "SQLCreateUniqueConstraint": IND + named("UNIQUE (%constraintcolumns%)") + options,
        "SQLCreatePKConstraint": IND + named(f"PRIMARY KEY{pk_extra} (%constraintcolumns%)") + options,
    }


def add_constraints(pk_extra="", fk_options="{ %constraintoptions%}", options="{ %constraintoptions%}"):
    """The ALTER TABLE ... ADD statements of table constraints and foreign keys."""
    add = "ALTER TABLE %tablename% ADD "
    return {
        "SQLAddCheckConstraint": add + named("CHECK (%constraint%)") + "%terminator%",
        "SQLAddUniqueConstraint": add + named("UNIQUE (%constraintcolumns%)") + options + "%terminator%",
        "SQLAddPKConstraint": add + named(f"PRIMARY KEY{pk_extra} (%constraintcolumns%)") + options + "%terminator%",
        "SQLAddFKConstraint": add + named("FOREIGN KEY (%constraintcolumns%)") + IND
        + "REFERENCES %parenttablename% (%parentcolumns%){ %deleterule%}{ %updaterule%}" + fk_options
        + "%terminator%",
    }


def drop_constraints(kinds="PK FK Unique Check", statement="ALTER TABLE %tablename% DROP CONSTRAINT "
                     "%quotedsimpleconstraintname%%terminator%"):
    return {f"SQLDrop{kind}Constraint": statement for kind in kinds.split()} | {"SQLDropConstraint": statement}


def copy_data():
    return {"SQLCopyData": f"INSERT INTO %tablename% (%intofields%){NL}SELECT %selectfields% FROM %oldtablename%"
                           "%terminator%"}


def code_objects(view=True, procedure=True, trigger=True, wrap=("", "%terminator%")):
    """Views, procedures and triggers hold their whole CREATE statement as code."""
    before, after = wrap
    values = {}
    if view:
        values["SQLCreateView"] = "%viewcode%%terminator%"
        values["SQLDropView"] = "DROP VIEW %viewname%%terminator%"
    if procedure:
        values["SQLCreateProcedure"] = before + "%proccode%" + after
        values["SQLDropProcedure"] = "DROP PROCEDURE %procname%%terminator%"
    if trigger:
        values["SQLCreateTrigger"] = before + "%triggercode%" + after
    return values


def temp_table(values, scripts=True):
    """The rebuild of a table uses the create templates without the table's own scripts."""
    text = values["SQLCreateTable"]
    if scripts:
        text = text.replace(f"{{%begintablescript%{NL}{NL}}}", "").replace(f"{{{NL}{NL}%endtablescript%}}", "")
    values["SQLCreateTempTable"] = text
    values["SQLCreateTempTableColumn"] = values["SQLCreateColumn"]


# ---------------------------------------------------------------------------------------------

def dbindependent():
    column = IND + ("%columnname% %datatype%{ COLLATE %collate%}{ DEFAULT %defaultvalue%}{ %notnull%}"
                    "{%checkconstraint%}{ %attributeoptions%}")
    v = {
        "dbmsname": "Database Independent", "targettype": "Database Independent", "drivername": "sql",
        **script_elements('"'),
        "commit": "COMMIT", "applyprefixto": "Entity",
        "fedbparams": "SQLCREATEFILE=;SQLDROPFILE=", "fefilefilter": SCRIPT_FILTER,
        "feinfotext": "A database independent model is generated for the target chosen here.",
        **flags("pkalwaysnotnull", "0"), "uniquealwaysnotnull": "0",
        **name_lengths(128),
        **flags("enabletriggers enablesequences enableviews enableprocedures enablerules enableattributeoptions "
                "enableindexoptions enableindexexpressions enablefkconstraintoptions enableuniqueconstraintoptions "
                "enablechecktableconstraintoptions enablecheckcolumnconstraintoptions "
                "enablenotnullconstraintoptions enabledefaultconstraintoptions enableschemas enablecolumncollate "
                "enabletablecomments enablecolumncomments enablesequencecomments enableprocedurecomments "
                "enableviewcomments"),
        "pkclustering": ";CLUSTERED;NONCLUSTERED",
        **COLUMN_ORDER,
        "idxclustering": ";CLUSTERED;NONCLUSTERED",
        "seqcyclecodes": ";NO CYCLE;CYCLE", "seqordercodes": ";NO ORDER;ORDER", "seqcachecodes": ";CACHE;NO CACHE",
        "seqintegertypes": ";SMALLINT;INTEGER;BIGINT", "ruletypes": "",
        "refintondelete": "RCND", "refintonupdate": "RCND",
        "SQLCreateTable": create_table(before_terminator="{ %tableoptions%}"),
        "SQLCreateColumn": column,
        **constraint_clauses(),
        "SQLCreateDefaultConstraint": "DEFAULT %defaultvalue%",
        "SQLCreateNotNullConstraint": "NOT NULL",
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": CREATE_INDEX,
        "SQLCreateDomain": "CREATE DOMAIN %domainname% AS %datatype%{ COLLATE %collate%}{ DEFAULT %defaultvalue%}"
                           "{ CHECK (%checkconstraint%)}%terminator%",
        "SQLCreateSequence": "CREATE SEQUENCE %seqname%{ AS %seqintegertype%} START WITH %seqseed% INCREMENT BY "
                             "%seqincrement%{ MINVALUE %seqmin%}{ MAXVALUE %seqmax%}{ %seqcycle%}%terminator%",
        **code_objects(),
        "SQLCreateRule": "%rulecode%%terminator%",
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%%terminator%",
        **drop_constraints(),
        "SQLDropIndex": "DROP INDEX %quotedsimpleindexname%%terminator%",
        "SQLDropDomain": "DROP DOMAIN %domainname%%terminator%",
        "SQLDropTrigger": "DROP TRIGGER %triggername%%terminator%",
        "SQLDropSequence": "DROP SEQUENCE %seqname%%terminator%",
        "SQLDropRule": "DROP RULE %rulename%%terminator%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD COLUMN %columnname% %datatype%{ COLLATE %collate%}"
                        "{ DEFAULT %defaultvalue%}{ %notnull%}%terminator%",
        **add_constraints(),
        "SQLAddDefaultConstraint": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% SET DEFAULT "
                                   "%defaultvalue%%terminator%",
        "SQLAddNotNullConstraint": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% SET NOT NULL%terminator%",
        "SQLModifyColumnDataType": "ALTER TABLE %tablename% ALTER COLUMN %columnname% SET DATA TYPE "
                                   "%physicaldatatype%%terminator%",
        "SQLModifyColumnSetDefault": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% SET DEFAULT "
                                     "%defaultvalue%%terminator%",
        "SQLModifyColumnDropDefault": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% DROP DEFAULT"
                                      "%terminator%",
        "SQLModifyColumnSetNotNull": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% SET NOT NULL"
                                     "%terminator%",
        "SQLModifyColumnDropNotNull": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% DROP NOT NULL"
                                      "%terminator%",
        "SQLModifyDomainSetDefault": "ALTER DOMAIN %domainname% SET DEFAULT %defaultvalue%%terminator%",
        "SQLModifyDomainDropDefault": "ALTER DOMAIN %domainname% DROP DEFAULT%terminator%",
        "SQLModifyDomainAddCheck": "ALTER DOMAIN %domainname% ADD CHECK (%checkconstraint%)%terminator%",
        "SQLRenameTable": "ALTER TABLE %oldtablename% RENAME TO %quotedsimpletablename%%terminator%",
        "SQLRenameColumn": "ALTER TABLE %tablename% RENAME COLUMN %oldcolumnname% TO %columnname%%terminator%",
        "SQLAddSchema": "CREATE SCHEMA %tableschema%",
        "SQLStartTransAction": "START TRANSACTION", "SQLEndTransAction": "COMMIT",
    }
    v |= comment_on(view_kind="VIEW", sequence=True)
    temp_table(v)
    return v


def comment_on(view_kind=None, procedure=True, sequence=False, empty="NULL"):
    """COMMENT ON statements (PostgreSQL, Oracle, DB2 and the standard's extension)."""
    v = {
        "SQLAddTableComment": "COMMENT ON TABLE %tablename% IS %tablecomment%%terminator%",
        "SQLModifyTableComment": "COMMENT ON TABLE %tablename% IS %tablecomment%%terminator%",
        "SQLDropTableComment": f"COMMENT ON TABLE %tablename% IS {empty}%terminator%",
        "SQLAddColumnComment": "COMMENT ON COLUMN %tablename%.%columnname% IS %columncomment%%terminator%",
        "SQLModifyColumnComment": "COMMENT ON COLUMN %tablename%.%columnname% IS %columncomment%%terminator%",
        "SQLDropColumnComment": f"COMMENT ON COLUMN %tablename%.%columnname% IS {empty}%terminator%",
    }
    if view_kind:
        v["SQLAddViewComment"] = v["SQLModifyViewComment"] = \
            f"COMMENT ON {view_kind} %viewname% IS %viewcomment%%terminator%"
    if procedure:
        v["SQLAddProcedureComment"] = v["SQLModifyProcedureComment"] = \
            "COMMENT ON FUNCTION %procname%(%procparams%) IS %proccomment%%terminator%"
    if sequence:
        v["SQLAddSequenceComment"] = v["SQLModifySequenceComment"] = \
            "COMMENT ON SEQUENCE %seqname% IS %seqcomment%%terminator%"
    return v


def sqlite(dbid="sqlite"):
    column = IND + ("%columnname% %datatype%{ %sqliteautoincpk%}{ %notnull%}{ DEFAULT %defaultvalue%}"
                    "{ COLLATE %collate%}{%checkconstraint%}{ %attributeoptions%}")
    fk_clause = named("FOREIGN KEY (%constraintcolumns%) REFERENCES %parentquotedsimpletablename% (%parentcolumns%)"
                      "{ %deleterule%}{ %updaterule%}{ %constraintoptions%}")
    v = {
        "dbmsname": "SQLite 3", "targettype": "SQL", "drivername": "sqlite",
        "reservedwordsfile": "sqlite_reservedwords.txt", "keywordsfile": "sqlite_keywords.txt",
        **script_elements('"'),
        "commit": "COMMIT",
        "renativeimporteravailable": "1", "redbparams": "DATABASEFILE=;PASSWORD=",
        "refilefilter": "SQLite database (*.sqlite;*.db;*.db3)|*.sqlite;*.db;*.db3|All files (*.*)|*.*",
        "reInfoText": "The SQLite database file to import.",
        **SCRIPT_PARAMS,
        # A key column of SQLite takes NULL unless it is the row id or declared NOT NULL.
        "pkautoindexed": "1", "pkalwaysnotnull": "1", "uniquealwaysnotnull": "0", "autonumberalwayspk": "1",
        **name_lengths(128),
        "enabledomains": "0", "enabletriggers": "1", "enableviews": "1", "enableattributeoptions": "1",
        "enableindexoptions": "1", "enableindexexpressions": "1", "enablefkconstraintoptions": "1",
        **NO_UNNAMED_RULE_NAMES, "enablecolumncollate": "1", "enableupdatedatabase": "1", "enableupdatemodel": "1",
        **COLUMN_ORDER,
        **NO_SEQUENCES,
        "autoinclabel": "Autoincrement",
        "refintondelete": "RCND", "refintonupdate": "RCND",
        "SQLCreateTable": create_table(before_terminator="{ %tableoptions%}"),
        "SQLCreateColumn": column,
        **constraint_clauses(options=""),
        "SQLCreatePKConstraint": IND + named("PRIMARY KEY (%constraintcolumns%)") + "{ %constraintoptions%}",
        "SQLCreateFKConstraint": IND + fk_clause,
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": CREATE_INDEX,
        **code_objects(procedure=False),
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%%terminator%",
        "SQLDropIndex": "DROP INDEX %quotedsimpleindexname%%terminator%",
        "SQLDropTrigger": "DROP TRIGGER %quotedsimpletriggername%%terminator%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD COLUMN %columnname% %datatype%{ %notnull%}"
                        "{ DEFAULT %defaultvalue%}{ COLLATE %collate%}{%checkconstraint%}{ %attributeoptions%}"
                        "%terminator%",
        # SQLite cannot add constraints to a table (its driver rebuilds the table); these texts
        # describe the constraints and are never run.
        "SQLAddCheckConstraint": "*" + named("CHECK (%constraint%)"),
        "SQLAddUniqueConstraint": "*" + named("UNIQUE (%constraintcolumns%)"),
        "SQLAddPKConstraint": "*" + named("PRIMARY KEY (%constraintcolumns%)"),
        "SQLAddFKConstraint": "*" + fk_clause,
        "SQLAddDefaultConstraint": "*DEFAULT %defaultvalue%",
        "SQLAddNotNullConstraint": "*NOT NULL",
        "SQLRenameTable": "ALTER TABLE %oldtablename% RENAME TO %quotedsimpletablename%%terminator%",
        "SQLRenameColumn": "ALTER TABLE %tablename% RENAME COLUMN %oldcolumnname% TO %columnname%%terminator%",
        "SQLStartTransAction": "BEGIN TRANSACTION", "SQLEndTransAction": "COMMIT",
    }
    temp_table(v)
    if dbid == "evalrepository":
        v |= {
            "dbmsname": "Local repository", "renativeimporteravailable": "0",
            # The repository's own folder; its database file in that folder is the repository's business.
            "redbparams": "DATABASEDIRECTORY=", "refilefilter": "",
            "reInfoText": "The folder of the local repository.",
            "fedbparams": "", "fefilefilter": "", "feinfotext": "", "moddbparams": "", "modfilefilter": "",
            "modinfotext": "", "enableupdatedatabase": "0", "enableupdatemodel": "0",
        }
    return v


def postgresql(version):
    column = IND + "%columnname% %datatype%{ COLLATE %collate%}{ DEFAULT %defaultvalue%}{ %notnull%}{%checkconstraint%}"
    if version < 9:
        column = column.replace("{ COLLATE %collate%}", "")
    alter_column = "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% "
    sequence_type = "{ AS %seqintegertype%}" if version >= 9 else ""
    v = {
        "dbmsname": "PostgreSQL 9" if version >= 9 else "PostgreSQL 8.3", "targettype": "SQL",
        "drivername": "postgresql",
        "reservedwordsfile": "postgresql_reservedwords.txt", "keywordsfile": "postgresql_keywords.txt",
        **script_elements('"'),
        "commit": "COMMIT", "InternalTextFormat": "Lower case",
        "getdatabasenamessupported": "1", "renativeimporteravailable": "1",
        "redbparams": "HOST=localhost;PORT=5432;DATABASENAME=;USERNAME=postgres;PASSWORD=;SCHEMANAME=",
        "reInfoText": "Leave the schema empty to import every schema but the system schemas. "
                      "The database name is case sensitive.",
        "defaultschema": "public",
        **SCRIPT_PARAMS,
        "pkautoindexed": "1", "pkalwaysnotnull": "1", "uniquealwaysnotnull": "0",
        **name_lengths(63),
        "enabletriggers": "1", "enablesequences": "1", "enableviews": "1", "enableprocedures": "1",
        "enableindexoptions": "1", "enableindexexpressions": "1", "enablefkconstraintoptions": "1",
        "enableuniqueconstraintoptions": "1", **NO_UNNAMED_RULE_NAMES, "enableschemas": "1",
        "enablecolumncollate": "1" if version >= 9 else "0", "enableupdatedatabase": "1", "enableupdatemodel": "1",
        **flags("enabletablecomments enablecolumncomments enablesequencecomments enableprocedurecomments "
                "enableviewcomments"),
        **COLUMN_ORDER,
        # AS type came with version 10; a sequence without one stays bigint.
        "EnableSeqIntegerType": "1" if version >= 9 else "0",
        "seqintegertypes": ";SMALLINT;INTEGER;BIGINT" if version >= 9 else "", "seqcyclecodes": "NO CYCLE;CYCLE",
        "autoinclabel": "Serial", "simulateautonumber": "3",
        "autonumberdefaulttemplate": "nextval('%quotedqualifiedseqname%'::regclass)",
        "refintondelete": "RCND", "refintonupdate": "RCND",
        "SQLCreateTable": create_table(before_terminator="{ %tableoptions%}"),
        "SQLCreateColumn": column,
        **constraint_clauses(),
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": CREATE_INDEX,
        "SQLCreateDomain": "CREATE DOMAIN %domainname% AS %datatype%{ COLLATE %collate%}{ DEFAULT %defaultvalue%}"
                           "{ CHECK (%checkconstraint%)}%terminator%",
        "SQLCreateType": "CREATE TYPE %domainname% AS %datatype%%terminator%",
        "SQLCreateSequence": "CREATE SEQUENCE %seqname%" + sequence_type + " INCREMENT BY %seqincrement%"
                             "{ MINVALUE %seqmin%}{ MAXVALUE %seqmax%} START WITH %seqseed%{ CACHE %seqcache%}"
                             "{ %seqcycle%}%terminator%",
        # A sequence on both sides is altered, so that its counter stays.
        "SQLModifySequence": "ALTER SEQUENCE %seqname%" + sequence_type + " INCREMENT BY %seqincrement%"
                             "{ MINVALUE %seqmin%}{ MAXVALUE %seqmax%}{ CACHE %seqcache%}{ %seqcycle%}%terminator%",
        **code_objects(),
        "SQLDropProcedure": "DROP FUNCTION %procname%(%procparams%)%terminator%",
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%%terminator%",
        **drop_constraints(),
        # Not-null rules and defaults have no names here: the column statements below change them.
        "SQLDropNotNullConstraint": alter_column + "DROP NOT NULL%terminator%",
        "SQLDropDefaultConstraint": alter_column + "DROP DEFAULT%terminator%",
        "SQLDropIndex": "DROP INDEX {%tableschema%.}%quotedsimpleindexname%%terminator%",
        "SQLDropDomain": "DROP DOMAIN %domainname%%terminator%",
        "SQLDropType": "DROP TYPE %domainname%%terminator%",
        "SQLDropTrigger": "DROP TRIGGER %quotedsimpletriggername% ON %tablename%%terminator%",
        # A sequence owned by a column went with its table.
        "SQLDropSequence": "DROP SEQUENCE IF EXISTS %seqname%%terminator%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD COLUMN %columnname% %datatype%{ COLLATE %collate%}"
                        "{ DEFAULT %defaultvalue%}{ %notnull%}{%checkconstraint%}%terminator%",
        **add_constraints(),
        "SQLAddDefaultConstraint": alter_column + "SET DEFAULT %defaultvalue%%terminator%",
        "SQLAddNotNullConstraint": alter_column + "SET NOT NULL%terminator%",
        "SQLModifyColumnDataType": "ALTER TABLE %tablename% ALTER COLUMN %columnname% TYPE %datatype%%terminator%",
        "SQLModifyColumnSetDefault": alter_column + "SET DEFAULT %defaultvalue%%terminator%",
        "SQLModifyColumnDropDefault": alter_column + "DROP DEFAULT%terminator%",
        "SQLModifyColumnSetNotNull": alter_column + "SET NOT NULL%terminator%",
        "SQLModifyColumnDropNotNull": alter_column + "DROP NOT NULL%terminator%",
        "SQLModifyDomainSetDefault": "ALTER DOMAIN %domainname% SET DEFAULT %defaultvalue%%terminator%",
        "SQLModifyDomainDropDefault": "ALTER DOMAIN %domainname% DROP DEFAULT%terminator%",
        # The server names an unnamed domain check after the domain.
        "SQLModifyDomainDropCheck": 'ALTER DOMAIN %domainname% DROP CONSTRAINT "%nonquotedsimpledomainname%_check"'
                                    "%terminator%",
        "SQLModifyDomainAddCheck": "ALTER DOMAIN %domainname% ADD CHECK (%checkconstraint%)%terminator%",
        "SQLRenameTable": "ALTER TABLE %oldtablename% RENAME TO %quotedsimpletablename%%terminator%",
        "SQLRenameColumn": "ALTER TABLE %tablename% RENAME COLUMN %oldcolumnname% TO %columnname%%terminator%",
        "SQLEnableTrigger": "ALTER TABLE %tablename% ENABLE TRIGGER %quotedsimpletriggername%",
        "SQLDisableTrigger": "ALTER TABLE %tablename% DISABLE TRIGGER %quotedsimpletriggername%",
        "SQLAddSchema": "CREATE SCHEMA %tableschema%",
        "SQLStartTransAction": "BEGIN", "SQLEndTransAction": "COMMIT",
    }
    if version >= 9:
        v["SQLRenameDomain"] = "ALTER DOMAIN %olddomainname% RENAME TO %quotedsimpledomainname%%terminator%"
    v |= comment_on(view_kind="VIEW", sequence=True)
    temp_table(v)
    return v


def mysql(version):
    column_body = ("%columnname% %datatype%{ COLLATE %collate%}{ %notnull%}{ DEFAULT %defaultvalue%}"
                   "{ %attributeoptions%}{ COMMENT %columncomment%}")
    # A column modified without its check loses the check on the server.
    modify = "ALTER TABLE %tablename% MODIFY COLUMN " + column_body + ("{%checkconstraint%}" if version >= 5 else "")
    v = {
        "dbmsname": f"MySQL {version}", "targettype": "SQL", "drivername": "mysql",
        "reservedwordsfile": "mysql_reservedwords.txt", "keywordsfile": "mysql_keywords.txt",
        **script_elements("`"),
        "BLOCKTERMINATOR": "$$", "commit": "COMMIT",
        "getdatabasenamessupported": "1", "renativeimporteravailable": "1",
        "redbparams": "HOST=localhost;PORT=3306;DATABASENAME=;USERNAME=root;PASSWORD=",
        "reInfoText": "The database (schema) to import.",
        **SCRIPT_PARAMS,
        "pkautoindexed": "1", "fkautoindexed": "1", "pkalwaysnotnull": "1", "uniquealwaysnotnull": "0",
        "autonumberalwaysindexed": "1", "autonumberalwaysnotnull": "1",
        **name_lengths(64),
        "enabledomains": "0", "enabletriggers": "1" if version >= 5 else "0",
        "enableviews": "1" if version >= 5 else "0", "enableprocedures": "1" if version >= 5 else "0",
        "enableattributeoptions": "1", "enableindexoptions": "1",
        "enablepkconstraintnames": "0", "enablepkconstraintoptions": "0",
        # Table checks carry their names, so that a changed one can be dropped; the server names a
        # column's check after its column.
        "enablechecktableconstraintnames": "1" if version >= 5 else "0", "enablecheckcolumnconstraintnames": "0",
        **NO_UNNAMED_RULE_NAMES, "enablecolumncollate": "1", "enableupdatedatabase": "1", "enableupdatemodel": "1",
        "enabletablecomments": "1", "enablecolumncomments": "1",
        "idxordercodes": "", "idxcolumnordercodes": ";ASC;DESC", "idxtypecodes": ";UNIQUE;FULLTEXT;SPATIAL",
        **NO_SEQUENCES,
        "autoinclabel": "Auto increment",
        "refintondelete": "RCN", "refintonupdate": "RCN",
        "SQLCreateTable": create_table(before_terminator="{ %tableoptions%}{ COMMENT = %tablecomment%}"),
        "SQLCreateColumn": IND + column_body + "{%checkconstraint%}",
        **constraint_clauses(options=""),
        "SQLCreatePKConstraint": IND + "PRIMARY KEY (%constraintcolumns%)",
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": CREATE_INDEX,
        **code_objects(view=version >= 5, procedure=version >= 5, trigger=version >= 5,
                       wrap=(f"DELIMITER $${NL}", f"$${NL}DELIMITER ;")),
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%%terminator%",
        # The primary key has no name of its own; the empty group lets it be dropped anyway.
        "SQLDropPKConstraint": "ALTER TABLE %tablename% DROP PRIMARY KEY{%quotedsimpleconstraintname%}%terminator%",
        "SQLDropFKConstraint": "ALTER TABLE %tablename% DROP FOREIGN KEY %quotedsimpleconstraintname%%terminator%",
        "SQLDropUniqueConstraint": "ALTER TABLE %tablename% DROP INDEX %quotedsimpleconstraintname%%terminator%",
        "SQLDropCheckConstraint": "ALTER TABLE %tablename% DROP CONSTRAINT %quotedsimpleconstraintname%%terminator%"
        if version >= 5 else "",
        "SQLDropDefaultConstraint": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% DROP DEFAULT%terminator%",
        "SQLDropIndex": "DROP INDEX %quotedsimpleindexname% ON %tablename%%terminator%",
        "SQLDropTableComment": "ALTER TABLE %tablename% COMMENT = ''%terminator%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD COLUMN " + column_body + "{%checkconstraint%} %prevcolumnname%"
                        "%terminator%",
        **add_constraints(fk_options="", options=""),
        "SQLAddPKConstraint": "ALTER TABLE %tablename% ADD PRIMARY KEY (%constraintcolumns%)%terminator%",
        "SQLAddDefaultConstraint": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% SET DEFAULT "
                                   "%defaultvalue%%terminator%",
        "SQLAddNotNullConstraint": "ALTER TABLE %tablename% MODIFY %constraintcolumn% %columndatatype% NOT NULL"
                                   "%terminator%",
        "SQLAddColumnComment": modify.replace("{ COMMENT %columncomment%}", " COMMENT %columncomment%") + "%terminator%",
        "SQLAddTableComment": "ALTER TABLE %tablename% COMMENT = %tablecomment%%terminator%",
        "SQLModifyColumnDataType": modify + "%terminator%",
        "SQLModifyPosition": modify + " %prevcolumnname%%terminator%",
        "SQLModifyColumn": modify + "%terminator%",
        "SQLModifyColumnSetDefault": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% SET DEFAULT "
                                     "%defaultvalue%%terminator%",
        "SQLModifyColumnDropDefault": "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% DROP DEFAULT"
                                      "%terminator%",
        "SQLModifyColumnSetNotNull": "ALTER TABLE %tablename% MODIFY %constraintcolumn% %columndatatype% NOT NULL"
                                     "%terminator%",
        "SQLModifyColumnDropNotNull": "ALTER TABLE %tablename% MODIFY %constraintcolumn% %columndatatype% NULL"
                                      "%terminator%",
        "SQLRenameTable": "RENAME TABLE %oldtablename% TO %tablename%%terminator%",
        "SQLRenameColumn": "ALTER TABLE %tablename% CHANGE %oldcolumnname% " + column_body + "%terminator%",
        "SQLEnableFKConstraints": "SET FOREIGN_KEY_CHECKS = 1",
        "SQLDisableFKConstraints": "SET FOREIGN_KEY_CHECKS = 0",
        "SQLStartTransAction": "START TRANSACTION", "SQLEndTransAction": "COMMIT",
    }
    v["SQLModifyColumnComment"] = v["SQLAddColumnComment"]
    v["SQLModifyTableComment"] = v["SQLAddTableComment"]
    if version >= 5:
        v["SQLDropTrigger"] = "DROP TRIGGER %quotedsimpletriggername%%terminator%"
    temp_table(v)
    return v


def mssqlserver(version):
    """SQL Server 2000 to 2014 and SQL Azure (version "azure"), one family in the target lists."""
    azure = version == "azure"
    level = 2008 if azure else version
    column = IND + ("%columnname% %datatype%{ COLLATE %collate%}{ %attributeoptions%}{ %notnull%}"
                    "{ %defaultconstraint%}{%checkconstraint%}")
    alter = "ALTER TABLE %tablename% "
    add_default = alter + "ADD " + named("DEFAULT %defaultvalue% FOR %constraintcolumn%") + "%terminator%"
    v = {
        "dbmsname": "Microsoft SQL Server Azure" if azure else f"Microsoft SQL Server {version}", "targettype": "SQL",
        "drivername": "mssqlserver",
        "reservedwordsfile": "mssqlserver_reservedwords.txt", "keywordsfile": "mssqlserver_keywords.txt",
        **script_elements("[", "]"),
        "TERMINATOR": NL + "GO", "BLOCKTERMINATOR": NL + "GO", "commit": "COMMIT",
        "getdatabasenamessupported": "1", "renativeimporteravailable": "1",
        "redbparams": "SERVERNAME=;AUTHENTICATIONMODE=((SQL Server Authentication|Windows Authentication)"
                      "(USERNAME=;PASSWORD=|));DATABASENAME=;SCHEMANAME=",
        "reInfoText": "Leave the schema empty to import every schema.",
        "defaultschema": "dbo",
        **SCRIPT_PARAMS,
        "pkautoindexed": "1", "pkalwaysnotnull": "1", "uniquealwaysnotnull": "0", "autonumberalwaysnotnull": "1",
        **name_lengths(128),
        "enabletriggers": "1", "enablesequences": "1" if level >= 2012 else "0", "enableviews": "1",
        "enableprocedures": "1", "enablerules": "0" if azure else "1", "enableattributeoptions": "1",
        "enableindexoptions": "1", "enablefkconstraintoptions": "1", "enableuniqueconstraintoptions": "1",
        "enablenotnullconstraintnames": "0", "enableschemas": "1", "enablecolumncollate": "1",
        "enableupdatedatabase": "1", "enableupdatemodel": "1",
        "enabletablecomments": "0" if azure else "1", "enablecolumncomments": "0" if azure else "1",
        "pkclustering": ";CLUSTERED;NONCLUSTERED",
        **COLUMN_ORDER,
        "idxclustering": ";CLUSTERED;NONCLUSTERED",
        "seqcyclecodes": "NO CYCLE;CYCLE", "seqcachecodes": "CACHE;NO CACHE",
        "seqintegertypes": "BIGINT;INT;SMALLINT;TINYINT;DECIMAL;NUMERIC",
        "refintondelete": "C" if level == 2000 else "CND", "refintonupdate": "C" if level == 2000 else "CND",
        "SQLCreateTable": create_table(before_terminator="{ %tableoptions%}"),
        "SQLCreateColumn": column,
        **constraint_clauses(pk_extra="{ %pkclustering%}"),
        "SQLCreateDefaultConstraint": named("DEFAULT %defaultvalue%"),
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": "CREATE {%indextype% }{%indexclustering% }INDEX %quotedsimpleindexname% ON %tablename% "
                          "(%indexcolumns%){ %indexoptions%}%terminator%",
        **code_objects(),
        "SQLBeforeInsertData": "SET IDENTITY_INSERT %tablename% ON%terminator%",
        "SQLAfterInsertData": "SET IDENTITY_INSERT %tablename% OFF%terminator%",
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%%terminator%",
        **drop_constraints("PK FK Unique Check Default"),
        "SQLDropIndex": "DROP INDEX %tablename%.%quotedsimpleindexname%%terminator%" if level == 2000
        else "DROP INDEX %quotedsimpleindexname% ON %tablename%%terminator%",
        "SQLDropTrigger": "DROP TRIGGER %triggername%%terminator%",
        "SQLAddColumn": alter + "ADD %columnname% %datatype%{ COLLATE %collate%}{ %attributeoptions%}{ %notnull%}"
                        "{ %defaultconstraint%}{%checkconstraint%}%terminator%",
        **add_constraints(pk_extra="{ %pkclustering%}"),
        "SQLAddDefaultConstraint": add_default,
        "SQLAddNotNullConstraint": alter + "ALTER COLUMN %constraintcolumn% %columndatatype% NOT NULL%terminator%",
        "SQLModifyColumnDataType": alter + "ALTER COLUMN %columnname% %physicaldatatype%{ COLLATE %collate%}"
                                   "{ %notnull%}%terminator%",
        "SQLModifyColumn": alter + "ALTER COLUMN %columnname% %physicaldatatype%{ COLLATE %collate%}{ %notnull%}"
                           "%terminator%",
        "SQLModifyColumnSetDefault": add_default,
        "SQLModifyColumnDropDefault": alter + "DROP CONSTRAINT %quotedsimpleconstraintname%%terminator%",
        "SQLModifyColumnSetNotNull": alter + "ALTER COLUMN %constraintcolumn% %columndatatype% NOT NULL%terminator%",
        "SQLModifyColumnDropNotNull": alter + "ALTER COLUMN %constraintcolumn% %columndatatype% NULL%terminator%",
        "SQLRenameTable": "EXEC sp_rename N'%oldnonquotedqualifiedtablename%', N'%nonquotedsimpletablename%'"
                          "%terminator%",
        "SQLRenameColumn": "EXEC sp_rename N'%nonquotedqualifiedtablename%.%oldcolumnname_nonfixed%', "
                           "N'%columnname_nonfixed%', N'COLUMN'%terminator%",
        "SQLRenameDomain": "EXEC sp_rename N'%olddomainname%', N'%nonquotedsimpledomainname%', N'USERDATATYPE'",
        "SQLEnableFKConstraint": alter + "WITH CHECK CHECK CONSTRAINT %quotedsimpleconstraintname%",
        "SQLDisableFKConstraint": alter + "NOCHECK CONSTRAINT %quotedsimpleconstraintname%",
        "SQLEnableCheckConstraint": alter + "WITH CHECK CHECK CONSTRAINT %quotedsimpleconstraintname%",
        "SQLDisableCheckConstraint": alter + "NOCHECK CONSTRAINT %quotedsimpleconstraintname%",
        "SQLStartTransAction": "BEGIN TRANSACTION", "SQLEndTransAction": "COMMIT TRANSACTION",
    }
    if level == 2000:
        v["schemalabel"], v["schemaslabel"] = "Owner", "Owners"
        v["SQLEnableTrigger"] = alter + "ENABLE TRIGGER %quotedsimpletriggername%"
        v["SQLDisableTrigger"] = alter + "DISABLE TRIGGER %quotedsimpletriggername%"
    else:
        v["SQLEnableTrigger"] = "ENABLE TRIGGER %triggername% ON %tablename%"
        v["SQLDisableTrigger"] = "DISABLE TRIGGER %triggername% ON %tablename%"
        v["SQLAddSchema"] = "CREATE SCHEMA %tableschema%"
    if not azure:
        v["SQLCreateRule"] = "%rulecode%%terminator%"
        v["SQLDropRule"] = "DROP RULE %rulename%%terminator%"
    # Domains are user-defined data types; their check and default are a rule and a default
    # object bound to the type.
    create_type = "%mssqladdtype%%terminator%" if level == 2000 else "CREATE TYPE %domainname% FROM %datatype%" \
                                                                     "%terminator%"
    drop_type = "%mssqldroptype%%terminator%" if level == 2000 else "DROP TYPE %domainname%%terminator%"
    if azure:
        v["SQLCreateDomain"] = create_type
        v["SQLDropDomain"] = drop_type
    else:
        v["SQLCreateDomain"] = (f"{{%mssqlrule%%terminator%{NL}}}{{%mssqldefault%%terminator%{NL}}}{create_type}"
                                f"{{{NL}%mssqlbindrule%%terminator%}}{{{NL}%mssqlbindefault%%terminator%}}")
        v["SQLDropDomain"] = (f"{{%mssqlunbindrule%%terminator%{NL}}}{{%mssqlunbindefault%%terminator%{NL}}}"
                              f"{drop_type}{{{NL}%mssqldroprule%%terminator%}}{{{NL}%mssqldropdefault%%terminator%}}")
        v["SQLModifyDomainSetDefault"] = f"{{%mssqldefault%%terminator%}}{{{NL}%mssqlbindefault%%terminator%}}"
        v["SQLModifyDomainDropDefault"] = f"{{%mssqlunbindefault%%terminator%}}{{{NL}%mssqldropdefault%%terminator%}}"
        v["SQLModifyDomainDropCheck"] = f"{{%mssqlunbindrule%%terminator%}}{{{NL}%mssqldroprule%%terminator%}}"
        v["SQLModifyDomainAddCheck"] = f"{{%mssqlrule%%terminator%}}{{{NL}%mssqlbindrule%%terminator%}}"
    if level >= 2012:
        v["SQLCreateSequence"] = ("CREATE SEQUENCE %seqname%{ AS %seqintegertype%} START WITH %seqseed% INCREMENT BY "
                                  "%seqincrement%{ MINVALUE %seqmin%}{ MAXVALUE %seqmax%}{ %seqcycle%}"
                                  "{ %mssqlserverseqcache%}%terminator%")
        v["SQLDropSequence"] = "DROP SEQUENCE %seqname%%terminator%"
    if not azure:
        v |= extended_properties(level)
    temp_table(v)
    return v


def extended_properties(level):
    """Table and column comments as the extended property MS_Description."""
    if level == 2000:
        table = "N'user', N'%mssqltableschema%', N'table', N'%nonquotedsimpletablename%'"
        column = table + ", N'column', N'%columnname_nonfixed%'"
        add = "EXEC sp_addextendedproperty N'MS_Description', N{comment}, " + "{target}%terminator%"
        update = "EXEC sp_updateextendedproperty N'MS_Description', N{comment}, " + "{target}%terminator%"
        drop = "EXEC sp_dropextendedproperty N'MS_Description', {target}%terminator%"
    else:
        table = ("@level0type = N'SCHEMA', @level0name = N'%mssqltableschema%', @level1type = N'TABLE', "
                 "@level1name = N'%nonquotedsimpletablename%'")
        column = table + ", @level2type = N'COLUMN', @level2name = N'%columnname_nonfixed%'"
        add = "EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N{comment}, {target}%terminator%"
        update = ("EXEC sys.sp_updateextendedproperty @name = N'MS_Description', @value = N{comment}, {target}"
                  "%terminator%")
        drop = "EXEC sys.sp_dropextendedproperty @name = N'MS_Description', {target}%terminator%"
    return {
        "SQLAddTableComment": add.format(comment="%tablecomment%", target=table),
        "SQLModifyTableComment": update.format(comment="%tablecomment%", target=table),
        "SQLDropTableComment": drop.format(target=table),
        "SQLAddColumnComment": add.format(comment="%columncomment%", target=column),
        "SQLModifyColumnComment": update.format(comment="%columncomment%", target=column),
        "SQLDropColumnComment": drop.format(target=column),
    }


def oracle(version):
    names = {9: "Oracle 9i", 10: "Oracle 10g", 11: "Oracle 11g"}
    column = IND + "%columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}{%checkconstraint%}"
    modify = "ALTER TABLE %tablename% MODIFY %constraintcolumn% "
    plsql = ("", f"%terminator%{NL}/")
    v = {
        "dbmsname": names[version], "targettype": "SQL", "drivername": "oracle",
        "reservedwordsfile": "oracle_reservedwords.txt", "keywordsfile": "oracle_keywords.txt",
        **script_elements('"'),
        "BLOCKTERMINATOR": "/", "commit": "COMMIT", "InternalTextFormat": "Upper case",
        "renativeimporteravailable": "1",
        "redbparams": "CONNECTIONTYPE=((Direct|Tns name)(HOST=;PORT=1521;DATABASENAME=|TNSNAME=));USERNAME=;"
                      "PASSWORD=;SCHEMANAME=",
        "reInfoText": "A direct connection needs the host, the port and the service name; a TNS connection the "
                      "TNS alias of an installed client. Names are case sensitive.",
        **SCRIPT_PARAMS,
        "pkautoindexed": "1", "pkalwaysnotnull": "1", "uniquealwaysnotnull": "0",
        **name_lengths(30),
        "enabledomains": "0", "enabletriggers": "1", "enablesequences": "1", "enableviews": "1",
        "enableprocedures": "1", "enableindexoptions": "1", "enableindexexpressions": "1",
        "enablefkconstraintoptions": "1", "enableuniqueconstraintoptions": "1", **NO_UNNAMED_RULE_NAMES,
        "enableschemas": "1", "enableupdatedatabase": "1", "enableupdatemodel": "1",
        **flags("enabletablecomments enablecolumncomments enableviewcomments"),
        "idxordercodes": "", "idxcolumnordercodes": ";ASC;DESC", "idxtypecodes": ";UNIQUE;BITMAP",
        "idxcompressioncodes": ";COMPRESS;NOCOMPRESS",
        "EnableSeqIntegerType": "0", "seqcyclecodes": "NOCYCLE;CYCLE", "seqordercodes": "NOORDER;ORDER",
        "seqcachecodes": "NOCACHE;CACHE",
        "autoinclabel": "Autonumber", "simulateautonumber": "2",
        "autonumbertriggertemplate": (f"CREATE OR REPLACE TRIGGER %triggername%{NL}BEFORE INSERT ON %tablename%{NL}"
                                      f"FOR EACH ROW{NL}BEGIN{NL}  IF :NEW.%columnname% IS NULL THEN{NL}    SELECT "
                                      f"%seqname%.NEXTVAL INTO :NEW.%columnname% FROM DUAL;{NL}  END IF;{NL}END"),
        "refintondelete": "CN", "refintonupdate": "",
        "SQLCreateTable": create_table(before_terminator="{ %tableoptions%}"),
        "SQLCreateColumn": column,
        **constraint_clauses(),
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": "CREATE {%indextype% }INDEX {%tableschema%.}%quotedsimpleindexname% ON %tablename% "
                          "(%indexcolumns%){ %indexcompression%}{ %indexoptions%}%terminator%",
        "SQLCreateSequence": "CREATE SEQUENCE %seqname% INCREMENT BY %seqincrement% START WITH %seqseed%"
                             "{ %oraseqmax%}{ %oraseqmin%}{ %seqcycle%}{ %oraseqcache%}{ %seqorder%}%terminator%",
        "SQLModifySequence": "ALTER SEQUENCE %seqname% INCREMENT BY %seqincrement%"
                             "{ %oraseqmax%}{ %oraseqmin%}{ %seqcycle%}{ %oraseqcache%}{ %seqorder%}%terminator%",
        **code_objects(wrap=plsql),
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%%terminator%",
        **drop_constraints(),
        "SQLDropNotNullConstraint": modify + "NULL%terminator%",
        "SQLDropDefaultConstraint": modify + "DEFAULT NULL%terminator%",
        "SQLDropIndex": "DROP INDEX {%tableschema%.}%quotedsimpleindexname%%terminator%",
        "SQLDropTrigger": "DROP TRIGGER %triggername%%terminator%",
        "SQLDropSequence": "DROP SEQUENCE %seqname%%terminator%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD %columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}"
                        "{%checkconstraint%}%terminator%",
        **add_constraints(),
        "SQLAddDefaultConstraint": modify + "DEFAULT %defaultvalue%%terminator%",
        "SQLAddNotNullConstraint": modify + "NOT NULL%terminator%",
        "SQLModifyColumnDataType": "ALTER TABLE %tablename% MODIFY %columnname% %datatype%%terminator%",
        "SQLModifyColumnSetDefault": modify + "DEFAULT %defaultvalue%%terminator%",
        "SQLModifyColumnDropDefault": modify + "DEFAULT NULL%terminator%",
        "SQLModifyColumnSetNotNull": modify + "NOT NULL%terminator%",
        "SQLModifyColumnDropNotNull": modify + "NULL%terminator%",
        "SQLRenameTable": "ALTER TABLE %oldtablename% RENAME TO %quotedsimpletablename%%terminator%",
        "SQLRenameColumn": "ALTER TABLE %tablename% RENAME COLUMN %oldcolumnname% TO %columnname%%terminator%",
        "SQLEnableTrigger": "ALTER TRIGGER %triggername% ENABLE",
        "SQLDisableTrigger": "ALTER TRIGGER %triggername% DISABLE",
        "SQLEndTransAction": "COMMIT",
    }
    for kind in ("FK", "PK", "Unique", "Check"):
        v[f"SQLEnable{kind}Constraint"] = "ALTER TABLE %tablename% ENABLE CONSTRAINT %quotedsimpleconstraintname%"
        v[f"SQLDisable{kind}Constraint"] = "ALTER TABLE %tablename% DISABLE CONSTRAINT %quotedsimpleconstraintname%"
    v |= comment_on(view_kind="TABLE", procedure=False, empty="''")
    temp_table(v)
    return v


def interbase(kind, version):
    """InterBase 6 and 7 and Firebird 1.5, all in SQL dialect 3."""
    names = {("interbase", 6): "InterBase 6", ("interbase", 7): "InterBase 7", ("firebird", 15): "Firebird 1.5"}
    column = IND + "%columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}{%checkconstraint%}{ COLLATE %collate%}"
    psql = (f"SET TERM ^ ;{NL}", f"^{NL}SET TERM ; ^")
    v = {
        "dbmsname": names[(kind, version)], "targettype": "SQL", "drivername": "interbase",
        "reservedwordsfile": "interbase_reservedwords.txt", "keywordsfile": "interbase_keywords.txt",
        **script_elements('"'),
        # isql carries on after an error unless told to stop.
        "BLOCKTERMINATOR": "^", "commit": "COMMIT", "stopaterror": "SET BAIL ON", "InternalTextFormat": "Upper case",
        "renativeimporteravailable": "1", "redbparams": "DATABASENAME=;USERNAME=SYSDBA;PASSWORD=",
        "reInfoText": "The database: a file name, or the server, a colon and the file name on the server.",
        **SCRIPT_PARAMS,
        "pkautoindexed": "1", "fkautoindexed": "1", "pkalwaysnotnull": "1", "uniquealwaysnotnull": "1",
        **name_lengths(31),
        "enabletriggers": "1", "enablesequences": "1", "enableviews": "1", "enableprocedures": "1",
        "enabletableoptions": "0", "enablefkconstraintoptions": "1", "enableuniqueconstraintoptions": "1",
        **NO_UNNAMED_RULE_NAMES, "enablecolumncollate": "1", "enableupdatedatabase": "1", "enableupdatemodel": "1",
        "idxordercodes": ";ASC;DESC", "idxcolumnordercodes": "", "idxtypecodes": ";UNIQUE",
        "seqlabel": "Generator", "seqslabel": "Generators", "EnableSeqIncrement": "0", "EnableSeqMin": "0",
        "EnableSeqMax": "0", "EnableSeqCache": "0", "EnableSeqIntegerType": "0",
        "autoinclabel": "Autoincrement", "simulateautonumber": "2",
        "autonumbertriggertemplate": (f"CREATE TRIGGER %triggername% FOR %tablename%{NL}ACTIVE BEFORE INSERT "
                                      f"POSITION 0{NL}AS{NL}BEGIN{NL}  IF (NEW.%columnname% IS NULL) THEN{NL}"
                                      f"    NEW.%columnname% = GEN_ID(%seqname%, 1);{NL}END"),
        "refintondelete": "CND", "refintonupdate": "CND",
        "SQLCreateTable": create_table(),
        "SQLCreateColumn": column,
        **constraint_clauses(),
        "SQLIndexColumn": "%indexcolumn%",
        "SQLCreateIndex": "CREATE {%indextype% }{%indexsortoption% }INDEX %quotedsimpleindexname% ON %tablename% "
                          "{%ibfbidxprefix% }(%indexcolumns%)%terminator%",
        "SQLCreateDomain": "CREATE DOMAIN %domainname% AS %datatype%{ DEFAULT %defaultvalue%}"
                           "{ CHECK (%checkconstraint%)}{ COLLATE %collate%}%terminator%",
        # A generator is created and given its start value in two statements.
        "SQLCreateSequence": f"CREATE GENERATOR %seqname%%terminator%{NL}SET GENERATOR %seqname% TO %seqseedminusone%"
                             "%terminator%",
        **code_objects(wrap=psql),
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP %columnname%%terminator%",
        **drop_constraints(),
        "SQLDropIndex": "DROP INDEX %quotedsimpleindexname%%terminator%",
        "SQLDropDomain": "DROP DOMAIN %domainname%%terminator%",
        "SQLDropTrigger": "DROP TRIGGER %quotedsimpletriggername%%terminator%",
        "SQLDropSequence": "DROP GENERATOR %seqname%%terminator%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD %columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}"
                        "{%checkconstraint%}{ COLLATE %collate%}%terminator%",
        **add_constraints(),
        "SQLModifyColumnDataType": "ALTER TABLE %tablename% ALTER %columnname% TYPE %datatype%%terminator%",
        "SQLModifyDomainDataType": "ALTER DOMAIN %domainname% TYPE %datatype%%terminator%",
        "SQLModifyDomainSetDefault": "ALTER DOMAIN %domainname% SET DEFAULT %defaultvalue%%terminator%",
        "SQLModifyDomainDropDefault": "ALTER DOMAIN %domainname% DROP DEFAULT%terminator%",
        "SQLModifyDomainDropCheck": "ALTER DOMAIN %domainname% DROP CONSTRAINT%terminator%",
        "SQLModifyDomainAddCheck": "ALTER DOMAIN %domainname% ADD CHECK (%checkconstraint%)%terminator%",
        "SQLRenameColumn": "ALTER TABLE %tablename% ALTER %oldcolumnname% TO %columnname%%terminator%",
        "SQLRenameDomain": "ALTER DOMAIN %olddomainname% TO %quotedsimpledomainname%%terminator%",
        "SQLEnableTrigger": "ALTER TRIGGER %quotedsimpletriggername% ACTIVE",
        "SQLDisableTrigger": "ALTER TRIGGER %quotedsimpletriggername% INACTIVE",
        "SQLEndTransAction": "COMMIT",
    }
    if kind == "firebird":
        # Firebird changes a column's default and nullability in place; InterBase cannot.
        alter_column = "ALTER TABLE %tablename% ALTER %constraintcolumn% "
        v |= {
            "SQLModifyColumnSetDefault": alter_column + "SET DEFAULT %defaultvalue%%terminator%",
            "SQLModifyColumnDropDefault": alter_column + "DROP DEFAULT%terminator%",
            "SQLModifyColumnSetNotNull": alter_column + "SET NOT NULL%terminator%",
            "SQLModifyColumnDropNotNull": alter_column + "DROP NOT NULL%terminator%",
        }
    temp_table(v)
    return v


def db2():
    column = IND + "%columnname% %datatype%{ %notnull%}{ DEFAULT %defaultvalue%}{%checkconstraint%}"
    clp = (f"--#SET TERMINATOR @{NL}", f"@{NL}--#SET TERMINATOR ;")
    v = {
        "dbmsname": "IBM DB2 UDB 8", "targettype": "SQL", "drivername": "db2",
        "reservedwordsfile": "db2_reservedwords.txt", "keywordsfile": "db2_keywords.txt",
        **script_elements('"', time="hh.nn.ss"),
        "BLOCKTERMINATOR": "@", "commit": "COMMIT", "InternalTextFormat": "Upper case",
        "renativeimporteravailable": "1", "redbparams": "DATABASENAME=;USERNAME=;PASSWORD=;SCHEMANAME=",
        "reInfoText": "The database alias of the DB2 client. Leave the schema empty to import every schema but "
                      "the system schemas.",
        **SCRIPT_PARAMS,
        "pkautoindexed": "1", "pkalwaysnotnull": "1", "uniquealwaysnotnull": "1", "autonumberalwaysnotnull": "1",
        **name_lengths(128, column=30, index=18, domain=18, trigger=18, sequence=18, procedure=18, constraint=18),
        "enabledomains": "0", "enabletriggers": "1", "enablesequences": "1", "enableviews": "1",
        "enableprocedures": "1", "enableindexoptions": "1", "enablepkconstraintoptions": "0",
        **NO_UNNAMED_RULE_NAMES, "enableschemas": "1", "enableupdatedatabase": "1", "enableupdatemodel": "1",
        **flags("enabletablecomments enablecolumncomments enableviewcomments"),
        **COLUMN_ORDER,
        "idxclustering": ";CLUSTER",
        "seqcyclecodes": "NO CYCLE;CYCLE", "seqordercodes": "NO ORDER;ORDER", "seqcachecodes": "NO CACHE;CACHE",
        "seqintegertypes": "INTEGER;SMALLINT;BIGINT;DECIMAL",
        "refintondelete": "RCN", "refintonupdate": "R",
        "SQLCreateTable": create_table(before_terminator="{ %tableoptions%}"),
        "SQLCreateColumn": column,
        **constraint_clauses(options=""),
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": "CREATE {%indextype% }INDEX {%tableschema%.}%quotedsimpleindexname% ON %tablename% "
                          "(%indexcolumns%){ %indexoptions%}{ %indexclustering%}%terminator%",
        "SQLCreateSequence": "CREATE SEQUENCE %seqname%{ AS %seqintegertype%} START WITH %seqseed% INCREMENT BY "
                             "%seqincrement%{ MINVALUE %seqmin%}{ MAXVALUE %seqmax%}{ %seqcycle%}"
                             "{ %mssqlserverseqcache%}{ %seqorder%}%terminator%",
        **code_objects(wrap=clp),
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%%terminator%",
        **drop_constraints(),
        "SQLDropIndex": "DROP INDEX {%tableschema%.}%quotedsimpleindexname%%terminator%",
        "SQLDropTrigger": "DROP TRIGGER %triggername%%terminator%",
        "SQLDropSequence": "DROP SEQUENCE %seqname% RESTRICT%terminator%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD COLUMN %columnname% %datatype%{ %notnull%}"
                        "{ DEFAULT %defaultvalue%}{%checkconstraint%}%terminator%",
        **add_constraints(fk_options="", options=""),
        "SQLModifyColumnDataType": "ALTER TABLE %tablename% ALTER COLUMN %columnname% SET DATA TYPE "
                                   "%physicaldatatype%%terminator%",
        "SQLRenameTable": "RENAME TABLE %oldtablename% TO %quotedsimpletablename%%terminator%",
        "SQLEndTransAction": "COMMIT",
    }
    v |= comment_on(view_kind="TABLE", procedure=False, empty="''")
    temp_table(v)
    return v


def msaccess(version):
    """Jet and ACE databases; the statements run on the database file one by one."""
    jet4 = version >= 2000
    column = IND + "%columnname% %datatype%{ %notnull%}" + ("{ DEFAULT %defaultvalue%}" if jet4 else "")
    file_filter = ("MS Access 2007 database (*.accdb)|*.accdb|All files (*.*)|*.*" if version >= 2007
                   else "MS Access database (*.mdb)|*.mdb|All files (*.*)|*.*")
    params = "DATABASEFILE=;USERNAME=Admin;PASSWORD="
    v = {
        "dbmsname": f"MS Access {version}",
        "targettype": {97: "MS Access 97", 2000: "MS Access 2000"}.get(version, "MS Access 2003"),
        "drivername": f"msaccess{version}",
        "reservedwordsfile": "msaccess_reservedwords.txt", "keywordsfile": "msaccess_keywords.txt",
        **script_elements("[", "]", date="mm/dd/yyyy"),
        "renativeimporteravailable": "1", "redbparams": params, "refilefilter": file_filter,
        "reInfoText": "The database file to import.",
        "fedbparams": params, "fefilefilter": file_filter,
        "feinfotext": "The database file is created and the tables are created in it directly.",
        "moddbparams": params, "modfilefilter": file_filter,
        "modinfotext": "The database file is altered directly.",
        "pkautoindexed": "1", "fkautoindexed": "1", "pkalwaysnotnull": "1", "uniquealwaysnotnull": "0",
        **name_lengths(64),
        "enabledomains": "0", "enableviews": "1" if jet4 else "0", "enabletableoptions": "0",
        "enableindexoptions": "1", "enablepkconstraintoptions": "0", "enablechecktableconstraintnames": "0",
        "enablecheckcolumnconstraintnames": "0", **NO_UNNAMED_RULE_NAMES, "enablebeginendtablescripts": "0",
        "enableupdatedatabase": "1", "enableupdatemodel": "1", "enablecolumncomments": "1",
        **COLUMN_ORDER,
        **NO_SEQUENCES,
        "autoinclabel": "AutoNumber",
        "refintondelete": "CN" if jet4 else "", "refintonupdate": "CN" if jet4 else "",
        "SQLCreateTable": create_table(scripts=False, terminator=""),
        "SQLCreateColumn": column,
        "SQLCreateUniqueConstraint": IND + named("UNIQUE (%constraintcolumns%)"),
        "SQLCreatePKConstraint": IND + named("PRIMARY KEY (%constraintcolumns%)"),
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": "CREATE {%indextype% }INDEX %quotedsimpleindexname% ON %tablename% (%indexcolumns%)"
                          "{ %indexoptions%}",
        "SQLCopyData": "INSERT INTO %tablename% (%intofields%) SELECT %selectfields% FROM %oldtablename%",
        "SQLDropTable": "DROP TABLE %tablename%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%",
        **drop_constraints("PK FK Unique", "ALTER TABLE %tablename% DROP CONSTRAINT %quotedsimpleconstraintname%"),
        "SQLDropIndex": "DROP INDEX %quotedsimpleindexname% ON %tablename%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD COLUMN %columnname% %datatype%{ %notnull%}"
                        + ("{ DEFAULT %defaultvalue%}" if jet4 else ""),
        "SQLAddUniqueConstraint": "ALTER TABLE %tablename% ADD " + named("UNIQUE (%constraintcolumns%)"),
        "SQLAddPKConstraint": "ALTER TABLE %tablename% ADD " + named("PRIMARY KEY (%constraintcolumns%)"),
        "SQLAddFKConstraint": "ALTER TABLE %tablename% ADD " + named("FOREIGN KEY (%constraintcolumns%) REFERENCES "
                                                                     "%parenttablename% (%parentcolumns%)")
                              + ("{ %deleterule%}{ %updaterule%}" if jet4 else ""),
        "SQLModifyColumnDataType": "ALTER TABLE %tablename% ALTER COLUMN %columnname% %datatype%",
        "SQLModifyColumn": "ALTER TABLE %tablename% ALTER COLUMN %columnname% %datatype%{ %notnull%}",
    }
    if jet4:
        v["SQLCreateView"] = "%viewcode%"
        v["SQLDropView"] = "DROP VIEW %viewname%"
        v["SQLAddDefaultConstraint"] = "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% SET DEFAULT " \
                                       "%defaultvalue%"
        v["SQLModifyColumnSetDefault"] = v["SQLAddDefaultConstraint"]
        v["SQLModifyColumnDropDefault"] = "ALTER TABLE %tablename% ALTER COLUMN %constraintcolumn% DROP DEFAULT"
    temp_table(v, scripts=False)
    # Each statement ends with the terminator, so that a script runs statement by statement.
    fragments = {"SQLCreateColumn", "SQLCreateUniqueConstraint", "SQLCreatePKConstraint", "SQLIndexColumn",
                 "SQLCreateTempTableColumn"}
    for key, value in v.items():
        if key.startswith("SQL") and key not in fragments and value and not value.endswith("%terminator%"):
            v[key] = value + "%terminator%"
    return v


def dbisam():
    column_body = ("%columnname% %datatype%{ DESCRIPTION %columncomment%}{ %notnull%}{ DEFAULT %defaultvalue%}"
                   "{ %attributeoptions%}")
    params = "DATABASEDIRECTORY="
    v = {
        "dbmsname": "DBISAM 4", "targettype": "DBISAM4", "drivername": "DBISAM4Driver.DLL",
        "reservedwordsfile": "dbisam_reservedwords.txt", "keywordsfile": "dbisam_keywords.txt",
        **script_elements('"'),
        "renativeimporteravailable": "1", "redbparams": params,
        "reInfoText": "The folder that holds the tables.",
        "fedbparams": params, "feinfotext": "The tables are created in this folder.",
        "moddbparams": params, "modinfotext": "The tables of this folder are altered.",
        "pkautoindexed": "1", "uniquealwaysnotnull": "0",
        **name_lengths(60),
        "enablerefint": "0", "enabledomains": "0", "enableattributeoptions": "1", "enableindexoptions": "1",
        "enablepkconstraintoptions": "1", "enablefkconstraintnames": "0", "enableuniqueconstraintnames": "0",
        "enablechecktableconstraintnames": "0", "enablecheckcolumnconstraintnames": "0", **NO_UNNAMED_RULE_NAMES,
        "enabletableconstraints": "0", "enablebeginendtablescripts": "0", "enableupdatedatabase": "1",
        "enableupdatemodel": "1", "enabletablecomments": "1", "enablecolumncomments": "1",
        **COLUMN_ORDER,
        "idxcasecodes": ";NOCASE", "idxcompressioncodes": ";DUPBYTE;TRAILBYTE;FULL;NONE",
        **NO_SEQUENCES,
        "autoinclabel": "Autoinc", "refintondelete": "", "refintonupdate": "",
        "SQLCreateTable": create_table(after_columns=f"{{{IND}DESCRIPTION %tablecomment%}}{{{IND}%tableoptions%}}",
                                       scripts=False),
        "SQLCreateColumn": IND + column_body,
        "SQLCreatePKConstraint": IND + named("PRIMARY KEY (%constraintcolumns%)") + "{ %constraintoptions%}",
        "SQLIndexColumn": INDEX_COLUMN,
        "SQLCreateIndex": "CREATE {%indextype% }{%indexcase% }INDEX %quotedsimpleindexname% ON %tablename% "
                          "(%indexcolumns%){ COMPRESS %indexcompression%}%terminator%",
        **copy_data(),
        "SQLDropTable": "DROP TABLE %tablename%%terminator%",
        "SQLDropColumn": "ALTER TABLE %tablename% DROP COLUMN %columnname%%terminator%",
        "SQLDropPKConstraint": "DROP INDEX %tablename%.PRIMARY%terminator%",
        "SQLDropIndex": "DROP INDEX %tablename%.%quotedsimpleindexname%%terminator%",
        "SQLAddColumn": "ALTER TABLE %tablename% ADD COLUMN " + column_body + "%terminator%",
        "SQLAddPKConstraint": "ALTER TABLE %tablename% ADD " + named("PRIMARY KEY (%constraintcolumns%)")
                              + "%terminator%",
        "SQLModifyColumn": "ALTER TABLE %tablename% REDEFINE " + column_body + "%terminator%",
        "SQLModifyColumnDataType": "ALTER TABLE %tablename% REDEFINE " + column_body + "%terminator%",
        "SQLRenameTable": "RENAME TABLE %oldtablename% TO %quotedsimpletablename%%terminator%",
        "SQLRenameColumn": "ALTER TABLE %tablename% RENAME COLUMN %oldcolumnname% TO %columnname%%terminator%",
        "SQLModifyTableComment": "ALTER TABLE %tablename% DESCRIPTION %tablecomment%%terminator%",
        "SQLStartTransAction": "START TRANSACTION", "SQLEndTransAction": "COMMIT",
    }
    temp_table(v, scripts=False)
    return v


def paradox():
    table = '"%nonquotedsimpletablename%.db"'
    params = "DATABASEDIRECTORY="
    v = {
        "dbmsname": "Paradox 7", "targettype": "Paradox", "drivername": "paradox",
        "reservedwordsfile": "localsql_reservedwords.txt", "keywordsfile": "localsql_keywords.txt",
        "invalidobjectnamechars": ",|!",
        **script_elements('"', date="mm/dd/yyyy"),
        "renativeimporteravailable": "1", "redbparams": params,
        "reInfoText": "The folder that holds the Paradox tables (.db files).",
        "fedbparams": params, "feinfotext": "The tables are created in this folder.",
        "moddbparams": params,
        "pkautoindexed": "1", "uniquealwaysnotnull": "0", "pkontop": "1", "fkonlytopk": "1",
        **name_lengths(64, column=25, index=25, constraint=25),
        "enabledomains": "0", "enabletableoptions": "0", "enablepkconstraintnames": "0",
        "enablepkconstraintoptions": "0", "enableuniqueconstraintnames": "0", "enablechecktableconstraintnames": "0",
        "enablecheckcolumnconstraintnames": "0", **NO_UNNAMED_RULE_NAMES, "enabletableconstraints": "0",
        "enablebeginendtablescripts": "0", "enableupdatemodel": "1",
        "idxordercodes": ";ASC;DESC", "idxcolumnordercodes": "", "idxtypecodes": ";UNIQUE",
        **NO_SEQUENCES,
        "autoinclabel": "Autoincrement", "refintondelete": "R", "refintonupdate": "RC",
        "SQLCreateTable": f"CREATE TABLE {table}{NL}(%tablecolumns%{{,%pkconstraint%}}{NL})",
        "SQLCreateColumn": IND + "%columnname% %datatype%",
        "SQLCreatePKConstraint": IND + "PRIMARY KEY (%constraintcolumns%)",
        "SQLIndexColumn": "%indexcolumn%",
        "SQLCreateIndex": f"CREATE {{%indextype% }}{{%indexsortoption% }}INDEX %quotedsimpleindexname% ON {table} "
                          "(%indexcolumns%)",
        "SQLDropTable": f"DROP TABLE {table}",
        "SQLDropIndex": f"DROP INDEX {table}.%quotedsimpleindexname%",
        "SQLAddColumn": f"ALTER TABLE {table} ADD %columnname% %datatype%",
        "SQLDropColumn": f"ALTER TABLE {table} DROP %columnname%",
    }
    temp_table(v, scripts=False)
    return v


def xbase(kind):
    names = {"dbase": ("dBase IV", "dBase"), "foxpro": ("FoxPro", "FoxPro"), "clipper": ("Clipper", "Clipper")}
    dbmsname, targettype = names[kind]
    params = "DATABASEDIRECTORY="
    v = {
        "dbmsname": dbmsname, "targettype": targettype, "drivername": kind,
        "reservedwordsfile": "localsql_reservedwords.txt", "keywordsfile": "localsql_keywords.txt",
        "invalidobjectnamechars": "-. ,;:()[]{}<>/\\+*=!?@#$%^&|~'`\"",
        "precisionincludescale": "1", "dbdateformat": "yyyymmdd", "dbtimeformat": "hh:nn:ss",
        "BLOCKCOMMENTBEGIN": "/*", "BLOCKCOMMENTEND": "*/", "LINECOMMENT": "--", "QUOTE": "'",
        "renativeimporteravailable": "1", "redbparams": params,
        "reInfoText": "The folder that holds the tables (.DBF files).",
        "fedbparams": params, "feinfotext": "The tables and their index files are created in this folder.",
        "moddbparams": params,
        "uniquealwaysnotnull": "0",
        **name_lengths(8, column=10, index=10, domain=10, trigger=10, sequence=10, procedure=10, view=10,
                       constraint=10),
        "enablerefint": "0", "enabledomains": "0", "enabletableoptions": "0", "enablepkconstraintnames": "0",
        "enablepkconstraintoptions": "0", "enablefkconstraintnames": "0", "enableuniqueconstraintnames": "0",
        "enablechecktableconstraintnames": "0", "enablecheckcolumnconstraintnames": "0", **NO_UNNAMED_RULE_NAMES,
        "enabletableconstraints": "0", "enablebeginendtablescripts": "0", "enableupdatemodel": "1",
        "idxordercodes": ";ASC;DESC", "idxcolumnordercodes": "", "idxtypecodes": ";UNIQUE",
        **NO_SEQUENCES,
        "refintondelete": "", "refintonupdate": "",
        "SQLCreateTable": f"CREATE TABLE %tablename%{NL}(%tablecolumns%{NL})",
        "SQLCreateColumn": IND + "%columnname% %datatype%",
        "SQLIndexColumn": "%indexcolumn%",
        "SQLCreateIndex": "CREATE {%indextype% }{%indexsortoption% }INDEX %quotedsimpleindexname% ON %tablename% "
                          "(%indexcolumns%)",
        "SQLDropTable": "DROP TABLE %tablename%",
        "SQLDropIndex": "DROP INDEX %tablename%.%quotedsimpleindexname%",
    }
    temp_table(v, scripts=False)
    return v


# Target id -> (definition, data types, word family)
def all_targets():
    import datatypes as dt
    targets = {
        "dbindependent": (dbindependent(), dt.dbindependent(), "generic"),
        "sqlite": (sqlite(), dt.sqlite(), "sqlite"),
        "evalrepository": (sqlite("evalrepository"), dt.sqlite(), "sqlite"),
        "postgresql83": (postgresql(8.3), dt.postgresql(8.3), "postgresql"),
        "postgresql9": (postgresql(9), dt.postgresql(9), "postgresql"),
        "mysql4": (mysql(4), dt.mysql(4), "mysql"),
        "mysql5": (mysql(5), dt.mysql(5), "mysql"),
        "interbase6": (interbase("interbase", 6), dt.interbase("interbase", 6), "interbase"),
        "interbase7": (interbase("interbase", 7), dt.interbase("interbase", 7), "interbase"),
        "firebird15": (interbase("firebird", 15), dt.interbase("firebird", 15), "interbase"),
        "db2udb8": (db2(), dt.db2(), "db2"),
        "dbisam4": (dbisam(), dt.dbisam(), "dbisam"),
        "paradox": (paradox(), dt.paradox(), "localsql"),
    }
    for version in (9, 10, 11):
        targets[f"oracle{version}"] = (oracle(version), dt.oracle(version), "oracle")
    for version in (2000, 2005, 2008, 2012, 2014):
        targets[f"mssqlserver{version}"] = (mssqlserver(version), dt.mssqlserver(version), "mssqlserver")
    targets["azure1"] = (mssqlserver("azure"), dt.mssqlserver(2008), "mssqlserver")
    for version in (97, 2000, 2003, 2007):
        targets[f"msaccess{version}"] = (msaccess(version), dt.msaccess(version), "msaccess")
    for kind in ("dbase", "foxpro", "clipper"):
        targets[kind] = (xbase(kind), dt.xbase(kind), "localsql")
    return targets
