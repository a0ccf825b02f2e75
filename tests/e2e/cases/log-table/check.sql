select script_name, script_date, substr(logmsg, 1, 17) from ETL_LOG order by script_name, logmsg
