-- Repository tables for Microsoft SQL Server.
create table tvkrepo_settings (settingname nvarchar(100) not null primary key, settingvalue nvarchar(4000));
create table tvkrepo_users (username nvarchar(60) not null primary key, userpassword nvarchar(255), userrights nvarchar(1000), defaultpermission nvarchar(50), lastlogindate nvarchar(19));
create table tvkrepo_projects (projectfilename nvarchar(150) not null primary key, projectname nvarchar(255), projectdescription nvarchar(4000), latestversion integer default 0 not null, lockedby nvarchar(60) default '', lockeddate nvarchar(19), lastupdateby nvarchar(60), lastupdatedate nvarchar(19), tarvikversionnumber nvarchar(20));
create table tvkrepo_projectversions (prv_projectfilename nvarchar(150) not null, versionnumber integer not null, commitdate nvarchar(19), prv_username nvarchar(60), projectdata varbinary(max), changecomment nvarchar(4000), tarvikversionnumber nvarchar(20), primary key (prv_projectfilename, versionnumber));
create table tvkrepo_permissions (prm_projectfilename nvarchar(150) not null, prm_username nvarchar(60) not null, permission nvarchar(50), primary key (prm_projectfilename, prm_username));
