-- The rows of one store, filled anew for each master row.
CREATE TABLE picked (id integer, product varchar(40), qty integer);
