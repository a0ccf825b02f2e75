-- Products with accented names, for a single-byte fixed-width file.
CREATE TABLE fruit (
  code  integer PRIMARY KEY,
  name  varchar(20) NOT NULL,
  stock integer NOT NULL
);
INSERT INTO fruit VALUES (1, 'Pão de açúcar', 12);
INSERT INTO fruit VALUES (2, 'Açaí', 7);
INSERT INTO fruit VALUES (3, 'João', 250);
