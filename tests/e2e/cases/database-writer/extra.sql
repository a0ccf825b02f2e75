-- The destination of the database writer: one row the copy updates, one it
-- leaves alone, and the log of the copy's start and end scripts.
CREATE TABLE sale_copy (
  id      integer PRIMARY KEY,
  product varchar(40) NOT NULL,
  qty     integer NOT NULL
);
INSERT INTO sale_copy VALUES (1, 'Velho', 0);
INSERT INTO sale_copy VALUES (99, 'Antiga', 1);
CREATE TABLE copy_log (
  note varchar(20) NOT NULL
);
