CREATE TABLE ETL_LOG (
  script_name varchar(60),
  script_date integer,
  script_file varchar(250),
  logmsg varchar(4000),
  logtime timestamp
);
