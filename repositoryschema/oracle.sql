-- Repository tables for Oracle.
create table tvkrepo_settings (settingname varchar2(100) not null primary key, settingvalue varchar2(4000));
create table tvkrepo_users (username varchar2(60) not null primary key, userpassword varchar2(255), userrights varchar2(1000), defaultpermission varchar2(50), lastlogindate varchar2(19));
create table tvkrepo_projects (projectfilename varchar2(150) not null primary key, projectname varchar2(255), projectdescription varchar2(4000), latestversion number(10) default 0 not null, lockedby varchar2(60) default '', lockeddate varchar2(19), lastupdateby varchar2(60), lastupdatedate varchar2(19), tarvikversionnumber varchar2(20));
create table tvkrepo_projectversions (prv_projectfilename varchar2(150) not null, versionnumber number(10) not null, commitdate varchar2(19), prv_username varchar2(60), projectdata blob, changecomment varchar2(4000), tarvikversionnumber varchar2(20), primary key (prv_projectfilename, versionnumber));
create table tvkrepo_permissions (prm_projectfilename varchar2(150) not null, prm_username varchar2(60) not null, permission varchar2(50), primary key (prm_projectfilename, prm_username));
