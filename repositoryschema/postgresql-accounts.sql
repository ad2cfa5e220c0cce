-- Database accounts for a repository on PostgreSQL whose users get only the rights they need.
-- Run as the owner of the repository's tables after the first connection made them; replace the
-- account names and passwords. Every user's connection set-up names that user's account.
create role tvkrepo_readers nologin;
grant select on tvkrepo_settings, tvkrepo_users, tvkrepo_projects, tvkrepo_projectversions, tvkrepo_permissions to tvkrepo_readers;
create role tvkrepo_writers nologin in role tvkrepo_readers;
-- No update of userpassword: the column would let the account set any user's password.
grant update (lastlogindate) on tvkrepo_users to tvkrepo_writers;
grant insert, update on tvkrepo_projects, tvkrepo_projectversions to tvkrepo_writers;
grant insert on tvkrepo_permissions to tvkrepo_writers;
create role tvkrepo_administrators nologin in role tvkrepo_writers;
grant select, insert, update, delete on tvkrepo_settings, tvkrepo_users, tvkrepo_projects, tvkrepo_projectversions, tvkrepo_permissions to tvkrepo_administrators;
-- One login account per person:
-- create role anna login password 'change-me' in role tvkrepo_writers;
-- create role rita login password 'change-me' in role tvkrepo_readers;
