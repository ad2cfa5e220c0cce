-- Repository tables for PostgreSQL.
create table tvkrepo_settings (settingname varchar(100) not null primary key, settingvalue varchar(4000));
create table tvkrepo_users (username varchar(60) not null primary key, userpassword varchar(255), userrights varchar(1000), defaultpermission varchar(50), lastlogindate varchar(19));
create table tvkrepo_projects (projectfilename varchar(150) not null primary key, projectname varchar(255), projectdescription varchar(4000), latestversion integer default 0 not null, lockedby varchar(60) default '', lockeddate varchar(19), lastupdateby varchar(60), lastupdatedate varchar(19), tarvikversionnumber varchar(20));
create table tvkrepo_projectversions (prv_projectfilename varchar(150) not null, versionnumber integer not null, commitdate varchar(19), prv_username varchar(60), projectdata bytea, changecomment varchar(4000), tarvikversionnumber varchar(20), primary key (prv_projectfilename, versionnumber));
create table tvkrepo_permissions (prm_projectfilename varchar(150) not null, prm_username varchar(60) not null, permission varchar(50), primary key (prm_projectfilename, prm_username));
-- One user per name whatever its letter case.
create unique index tvkrepo_users_name on tvkrepo_users (upper(username));
